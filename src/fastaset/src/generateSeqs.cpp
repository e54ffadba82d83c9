#include "generateSeqs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "RTUtil.h"
#include "sc.h"
#include "seq.h"

namespace {

const int PER_LINE = 60;
const unsigned char DEFAULT_QUALITY = 20;

// An output file filled through one reused buffer, written in large blocks;
// a failed write or close ends the program instead of leaving a short file.
class OutFile {
public:
    OutFile(const char* path, const char* openError) : path_(path), buf_(new char[BUF_SIZE]) {
        fd_ = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd_ < 0) {
            fprintf(stderr, openError, path);
            doExit(-1);
        }
    }
    // Room for at least `n` more bytes at cursor(); `n` <= BUF_SIZE.
    char* room(size_t n) {
        if (used_ + n > BUF_SIZE) flush();
        return buf_.get() + used_;
    }
    void advance(size_t n) { used_ += n; }
    void put(const char* p, size_t n) {
        while (n > 0) {
            size_t k = n < BUF_SIZE ? n : BUF_SIZE;
            memcpy(room(k), p, k);
            used_ += k;
            p += k;
            n -= k;
        }
    }
    void put(char c) { *room(1) = c, used_++; }
    void close() {
        flush();
        if (::close(fd_) != 0) failed();
    }

    static const size_t BUF_SIZE = 1u << 20;

private:
    // Written directly: stdio would split each block in two writes.
    void flush() {
        const char* p = buf_.get();
        size_t left = used_;
        while (left > 0) {
            ssize_t n = write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed();
                return;
            }
            p += n;
            left -= (size_t)n;
        }
        used_ = 0;
    }
    void failed() {
        fprintf(stderr, "Error:  Unable to write file:  %s\n", path_);
        doExit(-1);
    }
    const char* path_;
    int fd_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
};

void writeHeader(OutFile& out, const char* description, size_t length) {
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

void writeBases(OutFile& out, void* s, bool trimmed) {
    int from, to;
    writtenRange(s, trimmed, from, to);
    const char* seq = seqGetSequence(s);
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

void writeQuals(OutFile& out, void* s, bool trimmed) {
    static const QualText q;
    int from, to;
    writtenRange(s, trimmed, from, to);
    const unsigned char* scores = seqGetScores(s);
    for (int p = from; p < to; p += PER_LINE) {
        int end = to - p < PER_LINE ? to : p + PER_LINE;
        // At most four bytes per value ("255" and its separator).
        char* w = out.room((size_t)(end - p) * 4);
        char* start = w;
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
        out.advance((size_t)(w - start));
    }
}

}  // namespace

void generateSeqs(void* sc, const char* fastaPath, const char* qualPath, bool trimmed) {
    int count = scGetNumSeq(sc);
    OutFile fasta(fastaPath, "Error:  Unable to open file for writing:  %s\n");
    bool anyScores = false;
    for (int i = 0; i < count && !anyScores; i++) anyScores = seqGetScores(scGetSeq(sc, i)) != nullptr;
    std::unique_ptr<OutFile> qual;
    if (anyScores) qual.reset(new OutFile(qualPath, "Error:  Unable to open qual file for writing:  %s\n"));

    for (int i = 0; i < count; i++) {
        void* s = scGetSeq(sc, i);
        const char* description = seqGetDescription(s);
        size_t length = strlen(description);  // once for both files
        writeHeader(fasta, description, length);
        writeBases(fasta, s, trimmed);
        if (qual) {
            writeHeader(*qual, description, length);
            writeQuals(*qual, s, trimmed);
        }
    }
    fasta.close();
    if (qual) qual->close();
    printf("   %d reads written into the fasta file.\n", count);
    fflush(stdout);
}
