#include "generateSeqs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "FastaOutput.h"
#include "FastaText.h"
#include "sc.h"
#include "seq.h"

namespace {

const unsigned char DEFAULT_QUALITY = 20;

void writeHeader(FastaOutput& out, const char* description, size_t length) {
    out.put('>');
    out.put(description, length);
    out.put('\n');
}

// Positions [from, to) (0-based) of the read that are written.
void writtenRange(void* s, bool trimmed, int& from, int& to) {
    from = 0;
    to = seqGetLength(s);
    if (!trimmed) return;
    int left = seqGetLeftClip(s), right = seqGetRightClip(s);
    if (left > 1) from = left - 1;
    if (right < to) to = right;
    if (to < from) to = from;
}

void writeBases(FastaOutput& out, const char* seq, int from, int to) {
    for (int p = from; p < to; p += PER_LINE) {
        int n = to - p < PER_LINE ? to - p : PER_LINE;
        out.put(seq + p, (size_t)n);
        out.put('\n');
    }
}

// Decimal text of every byte value followed by a blank, built once; the
// text and its length share one 8-byte entry.
struct QualText {
    struct Entry {
        char text[4];  // "255 " at most
        uint32_t len;
    } entry[256];
    QualText() {
        for (int v = 0; v < 256; v++) {
            char text[8] = {0};
            entry[v].len = (uint32_t)snprintf(text, sizeof text, "%d ", v);
            memcpy(entry[v].text, text, 4);
        }
    }
};

// Null `scores`: the read has none, and every base gets the default.
void writeQuals(FastaOutput& out, const unsigned char* scores, int from, int to) {
    static const QualText q;
    // At most four bytes per value ("255" and its separator).
    char line[PER_LINE * 4];
    for (int p = from; p < to; p += PER_LINE) {
        int end = to - p < PER_LINE ? to : p + PER_LINE;
        char* w = line;
        if (scores) {
            for (int i = p; i < end; i++) {
                const QualText::Entry& e = q.entry[scores[i]];
                memcpy(w, e.text, 4);  // whole entries: copy four, keep len
                w += e.len;
            }
        } else {
            const QualText::Entry& e = q.entry[DEFAULT_QUALITY];
            for (int i = p; i < end; i++) {
                memcpy(w, e.text, 4);
                w += e.len;
            }
        }
        w[-1] = '\n';  // the last value's blank
        out.put(line, (size_t)(w - line));
    }
}

// A read kept in its input is copied from there wherever its text is as
// written: the header line while the description is unchanged, the sequence
// and value lines when they are laid out as written and the whole read is
// written. Whatever else is made here.
void writeRead(FastaOutput& fasta, FastaOutput* qual, void* s, bool trimmed) {
    int from, to;
    writtenRange(s, trimmed, from, to);
    bool whole = from == 0 && to == seqGetLength(s);
    size_t headerLen = 0, descLen = 0, n = 0;
    const char* header = seqMappedHeader(s, headerLen);
    const char* desc = nullptr;
    if (!header) {
        desc = seqGetDescription(s);
        descLen = strlen(desc);  // once for both files
    }

    if (header) fasta.put(header, headerLen);
    else writeHeader(fasta, desc, descLen);
    const char* text = whole ? seqMappedBases(s, n) : nullptr;
    if (text) fasta.put(text, n);
    else writeBases(fasta, seqGetSequence(s), from, to);

    if (!qual) return;
    if (header) qual->put(header, headerLen);
    else writeHeader(*qual, desc, descLen);
    text = whole ? seqMappedScores(s, n) : nullptr;
    if (text) qual->put(text, n);
    else writeQuals(*qual, seqHasScores(s) ? seqGetScores(s) : nullptr, from, to);
}

}  // namespace

void generateSeqs(void* sc, const char* fastaPath, const char* qualPath, bool trimmed) {
    int count = scGetNumSeq(sc);
    FastaOutput fasta(fastaPath, "Error:  Unable to open file for writing:  %s\n");
    bool anyScores = false;
    for (int i = 0; i < count && !anyScores; i++) anyScores = seqHasScores(scGetSeq(sc, i));
    std::unique_ptr<FastaOutput> qual;
    if (anyScores) qual.reset(new FastaOutput(qualPath, "Error:  Unable to open qual file for writing:  %s\n"));

    for (int i = 0; i < count; i++) writeRead(fasta, qual.get(), scGetSeq(sc, i), trimmed);
    fasta.close();
    if (qual) qual->close();
    printf("   %d reads written into the fasta file.\n", count);
    fflush(stdout);
}
