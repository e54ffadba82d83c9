#include "FileTree.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

// nftw passes no user data to its callback; removals are not run from
// several threads at once.
bool removeFailed = false;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (remove(path) != 0 && errno != ENOENT) removeFailed = true;
    return 0;
}

}  // namespace

bool removeTree(const char* path) {
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT;
    removeFailed = false;
    // Depth first so directories are empty when their turn comes; FTW_PHYS
    // reports links as links instead of walking into their targets.
    if (nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS) != 0) return false;
    return !removeFailed;
}
