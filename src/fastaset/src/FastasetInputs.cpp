#include "FastasetInputs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "LinkRefusal.h"
#include "SffToolsProxy.h"

bool collectInputs(int argc, char** argv, int first, const char* scheme,
                   std::vector<FastasetInput>& inputs) {
    bool ok = true;
    std::string arg;
    for (int i = first; i < argc; i++) {
        arg = argv[i];
        if (scheme) arg = std::string(scheme) + "@" + argv[i];
        std::string path = parseFileMIDs(arg.c_str());

        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            const std::string refusal = inputLinkRefusal(path, errno);
            if (refusal.empty()) fprintf(stderr, "Error:  File/Directory does not exist:  %s\n", path.c_str());
            else fputs(refusal.c_str(), stderr);
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            printf("   -> Reading directory %s...\n", path.c_str());
            fflush(stdout);
            DIR* dir = opendir(path.c_str());
            if (!dir) {
                fprintf(stderr, "Error: Cannot open directory:  %s\n", path.c_str());
                ok = false;
                continue;
            }
            while (struct dirent* e = readdir(dir)) {
                if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
                std::string entry = path + "/" + e->d_name;
                inputs.push_back({entry, createMIDHandle(entry.c_str()), false});
            }
            closedir(dir);
        } else {
            printf("   -> Reading file %s...\n", path.c_str());
            fflush(stdout);
            inputs.push_back({path, createMIDHandle(path.c_str()), true});
        }
    }
    return ok;
}
