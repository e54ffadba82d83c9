// Indexing whole read files into the read store, one pass per file: every
// read passes the file's MID filter and the trimmer, paired SFF reads are
// split at their linker, and each read that keeps enough bases gets the next
// read id with its record offset, accession and (assembly) packed bases.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "BinaryIO.h"
#include "Context.h"
#include "Failure.h"
#include "FastaReader.h"
#include "FastqReader.h"
#include "InputFile.h"
#include "Logger.h"
#include "PairedEndInfo.h"
#include "QualValProxy.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "SeqTrim.h"
#include "SeqUtil.h"
#include "Sequence.h"
#include "SffIndexSkip.h"
#include "Util.h"

namespace {

// Compared with the first 32-bit word of the file header; any other value, or any other bytes at
// positions 4 to 7 than 0, 0, 0, 1, ends the run through die.
const unsigned int SFF_MAGIC = 0x2E736666;
// Byte count of the fixed header part read first; the fields at offsets 8, 16, 24 and 28 all lie
// inside it, and headerLength may not be smaller.
const int SFF_COMMON_HEADER = 31;
// Byte count of the fixed part of each read record, read before the name; a record header that
// cannot be read whole ends the record walk.
const int SFF_READ_HEADER = 16;
// With limitLongReads set, a read longer than this is cut to one base and counted, so 2000 bases
// is cut and 1999 is kept.
const int LONG_READ_LIMIT = 1999;
// The per-read long-read warnings stop here: warnings 1 to 9 name the read, the 10th is a single
// summary line, and later ones are silent.
const int MANY_LONG_READS = 10;
// FASTA and FASTQ reads whose final window is shorter than this are not stored, whatever
// minReadLength holds.
const int FASTA_MIN_STORED = 50;
// Extra vector-trimming context past the incoming right clip of an SFF read.
const int VECTOR_WINDOW_TAIL = 20;

// The read's 0-based window [left, right] as a 1-based clip on the Sequence.
void setClip(Sequence& seq, int left, int right) {
    // Example: left 3, right 2 gives l 3, r 3, trimStart 2, trimEnd 2, length 1, so a crossed
    // window collapses to one base and length never drops below 1.
    int l = std::max(left, 1);
    int r = std::max(right, l);
    seq.trimStart = l - 1;
    seq.trimEnd = r - 1;
    seq.length = r - l + 1;
}

// True for "abc/1" or "abc/2" and never for names under two characters; it decides both whether an
// SRA suffix is appended and which mate flag a paired FASTQ read gets.
bool endsInMateDigit(const stringbuffer& accno) {
    int n = accno.getLen();
    return n >= 2 && accno[n - 2] == '/' && (accno[n - 1] == '1' || accno[n - 1] == '2');
}

// Returns 0 on a null stream or a failed fstat; the result serves as the SFF bound check and as
// each file's end offset.
uint64_t fileSizeOf(FILE* fp) {
    struct stat st;
    if (!fp || fstat(fileno(fp), &st) != 0) return 0;
    return (uint64_t)st.st_size;
}

}  // namespace

// What one ingest call keeps while it walks its file.
struct SeqCache::IngestRun {
    // The input being walked; every option checked per read (MIDs, pairing, quality file) is read
    // from it.
    InputFile* input = nullptr;
    SeqFile* file = nullptr;
    // Index this file will take in sfmList once _endIngest pushes it; every stored record carries
    // it.
    int fileIdx = 0;
    // Id of the first read this run stores; ids of one file are contiguous from here, which the
    // primer warning and _dropUnsplitReads rely on.
    int firstId = 0;
    // Appears in the long-read warnings only.
    const char* modeWord = "";
    bool assembly = false;
    bool paired = false;
    // Set only by addFlowset; it turns on flowgram loading, quality rescoring and progress every
    // 1000 reads.
    bool rescore = false;
    int longReads = 0;   // reads cut by the long-read limit
    int shortPairs = 0;  // split reads whose halves are both short
    // Counts reads that passed the MID filter, for progress lines only.
    int readCount = 0;
    // Library name handed to writeTrimmedRead with each paired read.
    std::string libText;
    std::string templateText;
    // Reused for every split SFF read, so a pair costs no allocation once the buffer has grown.
    std::vector<char> halfBases;  // a left half, reverse-complemented
    std::vector<unsigned char> halfQuals;
};

// Formats into a 2048-byte buffer, so longer text is cut by vsnprintf; nothing is formatted
// without a logger.
void SeqCache::_log(const char* format, ...) {
    if (!context->logger) return;
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    context->logger->print("%s", text);
}

// The record's file index has 10 bits.
void SeqCache::_checkFileRoom(InputFile* input) const {
    // Must run before sfmList grows, because the new file's index is the list's current size.
    if ((int)sfmList.size() >= SeqCacheMetadata::MAX_FILES)
        die("Error:  Too many input files (at most %d per project):  %s\n", SeqCacheMetadata::MAX_FILES,
            input->path.c_str());
}

// True only for a FASTA file whose input has a quality file; FASTQ and SFF files never qualify.
bool SeqCache::_hasQualEntries(const SeqFile* file) {
    return file->fileType == InputFile::FASTA_FILE && file->inputFile && file->inputFile->hasQual();
}

// A paired FASTQ file's library: the one named in the project, else the
// file's name; the two files of an SRA run share the run's name.
std::string SeqCache::_fastqLibraryName(InputFile* input) {
    // A project library name wins over everything else.
    if (!input->library.empty()) return input->library;
    const int type = input->fastqAccnoType;
    if (type == InputFile::SRA_QEL_ACCNO || type == InputFile::SRA_ACCNO) {
        char pairNo = input->getSRAPairNumberFromFile();
        // Both mates of an SRA run map to the first nine characters of the display name, so they
        // land in one library; any other pair number falls through to the whole name.
        if (pairNo == '1' || pairNo == '2') return input->displayName.substr(0, 9);
    }
    return input->displayName;
}

void SeqCache::_beginIngest(IngestRun& run, InputFile* input, bool rescoreSwitch) {
    // Checked first, so a file over the limit gets no log line and no SeqFile.
    _checkFileRoom(input);
    run.input = input;
    run.assembly = context->projectKind == Context::ASSEMBLY_PROJECT;
    run.modeWord = run.assembly ? "assembled" : "mapped";
    run.paired = input->pairedEnd;
    // Stays valid only while no other file is pushed before this run's _endIngest.
    run.fileIdx = (int)sfmList.size();
    // The next id to be handed out, so this file's reads start here.
    run.firstId = getNumSequences();
    std::string label = "Indexing";
    if (screening) label += "/Screening";
    if (input->hasMIDs) label += "/Filtering";
    // A flowset file gets a bare line; other files add the quality-score note, or a warning line
    // when no quality file exists.
    if (input->isFlowset())
        _log("%s %s...\n", label.c_str(), input->displayName.c_str());
    else
        _log("%s %s%s...\n%s", label.c_str(), input->displayName.c_str(),
             input->hasQual() ? " (with quality scores)" : "",
             input->hasQual() ? "" : "    Warning:  No quality scores file found.\n");
    // Created with firstId so it can map ids back to its own records; it reaches sfmList only in
    // _endIngest.
    run.file = new SeqFile(input, context, run.firstId, rescoreSwitch);
}

void SeqCache::_endIngest(IngestRun& run) {
    // The primer warning scans only this file's ids, from firstId up to the current count.
    if (context->primerWarning && run.assembly) seqTrim->doPrimerWarning(this, run.firstId, getNumSequences());
    // Pushed after every read is stored, so the index recorded in each read (fileIdx) now names
    // this file.
    sfmList.push_back(run.file);
    // One status entry per read, with new entries set to 0.
    readStatus.resize(scmList.size(), 0);
    // Closed once loaded: a store of a thousand inputs holds a descriptor
    // for one of them at a time, not for each. A later re-read opens the
    // file again, as its look-up found it.
    run.file->closeFile();
}

bool SeqCache::_accnoSetsInUse() const {
    return !context->accnoIncludeSet.empty() || !context->accnoExcludeSet.empty();
}

// A non-empty include set decides alone and the exclude set is then ignored; with both empty every
// name passes.
bool SeqCache::_acceptAccno(const std::string& name) const {
    if (!context->accnoIncludeSet.empty()) return context->accnoIncludeSet.count(name) > 0;
    if (!context->accnoExcludeSet.empty()) return context->accnoExcludeSet.count(name) == 0;
    return true;
}

// Returns true when the caller must cut the read to one base; a read at or under the limit, or any
// read while limitLongReads is off, returns false and is not counted.
bool SeqCache::_limitLongRead(IngestRun& run, const char* name, int len) {
    if (!limitLongReads || len <= LONG_READ_LIMIT) return false;
    run.longReads++;
    if (run.longReads < MANY_LONG_READS)
        _log("        Warning:  Long read %s (%d bp) too long to be %s.  Skipping...\n", name, len, run.modeWord);
    else if (run.longReads == MANY_LONG_READS)
        _log("        Warning:  Input contains many reads too long to be %s.\n", run.modeWord);
    return true;
}

// The id is the count before the push, so ids follow call order with no gaps, and callers that
// predict the id from getNumSequences() must store nothing in between.
int SeqCache::_storeRead(IngestRun& run, int len, unsigned flags, int start, const char* name, int nameLen,
                         uint64_t offset, uint64_t size) {
    int id = getNumSequences();
    if (start > SeqCacheMetadata::MAX_START) start = 0;  // unknown: learned on the first re-read
    scmList.push_back(SeqCacheMetadata((uint32_t)len, flags, (uint32_t)run.fileIdx, (uint32_t)start));
    // Record sizes that do not fit in 32 bits are stored as SIZE_UNKNOWN rather than cut.
    run.file->addFileByteOffset(offset, size > 0xFFFFFFFFull ? SeqFile::SIZE_UNKNOWN : (uint32_t)size);
    // Names longer than MAX_ACCNO_LENGTH keep only that many characters.
    accnoSet.put(id, name, std::min(nameLen, MAX_ACCNO_LENGTH));
    SeqFile* f = run.file;
    // Every stored read lands in exactly one pair of counters, kept or short, by shortReadLength;
    // _dropUnsplitReads reverses exactly these.
    if (len >= shortReadLength) {
        f->numKeptSeqs++;
        f->numKeptBases += (uint64_t)len;
    } else {
        f->numShortSeqs++;
        f->numShortBases += (uint64_t)len;
    }
    f->maxSeqLength = std::max(f->maxSeqLength, len);
    return id;
}

// Grows only when n reaches scratchSize, so n bases plus the terminator written after them always
// fit; the 5000 slack spares reallocations, e.g. size 0 and n 400 give 5400.
void SeqCache::_growScratch(int n) {
    if (n < scratchSize) return;
    scratchSize = n + 5000;
    scratchBases = (char*)safeRealloc(scratchBases, (unsigned)scratchSize);
    scratchQuals = (char*)safeRealloc(scratchQuals, (unsigned)scratchSize);
    scratchFlowgram = (int32_t*)safeRealloc(scratchFlowgram, (unsigned)scratchSize * sizeof(int32_t));
    scratchFlowIndex = (int32_t*)safeRealloc(scratchFlowIndex, (unsigned)scratchSize * sizeof(int32_t));
}

// ---------------------------------------------------------------- SFF input

struct SeqCache::SffReadInfo {
    // Points into the per-record buffer in addFlowset, so it is valid only until the next record
    // is read.
    const char* name;
    int nameLen;
    int n;
    // The clip after the file's clip fields are applied, before MID filtering and trimming; the
    // trim file reports it 1-based.
    int origLeft, origRight;  // 0-based incoming clip
    // File offset and byte size of the whole record (header plus data), for re-reading it later.
    uint64_t offset;
    uint64_t size;
};

void SeqCache::addFlowset(InputFile* input) {
    IngestRun run;
    _beginIngest(run, input, context->rescoreQualities);
    SeqFile* sf = run.file;
    // Rescoring needs consent from both the SeqFile and the input.
    run.rescore = sf->allowRescore && input->rescore;
    // A paired SFF file registers one library, named by the project or else by the file's display
    // name.
    if (run.paired) {
        std::string name = input->library.empty() ? input->displayName : input->library;
        sf->libraryId = pairInfo->addLibrary(name, PairedEndInfo::SFF_LIB);
        run.libText = name;
    }

    FILE* fp = sf->getFileFP();
    const std::string& path = sf->path;
    const uint64_t fileSize = fileSizeOf(fp);
    unsigned char head[SFF_COMMON_HEADER];
    getBytes(fp, SFF_COMMON_HEADER, head, path);
    if (getuint32(head) != SFF_MAGIC || head[4] != 0 || head[5] != 0 || head[6] != 0 || head[7] != 1)
        die("Error:  Invalid SFF file format:  %s\n", path.c_str());
    const uint64_t indexOffset = getuint64(head + 8);
    const uint32_t indexLength = getuint32(head + 16);
    const int headerLength = (int)getuint16(head + 24);
    const int numFlows = (int)getuint16(head + 28);
    // A smaller value would make the rest-of-header read below negative.
    if (headerLength < SFF_COMMON_HEADER) die("Error:  Invalid SFF file format:  %s\n", path.c_str());
    sf->numFlows = numFlows;
    // Matches the two bytes per flow the data section is read with below.
    sf->flowgramBytes = 2;
    // At least 64 KiB, so the rest of the header and most records fit without a resize.
    std::vector<unsigned char> buf(std::max(headerLength, 1 << 16));
    getBytes(fp, (unsigned)(headerLength - SFF_COMMON_HEADER), buf.data(), path);

    stringbuffer leftTag, rightTag, window;
    // The offset of the next record is tracked by arithmetic on record sizes, not by asking the
    // stream.
    uint64_t p = (uint64_t)headerLength;
    uint64_t readsEnd = p;  // just after the last record
    for (;;) {
        // On reaching the index, sffRecordsResume supplies the offset where records go on; a
        // failed seek ends the walk.
        if (p == indexOffset) {
            p = sffRecordsResume(fp, indexOffset, indexLength);
            if (fseeko(fp, (off_t)p, SEEK_SET) != 0) break;
        }
        unsigned char rh[SFF_READ_HEADER];
        // A short read here is the normal end of the records.
        if (fread(rh, 1, SFF_READ_HEADER, fp) < (size_t)SFF_READ_HEADER) break;
        const int H = (int)getuint16(rh);
        const int N = (int)getuint16(rh + 2);
        const uint32_t n32 = getuint32(rh + 4);
        const int ql = (int)getuint16(rh + 8), qr = (int)getuint16(rh + 10);
        const int al = (int)getuint16(rh + 12), ar = (int)getuint16(rh + 14);
        // H must cover the fixed part plus the name, and the cap on n keeps 3 * n and the int
        // copies below within range.
        if (H < SFF_READ_HEADER + N || n32 > (uint32_t)INT32_MAX / 4)
            die("Error:  Invalid SFF file format:  %s\n", path.c_str());
        const int n = (int)n32;
        // Sizes come from the file: a record that cannot fit in what is left
        // is cut short, reported like any short read before it sizes a buffer.
        const uint64_t D = (2ull * numFlows + 3ull * n + 7) / 8 * 8;
        // A record whose header already runs past the file is a format error; one whose data alone
        // does is reported as an unreadable file.
        if (p + H + D > fileSize) {
            if (p + H > fileSize) die("Error:  Invalid SFF file format:  %s\n", path.c_str());
            fatal("Error:  getBytes() unable to read SFF file:  %s\n", path.c_str());
        }
        // The name takes the first H - 16 bytes and the data section follows it in the same
        // buffer.
        if (buf.size() < (size_t)(H + D)) buf.resize((size_t)(H + D));
        if (fread(buf.data(), 1, (size_t)(H - SFF_READ_HEADER), fp) < (size_t)(H - SFF_READ_HEADER))
            die("Error:  Invalid SFF file format:  %s\n", path.c_str());
        unsigned char* data = buf.data() + (H - SFF_READ_HEADER);
        getBytes(fp, (unsigned)D, data, path);

        // The name is not terminated; nameLen carries its length everywhere it is used.
        SffReadInfo r{(const char*)buf.data(), N, n, 0, 0, p, (uint64_t)H + D};
        p += (uint64_t)H + D;
        readsEnd = p;

        // A clip field of 0, or one at or past the read's end, means no clip there: n 300, ql 5,
        // qr 0, al 0, ar 250 give R 300, right 249, left 4.
        int R = (qr > 0 && qr < n) ? qr : n;
        int right = ((ar > 0 && ar < R) ? ar : R) - 1;
        int left = std::max(1, std::max(ql, al)) - 1;
        // Nothing to keep or trim, also where the left clip lies past the
        // bases.
        if (left >= n)
            left = 0, right = -1;
        else if (left > right)
            left = right;
        // Saved before MID filtering and trimming change left and right.
        r.origLeft = left;
        r.origRight = right;

        // Flowgram scratch needs numFlows entries and bases need n plus a terminator, hence the
        // larger of the two.
        _growScratch(std::max(n, numFlows));
        const unsigned char* flows = data;
        const unsigned char* increments = data + 2 * numFlows;
        // Raw flow values are needed only by the rescoring, so they are loaded only then.
        if (run.rescore)
            for (int f = 0; f < numFlows; f++) scratchFlowgram[f] = (int)getuint16(flows + 2 * f);
        int flow = 0;
        // Each base's flow index is the running sum of increments: increments 1, 0, 3 give 1, 1,
        // 4.
        for (int i = 0; i < n; i++) scratchFlowIndex[i] = flow += increments[i];
        // Bases follow the n increments and qualities follow the bases in the data section.
        memcpy(scratchBases, increments + n, (size_t)n);
        scratchBases[n] = '\0';
        memcpy(scratchQuals, increments + 2 * n, (size_t)n);

        // The MID filter sees only the clip window; cut.first below 1 drops the read before it is
        // counted, trimmed or written to the trim file. With left 4, right 249 and cut (10, 5) the
        // window becomes 14 to 244.
        if (input->hasMIDs) {
            stringbuffer& kept = window;
            kept.clear();
            kept.append(scratchBases + left, right - left + 1);
            std::pair<int, int> cut = input->filterSeq(kept);
            if (cut.first < 1) continue;
            left += cut.first;
            right -= cut.second;
            if (right < left) left = right;
        }
        // numSeqs and numBases count the read after MID filtering but before any trimming.
        sf->numSeqs++;
        sf->numBases += (uint64_t)(right - left + 1);
        const bool empty = right < left;
        if (!empty) _trimSffRead(run, n, left, right);

        // An empty window skips splitting even for paired files and goes the single-read way,
        // which counts it as too short and still writes its trim line.
        if (run.paired && !empty)
            _splitSffRead(run, r, left, right, leftTag, rightTag, window);
        else {
            // A rejected name leaves one base, which the single-read path stores only if
            // minReadLength allows one base.
            if (!empty && _accnoSetsInUse() && !_acceptAccno(std::string(r.name, (size_t)r.nameLen))) right = left;
            _sffSingleRead(run, r, left, right, window);
        }
        run.readCount++;
        if (screening || run.paired || run.rescore) {
            // Progress every 1000 reads when rescoring, else every 10000, and only in the
            // screening, paired or rescoring modes.
            if (run.readCount % (run.rescore ? 1000 : 10000) == 0) _log("\r  -> %d", run.readCount);
        }
    }

    // Without an index the reads end with the file, as a reload computes it;
    // an index among the reads does not end them.
    sf->endOffset = indexOffset == 0 ? fileSize : indexOffset < readsEnd ? readsEnd : indexOffset;
    if (run.paired) {
        pairInfo->libraries[(size_t)sf->libraryId].numPairs += sf->numPairedSeqs;
        _log("\r  -> %d reads, %s bases, %d paired reads.\n", sf->numSeqs, uint64tos(sf->numBases).c_str(),
             sf->numPairedSeqs);
        // More than half the split reads having two short halves triggers it: 10 split reads with
        // 6 short pairs give 10 < 12.
        if (sf->numPairedSeqs < 2 * run.shortPairs) _dropUnsplitReads(run);
    } else {
        _log("\r  -> %d reads, %s bases.\n", sf->numSeqs, uint64tos(sf->numBases).c_str());
    }
    _endIngest(run);
}

// Takes and returns 0-based bounds but calls the trimmers with 1-based ones; rescoring rewrites
// scratchQuals in place, so quality trimming sees the new scores.
void SeqCache::_trimSffRead(IngestRun& run, int n, int& left, int& right) {
    if (run.rescore)
        qualRescoreRead(run.file->numFlows, n, scratchBases, (unsigned char*)scratchQuals, scratchFlowgram,
                        scratchFlowIndex);
    // Droop trimming uses the flow index built in addFlowset, so the per-base flow positions must
    // already be filled.
    right = seqTrim->doDroopTrimming(scratchBases, scratchFlowIndex, left + 1, right + 1) - 1;
    // Primer and quality trimming run only under automatic trimming; droop trimming always runs.
    if (context->autoTrimming) {
        right = seqTrim->doPrimerTrimming(scratchBases, left + 1, right + 1) - 1;
        std::pair<int, int> q = seqTrim->doQualityTrimming(scratchBases, (const unsigned char*)scratchQuals,
                                                                left + 1, right + 1, 13);
        left = q.first - 1;
        right = q.second - 1;
    }
    int clip_left = left, clip_right = right;
    SAFE_ASSERT(clip_left <= clip_right);
}

// Vector-trims the window [left, windowEnd] and narrows [left, right] to
// what the trimmer keeps of it.
std::pair<int, int> SeqCache::_vectorTrim(const char* bases, int left, int windowEnd, bool paired, int rightEnd,
                                          stringbuffer& window) {
    // The trimmer sees a copy of bases left..windowEnd, and its clip points are 1-based within
    // that copy, which callers shift by left - 1.
    window.clear();
    window.append(bases + left, windowEnd - left + 1);
    std::pair<int, int> clipPts = seqTrim->doVectorTrimming(getNumSequences(), window, paired, rightEnd);
    SAFE_ASSERT(clipPts.first >= 0 && clipPts.second >= 0);
    return clipPts;
}

void SeqCache::_sffSingleRead(IngestRun& run, const SffReadInfo& r, int left, int right, stringbuffer& window) {
    const unsigned char* quals = (const unsigned char*)scratchQuals;
    // A crossed window counts as length 0; the len > 0 test keeps empty reads out even when
    // minReadLength is 0 or less.
    int len = right < left ? 0 : right - left + 1;
    if (len >= minReadLength && len > 0) {
        // Vector trimming runs only when screening or for paired files, over a window that reaches
        // up to VECTOR_WINDOW_TAIL bases past the original right clip but never past the last
        // base.
        if (screening || run.paired) {
            int windowEnd = std::min(r.n - 1, r.origRight + VECTOR_WINDOW_TAIL);
            std::pair<int, int> ab = _vectorTrim(scratchBases, left, windowEnd, run.paired, len, window);
            // With left 10 and clip points (5, 80): E 89, the new left 14, and right no further
            // than 89.
            int E = left + ab.second - 1;
            int newLeft = std::max(left, std::min(E, left + ab.first - 1));
            right = std::min(E, right);
            left = newLeft;
            if (right < left) left = right;
            len = right - left + 1;
        }
        std::string name(r.name, (size_t)r.nameLen);
        const bool tooLong = _limitLongRead(run, name.c_str(), len);
        // A too-long read keeps one base, so it is stored only if minReadLength allows that and
        // otherwise counts as too long.
        if (tooLong) {
            right = left;
            len = 1;
        }
        if (len >= minReadLength) {
            // Stored with no pair flags and a 1-based start.
            int id = _storeRead(run, len, 0, left + 1, r.name, r.nameLen, r.offset, r.size);
            if (run.assembly) baseSet.setSequence(id, len, scratchBases + left, quals + left);
            writeTrimmedRead(name.c_str(), scratchBases + left, quals + left, "", "", "", len);
        } else if (tooLong) {
            leftOut.tooLong++;
        } else {
            leftOut.tooShort++;
        }
    } else {
        leftOut.tooShort++;
    }
    // Every read that reaches here gets a trim line with its original and final windows, 1-based,
    // stored or not.
    _writeSffTrimLine(r, std::string(r.name, (size_t)r.nameLen), left, right);
}

void SeqCache::_writeSffTrimLine(const SffReadInfo& r, const std::string& name, int left, int right) {
    writeReadToTrimFile(name.c_str(), r.n, std::make_pair(r.origLeft + 1, r.origRight + 1),
                        std::make_pair(left + 1, right + 1));
}

void SeqCache::_splitSffRead(IngestRun& run, const SffReadInfo& r, int left, int right, stringbuffer& leftTag,
                             stringbuffer& rightTag, stringbuffer& window) {
    const std::string name(r.name, (size_t)r.nameLen);
    const unsigned char* quals = (const unsigned char*)scratchQuals;
    // -2 reduces the read to one base, -1 means the read is not split and goes on whole; any other
    // result fills both tags, with se.second the right half's start inside the window.
    std::pair<int, int> se = run.file->parsePairTags(scratchBases + left, right - left + 1, leftTag, rightTag);
    if (se.first == -2) {
        _sffSingleRead(run, r, left, left, window);
        return;
    }
    if (se.first == -1) {
        if (_accnoSetsInUse() && !_acceptAccno(name)) right = left;
        _sffSingleRead(run, r, left, right, window);
        return;
    }
    // Both halves are absolute 0-based windows in scratchBases: the left starts at the window's
    // left end, the right se.second bases into it.
    int Ls = left, Le = left + leftTag.getLen() - 1;
    int Rs = left + se.second, Re = Rs + rightTag.getLen() - 1;
    // A half shorter than minReadLength skips vector trimming and is dropped by the keep test
    // below.
    if (leftTag.getLen() >= minReadLength) {
        std::pair<int, int> ab = seqTrim->doVectorTrimming(getNumSequences(), leftTag, true, -1);
        std::pair<int, int>& clipPts = ab;
        SAFE_ASSERT(clipPts.first >= 0 && clipPts.second >= 0);
        int E = Ls + ab.second - 1;
        // Le never falls below Ls, so a trimmed-away left half keeps one base and then fails the
        // keep test unless minReadLength is 1 or less.
        Ls = std::max(Ls, std::min(E, Ls + ab.first - 1));
        Le = std::max(Ls, std::min(E, Le));
    }
    if (rightTag.getLen() >= minReadLength) {
        std::pair<int, int> ab = seqTrim->doVectorTrimming(getNumSequences(), rightTag, true, -1);
        std::pair<int, int>& clipPts = ab;
        SAFE_ASSERT(clipPts.first >= 0 && clipPts.second >= 0);
        int E = Rs + ab.second - 1;
        Re = std::min(E, Re);
        // Rs never passes Re, so a trimmed right half stays at least one base long.
        Rs = std::min(Re, std::max(Rs, std::min(E, Rs + ab.first - 1)));
        // Only the right half goes through the long-read limit, under its _right name.
        if (_limitLongRead(run, (name + "_right").c_str(), Re - Rs + 1)) Re = Rs;
    }
    // A half is kept when its window holds at least minReadLength bases.
    bool keepLeft = Le - Ls + 1 >= minReadLength && Le >= Ls;
    bool keepRight = Re - Rs + 1 >= minReadLength && Re >= Rs;
    // With one half kept, the whole read's name decides; with both kept, each half is checked
    // under its own _left or _right name.
    if (_accnoSetsInUse()) {
        if (keepRight && !keepLeft) {
            keepRight = _acceptAccno(name);
        } else if (keepLeft && !keepRight) {
            if (!_acceptAccno(name)) {
                _sffSingleRead(run, r, left, left, window);
                return;
            }
        } else if (keepLeft && keepRight) {
            keepLeft = _acceptAccno(name + "_left");
            keepRight = _acceptAccno(name + "_right");
        }
    }
    // With one half or none left, the read falls back to the single-read path over that half's
    // window (or one base), so it is stored unsplit with no pair flags.
    if (!keepLeft && !keepRight) {
        _sffSingleRead(run, r, left, left, window);
        return;
    }
    if (!keepLeft) {
        _sffSingleRead(run, r, Rs, Re, window);
        return;
    }
    if (!keepRight) {
        _sffSingleRead(run, r, Ls, Le, window);
        return;
    }
    int leftCL = Ls, leftCR = Le, rightCL = Rs, rightCR = Re;
    SAFE_ASSERT(leftCL != -1 && leftCR != -1);
    SAFE_ASSERT(rightCL != -1 && rightCR != -1);

    SeqFile* sf = run.file;
    const int leftLen = Le - Ls + 1, rightLen = Re - Rs + 1;
    const std::string leftName = name + "_left", rightName = name + "_right";
    // The left half is stored reverse-complemented, so its start counts from the read's far end: n
    // 300 and Le 119 give start 181, and Le 299 gives 1.
    int k = _storeRead(run, leftLen, 1, r.n - Le, leftName.c_str(), (int)leftName.size(), r.offset, r.size);
    // The reversed copy is built only when the base set or the trimmed-read output needs it.
    if (run.assembly || context->writeTrimmedReads) {
        run.halfBases.resize((size_t)leftLen);
        run.halfQuals.resize((size_t)leftLen);
        for (int i = 0; i < leftLen; i++) {
            run.halfBases[(size_t)i] = revcompChar(scratchBases[Le - i]);
            run.halfQuals[(size_t)i] = quals[Le - i];
        }
        if (run.assembly) baseSet.setSequence(k, leftLen, run.halfBases.data(), run.halfQuals.data());
        // The left half goes out as "R" and the right as "F", both under the library and the whole
        // read's name as template.
        writeTrimmedRead(leftName.c_str(), run.halfBases.data(), run.halfQuals.data(), run.libText.c_str(), name.c_str(),
                         "R", leftLen);
    }
    _writeSffTrimLine(r, leftName, Ls, Le);

    // Both halves share the record's offset and size, since a re-read fetches the same record and
    // cuts the half from it.
    int k2 = _storeRead(run, rightLen, 2, Rs + 1, rightName.c_str(), (int)rightName.size(), r.offset, r.size);
    if (run.assembly) baseSet.setSequence(k2, rightLen, scratchBases + Rs, quals + Rs);
    writeTrimmedRead(rightName.c_str(), scratchBases + Rs, quals + Rs, run.libText.c_str(), name.c_str(), "F",
                     rightLen);
    _writeSffTrimLine(r, rightName, Rs, Re);

    // Counts split reads, not halves.
    sf->numPairedSeqs++;
    // Feeds the test after the record walk that decides on _dropUnsplitReads.
    if (leftLen < shortReadLength && rightLen < shortReadLength) run.shortPairs++;
}

// Most pairs of this file are short halves: the file's unsplit reads are
// cut to one base each and leave the length statistics.
void SeqCache::_dropUnsplitReads(IngestRun& run) {
    SeqFile* sf = run.file;
    // Only this file's ids, which are contiguous from firstId; halves of split reads are left as
    // they are.
    for (int id = run.firstId; id < getNumSequences(); id++) {
        SeqCacheMetadata& m = scmList[(size_t)id];
        if (m.hasFlag(SeqCacheMetadata::PAIR_HALF)) continue;
        uint32_t len = m.length;
        // Reverses what _storeRead added, by the same shortReadLength test, so the kept and short
        // counters cover split halves only; numSeqs and numBases stay as they are.
        if ((int)len >= shortReadLength) {
            sf->numKeptSeqs--;
            sf->numKeptBases -= len;
        } else {
            sf->numShortSeqs--;
            sf->numShortBases -= len;
        }
        m.length = 1;
    }
}

// ------------------------------------------------------ FASTA and FASTQ input

void SeqCache::addFastaFile(InputFile* input) {
    IngestRun run;
    _beginIngest(run, input, false);
    SeqFile* sf = run.file;
    const bool fastq = input->fileType == InputFile::FASTQ_FILE;
    const bool hasQualFile = !fastq && input->hasQual();
    // Exactly one reader exists, chosen by file type, and both pointers free their reader on
    // return.
    std::unique_ptr<FastaReader> fa(fastq ? nullptr : new FastaReader(input, 0, 0));
    std::unique_ptr<FastqReader> fq(fastq ? new FastqReader(input, 0, 0) : nullptr);
    const int accnoType = input->fastqAccnoType;
    const bool sra = fastq && (accnoType == InputFile::SRA_QEL_ACCNO || accnoType == InputFile::SRA_ACCNO);
    // A blank marks a read with no mate number; the SRA steps below test for '1' or '2'.
    const char pairNo = sra ? input->getSRAPairNumberFromFile() : ' ';
    // Only paired FASTQ files register a library here; FASTA pairs come from annotations in
    // _storeFastaRead.
    if (fastq && run.paired) {
        run.libText = _fastqLibraryName(input);
        sf->libraryId = pairInfo->addLibrary(run.libText, PairedEndInfo::ILL_PAIRED_END_LIB);
    }

    Sequence seq;
    stringbuffer kept, raw, leftTag, rightTag;
    while (fastq ? !fq->isEof() : !fa->isEof()) {
        seq.clear();
        uint64_t offset, size, qualOffset = 0, qualSize = 0;
        if (fastq) {
            // FASTA reads give their size as the distance to the reader's next position, and the
            // quality file's offsets are taken in step with it.
            std::pair<uint64_t, uint64_t> os = fq->readNextAndTell(&seq, nullptr, nullptr, true, true);
            offset = os.first;
            size = os.second;
        } else {
            offset = fa->readNextAndTell(&seq, nullptr, nullptr, true, true);
            size = fa->fileOffset - offset;
            if (hasQualFile) {
                qualOffset = fa->readNextQualAndTell(&seq, true);
                qualSize = fa->qualOffset - qualOffset;
            }
        }
        // A FASTQ quality line of the wrong length cannot be matched to the
        // bases (a dropped non-letter in the bases shifts every score after
        // it), and a short one would be read past its end: the read is
        // taken without scores. So is a FASTA read with fewer scores than
        // bases.
        if (fastq && seq.numQualityScores != seq.length) {
            warn("Warning:  Read %s has %d quality scores for %d bases; it is used without quality scores:  %s\n",
                 seq.accno.getText(), seq.numQualityScores, seq.length, input->path.c_str());
            seq.numQualityScores = 0;
        }
        // A FASTA read with fewer scores than bases drops them all; more scores than bases are
        // kept.
        if (seq.numQualityScores > 0 && seq.numQualityScores < seq.length) seq.numQualityScores = 0;
        const bool hasQuals = seq.numQualityScores > 0;
        // Working window, 1-based and inclusive, over all of the read's bases.
        int left = seq.trimStart + 1;
        int right = seq.trimStart + seq.length;
        // Scores equal to 2 at the 3' end are cut off, but at least one base stays since the loop
        // stops at left.
        if (fastq && hasQuals) {
            while (left < right && seq.qualityScores[right - 1] == 2) right--;
            setClip(seq, left, right);
        }
        // Saved before any filter, for the trim file.
        const int origLeft = left, origRight = right;
        // An empty read examines 0 bases, skips every filter below and ends with length 0.
        const int examined = right - left + 1;
        if (sra && (pairNo == '1' || pairNo == '2')) {
            // The mate suffix is appended only when missing, so names already ending in /1 or /2
            // are not doubled.
            if (!endsInMateDigit(seq.accno)) seq.accno.append('/').append(pairNo);
            if (accnoType == InputFile::SRA_QEL_ACCNO && pairNo == '1') seq.flip();
        }
        bool countsPaired = false;
        bool screenedOut = false;  // the N screen kept nothing of the read
        if (examined > 0) {
            // The MID filter sees the current clip: with left 1, right 100 and cut (6, 3) the
            // window becomes 7 to 97.
            if (input->hasMIDs) {
                kept.clear();
                seq.getSubstring(kept, 1, seq.length);
                std::pair<int, int> cut = input->filterSeq(kept);
                // A read dropped here or by the name sets is skipped whole: no counts, no trim
                // line, no progress.
                if (cut.first < 1) continue;
                right -= cut.second;
                left = std::min(right, origLeft + cut.first);
                setClip(seq, left, right);
            }
            if (_accnoSetsInUse() && !_acceptAccno(seq.accno.getText())) continue;
            if (hasQuals && context->autoTrimming) {
                // With window 7 to 97 and clip points (10, 90) the window becomes 10 to 90; the
                // quality clip never widens it.
                std::pair<int, int> clipPts = seqTrim->doQualityTrimming(&seq, 20);
                SAFE_ASSERT(clipPts.first > 0 && clipPts.second > 0);
                left = std::max(left, std::min(clipPts.first, clipPts.second));
                right = std::min(clipPts.second, right);
                setClip(seq, left, right);
            }
            if (context->nScreenLimit != 0) {
                kept.clear();
                seq.getSubstring(kept, 1, seq.length);
                // first == second means the N screen kept nothing. With left 10 and result (2, 50)
                // the window becomes 12 to 59.
                std::pair<int, int> ns = seqTrim->trimAndScreenNs(kept);
                screenedOut = ns.first == ns.second;
                right = left + ns.second - 1;
                left = std::min(right, left + ns.first);
                setClip(seq, left, right);
            }
            // Primer trimming searches all the raw bases, with absolute bounds, and may only move
            // the right end.
            if (context->autoTrimming && fastq && accnoType != InputFile::SRA_QEL_ACCNO) {
                raw.clear();
                seq.bases.getSequence(raw, 0, seq.bases.getLength());
                right = seqTrim->doIlluminaPrimerTrimming(raw.getText(), left, right);
                int clipLeft = left, clipRight = right;
                SAFE_ASSERT(clipLeft <= clipRight);
                setClip(seq, left, right);
            }
            // For an unpaired SRA file of that type, a read in which parsePairTags finds anything
            // but -1 is cut to one base, and every such read is vector-trimmed in paired mode.
            if (fastq && accnoType == InputFile::SRA_QEL_ACCNO && pairNo == ' ') {
                kept.clear();
                seq.getSubstring(kept, 1, seq.length);
                if (sf->parsePairTags(kept.getText(), kept.getLen(), leftTag, rightTag).first != -1) {
                    right = left;
                    setClip(seq, left, right);
                }
                countsPaired = true;
            }
            // Needs at least two bases; the trimmer's clip points are 1-based in the kept window,
            // shifted by left - 1 as in the SFF path.
            if ((screening || countsPaired) && left < right) {
                kept.clear();
                seq.getSubstring(kept, 1, seq.length);
                std::pair<int, int> clipPts =
                    seqTrim->doVectorTrimming(getNumSequences(), kept, countsPaired, -1);
                SAFE_ASSERT(clipPts.first > 0 && clipPts.second > 0);
                int E = left + clipPts.second - 1;
                left = std::max(left, std::min(E, left + clipPts.first - 1));
                right = std::min(E, right);
            }
        }
        int len = right - left + 1;
        const bool tooLong = _limitLongRead(run, seq.accno.getText(), len);
        if (tooLong) {
            right = left;
            len = 1;
        }
        // Every read that passed the filters is counted, stored or not; numBases adds the bases
        // examined, 0 for an empty read.
        sf->numSeqs++;
        sf->numBases += (uint64_t)std::max(examined, 0);
        // The leftover reason is chosen in order: too long, then too many Ns, then too short.
        if (len >= FASTA_MIN_STORED)
            _storeFastaRead(run, seq, left, len, offset, size, qualOffset, qualSize, raw);
        else if (tooLong)
            leftOut.tooLong++;
        else if (screenedOut)
            leftOut.tooManyNs++;
        else
            leftOut.tooShort++;
        // The trim file gets the raw length with the original and final 1-based windows.
        writeReadToTrimFile(seq.accno.getText(), seq.bases.getLength(), std::make_pair(origLeft, origRight),
                            std::make_pair(left, right));
        if (++run.readCount % 100000 == 0) _log("\r  -> %d", run.readCount);
    }

    // End offsets are the file sizes; FASTQ files have no separate quality file.
    if (fastq) {
        sf->endOffset = fileSizeOf(fq->getFP());
        sf->qualEndOffset = 0;
    } else {
        sf->endOffset = fileSizeOf(fa->getFP());
        sf->qualEndOffset = hasQualFile ? fileSizeOf(fa->getQualFP()) : 0;
    }
    // The count is of reads given pair flags in _storeFastaRead.
    if (sf->numPairedSeqs >= 1)
        _log("\r  -> %d reads, %s bases, %d marked as matepairs.\n", sf->numSeqs, uint64tos(sf->numBases).c_str(),
             sf->numPairedSeqs);
    else
        _log("\r  -> %d reads, %s bases.\n", sf->numSeqs, uint64tos(sf->numBases).c_str());
    _endIngest(run);
}

void SeqCache::_storeFastaRead(IngestRun& run, Sequence& seq, int left, int len, uint64_t offset, uint64_t size,
                               uint64_t qualOffset, uint64_t qualSize, stringbuffer& raw) {
    SeqFile* sf = run.file;
    // Must match the id _storeRead hands out below, since setSeqInfo and the base set are given
    // this id first.
    const int id = getNumSequences();
    unsigned flags = 0;
    const SeqAnnot* annot = seq.seqAnnot;
    // An annotated pair needs template, library and a direction F or R; the flags are 0x40 plus
    // what setSeqInfo returns.
    if (annot && !annot->templateName.empty() && !annot->library.empty() && (annot->dir == 'F' || annot->dir == 'R')) {
        flags = 0x40 + (unsigned)pairInfo->setSeqInfo(id, annot->templateName, annot->dir, annot->library);
        sf->numPairedSeqs++;
        if (context->writeTrimmedReads) {
            run.libText = annot->library;
            run.templateText = annot->templateName;
        }
    } else if (run.paired && sf->fileType == InputFile::FASTQ_FILE && endsInMateDigit(seq.accno)) {
        flags = seq.accno[seq.accno.getLen() - 1] == '1' ? 0x41 : 0x42;
        sf->numPairedSeqs++;
        // The template is the accession without its two-character mate suffix.
        if (context->writeTrimmedReads) run.templateText.assign(seq.accno.getText(), (size_t)seq.accno.getLen() - 2);
    }
    _storeRead(run, len, flags, left, seq.accno.getText(), seq.accno.getLen(), offset, size);
    // Quality offsets are added only for FASTA files with a quality file, one per stored read, so
    // they stay in step with the read offsets.
    if (run.input->hasQual() && sf->fileType == InputFile::FASTA_FILE)
        sf->addQualFileByteOffset(qualOffset, qualSize > 0xFFFFFFFFull ? SeqFile::SIZE_UNKNOWN : (uint32_t)qualSize);
    raw.clear();
    // Only the kept window is copied: left is 1-based, so it starts at left - 1.
    seq.bases.getSequence(raw, left - 1, len);
    // Null when the read has no scores, and both consumers below are handed that null.
    const unsigned char* quals = seq.numQualityScores > 0 ? seq.qualityScores + (left - 1) : nullptr;
    if (run.assembly) baseSet.setSequence(id, len, raw.getText(), quals);
    if (context->writeTrimmedReads) {
        const char* dir = (flags & 0x01) ? "F" : (flags & 0x02) ? "R" : "";
        writeTrimmedRead(seq.accno.getText(), raw.getText(), quals, run.libText.c_str(), run.templateText.c_str(),
                         dir, len);
    }
}
