#include "seq.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Arena.h"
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

// Records and their texts are never freed. The records sit apart from their
// texts, so passes over every record (selection, counting) read a dense
// array instead of one line per read.
Arena records;
Arena texts;

// The bases or qualities of the read being read, gathered in place: taking
// them for the read leaves them where they are.
class Gathered {
public:
    char* room(size_t used, size_t more) {
        size_t need = (used + more + 1 + 7) & ~size_t(7);  // + a terminating zero
        if (need > cap_) _grow(used, need);
        return at_;
    }
    // The first `n` bytes stay for good, ended by a zero; more is gathered
    // after them.
    char* take(size_t n) {
        char* p = at_;
        p[n] = '\0';
        size_t used = (n + 1 + 7) & ~size_t(7);
        at_ += used;
        cap_ -= used;
        taken_ = true;
        return p;
    }

private:
    static const size_t CHUNK = 8u << 20;
    void _grow(size_t used, size_t need) {
        size_t size = need > CHUNK / 4 ? need + need / 2 : CHUNK;
        if (size > UINT_MAX) {
            fprintf(stderr, "Error:  The computation ran out of memory and is unable to continue.\n");
            doExit(-1);
        }
        char* block = (char*)Arena::mapBlock(size);
        if (used > 0) memcpy(block, at_, used);
        // A block that holds no taken read is not needed any more.
        if (!taken_) Arena::unmapBlock(block_, blockSize_);
        block_ = at_ = block;
        blockSize_ = cap_ = size;
        taken_ = false;
    }
    char* block_ = nullptr;
    size_t blockSize_ = 0;
    char* at_ = nullptr;
    size_t cap_ = 0;
    bool taken_ = false;
};

Gathered gatheredBases;
Gathered gatheredScores;

char* arenaCopy(const char* text, size_t n) { return texts.copy(text, n); }

FastaRead* rec(void* s) { return (FastaRead*)s; }

}  // namespace

void* seqNew() {
    static_assert(alignof(FastaRead) <= Arena::ALIGN, "records are carved from the arena");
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

char* seqBasesRoom(size_t used, size_t more) { return gatheredBases.room(used, more); }

void seqTakeSequence(void* s, size_t offset, int count) {
    rec(s)->sequence = gatheredBases.take(offset + (size_t)count) + offset;
    rec(s)->length = count;
}

const unsigned char* seqGetScores(void* s) { return rec(s)->scores; }

namespace {

void checkScoreCount(FastaRead* r, int count) {
    if (count == r->length) return;
    if (r->length != 0)
        fprintf(stderr, "Error:  Sequence has a different number of bases and quality scores.\n");
    else
        fprintf(stderr, "Error:  Software must set bases before scores.\n");
    doExit(-1);
}

}  // namespace

void seqSetScores(void* s, const unsigned char* scores, int count) {
    FastaRead* r = rec(s);
    checkScoreCount(r, count);
    r->scores = (unsigned char*)texts.alloc((size_t)count + 1);
    memcpy(r->scores, scores, (size_t)count);
}

unsigned char* seqScoresRoom(size_t used, size_t more) {
    return (unsigned char*)gatheredScores.room(used, more);
}

void seqTakeScores(void* s, size_t offset, int count) {
    FastaRead* r = rec(s);
    checkScoreCount(r, count);
    r->scores = (unsigned char*)gatheredScores.take(offset + (size_t)count) + offset;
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
