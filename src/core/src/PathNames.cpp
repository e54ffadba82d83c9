/*
 * Splits a path into its directory and its last component, ignoring trailing slashes.
 */
#include "PathNames.h"

namespace {

// One past the last character of the last component.
size_t componentEnd(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return end;
}

}  // namespace

std::string pathDirectory(const std::string& path) {
    const size_t end = componentEnd(path);
    // "a/b/" gives "a", "/a" and "/" give "/", and "a" or "" give "."; pathLastComponent gives
    // "b", "a", "" and "a" or "" for the same paths.
    const size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string pathLastComponent(const std::string& path) {
    const size_t end = componentEnd(path);
    const size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end - start);
}
