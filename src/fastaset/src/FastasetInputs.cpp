/*
 * Expands the command-line input arguments into the files to read, looking them up with stat and
 * readdir without printing anything. A named file is always kept; a directory entry that is not a
 * regular file is marked passed over. For every input except known non-FASTA regular files, the
 * quality file beside it is located and identified. addFilesRead then registers the inputs and
 * their quality files, and qualityFilesRegular rejects a FASTA input whose quality file exists but
 * is not regular. collectInputs runs last: it prints each argument, reports refusals and gives
 * each file its MID handle, continuing past errors.
 */
#include "FastasetInputs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FastaNames.h"
#include "InputKind.h"
#include "LinkRefusal.h"
#include "SffToolsProxy.h"

namespace {

// A file to read, by what its look-up found (`st`, from stat(); null when
// there is nothing to read there): a directory entry that is no regular
// file is passed over; the quality file beside a FASTA input is looked up.
FastasetInput lookUpFile(const std::string& path, bool report, const struct stat* st) {
    FastasetInput in{path, -1, report, st ? identifyStat(*st) : FileIdentity(), false, QualityRead::NO, "", {}};
    const bool regular = st && S_ISREG(st->st_mode);
    // Files named on the command line are kept even when not regular, so that later reading can
    // report them.
    if (!report && !regular) {
        in.passedOver = true;
        return in;
    }
    InputKind kind;
    // Non-regular files, and files whose kind is not found, get IF_FASTA; a regular file of a
    // known non-FASTA kind keeps NO.
    if (!regular || !lookUpInputKind(path.c_str(), kind))
        in.qualityRead = QualityRead::IF_FASTA;
    else if (kind == InputKind::FASTA)
        in.qualityRead = QualityRead::YES;
    if (in.qualityRead != QualityRead::NO) {
        // "dir/a.fna" gives the quality path "dir/a.qual".
        makeQualFilename(path.c_str(), in.qualPath);
        in.qual = identifyFile(in.qualPath);
    }
    return in;
}

// The entries of the directory `a.path`, each known by what it leads to.
void listDirectory(InputArgument& a) {
    DIR* dir = opendir(a.path.c_str());
    if (!dir) {
        a.error = "Error: Cannot open directory:  " + a.path + "\n";
        return;
    }
    // Entries keep the order readdir returns them in; no sorting is done.
    while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        // Flags 0 make fstatat follow symbolic links, so a link to a regular file counts as
        // regular. An entry that cannot be stat'ed gets a null stat and is passed over.
        const bool found = fstatat(dirfd(dir), e->d_name, &st, 0) == 0;
        a.files.push_back(lookUpFile(a.path + "/" + e->d_name, false, found ? &st : nullptr));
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
            // The link-refusal message takes precedence; only when it is empty is the file
            // reported as missing.
            a.error = inputLinkRefusal(a.path, errno);
            if (a.error.empty()) a.error = "Error:  File/Directory does not exist:  " + a.path + "\n";
        } else if (S_ISDIR(st.st_mode)) {
            a.directory = true;
            listDirectory(a);
        } else {
            a.files.push_back(lookUpFile(a.path, true, &st));
        }
        arguments.push_back(std::move(a));
    }
    return arguments;
}

void addFilesRead(const std::vector<InputArgument>& arguments, FilesRead& filesRead) {
    for (const InputArgument& a : arguments)
        for (const FastasetInput& in : a.files) {
            // Passed-over entries are registered nowhere.
            if (in.passedOver) continue;
            filesRead.addInput(in.path, in.file);
            if (in.qualityRead != QualityRead::NO) filesRead.addQualityFile(in.qualPath, in.qual, in.path);
        }
}

bool qualityFilesRegular(const std::vector<InputArgument>& arguments) {
    for (const InputArgument& a : arguments)
        for (const FastasetInput& in : a.files)
            if (in.qualityRead == QualityRead::YES && in.qual.exists && !in.qual.regular) {
                fprintf(stderr, "Error:  Quality scores file is not a regular file:  %s\n", in.qualPath.c_str());
                return false;
            }
    return true;
}

bool collectInputs(const std::vector<InputArgument>& arguments, std::vector<FastasetInput>& inputs) {
    bool ok = true;
    for (const InputArgument& a : arguments) {
        // Parsed again, now aloud: a MID list in error ends the run here.
        parseFileMIDs(a.argument.c_str());
        // A missing path prints no "Reading" line, while a directory that could not be opened
        // still prints one before its error.
        if (a.directory || a.error.empty()) {
            printf(a.directory ? "   -> Reading directory %s...\n" : "   -> Reading file %s...\n", a.path.c_str());
            fflush(stdout);
        }
        if (!a.error.empty()) {
            fputs(a.error.c_str(), stderr);
            ok = false;
            continue;
        }
        // Each entry is copied, because the arguments are const; every entry gets a MID handle,
        // passed-over ones included.
        for (FastasetInput in : a.files) {
            in.midHandle = createMIDHandle(in.path);
            inputs.push_back(in);
        }
    }
    // Every argument is reported before the result is returned, so one error does not hide later
    // ones.
    return ok;
}
