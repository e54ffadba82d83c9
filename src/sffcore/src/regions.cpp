#include "regions.h"

#include "RunRegions.h"

// The core parser serves the read store as well; the builders log nothing.
int parseFileWithRegions(const char* argument, std::string& path, std::vector<int>& regions) {
    return parseFileWithRegions(nullptr, argument, path, regions);
}
