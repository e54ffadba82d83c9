#include "InputCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BinaryIO.h"
#include "ClusterContext.h"
#include "FastaReader.h"
#include "FastqReader.h"
#include "Failure.h"
#include "InputFile.h"
#include "InputLookup.h"
#include "LinkRefusal.h"
#include "OpenFilesLimit.h"
#include "ProjectUtil.h"
#include "SeqFile.h"
#include "SeqTrim.h"
#include "Sequence.h"
#include "SffIndexSkip.h"
#include "stringbuffer.h"

namespace {

const unsigned int SFF_MAGIC = 0x2E736666;  // ".sff"
// The fixed part of the common header, up to the flowgram format code.
const unsigned int SFF_FIXED_HEADER = 31;
const unsigned int SFF_MAX_HEADER = 50000;
const int SFF_SAMPLE_READS = 500;
const int TEXT_SAMPLE_READS = 501;

ClusterContext* checkContext = nullptr;
// Built on the first SFF sample, kept for the later ones, never freed.
SeqTrim* pairTrimmer = nullptr;

struct FileCloser {
    void operator()(FILE* fp) const { fclose(fp); }
};
typedef std::unique_ptr<FILE, FileCloser> FileHandle;

std::string missingInput(const char* argument) {
    warn("File %s does not seem to exist.\n", argument);
    warn("Use with no arguments for usage.\n");
    return "";
}

bool endsInPairMark(const stringbuffer& name) {
    const int n = name.getLen();
    const char* a = name.getText();
    return n > 2 && a[n - 2] == '/' && (a[n - 1] == '1' || a[n - 1] == '2');
}

InputFile* checkFlowset(const FileIdentity& found, char* path);
// Checks the SFF common header and samples up to 500 reads: paired when
// more than a fifth of them carry the paired-end linker.
bool testFlowset(const FileIdentity& found, const char* path, bool& paired, bool& rescore);
InputFile* checkOtherFile(const FileIdentity& found, char* path);
// Paired by its SRA file name, or when more than a fifth of up to 501
// sampled reads are marked as pair halves.
bool isPairEndFile(InputFile* file);

// Looks the input `argument` up once, by that name, as the kernel opens
// it, and judges what it found (lookUpInput). The name through which every
// later open finds the same file (InputLookup::resolved); "" after the
// message refusing it: the kernel forbids this process to follow a link on
// the way (the link is named), nothing is there, it is a stream (also one
// named by path, as /dev/stdin on a pipe), which cannot be read more than
// once, it changed while it was looked up, or the name leads nowhere this
// user may go or the file cannot be read (the reason is given).
std::string resolveInput(const char* argument, InputLookup& input) {
    input = lookUpInput(argument);
    if (input.lookupError != 0) {
        const std::string refusal = inputLinkRefusal(argument, input.lookupError);
        if (!refusal.empty()) {
            warn("%s", refusal.c_str());
            return "";
        }
        if (input.lookupError == ENOENT) return missingInput(argument);
        // Something on the way is there: a directory this user may not
        // search, a loop of links, a file where a directory should be, a
        // name too long, or no descriptor left to look with.
        warn("Error:  Unable to read input read file:  %s:  %s\n", argument,
             openFailureWords(input.lookupError).c_str());
        return "";
    }
    // Every input is read more than once: sniffed, sampled, then loaded.
    if (input.stream) {
        warn("Error:  Input must be a file, not a pipe, FIFO, socket or terminal:  %s\n", argument);
        return "";
    }
    if (input.changed) {
        warn("Error:  Input file %s has changed since it was checked.\n", argument);
        return "";
    }
    if (input.openError != 0) {
        warn("Error:  Unable to read input read file:  %s:  %s\n", input.resolved.c_str(),
             openFailureWords(input.openError).c_str());
        return "";
    }
    return input.resolved;
}

// Tells SFF from FASTA and FASTQ by the first bytes of the file `found`
// at `path`, which messages show and the InputFile records.
InputFile* checkFile(const FileIdentity& found, char* path) {
    FileHandle fp(openAsFound(path, found));
    if (!fp) {
        warn("Error:  Unable to read input read file:  %s:  %s\n", path, openFailureWords(errno).c_str());
        return nullptr;
    }
    // A valid FASTA or FASTQ file may be shorter than an SFF header.
    unsigned char head[SFF_FIXED_HEADER];
    const size_t got = fread(head, 1, sizeof head, fp.get());
    fp.reset();
    if (got >= 4 && getuint32(head) == SFF_MAGIC) return checkFlowset(found, path);
    return checkOtherFile(found, path);
}

InputFile* checkFlowset(const FileIdentity& found, char* path) {
    bool paired = false, rescore = true;
    if (!testFlowset(found, path, paired, rescore)) return nullptr;
    InputFile* file = new InputFile(path, path, "", "", false);
    file->found = found;
    file->pairedEnd = paired;
    file->rescore = rescore;
    return file;
}

bool testFlowset(const FileIdentity& found, const char* path, bool& paired, bool& rescore) {
    FileHandle fp(openAsFound(path, found));
    if (!fp) {
        warn("Error:  Unable to read SFF file:  %s:  %s\n", path, openFailureWords(errno).c_str());
        return false;
    }
    std::vector<unsigned char> header(SFF_FIXED_HEADER);
    getBytes(fp.get(), SFF_FIXED_HEADER, header.data(), path);
    if (getuint32(&header[0]) != SFF_MAGIC) {
        warn("Error:  File is not an SFF file:  %s\n", path);
        return false;
    }
    if (header[4] != 0) {
        warn("Error:  Unsupported SFF file version number.\n");
        return false;
    }
    if (header[30] != 1) {
        warn("Error:  Unsupported flowgram_format_code:  %d\n", header[30]);
        return false;
    }
    paired = false;
    rescore = false;
    const uint64_t indexOffset = getuint64(&header[8]);
    const uint64_t indexLength = getuint32(&header[16]);
    const unsigned int numReads = getuint32(&header[20]);
    const unsigned int headerLen = getuint16(&header[24]);
    const int numFlows = (int)getuint16(&header[28]);
    // The header length comes from the file: it must hold the fixed fields
    // and fit the header buffer.
    if (headerLen < SFF_FIXED_HEADER || headerLen > SFF_MAX_HEADER)
        die("Error:  Invalid SFF header length %u (expected %u to %u bytes):  %s\n", headerLen, SFF_FIXED_HEADER,
            SFF_MAX_HEADER, path);
    header.resize(headerLen);
    getBytes(fp.get(), headerLen - SFF_FIXED_HEADER, header.data() + SFF_FIXED_HEADER, path);

    SeqFile sample(path, checkContext, InputFile::SFF_INPUT);
    sample.found = found;
    sample.numFlows = numFlows;
    sample.flowgramBytes = 2;
    if (pairTrimmer == nullptr) pairTrimmer = new SeqTrim(checkContext);

    const int n = numReads < (unsigned int)SFF_SAMPLE_READS ? (int)numReads : SFF_SAMPLE_READS;
    int count = 0;
    uint64_t offset = headerLen;
    Sequence seq;
    stringbuffer bases;
    for (int i = 0; i < n; ++i) {
        // An index written among the reads is stepped over, not read as one.
        if (indexLength != 0 && offset == indexOffset)
            offset = sffRecordsResume(sample.getFileFP(), indexOffset, (uint32_t)indexLength);
        seq.clear();
        uint16_t pairStart = 0;
        sample.readSequence(&seq, offset, 0, pairStart, false, false, true, false, false, false, false, nullptr,
                            false);
        offset += sample.lastRecordSize;
        // A left clip past the bases leaves nothing to test.
        if (seq.getLength() <= 0 || seq.trimStart + seq.getLength() > seq.bases.getLength()) continue;
        bases.clear();
        seq.getSubstring(bases, 1, seq.getLength());
        if (pairTrimmer->doPairedEndChecking(bases)) ++count;
    }
    sample.closeFile();
    paired = n / 5 < count;
    return true;
}

InputFile* checkOtherFile(const FileIdentity& found, char* path) {
    InputFile::FileType type;
    InputFile::FastqScoreType scoreType = InputFile::STANDARD_SCORES;
    InputFile::FastqAccnoType accnoType = InputFile::GENERAL_ACCNO;
    bool scoreFlag = false;
    int accnoKind = FASTQ_NAMES_OTHER;
    if (checkFastqFile(path, scoreFlag, accnoKind, found)) {
        type = InputFile::FASTQ_FILE;
        if (scoreFlag) scoreType = InputFile::ILLUMINA_SCORES;
        if (accnoKind == FASTQ_NAMES_SRA_COLOUR) {
            warn("Error:  SRA file contains SOLiD color space values, not sequence:  %s\n", path);
            return nullptr;
        }
        accnoType = fastqAccnoTypeOf(accnoKind);
    } else if (checkFastaFile(path, found)) {
        type = InputFile::FASTA_FILE;
    } else {
        warn("Error:  Not an SFF, FASTA or FASTQ file:  %s\n", path);
        return nullptr;
    }
    InputFile* file = new InputFile(false, path, type, scoreType, accnoType, false);
    file->found = found;
    // Read with the file as an input is: one this user may not read, one
    // whose bytes may be gone once read, or a directory, is refused by name.
    if (file->hasQual() && type == InputFile::FASTA_FILE &&
        (file->qualError != 0 || !file->qualFound.regular)) {
        if (file->qualError != 0)
            warn("Error:  Unable to read quality scores file:  %s:  %s\n", file->qualPath.c_str(),
                 openFailureWords(file->qualError).c_str());
        else
            warn("Error:  Quality scores file is not a regular file:  %s\n", file->qualPath.c_str());
        delete file;
        return nullptr;
    }
    file->pairedEnd = isPairEndFile(file);
    return file;
}

bool isPairEndFile(InputFile* file) {
    SAFE_ASSERT(!file->isFlowset());
    if (file->isFastqFile() && file->fastqAccnoType != InputFile::GENERAL_ACCNO) {
        const char pair = file->getSRAPairNumberFromFile();
        if (pair == '1' || pair == '2') return true;
    }
    int reads = 0, pairedReads = 0;
    Sequence seq;
    if (file->isFastqFile()) {
        FastqReader reader(file, 0, 0);
        while (!reader.isEof() && reads < TEXT_SAMPLE_READS) {
            seq.clear();
            reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
            ++reads;
            if (endsInPairMark(seq.accno)) ++pairedReads;
        }
    } else {
        FastaReader reader(file, 0, 0);
        while (!reader.isEof() && reads < TEXT_SAMPLE_READS) {
            seq.clear();
            reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
            ++reads;
            const SeqAnnot* annot = seq.seqAnnot;
            if (annot != nullptr && !annot->templateName.empty() && !annot->library.empty() &&
                (annot->dir == 'F' || annot->dir == 'R'))
                ++pairedReads;
        }
    }
    return reads / 5 < pairedReads;
}

}  // namespace

void setInputCheckContext(ClusterContext* context) { checkContext = context; }

InputFile* checkInputFile(const char* argument) {
    InputLookup lookup;
    std::string resolved = resolveInput(argument, lookup);
    if (resolved.empty()) return nullptr;
    return checkFile(lookup.file(), &resolved[0]);
}
