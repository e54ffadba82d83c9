/*
 * Splits an argument such as "1,3-5:~/run" into ascending region numbers and a path with a leading
 * tilde expanded. An argument not of that form is taken as the path, with no regions. Regions are
 * marked in a flag vector of MAX_REGION + 1 entries, so a region named twice is kept once.
 * linkRunRegionFlowsets then links a run's sff files for the wanted regions into a directory.
 */
#include "RunRegions.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Util.h"

namespace {

void flagRegion(std::vector<bool>& flags, long region) {
    // Only the upper bound is checked, since parsed numbers are never negative. The message clamps
    // to INT_MAX a number that grew past int.
    if (region > MAX_REGION) die("Error: Invalid region:  %d\n", static_cast<int>(std::min<long>(region, INT_MAX)));
    flags[static_cast<size_t>(region)] = true;
}

// Reads the list before the colon; false when it is not a well-formed list.
bool parseRegionList(const char* list, size_t length, std::vector<bool>& flags) {
    long pending = -1;
    bool rangeOpen = false;
    size_t i = 0;
    while (i < length) {
        const char c = list[i];
        if (isdigit(static_cast<unsigned char>(c))) {
            long number = 0;
            while (i < length && isdigit(static_cast<unsigned char>(list[i]))) {
                // Exact within int, so the error names the number as typed.
                if (number <= INT_MAX) number = number * 10 + (list[i] - '0');
                i++;
            }
            if (rangeOpen) {
                // A range needs a start before the dash and an end not below that start: "5-3"
                // fails, while "3-3" flags region 3 alone.
                if (pending < 0 || number < pending) return false;
                for (long r = pending; r <= number; r++) flagRegion(flags, r);
                pending = -1;
                rangeOpen = false;
            } else {
                pending = number;
            }
            continue;
        }
        // A comma or dash must come before a digit, so "1,,2" and a trailing comma fail. So does
        // "1-3-5", because its last number has no start.
        const bool followedByDigit = i + 1 < length && isdigit(static_cast<unsigned char>(list[i + 1]));
        if (c == ',' && followedByDigit) {
            if (pending >= 0) flagRegion(flags, pending);
            pending = -1;
        } else if (c == '-' && followedByDigit && !rangeOpen) {
            rangeOpen = true;
        } else {
            return false;
        }
        i++;
    }
    if (pending >= 0) flagRegion(flags, pending);
    return true;
}

std::string expandHome(const std::string& path) {
    const char* home = getenv("HOME");
    if (path.empty() || path[0] != '~' || !home) return path;
    const std::string homeDir(home);
    if (path.size() > 1 && path[1] == '/') return homeDir + path.substr(1);
    // "~user": a sibling of HOME's directory.
    const size_t slash = homeDir.rfind('/');
    if (slash == std::string::npos || slash == 0) return path;
    // With HOME=/home/a, "~b/run" becomes "/home/b/run". A HOME such as "/root" leaves the path as
    // typed.
    return homeDir.substr(0, slash) + "/" + path.substr(1);
}

}  // namespace

int parseFileWithRegions(Logger*, const char* argument, std::string& path, std::vector<int>& regions) {
    regions.clear();
    const char* colon = strchr(argument, ':');
    // Only an argument that starts with a digit and has text after its first colon can carry
    // regions, so "run:1" and "1:" are plain paths.
    if (!colon || colon[1] == '\0' || !isdigit(static_cast<unsigned char>(argument[0]))) {
        path = argument;
        return 0;
    }
    std::vector<bool> flags(MAX_REGION + 1, false);
    if (!parseRegionList(argument, static_cast<size_t>(colon - argument), flags)) {
        path = argument;
        return 0;
    }
    path = expandHome(colon + 1);
    for (int r = 0; r <= MAX_REGION; r++)
        if (flags[static_cast<size_t>(r)]) regions.push_back(r);
    return static_cast<int>(regions.size());
}

int linkRunRegionFlowsets(const std::string& runDir, std::vector<std::pair<int, std::string> >& regions,
                          const std::string& destDir) {
    const std::string sffDir = runDir + "/sff";
    struct stat st;
    if (stat(sffDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    DIR* dir = opendir(sffDir.c_str());
    if (!dir) die("Error: Cannot open the sff directory:  %s\n", sffDir.c_str());
    int links = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // Only 13-character names ending in ".sff" with digits just before the suffix count. Those
        // two digits are the region, so "XXXXXXX07.sff" is region 7.
        if (strlen(name) != 13 || strcmp(name + 9, ".sff") != 0 || !isdigit(static_cast<unsigned char>(name[7])) ||
            !isdigit(static_cast<unsigned char>(name[8])))
            continue;
        const int region = (name[7] - '0') * 10 + (name[8] - '0');
        for (auto& wanted : regions) {
            if (wanted.first != region) continue;
            const std::string source = sffDir + "/" + name;
            const std::string target = destDir + "/" + name;
            unlink(target.c_str());
            if (symlink(source.c_str(), target.c_str()) != 0) die("Error:  Unable to link existing SFF files.\n");
            // Each file is linked once, under the first matching entry. If several files carry one
            // region, all are linked and the entry keeps the name read last.
            wanted.second = name;
            links++;
            break;
        }
    }
    closedir(dir);
    return links;
}
