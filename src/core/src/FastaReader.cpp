/*
 * Reads FASTA records and their matching quality-score records, either in sequence through
 * LineSource objects or by positioned reads at known byte offsets. Sequential reading keeps a
 * look-ahead description line. _prime finds the first '>' line, and each read then consumes the
 * body up to the next '>' line, which becomes the description for the following call. Each read
 * returns the record's start offset, so callers can later come back through readSeqAndTell or
 * readQualAndTell, which reset the look-ahead and seek. Scores parse into one growable buffer
 * owned by the reader. parseDescriptionLine turns key=value annotations into annot and, in strict
 * mode, applies the trim to the sequence.
 */
#include "FastaReader.h"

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
// Capacity of the scores buffer in one-byte values; when full, it grows by SCORES_GROWTH, so the
// sizes run 10000, 60000, 110000 and so on.
const int INITIAL_SCORES = 10000;
const int SCORES_GROWTH = 50000;
// The fixed size of the positioned-read buffer; it grows only for larger
// quality entries handed in by a caller's size.
const size_t PREAD_BUFFER = 100100;
// Out-of-range right clip points reported one by one before the summary.
const int MAX_TRIM_WARNINGS = 9;

// The length check keeps an empty buffer from being indexed.
bool startsWith(const stringbuffer& s, char c) { return s.getLen() > 0 && s[0] == c; }

void copyInto(stringbuffer& to, const stringbuffer& from) {
    to.clear();
    to.append(from.getText(), from.getLen());
}

// `message` takes the path, then why it could not be opened.
FILE* openedOrDie(FILE* f, const std::string& path, const char* message) {
    // errno is read straight after the failed open; the format receives the path, then the reason
    // text.
    if (!f) die(message, path.c_str(), openFailureWords(errno).c_str());
    return f;
}
}  // namespace

FastaReader::FastaReader(InputFile* inputFile, uint64_t fastaOffset, uint64_t qualOffsetArg)
    : recordsRead(0),
      descPrimed(0),
      fileOffset(fastaOffset),
      curAccno(""),
      fileName(inputFile->path),
      fp(nullptr),
      qualRecordsRead(0),
      qualDescPrimed(0),
      qualOffset(qualOffsetArg),
      qualFp(nullptr),
      hasQualFile(false),
      trimWarnCount(0),
      scores(nullptr),
      scoresCapacity(INITIAL_SCORES),
      parseAnnotations(!inputFile->isRefSeq()) {
    SeqText::initMask();
    fp = openedOrDie(inputFile->open(), fileName, "Error:  Unable to open fasta file: %s:  %s\n");
    in.attach(fp, 0);
    // Offset 0 means the start of the file, so no seek is needed.
    if (fastaOffset != 0) in.seek(fastaOffset);
    if (inputFile->hasQual()) {
        hasQualFile = true;
        qualFileName = inputFile->getQualPath();
        qualFp = openedOrDie(inputFile->openQual(), qualFileName, "Error:  Unable to open qual file: %s:  %s\n");
        qualIn.attach(qualFp, 0);
        if (qualOffset != 0) qualIn.seek(qualOffset);
    }
    scores = (unsigned char*)safeMalloc((unsigned int)scoresCapacity);
    resetAnnot();
}

FastaReader::~FastaReader() {
    if (fp) fclose(fp);
    if (qualFp) fclose(qualFp);
    safeFree(scores);
}

// Once primed, input is exhausted when the look-ahead description is empty, which _readBody leaves
// after the last record; before that, the source decides.
bool FastaReader::isEof() {
    if (!fp) return true;
    return descPrimed ? descLine.getLen() == 0 : in.atEnd();
}

bool FastaReader::isQualEof() {
    if (!qualFp) return true;
    return qualDescPrimed ? qualDescLine.getLen() == 0 : qualIn.atEnd();
}

// primed counts the lines read, so it is nonzero afterwards; offset becomes the start of the first
// '>' line, which is the first record's start.
void FastaReader::_prime(LineSource& src, stringbuffer& desc, uint64_t& offset, int& primed, const char* message,
                         const std::string& path) {
    const char* line;
    int len;
    bool found = false;
    while (src.next(line, len)) {
        primed++;
        if (len > 0 && line[0] == '>') {
            found = true;
            break;
        }
    }
    // A lone description line without a newline at the end of the input is
    // refused like a file without any.
    if (!found || (src.lastLineUnterminated() && src.atEnd())) die(message, path.c_str());
    // Lines before the first '>' are skipped and dropped.
    desc.clear();
    desc.append(line, len);
    offset = src.lineOffset();
}

// Each line goes to body until a '>' line, which is stored in next with its offset as the start of
// the following record. At end of input, next is left empty and nextOffset is the end of the
// source.
template <typename Body>
void FastaReader::_readBody(LineSource& src, stringbuffer& next, uint64_t& nextOffset, Body body) {
    const char* line;
    int len;
    while (src.next(line, len)) {
        if (len > 0 && line[0] == '>') {
            next.clear();
            next.append(line, len);
            nextOffset = src.lineOffset();
            return;
        }
        body(line, len);
    }
    next.clear();
    nextOffset = src.offset();
}

void FastaReader::_storeBases(Sequence* seq, const stringbuffer& text) {
    seq->setSequence(text.getLen(), text.getText());
    // The whole read until annotations say otherwise.
    seq->trimStart = 0;
    // trimEnd is the inclusive index of the last base: 10 bases give 0..9.
    seq->trimEnd = text.getLen() > 0 ? text.getLen() - 1 : 0;
}

// Returns the offset where this record's description begins, or 0 when parsing text supplied by
// the caller.
uint64_t FastaReader::readNextAndTell(Sequence* seq, stringbuffer* bases, std::vector<std::pair<int, int> >* upperRuns,
                                      bool readBody, bool strict, const unsigned char* text) {
    if (text) in.setText(text);
    if (!descPrimed)
        _prime(in, descLine, fileOffset, descPrimed,
               "Error:  Invalid fasta file format (no beginning '>' found in file):  %s\n", fileName);
    if (!startsWith(descLine, '>'))
        fatal("Error:  No '>' found at beginning of FASTA description line:  %s\n", descLine.getText());
    if (seq) {
        seq->accno.clear();
        seq->accno.append(descLine.getText() + 1, SeqText::accessionLength(descLine.getText(), descLine.getLen()));
    }
    // A header-only read does not advance descLine, so the next call sees the same record again;
    // annotations are parsed here even when parseAnnotations is off.
    if (!readBody) {
        parseDescriptionLine(seq, strict);
        return 0;
    }

    recordsRead++;
    // With a caller buffer, the bases go there and are not stored into seq.
    stringbuffer& out = bases ? *bases : seqBuf;
    out.clear();
    if (upperRuns) upperRuns->clear();
    // inRun carries the state of an open run from one line to the next; closeRuns ends any run
    // still open at the record's end.
    bool inRun = false;
    uint64_t recordStart = fileOffset;
    uint64_t nextOffset = 0;
    _readBody(in, nextDesc, nextOffset,
              [&](const char* line, int len) { SeqText::convertBases(line, len, out, upperRuns, inRun); });
    SeqText::closeRuns(out, upperRuns, inRun);
    if (out.getLen() == 0)
        warn("Warning:  Invalid fasta file format (no sequence for description):  %s\n", descLine.getText());
    if (!bases && seq) _storeBases(seq, out);
    // Runs after the bases are stored, because the trim checks read seq->length.
    if (parseAnnotations && seq) parseDescriptionLine(seq, strict);

    // The current description becomes the previous one, and the look-ahead becomes the current
    // one, with its offset.
    copyInto(prevDescLine, descLine);
    copyInto(descLine, nextDesc);
    fileOffset = nextOffset;
    return text ? 0 : recordStart;
}

// Parses whitespace-separated decimal values from p to end and stops at a newline followed by '>'.
// Each value may have at most two digits. For example, "42 7" appends 42 and 7, while "100" dies.
// Accumulation stops at 100000000, so a long digit run cannot overflow before the digit count
// rejects it.
void FastaReader::_parseScores(const char* p, const char* end, int& count) {
    while (p < end) {
        unsigned char c = (unsigned char)*p;
        // A positioned buffer can reach into the next record's header, so parsing stops there.
        if (c == '\n' && p + 1 < end && p[1] == '>') return;
        if (isspace(c)) {
            p++;
            continue;
        }
        if (!isdigit(c)) die("Error:  Non-digit character '%c' appears in quality score file:  %s\n", c, qualFileName.c_str());
        int value = 0;
        int digits = 0;
        while (p < end && isdigit((unsigned char)*p)) {
            if (value < 100000000) value = value * 10 + (*p - '0');
            digits++;
            p++;
        }
        if (digits > 2) die("Error:  Invalid quality score '%d' in quality score file:  %s\n", value, qualFileName.c_str());
        if (count == scoresCapacity) {
            scoresCapacity += SCORES_GROWTH;
            scores = (unsigned char*)safeRealloc(scores, (unsigned int)scoresCapacity);
        }
        scores[count++] = (unsigned char)value;
    }
}

// With neither caller text nor an open qual file, nothing is read and 0 is returned.
uint64_t FastaReader::readNextQualAndTell(Sequence* seq, bool check, const unsigned char* text) {
    if (text)
        qualIn.setText(text);
    else if (!qualFp)
        return 0;
    if (!qualDescPrimed)
        _prime(qualIn, qualDescLine, qualOffset, qualDescPrimed,
               "Error:  Invalid quality score file format (no beginning '>' found in file):  %s\n", qualFileName);
    if (!startsWith(qualDescLine, '>'))
        fatal("Error:  No '>' found at beginning of quality score description line:  %s\n", qualDescLine.getText());
    // The qual record's accession must equal seq->accno; any other value means the two files are
    // out of step.
    if (check && seq) {
        int len = SeqText::accessionLength(qualDescLine.getText(), qualDescLine.getLen());
        if (len != seq->accno.getLen() || memcmp(qualDescLine.getText() + 1, seq->accno.getText(), (size_t)len) != 0) {
            accnoBuf.clear();
            accnoBuf.append(qualDescLine.getText() + 1, len);
            die("Error:  accno %s appears next in fasta file, but %s appears next in qual file.\n",
                seq->accno.getText(), accnoBuf.getText());
        }
    }

    qualRecordsRead++;
    int count = 0;
    uint64_t recordStart = qualOffset;
    uint64_t nextOffset = 0;
    _readBody(qualIn, nextDesc, nextOffset, [&](const char* line, int len) { _parseScores(line, line + len, count); });
    if (check && seq) {
        // An empty record only warns, but any count that differs from the stored bases dies, so an
        // empty record for a non-empty sequence still dies.
        if (count == 0)
            warn("Warning:  Invalid quality score  file format (no scores for description):  %s\n",
                 qualDescLine.getText());
        int stored = seq->bases.getLength();
        if (count != stored)
            die("Error:  Number of quality scores (%d) for %s differs from raw seq length (%d):  %s\n", count,
                seq->accno.getText(), stored, qualFileName.c_str());
    }
    if (seq) seq->setQualityScores(count, scores);

    copyInto(prevQualDescLine, qualDescLine);
    copyInto(qualDescLine, nextDesc);
    qualOffset = nextOffset;
    return text ? 0 : recordStart;
}

uint64_t FastaReader::readSeqAndTell(uint64_t offset, uint64_t numBytes, Sequence* seq, stringbuffer* bases,
                                     bool readBody, bool strict, const unsigned char* text) {
    (void)numBytes;
    // Clearing descPrimed makes readNextAndTell run _prime, which reads the description at offset.
    // numBytes is not used on this path.
    if (!text) in.seek(offset);
    descLine.clear();
    descPrimed = 0;
    recordsRead = 0;
    fileOffset = offset;
    return readNextAndTell(seq, bases, nullptr, readBody, strict, text);
}

std::pair<uint64_t, uint64_t> FastaReader::readSeqAndTell(uint64_t offset, uint64_t numBytes, uint64_t qualOff,
                                                          uint64_t qualNumBytes, Sequence* seq, stringbuffer* bases,
                                                          bool readBody, bool strict) {
    uint64_t first = readSeqAndTell(offset, numBytes, seq, bases, readBody, strict, nullptr);
    uint64_t second = 0;
    // The accession and count checks need the bases in seq.
    if (readBody) second = readQualAndTell(qualOff, qualNumBytes, seq, bases == nullptr, nullptr);
    return std::make_pair(first, second);
}

uint64_t FastaReader::readQualAndTell(uint64_t offset, uint64_t numBytes, Sequence* seq, bool check,
                                      const unsigned char* text) {
    (void)numBytes;
    // Without a qual file, only caller text can be parsed.
    if (!hasQualFile && !text) return 0;
    if (!text) qualIn.seek(offset);
    qualDescLine.clear();
    qualDescPrimed = 0;
    qualRecordsRead = 0;
    qualOffset = offset;
    return readNextQualAndTell(seq, check, text);
}

// Returns preRead unchanged. Otherwise it reads numBytes at offset into readBuf, which is sized to
// at least PREAD_BUFFER and numBytes + 1, and NUL-terminates the data. readBuf is reused, so the
// pointer stays valid only until the next fetch.
const unsigned char* FastaReader::_fetch(FILE* file, uint64_t offset, uint64_t numBytes,
                                         const unsigned char* preRead) {
    if (preRead) return preRead;
    if (!file) die("Error:  Unable to read FASTA entry.\n");
    if (readBuf.size() < std::max<size_t>(PREAD_BUFFER, (size_t)numBytes + 1))
        readBuf.resize(std::max<size_t>(PREAD_BUFFER, (size_t)numBytes + 1));
    if (!SeqText::preadFully(fileno(file), readBuf.data(), numBytes, offset))
        die("Error:  Unable to read FASTA entry.\n");
    readBuf[numBytes] = 0;
    return readBuf.data();
}

void FastaReader::readSequence(Sequence* seq, uint64_t offset, uint64_t numBytes, bool readBases,
                               const unsigned char* preRead) {
    // Empty or oversized ranges, and header-only reads, go through the sequential path instead.
    if (numBytes < 1 || numBytes > MAX_PREAD_BYTES || !readBases) {
        readSeqAndTell(offset, numBytes, seq, nullptr, readBases, false, preRead);
        return;
    }
    const char* b = (const char*)_fetch(fp, offset, numBytes, preRead);
    const char* end = b + numBytes;
    const char* nl = (const char*)memchr(b, '\n', numBytes);
    const char* lineEnd = nl ? nl : end;
    descLine.clear();
    // With no newline in the range, the whole range is the description and there are no bases.
    descLine.append(b, (int)(lineEnd - b));
    // A wrong offset lands inside a record.
    if (!startsWith(descLine, '>'))
        fatal("Error:  No '>' found at beginning of FASTA description line:  %s\n", descLine.getText());
    if (seq) {
        seq->accno.clear();
        seq->accno.append(descLine.getText() + 1, SeqText::accessionLength(descLine.getText(), descLine.getLen()));
    }
    seqBuf.clear();
    bool inRun = false;
    const char* p = nl ? nl + 1 : end;
    while (p < end) {
        const char* q = (const char*)memchr(p, '\n', (size_t)(end - p));
        const char* stop = q ? q : end;
        SeqText::convertBases(p, (int)(stop - p), seqBuf, nullptr, inRun);
        if (!q) break;
        p = q + 1;
        // A line starting with '>' belongs to the next record.
        if (p < end && *p == '>') break;
    }
    if (seq) {
        _storeBases(seq, seqBuf);
        if (parseAnnotations) parseDescriptionLine(seq, false);
    }
}

void FastaReader::readScores(Sequence* seq, uint64_t offset, uint64_t numBytes, const unsigned char* preRead) {
    if (!hasQualFile && !preRead) return;
    // Entries outside the positioned-read range are parsed from the file
    // like a sequential read instead of being refused.
    if (numBytes < 1 || numBytes > MAX_PREAD_BYTES) {
        readQualAndTell(offset, numBytes, seq, false, preRead);
        return;
    }
    const char* b = (const char*)_fetch(qualFp, offset, numBytes, preRead);
    const char* end = b + numBytes;
    const char* nl = (const char*)memchr(b, '\n', numBytes);
    int count = 0;
    // Skips the description line; a range without a newline yields zero scores.
    if (nl) _parseScores(nl + 1, end, count);
    if (seq) {
        int stored = seq->bases.getLength();
        // Unlike the sequential check, a mismatch only warns here, and a sequence with no stored
        // bases skips the check.
        if (stored > 0 && count != stored)
            warn("New read num scores differs from seq length (seq=%d scores=%d)\n", stored, count);
        seq->setQualityScores(count, scores);
    }
}

// Returns false when there is no description, or nothing follows the accession; annot and seq are
// then left untouched.
bool FastaReader::parseDescriptionLine(Sequence* seq, bool strict) {
    if (descLine.getLen() == 0) return false;
    const char* d = descLine.getText();
    int len = descLine.getLen();
    int acc = SeqText::accessionLength(d, len);
    accnoBuf.clear();
    accnoBuf.append(d + 1, acc);
    // curAccno points into the text of seq->accno or accnoBuf, which messages use until either
    // buffer changes.
    curAccno = seq ? seq->accno.getText() : accnoBuf.getText();
    int i = 1 + acc;
    while (i < len && isspace((unsigned char)d[i])) i++;
    if (i >= len) return false;
    // Trailing whitespace is dropped, so extraText holds the trimmed text after the accession.
    int last = len - 1;
    while (last > i && isspace((unsigned char)d[last])) last--;

    resetAnnot();
    annot.extraText.assign(d + i, (size_t)(last - i + 1));
    int seqLen = seq ? seq->length : 0;
    while (i <= last) {
        while (i <= last && isspace((unsigned char)d[i])) i++;
        int start = i;
        while (i <= last && !isspace((unsigned char)d[i])) i++;
        const char* eq = (const char*)memchr(d + start, '=', (size_t)(i - start));
        // Tokens without '=' are skipped; a value ends at the next whitespace.
        if (!eq) continue;
        name.clear();
        name.append(d + start, (int)(eq - (d + start)));
        value.clear();
        value.append(eq + 1, (int)(d + i - (eq + 1)));
        chkVal(name, value);
        const char* n = name.getText();
        const char* v = value.getText();
        // trim=L-R is 1-based and inclusive. A zero or missing L becomes 1, and a zero or missing
        // R becomes seqLen. With length 100, "trim=5-" gives 5..100, "trim=5-200" is clamped to
        // 5..100, and "trim=50-50" dies.
        if (strcmp(n, "trim") == 0) {
            const char* dash = strchr(v, '-');
            if (strict && !(isdigit((unsigned char)v[0]) && dash && isdigit((unsigned char)dash[1])))
                warn("Warning: Non-digit character '%s' appears in '%s' annotation for accno '%s' in file: %s\n", v, n,
                     curAccno, fileName.c_str());
            int left = SeqText::leadingNumber(v);
            if (left == 0) left = 1;
            int right = dash ? SeqText::leadingNumber(dash + 1) : 0;
            if (right == 0) right = seqLen;
            if (left >= right || left < 1)
                die("Error:  Invalid trim points %d and %d for sequence %s of length %d in file:  %s\n", left, right,
                    curAccno, seqLen, fileName.c_str());
            if (right > seqLen) {
                if (strict) {
                    trimWarnCount++;
                    // The first nine get their own warning, the tenth gets one summary, and later
                    // ones are silent; the counter spans the whole file.
                    if (trimWarnCount <= MAX_TRIM_WARNINGS)
                        warn("Warning:  End trim point %d for sequence %s is longer than its length %d, in file:  %s\n",
                             right, curAccno, seqLen, fileName.c_str());
                    else if (trimWarnCount == MAX_TRIM_WARNINGS + 1)
                        warn("Warning:  Many sequences in file contain out-of-range trimpoints:  %s\n",
                             fileName.c_str());
                }
                right = seqLen;
            }
            annot.trimLeft = left;
            annot.trimRight = right;
        } else if (strcmp(n, "scfpoints") == 0) {
            if (strict && !isdigit((unsigned char)v[0]))
                warn("Warning: Non-digit character '%s' appears in '%s' annotation for accno '%s' in file: %s\n", v, n,
                     curAccno, fileName.c_str());
            annot.scfpoints = SeqText::leadingNumber(v);
        } else if (strcmp(n, "phd") == 0) {
            annot.phd = v;
        } else if (strcmp(n, "scf") == 0) {
            annot.scf = v;
        } else if (strcmp(n, "template") == 0) {
            annot.templateName = v;
        } else if (strcmp(n, "library") == 0) {
            annot.library = v;
        } else if (strcmp(n, "dir") == 0) {
            // Any value starting with F or f counts as forward, and any starting with R or r as
            // reverse; other values leave dir unchanged.
            if (strcmp(v, "fwd") == 0 || v[0] == 'F' || v[0] == 'f')
                annot.dir = 'F';
            else if (strcmp(v, "rev") == 0 || v[0] == 'R' || v[0] == 'r')
                annot.dir = 'R';
            else if (strict)
                warn("Warning: Unknown value '%s' appears in '%s' annotation for accno '%s' in file: %s\n", v, n,
                     curAccno, fileName.c_str());
        }
    }
    if (seq) seq->setSeqAnnot(annot);
    if (strict && seq) {
        int left = annot.trimLeft;
        int right = annot.trimRight;
        // When either point is -2, the whole sequence 1..seqLen is used.
        if (left == -2 || right == -2) {
            left = 1;
            right = seqLen;
        }
        // A non-positive right point, such as for an empty sequence, leaves the trim from
        // _storeBases in place.
        if (right <= 0) return true;
        // Converts to 0-based inclusive: trim=5-100 gives trimStart 4, trimEnd 99 and length 96;
        // trimEnd is never below trimStart.
        seq->trimStart = std::max(left, 1) - 1;
        seq->trimEnd = std::max(right, std::max(left, 1)) - 1;
        seq->length = seq->trimEnd - seq->trimStart + 1;
    }
    return true;
}

void FastaReader::resetAnnot() { SeqText::resetAnnot(annot); }

void FastaReader::chkVal(const stringbuffer& n, const stringbuffer& v) { SeqText::chkVal(n, v, curAccno, fileName); }

void FastaReader::printAnnot() { SeqText::printAnnot(annot, curAccno); }

void FastaReader::setFileReadMode(bool random) {
    setReadModeForFile(fp, random);
    setReadModeForFile(qualFp, random);
}

void FastaReader::doFileReadAdvise(uint64_t offset, uint64_t numBytes, uint64_t qualOff, uint64_t qualNumBytes,
                                   bool willNeed) {
    // Only ranges that positioned reads would use get the advice.
    if (numBytes >= 1 && numBytes <= MAX_PREAD_BYTES) doAdviseForFileRead(fp, offset, numBytes, willNeed);
    if (qualFp && qualNumBytes >= 1 && qualNumBytes <= MAX_PREAD_BYTES)
        doAdviseForFileRead(qualFp, qualOff, qualNumBytes, willNeed);
}
