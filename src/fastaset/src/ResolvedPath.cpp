/*
 * Turns an existing path into its absolute form with realpath, asserting on failure.
 */
#include "ResolvedPath.h"

#include <climits>
#include <cstdlib>

#include "Util.h"

std::string resolvedPath(const char* path) {
    char buf[PATH_MAX];
    char* s = realpath(path, buf);
    SAFE_ASSERT(s != __null);
    return std::string(s);
}
