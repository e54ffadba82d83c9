/*
 * Helpers used around a project. Sniffers read a bounded sample of an input file to decide whether
 * it is FASTA or FASTQ and, for FASTQ, which quality scaling and read-name form it uses. Other
 * helpers test and split paths, find a project directory and name a new project. A final check
 * confirms that reads stored in a SeqCache still match their source file. The sniffers open files
 * through openToSniff and tally evidence in counters before judging. The comparison builds a
 * second reader over the source path and re-reads a sample of records at their stored offsets.
 */
#include "ProjectUtil.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "Context.h"
#include "HostFacts.h"
#include "InputFile.h"
#include "InputLookup.h"
#include "OpenFilesLimit.h"
#include "PathNames.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "Sequence.h"
#include "Util.h"

namespace {

// The sniffers read a bounded sample; each line read takes at most this.
const int LINE_LIMIT = 10000;

// stat follows links, and anything that is not a directory passes, devices and pipes included.
bool isRegularOrLinkedFile(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The letters counted as bases, in either case.
bool isBaseLetter(char c) {
    switch (c) {
        case 'A': case 'C': case 'G': case 'T': case 'N': case 'X':
        case 'a': case 'c': case 'g': case 't': case 'n': case 'x':
            return true;
        default:
            return false;
    }
}

// Counts bytes of 128 and up, stopping at the terminating NUL; the sniffers give up once a sample
// holds more than three.
int highBytes(const char* line) {
    int n = 0;
    for (const unsigned char* p = (const unsigned char*)line; *p; p++)
        if (*p >= 128) n++;
    return n;
}

bool allDigits(const std::string& s, size_t from, size_t to) {
    for (size_t i = from; i < to; i++)
        if (!isdigit((unsigned char)s[i])) return false;
    return true;
}

// "SRR" and six digits, then ".fastq" or "_1.fastq" / "_2.fastq".
bool isSraFileName(const char* path) {
    const std::string name = pathLastComponent(path);
    // "SRR123456_1.fastq" passes, while "SRR1234567.fastq" fails because its rest is "7.fastq".
    if (name.size() < 9 || name.compare(0, 3, "SRR") != 0 || !allDigits(name, 3, 9)) return false;
    const std::string rest = name.substr(9);
    return rest == ".fastq" || rest == "_1.fastq" || rest == "_2.fastq";
}

// name:digits:digits:digits:digits#...X/1 or /2 at the end.
bool isIlluminaName(const std::string& name) {
    size_t p = name.find(':');
    if (p == std::string::npos) return false;
    p++;
    // Four digit runs, ended by ':', ':', ':' and '#', and a run may be empty. For example
    // "HW:6:1:10:20#0/1" passes. The first slash after '#' must be followed by exactly one
    // character, '1' or '2', ending the name.
    for (int field = 0; field < 4; field++) {
        const char end = field < 3 ? ':' : '#';
        while (p < name.size() && isdigit((unsigned char)name[p])) p++;
        if (p >= name.size() || name[p] != end) return false;
        p++;
    }
    size_t slash = name.find('/', p);
    return slash != std::string::npos && slash + 2 == name.size() && (name[slash + 1] == '1' || name[slash + 1] == '2');
}

// The sequencer's own read names: 14 or 16 letters and digits, a letter
// first, digits 8th and 9th, and A-J (14) or K (16) 10th.
bool isQelReadName(const std::string& w) {
    if (w.size() != 14 && w.size() != 16) return false;
    for (size_t i = 0; i < w.size(); i++)
        if (!isalnum((unsigned char)w[i])) return false;
    if (!isalpha((unsigned char)w[0]) || !isdigit((unsigned char)w[7]) || !isdigit((unsigned char)w[8])) return false;
    const char c = (char)toupper((unsigned char)w[9]);
    return w.size() == 14 ? (c >= 'A' && c <= 'J') : c == 'K';
}

struct FastqCounts {
    int records = 0, illumina = 0, sra = 0, sraQel = 0, colourLines = 0;
    uint64_t bases = 0, qualChars = 0, qualHigh = 0, qualSum = 0;
};

void classifyHeader(const char* line, FastqCounts& n) {
    // The name runs from after '@' to the first white space. fgets keeps the newline, so a name
    // alone on its line still has white space after it.
    const char* p = line + 1;
    const char* e = p;
    while (*e && !isspace((unsigned char)*e)) e++;
    const std::string name(p, e);
    // An Illumina name is counted only as such, never also as SRA.
    if (isIlluminaName(name)) {
        n.illumina++;
        return;
    }
    // SRA: "SRR", six digits, ".", digits, then white space.
    if (name.size() < 11 || name.compare(0, 3, "SRR") != 0 || !allDigits(name, 3, 9) || name[9] != '.' ||
        !allDigits(name, 10, name.size()) || *e == '\0')
        return;
    n.sra++;
    while (*e && isspace((unsigned char)*e)) e++;
    const char* w = e;
    while (*e && !isspace((unsigned char)*e)) e++;
    if (isQelReadName(std::string(w, e))) n.sraQel++;
}

// The file the sniffers read, or null for a directory. A file a look-up
// found is judged as opened, so that a name changed since is refused as
// such, and one that can no longer be read ends the run with the reason
// rather than pass for a file of no format. A name given without a
// look-up is null also where it leads to no file or cannot be opened.
FILE* openToSniff(const char* path, const FileIdentity& found) {
    if (!found.exists) return isRegularOrLinkedFile(path) ? fopen(path, "r") : nullptr;
    FILE* fp = openAsFound(path, found);
    if (fp == nullptr) {
        die("Error:  Unable to read input read file:  %s:  %s\n", path, openFailureWords(errno).c_str());
        return nullptr;  // die returns only while the process is already exiting
    }
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || S_ISDIR(st.st_mode)) {
        fclose(fp);
        return nullptr;
    }
    return fp;
}

}  // namespace

bool checkFastaFile(const char* path, const FileIdentity& found) {
    FILE* fp = openToSniff(path, found);
    if (fp == nullptr) return false;
    std::vector<char> line(LINE_LIMIT);
    int lines = 0, high = 0;
    long bases = 0;
    bool inRecord = false;
    // The loop ends after the first line holding a base letter, or after 500 lines. A line longer
    // than LINE_LIMIT is read in parts, each counted as a line.
    while (lines < 500 && bases == 0 && fgets(line.data(), LINE_LIMIT, fp)) {
        lines++;
        const char* s = line.data();
        if (s[0] == '>') {
            if (inRecord) break;  // a header straight after a header: no bases
            inRecord = true;
            continue;
        }
        // Text before the first header is only scanned for high bytes. Inside a record, characters
        // such as digits and spaces are ignored.
        if (!inRecord) {
            high += highBytes(s);
        } else {
            for (const unsigned char* p = (const unsigned char*)s; *p; p++) {
                if (isBaseLetter((char)*p))
                    bases++;
                else if (*p >= 128)
                    high++;
            }
        }
        if (high > 3) {
            fclose(fp);
            return false;
        }
    }
    fclose(fp);
    return bases > 0;
}

bool checkFastqFile(const char* path, bool& illuminaScaling, int& accnoForm, const FileIdentity& found) {
    const bool sraFile = isSraFileName(path);
    FILE* fp = openToSniff(path, found);
    if (fp == nullptr) return false;

    enum { HEADER, SEQUENCE, QUALITY } state = HEADER;
    FastqCounts n;
    std::vector<char> buf(LINE_LIMIT);
    int high = 0;
    // High bytes are counted over every line of the sample, headers included.
    for (int lines = 0; lines < 400 && fgets(buf.data(), LINE_LIMIT, fp); lines++) {
        const char* s = buf.data();
        high += highBytes(s);
        if (high > 3) {
            fclose(fp);
            return false;
        }
        switch (state) {
            case HEADER:
                // Lines before a header are skipped.
                if (s[0] != '@') break;
                n.records++;
                classifyHeader(s, n);
                state = SEQUENCE;
                break;
            case SEQUENCE: {
                if (s[0] == '+') {
                    state = QUALITY;
                    break;
                }
                // An '@' line while a '+' is awaited is passed over, so the state stays SEQUENCE.
                if (s[0] == '@') break;
                int lineBases = 0, colours = 0;
                for (const char* p = s; *p; p++) {
                    if (isBaseLetter(*p))
                        lineBases++;
                    else if (*p == '.' || (*p >= '0' && *p <= '3'))
                        colours++;
                }
                n.bases += lineBases;
                // A line with exactly one base letter and more than 20 characters from '.' and '0'
                // to '3' counts as a colour line.
                if (lineBases == 1 && colours > 20) n.colourLines++;
                break;
            }
            // Only the first quality line of a record is read, and characters that are not
            // printable, the newline among them, are not counted.
            case QUALITY:
                for (const unsigned char* p = (const unsigned char*)s; *p; p++) {
                    if (!isprint(*p)) continue;
                    n.qualChars++;
                    n.qualSum += *p;
                    if (*p > 'Z') n.qualHigh++;
                }
                state = HEADER;
                break;
        }
    }
    fclose(fp);
    if (n.bases == 0 || n.qualChars == 0) return false;

    // The mean is integer division. All-'I' quality (73) has a mean above 63 but nothing above
    // 'Z', so it is not Illumina scaling, while all-'h' (104) is.
    illuminaScaling = n.qualHigh > 5 && n.qualSum / n.qualChars > 63;
    // A form must cover more than half the records: with 5 records, half is 2, so at least 3.
    const int half = n.records / 2;
    // Only a file with an SRA name chooses among the SRA forms. For other names accnoForm keeps
    // the caller's value unless Illumina names cover more than half. illuminaScaling is set only
    // when true is returned.
    if (sraFile) {
        if (n.sraQel > n.illumina && n.sraQel > n.colourLines && n.sraQel > half)
            accnoForm = FASTQ_NAMES_SRA_QEL;
        else if (n.colourLines > n.illumina && n.colourLines > n.sraQel && n.colourLines > half)
            accnoForm = FASTQ_NAMES_SRA_COLOUR;
        else if (n.sra > n.illumina && n.sra > half)
            accnoForm = FASTQ_NAMES_SRA;
        else if (n.illumina > n.sra && n.illumina > half)
            accnoForm = FASTQ_NAMES_ILLUMINA;
        else
            accnoForm = FASTQ_NAMES_OTHER;
    } else if (n.illumina > half) {
        accnoForm = FASTQ_NAMES_ILLUMINA;
    }
    return true;
}

InputFile::FastqAccnoType fastqAccnoTypeOf(int accnoForm) {
    switch (accnoForm) {
        case FASTQ_NAMES_SRA_QEL:
            return InputFile::SRA_QEL_ACCNO;
        case FASTQ_NAMES_SRA:
            return InputFile::SRA_ACCNO;
        case FASTQ_NAMES_ILLUMINA:
            return InputFile::ILLUMINA_ACCNO;
        default:
            // The colour and other forms have no type of their own and map to general.
            return InputFile::GENERAL_ACCNO;
    }
}

int checkPath(const std::string& path) {
    struct stat st;
    // lstat reports a link as a link, not as what it points to.
    if (lstat(path.c_str(), &st) != 0) return PATH_UNREADABLE;
    if (S_ISREG(st.st_mode)) return PATH_FILE;
    if (S_ISLNK(st.st_mode)) return PATH_SYMLINK;
    if (S_ISDIR(st.st_mode)) return PATH_DIRECTORY;
    return PATH_OTHER;
}

void trimLastSlash(std::string& path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
}

bool splitPath(const std::string& path, std::string& dir, std::string& name) {
    dir = pathDirectory(path);
    name = pathLastComponent(path);
    // Every trailing slash is removed, so for "/a" the directory "/" becomes an empty string.
    trimLastSlash(dir);
    trimLastSlash(name);
    return true;
}

std::string escapeChar(const std::string& text, char c) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char x : text) {
        if (x == c) out += '\\';
        out += x;
    }
    return out;
}

Context* checkProjectDirectory(const std::string& dir, bool flag) {
    std::string copy = dir;
    // One trailing slash is dropped for building child paths, but the directory test below uses
    // dir as given.
    if (!copy.empty() && copy.back() == '/') copy.pop_back();
    if (!isDir(dir)) return nullptr;
    // A project needs QelProject.xml, an sff directory, and exactly one of mapping or assembly
    // with its own project file.
    if (!isFile(copy + "/QelProject.xml") || !isDir(copy + "/sff")) return nullptr;
    std::string kind;
    if (isDir(copy + "/mapping")) {
        kind = "mapping";
        if (!isFile(copy + "/mapping/QelMappingProject.xml")) return nullptr;
    }
    if (isDir(copy + "/assembly")) {
        if (!kind.empty()) return nullptr;  // both kinds: not a valid project
        kind = "assembly";
        if (!isFile(copy + "/assembly/QelAssemblyProject.xml")) return nullptr;
    }
    if (kind.empty()) return nullptr;
    return new Context(copy, kind, true, false, flag);
}

Context* checkCurrentDirectory(bool flag) {
    Context* ctx = checkProjectDirectory(".", flag);
    // The current directory is tried first, then its parent.
    return ctx ? ctx : checkProjectDirectory("..", flag);
}

std::string generateProjectName(const std::string& suffix) {
    const time_t now = host().now();
    struct tm t;
    localtime_r(&now, &t);
    // Local time as P_YYYY_MM_DD_hh_mm_ss_ with zero padding, then the suffix.
    return formatText("P_%04d_%02d_%02d_%02d_%02d_%02d_", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec) +
           suffix;
}

namespace {

// Reads near both ends are compared one by one, about one in 10,000 between.
int nextSampledId(int id, int firstId, int lastId) {
    const int EDGE = 1000;
    const int STRIDE = 10000;
    // Ids within 1000 of the first or of the last step by one. Between those, they step by 10,000,
    // or land at lastId - 1000 when a stride would pass lastId. With firstId 0 and lastId 25000
    // the ids are 0 to 999, 1000, 11000, 21000, then 24000 to 25000.
    if (id - firstId <= EDGE - 1 || lastId - id <= EDGE) return id + 1;
    if (id + STRIDE > lastId) return lastId - EDGE;
    return id + STRIDE;
}

// A FASTQ mate name "abc/1" compares as "abc", marked with its 'c'.
void dropMateSuffix(const std::string& name, int& len, char& mark) {
    int n = (int)name.size();
    if (n > 1 && name[n - 2] == '/' && (name[n - 1] == '1' || name[n - 1] == '2')) {
        len -= 2;
        // A name that is just "/1" is left with length 0 and mark ' '.
        mark = n > 2 ? name[n - 3] : ' ';
    }
}

}  // namespace

bool compareSeqFileMetaData(SeqCache* store, SeqFile* file, const std::string& path) {
    const int firstId = file->firstSeqId;
    // An empty file gives lastId = firstId - 1, so nothing is compared and the result is true.
    const int lastId = firstId + file->numReads() - 1;
    const bool isRefSeq = file->isRefSeqFile();
    const InputFile::FileType fileType = file->fileType;
    SAFE_ASSERT(!isRefSeq || (isRefSeq && fileType == InputFile::FASTA_FILE));

    InputFile* input = fileType == InputFile::SFF_INPUT ? new InputFile(path, path, "", "", false)
                                                        : new InputFile(path, fileType, true);
    // A second reader over path re-reads each sampled record at the offset and size stored for it.
    SeqFile* fresh = new SeqFile(input, store->context, firstId, false);
    // The record layout of an SFF file comes from its header, read at ingest.
    fresh->numFlows = file->numFlows;
    fresh->flowgramBytes = file->flowgramBytes;

    // Static, so it is allocated once, on the first call, with the size that call's file kind
    // picks.
    static stringbuffer refScratch(isRefSeq ? 1000000 : 2000);
    Sequence seq;
    bool same = true;
    for (int id = firstId; id <= lastId; id = nextSampledId(id, firstId, lastId)) {
        const SeqCacheMetadata& record = store->scmList.at(id);
        uint16_t start = (uint16_t)record.getStart();
        seq.clear();
        fresh->readSequence(&seq, file->getFileByteOffset(id), file->getFileByteSize(id), 0, 0, (int)record.length,
                            start, false, false, isRefSeq, false, false, false, false, nullptr, false);

        const char* stored = store->getAccno(id);
        std::string storedName = stored ? stored : "";
        // A reference record is compared under its new accno when the rename table has one for it.
        if (record.hasFlag(SeqCacheMetadata::REFSEQ)) {
            auto it = store->renameTable.find(storedName);
            if (it != store->renameTable.end()) storedName = it->second.newAccno;
        }
        std::string fileName(seq.accno.getText(), (size_t)seq.accno.getLen());
        int fileLength = seq.length;
        if (isRefSeq) {
            refScratch.clear();
            // A reference's length is taken from the bases extracted into refScratch.
            if (seq.length > 0) seq.getSubstring(refScratch, 1, seq.length);
            fileLength = refScratch.getLen();
        }

        int storedLen = (int)storedName.size();
        int fileLen = (int)fileName.size();
        char storedMark = ' ', fileMark = ' ';
        if (fileType == InputFile::SFF_INPUT) {
            // The half suffix is left out of the stored name before comparing.
            if (record.hasFlag(SeqCacheMetadata::LEFT_HALF)) storedLen -= 5;  // "_left"
            else if (record.hasFlag(SeqCacheMetadata::RIGHT_HALF)) storedLen -= 6;  // "_right"
        } else if (fileType == InputFile::FASTQ_FILE) {
            dropMateSuffix(storedName, storedLen, storedMark);
            dropMateSuffix(fileName, fileLen, fileMark);
        }
        // The names must have equal lengths and equal text up to that length. A mate mark in the
        // file must match the stored one, and references must also agree in length.
        bool mismatch = storedLen != fileLen || (fileMark != ' ' && fileMark != storedMark) ||
                        (isRefSeq && (int)record.length != fileLength) ||
                        storedName.compare(0, (size_t)storedLen, fileName, 0, (size_t)storedLen) != 0;
        if (mismatch) {
            // Ids are printed one-based.
            warn("Error:  Found sequence mismatch in source and destination files at sequence #%d:\n", id + 1);
            warn("        sequences \"%s\" %d bp and \"%s\" %d bp\n", storedName.c_str(), (int)record.length,
                 fileName.c_str(), fileLength);
            same = false;
            // The first mismatch ends the check.
            break;
        }
    }
    // fresh is deleted before the InputFile it was built on.
    delete fresh;
    delete input;
    return same;
}
