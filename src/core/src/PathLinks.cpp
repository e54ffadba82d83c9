#include "PathLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "PathNames.h"

bool followLink(const std::string& path, std::string& next) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    // A link's size is its text's length, except where the file system
    // reports none (/proc): then the longest a path may be.
    std::vector<char> text(size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
    ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || size_t(n) >= text.size()) return false;
    std::string target(text.data(), size_t(n));
    next = target[0] == '/' ? target : pathDirectory(path) + "/" + target;
    return true;
}

bool walkLinkChain(std::string& path, const std::function<bool(const std::string&)>& stop) {
    std::string at = path;
    for (int hop = 0; hop <= MAX_LINK_HOPS; hop++) {
        if ((stop && stop(at)) || !followLink(at, at)) {
            path = at;
            return true;
        }
    }
    return false;
}

std::string directoryOnTheWay(const std::string& path) { return pathDirectory(path) + "/."; }

std::string resolvedDirectory(const std::string& path) {
    char* real = realpath(pathDirectory(path).c_str(), nullptr);
    std::string dir = real ? real : "";
    free(real);
    return dir;
}

bool leadsIntoProc(const std::string& path) {
    const std::string dir = resolvedDirectory(path);
    return dir == "/proc" || dir.compare(0, 6, "/proc/") == 0;
}

int namedDescriptor(const std::string& path) {
    const std::string ownDescriptors = resolvedDirectory("/proc/self/fd/0");
    if (ownDescriptors.empty()) return -1;
    // Every thread shares the process's table: /proc/<pid>/task/<tid>/fd,
    // where /proc/thread-self/fd leads, holds the same descriptors.
    const std::string ownTasks = ownDescriptors.substr(0, ownDescriptors.size() - 2) + "task/";
    auto isOwnDescriptor = [&](const std::string& p) {
        const std::string dir = resolvedDirectory(p);
        if (dir == ownDescriptors) return true;
        const size_t slash = dir.find('/', ownTasks.size());
        return dir.compare(0, ownTasks.size(), ownTasks) == 0 && slash != std::string::npos &&
               slash > ownTasks.size() && dir.compare(slash, std::string::npos, "/fd") == 0;
    };
    // Looked at before the link is followed: a descriptor's entry is a link
    // to whatever the descriptor is open on.
    std::string entry = path;
    if (!walkLinkChain(entry, isOwnDescriptor) || !isOwnDescriptor(entry)) return -1;
    const std::string name = pathLastComponent(entry);
    char* end = nullptr;
    long fd = strtol(name.c_str(), &end, 10);
    bool number = !name.empty() && isdigit((unsigned char)name[0]) && *end == '\0' && fd <= INT_MAX;
    return number ? int(fd) : -1;
}
