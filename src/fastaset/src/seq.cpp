#include "seq.h"

#include <sys/mman.h>

#include <cstring>

#include "RTUtil.h"
#include "Util.h"

namespace {

struct FastaRead {
    int id;
    int length;
    int leftClip;   // -1: unset
    int rightClip;  // -1: unset
    char* accno;
    char* description;
    char* sequence;
    unsigned char* scores;
    int midHandle;
    int midIdx;
};

// Records and their texts are never freed, so they are carved out of large
// chunks: one allocation per many megabytes instead of five per read.
class Arena {
public:
    void* alloc(size_t n) {
        n = (n + 7) & ~size_t(7);
        if (n > left_) {
            if (n > CHUNK / 4) return safeMalloc((unsigned int)n);  // big reads get their own block
            cur_ = newChunk();
            left_ = CHUNK;
        }
        void* p = cur_;
        cur_ += n;
        left_ -= n;
        return p;
    }

private:
    static const size_t CHUNK = 8u << 20;
    // Chunks are filled soon after they are taken: mapping their pages in
    // one go costs less than a fault for each page.
    static char* newChunk() {
        void* chunk = mmap(nullptr, CHUNK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (chunk == MAP_FAILED) return (char*)safeMalloc((unsigned int)CHUNK);
        return (char*)chunk;
    }

    char* cur_ = nullptr;
    size_t left_ = 0;
};

// The records sit apart from their texts, so that passes over every record
// (selection, counting) read a dense array instead of one line per read.
Arena records;
Arena texts;

char* arenaCopy(const char* text, size_t n) {
    char* p = (char*)texts.alloc(n + 1);
    memcpy(p, text, n);
    p[n] = '\0';
    return p;
}

FastaRead* rec(void* s) { return (FastaRead*)s; }

}  // namespace

void* seqNew() {
    FastaRead* r = (FastaRead*)records.alloc(sizeof(FastaRead));
    r->id = -1;
    r->length = 0;
    r->leftClip = -1;
    r->rightClip = -1;
    r->accno = nullptr;
    r->description = nullptr;
    r->sequence = nullptr;
    r->scores = nullptr;
    r->midHandle = SEQ_NO_MID;
    r->midIdx = SEQ_NO_MID;
    return r;
}

int seqGetId(void* s) { return rec(s)->id; }
void seqSetId(void* s, int id) { rec(s)->id = id; }

const char* seqGetAccno(void* s) { return rec(s)->accno; }
void seqSetAccno(void* s, const char* accno) { rec(s)->accno = arenaCopy(accno, strlen(accno)); }

const char* seqGetDescription(void* s) { return rec(s)->description; }
void seqSetDescription(void* s, const char* desc) {
    rec(s)->description = arenaCopy(desc, strlen(desc));
}

int seqGetLength(void* s) { return rec(s)->length; }
const char* seqGetSequence(void* s) { return rec(s)->sequence; }

void seqSetSequence(void* s, const char* text, int count) {
    rec(s)->sequence = arenaCopy(text, (size_t)count);
    rec(s)->length = count;
}

const unsigned char* seqGetScores(void* s) { return rec(s)->scores; }

void seqSetScores(void* s, const unsigned char* scores, int count) {
    FastaRead* r = rec(s);
    if (count != r->length) {
        if (r->length != 0)
            fprintf(stderr, "Error:  Sequence has a different number of bases and quality scores.\n");
        else
            fprintf(stderr, "Error:  Software must set bases before scores.\n");
        doExit(-1);
    }
    r->scores = (unsigned char*)texts.alloc((size_t)count + 1);
    memcpy(r->scores, scores, (size_t)count);
}

int seqGetLeftClip(void* s) {
    FastaRead* r = rec(s);
    if (r->length == 0) return 0;
    return r->leftClip == -1 ? 1 : r->leftClip;
}

int seqGetRightClip(void* s) {
    FastaRead* r = rec(s);
    return r->rightClip == -1 ? r->length : r->rightClip;
}

void seqSetClipPoints(void* s, int left, int right) {
    rec(s)->leftClip = left;
    rec(s)->rightClip = right;
}

void seqSetMIDInfo(void* s, int handle, int idx) {
    rec(s)->midHandle = handle;
    rec(s)->midIdx = idx;
}

int seqGetMIDHandle(void* s) { return rec(s)->midHandle; }
int seqGetMIDIdx(void* s) { return rec(s)->midIdx; }
