/*
 * Identifies files for comparison: an existing file by its device and inode, a missing one by the
 * device and inode of the directory it would be created in plus its last name. sameFile compares
 * all of these at once. FileIdentitySet gives each added identity a number and maps an identity to
 * the number of its first addition.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

#include <cstdlib>

#include "PathLinks.h"
#include "PathNames.h"

// name is left unset, so existing files differ only by device and inode.
FileIdentity identifyStat(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

FileIdentity identifyFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return identifyStat(st);
    // Not there yet: opening it for writing would create the file where the
    // last of a chain of links points.
    std::string at = path;
    // Links are followed to their end, so two names that would create the same file get one
    // identity.
    walkLinkChain(at);
    FileIdentity id;
    struct stat dir;
    if (stat(directoryOnTheWay(at).c_str(), &dir) == 0) {
        id.dev = dir.st_dev;
        id.ino = dir.st_ino;
        id.name = pathLastComponent(at);
    } else {
        // The directory is not found either: the followed name alone identifies it.
        id.name = at;
    }
    return id;
}

FileIdentity identifyDescriptor(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? identifyStat(st) : FileIdentity();
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.exists == b.exists && a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}

// Returns false only when realpath fails. When the real path leads to a file other than `found`,
// it returns true with `resolved` left empty.
bool resolveAsFound(const char* path, const FileIdentity& found, std::string& resolved) {
    resolved.clear();
    char* real = realpath(path, nullptr);
    if (real == nullptr) return false;
    struct stat st;
    if (stat(real, &st) == 0 && sameFile(identifyStat(st), found)) resolved = real;
    free(real);
    return true;
}

bool canClash(const FileIdentity& id) { return !id.exists || id.regular; }

std::string FileIdentitySet::_key(const FileIdentity& id) {
    // Example: an existing file on device 2049 with inode 131 gives "i2049:131/".
    return std::string(id.exists ? "i" : "n") + std::to_string((unsigned long long)id.dev) + ":" +
           std::to_string((unsigned long long)id.ino) + "/" + id.name;
}

long FileIdentitySet::find(const FileIdentity& id) const {
    auto found = first_.find(_key(id));
    return found == first_.end() ? -1 : found->second;
}

void FileIdentitySet::add(const FileIdentity& id) {
    // A duplicate keeps its first number, but count_ still advances, so numbers match the order of
    // add calls.
    first_.emplace(_key(id), count_);  // an earlier number stays
    count_++;
}
