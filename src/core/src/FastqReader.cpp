/*
 * Reads FASTQ records one after another through the line source `in`, or from caller-supplied
 * text, and re-reads single records later by offset and length. Each call to readNextAndTell takes
 * the four lines of one record and peeks at the fifth, which is the next record's '@' line. That
 * line is kept in descLine, so descPrimed and descLine carry the state from one call to the next.
 * The returned offset and byte count are what readSequence takes to re-read that record with a
 * positioned read. Quality characters go through scoreTable into the shared, growable scores
 * buffer.
 */
#include "FastqReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "InputFile.h"
#include "OpenFilesLimit.h"
#include "SeqText.h"
#include "Sequence.h"
#include "Util.h"

namespace {
// Starting capacity of scores; SCORES_GROWTH is added each time it fills.
const int INITIAL_SCORES = 10000;
const int SCORES_GROWTH = 50000;
// Smallest size readBuf is given, so that short records do not cause repeated resizes.
const size_t PREAD_BUFFER = 100100;
// A positioned read beyond this is a corrupt size, not a record.
const uint64_t MAX_RECORD_BYTES = 1u << 30;
// Ceiling of a mapped quality score.
const int MAX_SCORE = 64;
}  // namespace

FastqReader::FastqReader(InputFile* inputFile, uint64_t offset, uint64_t qualOffset)
    : recordsRead(0),
      descPrimed(0),
      fileOffset(offset),
      curAccno(""),
      fileName(inputFile->path),
      fp(nullptr),
      scores(nullptr),
      scoresCapacity(INITIAL_SCORES),
      illuminaScores(inputFile->fastqScoreType == InputFile::ILLUMINA_SCORES) {
    (void)qualOffset;  // qualities are in the file itself
    SeqText::initMask();
    fp = inputFile->open();
    if (!fp) die("Error:  Unable to open fastq file: %s:  %s\n", fileName.c_str(), openFailureWords(errno).c_str());
    in.attach(fp, 0);
    if (offset != 0) in.seek(offset);
    scores = (unsigned char*)safeMalloc((unsigned int)scoresCapacity);
    resetAnnot();
    int base = illuminaScores ? 64 : 33;
    // Each character maps to its distance from the base, clamped to 0..64: with base 33, 'I' (73)
    // gives 40 and '!' gives 0; with base 64, 'h' (104) gives 40.
    for (int c = 0; c < 256; c++) scoreTable[c] = std::min(std::max(c - base, 0), MAX_SCORE);
}

FastqReader::~FastqReader() {
    if (fp) fclose(fp);
    safeFree(scores);
}

bool FastqReader::isEof() {
    if (!fp) return true;
    // Once primed, an empty descLine means the last record has been consumed, because
    // readNextAndTell clears it when no fifth line follows.
    return descPrimed ? descLine.getLen() == 0 : in.atEnd();
}

// Appends to scores from index `count`, which the caller starts at 0. Whitespace such as a
// carriage return adds no score.
void FastqReader::_addScores(const char* p, const char* end, int& count) {
    for (; p < end; p++) {
        unsigned char c = (unsigned char)*p;
        if (isspace(c)) continue;
        if (count == scoresCapacity) {
            scoresCapacity += SCORES_GROWTH;
            scores = (unsigned char*)safeRealloc(scores, (unsigned int)scoresCapacity);
        }
        scores[count++] = (unsigned char)scoreTable[c];
    }
}

void FastqReader::_setAccno(Sequence* seq, const char* line, int length) {
    if (!seq) return;
    seq->accno.clear();
    seq->accno.append(line + 1, SeqText::accessionLength(line, length));
}

std::pair<uint64_t, uint64_t> FastqReader::readNextAndTell(Sequence* seq, stringbuffer* bases,
                                                           std::vector<std::pair<int, int> >* upperRuns,
                                                           bool readBody, bool strict, const unsigned char* text) {
    (void)strict;
    const char* line;
    int len;
    // Lines then come from the caller's NUL-terminated text, and the returned pair holds only a
    // length.
    if (text) in.setText(text);
    if (!descPrimed) {
        // Nothing before the first record is skipped.
        bool got = in.next(line, len);
        // The very first line must be a complete '@' line: a file holding only one unterminated
        // line is rejected as well.
        if (!got || len == 0 || line[0] != '@' || (in.lastLineUnterminated() && in.atEnd()))
            die("Error:  Invalid fastq file format (no beginning '@' found in file):  %s\n", fileName.c_str());
        descPrimed = 1;
        descLine.clear();
        descLine.append(line, len);
        // Start of the record being read, used as the returned offset.
        fileOffset = in.lineOffset();
    }
    if (descLine.getLen() == 0 || descLine[0] != '@')
        fatal("Error:  No '@' found at beginning of Fastq description line:  %s\n", descLine.getText());
    _setAccno(seq, descLine.getText(), descLine.getLen());
    // Only the accession is set. descLine is not advanced, so the next call parses the same record
    // again.
    if (!readBody) return std::make_pair(0, 0);

    recordsRead++;
    // Bases go to the caller's buffer when one is given. Only when they land in seqBuf does `seq`
    // receive them below.
    stringbuffer& out = bases ? *bases : seqBuf;
    out.clear();
    if (upperRuns) upperRuns->clear();
    bool inRun = false;
    int count = 0;
    uint64_t start = fileOffset;
    uint64_t nextStart = 0;
    bool haveNext = false;
    // A record has exactly four lines. The fifth must be the next '@' line, so a sequence wrapped
    // over several lines fails here.
    for (int lineNo = 2; lineNo <= 5 && in.next(line, len); lineNo++) {
        if (lineNo == 2) {
            // An empty sequence line passes this check and gets only a warning later.
            if (len > 0 && (line[0] == '@' || line[0] == '+'))
                die("Error:  Invalid fastq file format (sequence line began with '%c' for entry):  %s\n", line[0],
                    descLine.getText());
            SeqText::convertBases(line, len, out, upperRuns, inRun);
        } else if (lineNo == 3) {
            if (len == 0 || line[0] != '+')
                die("Error:  Invalid fastq file format ('+' line not found as third line of entry):  %s\n",
                    descLine.getText());
        } else if (lineNo == 4) {
            _addScores(line, line + len, count);
        } else {
            if (len == 0 || line[0] != '@')
                die("Error:  Invalid fastq file format (multiple lines used in entry):  %s\n", descLine.getText());
            prevDescLine.clear();
            prevDescLine.append(descLine.getText(), descLine.getLen());
            descLine.clear();
            descLine.append(line, len);
            // The record's length then runs up to this header. For example, "@r\nAC\n+\nII\n"
            // followed by the next header gives 3+3+2+3 = 11 bytes.
            nextStart = in.lineOffset();
            haveNext = true;
        }
    }
    // No next header means the end of input: descLine is emptied so isEof turns true, and the
    // length runs to the current position.
    if (!haveNext) {
        prevDescLine.clear();
        prevDescLine.append(descLine.getText(), descLine.getLen());
        descLine.clear();
        nextStart = in.offset();
    }
    SeqText::closeRuns(out, upperRuns, inRun);
    if (out.getLen() == 0)
        warn("Error:  Invalid fastq file format (no sequence for description):  %s\n", prevDescLine.getText());
    // A score count that differs from the base count is the caller's to
    // judge and report, once, with what it does with the read.
    if (!bases && seq) {
        seq->setSequence(out.getLen(), out.getText());
        seq->trimStart = 0;
        // trimEnd is the inclusive last index; it is 0 for an empty read.
        seq->trimEnd = out.getLen() > 0 ? out.getLen() - 1 : 0;
        seq->setQualityScores(count, scores);
    }
    fileOffset = nextStart;
    if (text) return std::make_pair(0, nextStart - start);
    return std::make_pair(start, nextStart - start);
}

// Re-parses one record from `offset` and `numBytes`, as returned by readNextAndTell, or from
// preRead bytes of that length. Sequence lines may be wrapped here.
void FastqReader::readSequence(Sequence* seq, uint64_t offset, uint64_t numBytes, bool readBases, bool readQuals,
                               const unsigned char* preRead) {
    const char* b;
    if (preRead) {
        b = (const char*)preRead;
    } else {
        // The buffer grows to the record rather than being overrun.
        if (numBytes == 0 || numBytes > MAX_RECORD_BYTES) die("Error:  Unable to read Fastq entry.\n");
        // At least numBytes+1 bytes, leaving room for the terminating NUL. The buffer only grows.
        if (readBuf.size() < std::max<size_t>(PREAD_BUFFER, (size_t)numBytes + 1))
            readBuf.resize(std::max<size_t>(PREAD_BUFFER, (size_t)numBytes + 1));
        if (!SeqText::preadFully(fileno(fp), readBuf.data(), numBytes, offset)) die("Error:  Unable to read Fastq entry.\n");
        readBuf[numBytes] = 0;
        b = (const char*)readBuf.data();
    }
    const char* end = b + numBytes;
    // Without a newline, the whole record is the description line and there are no bases.
    const char* nl = (const char*)memchr(b, '\n', (size_t)numBytes);
    const char* lineEnd = nl ? nl : end;
    descLine.clear();
    descLine.append(b, (int)(lineEnd - b));
    // A wrong offset or size lands inside a record.
    if (descLine.getLen() == 0 || descLine[0] != '@')
        fatal("Error:  No '@' found at beginning of Fastq description line:  %s\n", descLine.getText());
    _setAccno(seq, descLine.getText(), descLine.getLen());

    // The "+" line: the first newline followed by "+" (the description
    // line's own newline included, for an empty sequence). Bases may span
    // several lines before it; newlines are dropped as non-letters.
    const char* plus = nl;
    // Example: "@r\nAC\nGT\n+\nIIII\n" passes over the newline before "GT" and stops at the one
    // before "+".
    while (plus && !(plus + 1 < end && plus[1] == '+'))
        plus = (const char*)memchr(plus + 1, '\n', (size_t)(end - (plus + 1)));
    const char* p = nl ? nl + 1 : end;
    if (readBases) {
        const char* stop = plus ? plus : end;
        seqBuf.clear();
        bool inRun = false;
        if (stop > p) SeqText::convertBases(p, (int)(stop - p), seqBuf, nullptr, inRun);
        if (seq) {
            seq->setSequence(seqBuf.getLen(), seqBuf.getText());
            seq->trimStart = 0;
            seq->trimEnd = seqBuf.getLen() > 0 ? seqBuf.getLen() - 1 : 0;
        }
    }
    if (readQuals) {
        if (!plus)
            die("Error:  Invalid fastq file format ('+' line not found in entry at offset %llu):  %s\n",
                (unsigned long long)offset, descLine.getText());
        // Scores are taken from everything after the '+' line's newline, with whitespace skipped.
        // A missing newline leaves count at 0.
        const char* plusEnd = (const char*)memchr(plus + 1, '\n', (size_t)(end - (plus + 1)));
        int count = 0;
        if (plusEnd) _addScores(plusEnd + 1, end, count);
        if (seq) seq->setQualityScores(count, scores);
    }
}

void FastqReader::resetAnnot() { SeqText::resetAnnot(annot); }

void FastqReader::chkVal(const stringbuffer& n, const stringbuffer& v) { SeqText::chkVal(n, v, curAccno, fileName); }

void FastqReader::printAnnot() { SeqText::printAnnot(annot, curAccno); }

void FastqReader::setFileReadMode(bool random) { setReadModeForFile(fp, random); }

void FastqReader::doFileReadAdvise(uint64_t offset, uint64_t numBytes, bool willNeed) {
    // Advice is given only for ranges of 1 to 99999 bytes; other sizes are ignored.
    if (numBytes >= 1 && numBytes <= 99999) doAdviseForFileRead(fp, offset, numBytes, willNeed);
}
