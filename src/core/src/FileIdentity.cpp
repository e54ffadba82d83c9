#include "FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "AnnotationLines.h"

FileIdentity identifyFile(const std::string& path) {
    FileIdentity id;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        return id;
    }
    // Not there yet: opening it for writing would create the file where the
    // last of a chain of links points.
    std::string at = path;
    for (int hop = 0; hop < MAX_LINK_HOPS && followLink(at, at); hop++) {
    }
    const size_t slash = at.rfind('/');
    const std::string name = slash == std::string::npos ? at : at.substr(slash + 1);
    const std::string dir = resolvedDirectory(at);
    id.resolved = dir.empty() ? at : dir + "/" + name;
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists != b.exists) return false;
    return a.exists ? a.dev == b.dev && a.ino == b.ino : a.resolved == b.resolved;
}

bool followLink(const std::string& path, std::string& next) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    // A link's size is its text's length, except where the file system
    // reports none (/proc): then the longest a path may be.
    std::vector<char> text(size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
    ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || size_t(n) >= text.size()) return false;
    std::string target(text.data(), size_t(n));
    next = target[0] == '/' ? target : annotlines::directoryOf(path) + "/" + target;
    return true;
}

std::string resolvedDirectory(const std::string& path) {
    char* real = realpath(annotlines::directoryOf(path).c_str(), nullptr);
    std::string dir = real ? real : "";
    free(real);
    return dir;
}

std::string FileIdentitySet::_key(const FileIdentity& id) {
    if (!id.exists) return "p" + id.resolved;
    return "i" + std::to_string((unsigned long long)id.dev) + ":" + std::to_string((unsigned long long)id.ino);
}

long FileIdentitySet::find(const FileIdentity& id) const {
    auto found = first_.find(_key(id));
    return found == first_.end() ? -1 : found->second;
}

void FileIdentitySet::add(const FileIdentity& id) {
    first_.emplace(_key(id), count_);  // an earlier number stays
    count_++;
}
