#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "InputLookup.h"
#include "OwnedDescriptor.h"
#include "PathNames.h"
#include "Util.h"

InputFile::InputFile(bool refSeq, const std::string& path, FileType type, FastqScoreType scoreType,
                     FastqAccnoType accnoType, bool removeFlag)
    : fileType(type),
      path(path),
      displayName(pathLastComponent(path)),
      refSeq(refSeq),
      fastqScoreType(scoreType),
      fastqAccnoType(accnoType),
      removeFlag(removeFlag) {
    if (fileType == FASTQ_FILE)
        qualFlag = !refSeq;  // qualities come from the file itself
    else if (fileType == FASTA_FILE && !refSeq)
        _findQualFile();
}

InputFile::InputFile(const std::string& projectFilePath, const std::string& path, std::string runName,
                     std::string region, bool removeFlag)
    : fileType(SFF_INPUT),
      path(path),
      projectFilePath(projectFilePath),
      displayName(pathLastComponent(path)),
      projectFileName(pathLastComponent(projectFilePath)),
      runName(runName),
      region(region),
      removeFlag(removeFlag) {
    if (!runName.empty()) displayName += ", region " + region;
}

InputFile::InputFile(const std::string& path, FileType type, bool refSeq)
    : fileType(type), path(path), displayName(pathLastComponent(path)), refSeq(refSeq) {}

namespace {

// Look-up errors of a name that leads to no file: nothing there (a dangling
// link too), a loop of links, a file where a directory should be (a link
// to "file/x"), a name too long for any file to have. Any other (a link
// into a directory this user may not search, no descriptor left) leaves
// something there that cannot be read.
bool leadsToNoFile(int error) {
    return error == ENOENT || error == ELOOP || error == ENOTDIR || error == ENAMETOOLONG;
}

// Whether a file is there under `candidate`, a name too long to look up as
// a whole: beside an input whose absolute name nearly fills PATH_MAX, one
// may be. Its directory is the input's, which the input's name reaches, so
// it is looked for from there; a last component too long is none.
bool thereUnderTooLongName(const std::string& candidate) {
    const OwnedDescriptor dir{open(pathDirectory(candidate).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return !leadsToNoFile(errno);
    struct stat st;
    return fstatat(dir.fd, pathLastComponent(candidate).c_str(), &st, 0) == 0 || !leadsToNoFile(errno);
}

// Whether `candidate` is there as a quality companion: anything but a name
// that leads to no file, so that one this user may not read is not passed
// over. It is looked up as an input is, so that a FIFO is never opened;
// `error` is why it cannot be read, or 0.
bool qualCandidate(const std::string& candidate, FileIdentity& found, int& error) {
    const InputLookup lookup = lookUpInput(candidate.c_str());
    if (leadsToNoFile(lookup.lookupError) &&
        !(lookup.lookupError == ENAMETOOLONG && thereUnderTooLongName(candidate)))
        return false;
    found = lookup.file();
    error = lookup.lookupError != 0 ? lookup.lookupError : S_ISREG(lookup.st.st_mode) ? lookup.openError : 0;
    return true;
}

}  // namespace

// Tries path + ".qual", then the path with its extension replaced by
// ".qual".  Only the file name's own extension counts: a dot in a directory
// name must not make a candidate next to that directory.
void InputFile::_findQualFile() {
    std::string candidate = path + ".qual";
    if (!qualCandidate(candidate, qualFound, qualError)) {
        size_t dot = path.rfind('.');
        size_t slash = path.rfind('/');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
        candidate = path.substr(0, dot) + ".qual";
        if (!qualCandidate(candidate, qualFound, qualError)) return;
    }
    qualPath = candidate;
    qualFlag = true;
}

FILE* InputFile::open() const { return openAsFound(path, found); }

FILE* InputFile::openQual() const { return openAsFound(getQualPath(), qualFound); }

const std::string& InputFile::getQualPath() const {
    SAFE_ASSERT(hasQual() && fileType == FASTA_FILE);
    return qualPath;
}

MIDInfo InputFile::getMID(int midIdx) const {
    SAFE_ASSERT(midIdx < (int)midList.size());
    return midList.at(midIdx);
}

void InputFile::setMIDList(const std::string& scheme, const std::vector<MIDInfo>& list) {
    midScheme = scheme;
    midList = list;
    hasMIDs = !midList.empty();
}

// Archive FASTQ files are named SRRnnnnnn.fastq or SRRnnnnnn_1.fastq /
// SRRnnnnnn_2.fastq; the digit after "_" is the pair number.
char InputFile::getSRAPairNumberFromFile() {
    if (sraPairChecked) return sraPairNumber;
    sraPairNumber = ' ';
    if (fileType == FASTQ_FILE && (fastqAccnoType == SRA_QEL_ACCNO || fastqAccnoType == SRA_ACCNO)) {
        SAFE_ASSERT(displayName.length() == 15 || displayName.length() == 17);
        SAFE_ASSERT(displayName[0] == 'S' && displayName[1] == 'R' && displayName[2] == 'R');
        SAFE_ASSERT(strcmp(displayName.c_str() + displayName.length() - 6, ".fastq") == 0);
        if (displayName.length() == 17) {
            SAFE_ASSERT(displayName[9] == '_');
            SAFE_ASSERT(displayName[10] == '1' || displayName[10] == '2');
            sraPairNumber = displayName[10];
        }
    }
    sraPairChecked = true;
    return sraPairNumber;
}
