#include "FastasetInputs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FastaNames.h"
#include "LinkRefusal.h"
#include "SffToolsProxy.h"

namespace {

// The entries of the directory `a.path`, each known by what it leads to.
void listDirectory(InputArgument& a) {
    DIR* dir = opendir(a.path.c_str());
    if (!dir) {
        a.error = "Error: Cannot open directory:  " + a.path + "\n";
        return;
    }
    while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        const FileIdentity file = fstatat(dirfd(dir), e->d_name, &st, 0) == 0 ? identifyStat(st) : FileIdentity();
        a.files.push_back({a.path + "/" + e->d_name, -1, false, file});
    }
    closedir(dir);
}

}  // namespace

std::vector<InputArgument> lookUpInputArguments(int argc, char** argv, int first, const char* scheme) {
    std::vector<InputArgument> arguments;
    for (int i = first; i < argc; i++) {
        InputArgument a;
        a.argument = scheme ? std::string(scheme) + "@" + argv[i] : argv[i];
        a.path = argumentFile(a.argument.c_str());
        struct stat st;
        if (stat(a.path.c_str(), &st) != 0) {
            a.error = inputLinkRefusal(a.path, errno);
            if (a.error.empty()) a.error = "Error:  File/Directory does not exist:  " + a.path + "\n";
        } else if (S_ISDIR(st.st_mode)) {
            a.directory = true;
            listDirectory(a);
        } else {
            a.files.push_back({a.path, -1, true, identifyStat(st)});
        }
        arguments.push_back(std::move(a));
    }
    return arguments;
}

void addFilesRead(const std::vector<InputArgument>& arguments, FilesRead& filesRead) {
    std::string qual;
    for (const InputArgument& a : arguments)
        for (const FastasetInput& in : a.files) {
            filesRead.addInput(in.path, in.file);
            makeQualFilename(in.path.c_str(), qual);
            filesRead.addQualityFile(qual, identifyFile(qual), in.path);
        }
}

bool collectInputs(const std::vector<InputArgument>& arguments, std::vector<FastasetInput>& inputs) {
    bool ok = true;
    for (const InputArgument& a : arguments) {
        // Parsed again, now aloud: a MID list in error ends the run here.
        parseFileMIDs(a.argument.c_str());
        if (a.directory || a.error.empty()) {
            printf(a.directory ? "   -> Reading directory %s...\n" : "   -> Reading file %s...\n", a.path.c_str());
            fflush(stdout);
        }
        if (!a.error.empty()) {
            fputs(a.error.c_str(), stderr);
            ok = false;
            continue;
        }
        for (FastasetInput in : a.files) {
            in.midHandle = createMIDHandle(in.path);
            inputs.push_back(in);
        }
    }
    return ok;
}
