#include "RunDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>

#include "FileIdentity.h"
#include "LinkRefusal.h"
#include "OwnedDescriptor.h"
#include "SFFInput.h"

namespace {

const int MAX_REGION_FILE = 99;

// A region file is "PPPPPPPNN.sff": a 7-character run prefix and a
// two-digit region number. Returns the region, or -1 for other names.
int regionOfFileName(const char* name) {
    std::string n(name);
    if (n.size() != 13 || n.compare(9, 4, ".sff") != 0) return -1;
    if (!isdigit((unsigned char)n[7]) || !isdigit((unsigned char)n[8])) return -1;
    return (n[7] - '0') * 10 + (n[8] - '0');
}

bool regionRequested(int region, int numRegions, const int* regions) {
    if (numRegions == 0) return true;
    return std::binary_search(regions, regions + numRegions, region);
}

// Either marker file marks a run directory.
const char* const MARKERS[] = {"analysisParms.parse", "QelDataProcessingDir.xml"};

// Whether a marker's name in the directory `dirFd` leads to a file of any
// kind, links followed as the kernel follows them; a dangling link or a
// link loop leads to none. Looked at, never opened: nothing in it is read,
// and opening a FIFO would wait, opening a device act on it.
bool markerThere(int dirFd) {
    struct stat st;
    return std::any_of(std::begin(MARKERS), std::end(MARKERS),
                       [&](const char* name) { return fstatat(dirFd, name, &st, 0) == 0; });
}

// The entries of the directory `dirFd` (an O_PATH descriptor is enough),
// listed through a descriptor of their own; null when it cannot be read.
DIR* listDirectory(int dirFd) {
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) close(fd);
    return dir;
}

}  // namespace

int checkAnalysisDirectory(const char* path, RunDirectory& run, int numRegions, const int* regions,
                           int flowCountFree) {
    // Opened by the name given, so the kernel judges every link on the way.
    const OwnedDescriptor top{open(path, O_PATH | O_CLOEXEC)};
    if (top.fd < 0) {
        const std::string refusal = inputLinkRefusal(path, errno);
        if (!refusal.empty()) fputs(refusal.c_str(), stderr);
        else fprintf(stderr, "Error:  File/Directory not found:  %s\n", path);
        return 0;
    }
    std::string realPath;
    if (!resolveAsFound(path, identifyDescriptor(top.fd), realPath) || realPath.empty()) {
        fprintf(stderr, "Error:  File/Directory not found:  %s\n", path);
        return 0;
    }
    const std::string sffDir = realPath + "/sff";
    OwnedDescriptor sff;
    struct stat st;
    if (markerThere(top.fd)) sff.fd = openat(top.fd, "sff", O_PATH | O_CLOEXEC);
    if (sff.fd < 0 || fstat(sff.fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "Error:  Directory does not contain standard Qel analysis files:  %s\n", path);
        return 0;
    }
    DIR* dir = listDirectory(sff.fd);
    if (dir == nullptr) {
        fprintf(stderr, "Error: Cannot open the sff sub-directory of the analysis directory:  %s\n", sffDir.c_str());
        return 0;
    }
    std::string prefix;
    std::map<int, std::string> regionFiles;
    bool standard = true;
    while (struct dirent* entry = readdir(dir)) {
        int region = regionOfFileName(entry->d_name);
        if (region < 0) continue;
        std::string name(entry->d_name);
        if (prefix.empty()) prefix = name.substr(0, 7);
        else if (name.compare(0, 7, prefix) != 0) standard = false;
        regionFiles[region] = name;
    }
    closedir(dir);
    if (!standard) {
        fprintf(stderr, "Error:  sff sub-directory of analysis directory contains non-standard sff files:  %s\n",
                sffDir.c_str());
        return 0;
    }

    // Set in `run` only once every check has passed.
    RunDirectory checked;
    checked.realPath = realPath;
    const int regionOne = 1;
    const int* wanted = numRegions > 0 ? regions : &regionOne;
    int numWanted = numRegions > 0 ? numRegions : 1;
    for (int i = 0; i < numWanted; i++) {
        auto found = wanted[i] <= MAX_REGION_FILE ? regionFiles.find(wanted[i]) : regionFiles.end();
        if (found == regionFiles.end()) {
            fprintf(stderr, "Error:  No data found for region %d of %s.\n", wanted[i], path);
            return 0;
        }
        if (i == 0 && !checkFlowsetAt(sff.fd, found->second.c_str(), checked.regionFile(found->second).c_str(),
                                      flowCountFree))
            return 0;
    }
    // Every region file to be linked, not only the one read: a FIFO among
    // them would make the run wait for ever.
    for (const auto& file : regionFiles) {
        if (regionRequested(file.first, numRegions, regions) &&
            !checkRegularFileAt(sff.fd, file.second.c_str(), checked.regionFile(file.second).c_str()))
            return 0;
    }
    checked.sff = std::move(sff);
    run = std::move(checked);
    return 1;
}

int linkRegionFiles(const RunDirectory& run, int numRegions, const int* regions, const char* targetDir, int listFlag,
                    std::vector<std::string>* linked) {
    if (run.sff.fd < 0) return 0;
    DIR* dir = listDirectory(run.sff.fd);
    if (dir == nullptr) {
        fprintf(stderr, "Error: Cannot open the sff directory:  %s/sff\n", run.realPath.c_str());
        exit(255);
    }
    // Name order (region order within one run), so inputs are read in the
    // same order on every file system.
    std::vector<std::pair<std::string, int>> files;
    while (struct dirent* entry = readdir(dir)) {
        int region = regionOfFileName(entry->d_name);
        if (region >= 0 && regionRequested(region, numRegions, regions)) files.emplace_back(entry->d_name, region);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());

    int numLinks = 0;
    for (const auto& file : files) {
        std::string link = std::string(targetDir) + "/" + file.first;
        unlink(link.c_str());
        if (symlink(run.regionFile(file.first).c_str(), link.c_str()) != 0) {
            fprintf(stderr, "Error:  Unable to link existing SFF files.\n");
            exit(255);
        }
        if (listFlag) printf("RegionFile:\t%d\t%s\n", file.second, file.first.c_str());
        if (linked) linked->push_back(file.first);
        numLinks++;
    }
    return numLinks;
}

void setupOutputDirectory(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) {
        if (mkdir(path, 0777) != 0) {
            fprintf(stderr, "Unable to create output directory:  %s\n", path);
            exit(255);
        }
    } else if (!S_ISDIR(st.st_mode)) {
        fprintf(stderr, "Error:  Not a directory:  %s\n", path);
        exit(255);
    }
}
