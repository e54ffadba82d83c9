#include "seq.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Arena.h"
#include "CharClass.h"
#include "FastaText.h"
#include "RTUtil.h"
#include "Util.h"

namespace {

// Flags of a read kept in its input.
const uint32_t HEADER_AS_READ = 1;  // the description is still the header line's
const uint32_t BASES_LAID_OUT = 2;
const uint32_t SCORES_LAID_OUT = 4;

// What a read holds apart from its input: every text of a PHD, SCF or
// MID-cut read, and for a read kept in its input whatever was changed or
// asked for.
struct Owned {
    char* accno;
    char* description;
    char* sequence;
    unsigned char* scores;
};

// One cache line: records are many, and fresh memory is dear.
struct FastaRead {
    int id;
    int length;
    int leftClip;   // -1: unset
    int rightClip;  // -1: unset
    int midHandle;
    int midIdx;
    // A read kept in its input: the header line with its sequence lines
    // right after it, and the quality value lines.
    uint32_t headerLen;
    uint32_t basesLen;
    uint32_t scoresLen;
    uint32_t flags;
    const char* header;
    const char* qualValues;
    Owned* own;
};
static_assert(sizeof(FastaRead) == 64, "one cache line per read");

// Records and their texts are never freed. The records sit apart from their
// texts, so passes over every record (selection, counting) read a dense
// array instead of one line per read.
Arena records;
Arena texts;

char* arenaCopy(const char* text, size_t n) { return texts.copy(text, n); }

FastaRead* rec(void* s) { return (FastaRead*)s; }

Owned* owned(FastaRead* r) {
    if (!r->own) {
        r->own = (Owned*)texts.alloc(sizeof(Owned));
        memset(r->own, 0, sizeof(Owned));
    }
    return r->own;
}

size_t accnoLen(const char* text) {
    size_t n = 0;
    while (text[n] && !isSpaceChar(text[n])) n++;
    return n;
}

}  // namespace

void* seqNew() {
    static_assert(alignof(FastaRead) <= Arena::ALIGN, "records are carved from the arena");
    FastaRead* r = (FastaRead*)records.alloc(sizeof(FastaRead));
    memset(r, 0, sizeof *r);
    r->id = -1;
    r->leftClip = -1;
    r->rightClip = -1;
    r->midHandle = SEQ_NO_MID;
    r->midIdx = SEQ_NO_MID;
    return r;
}

int seqGetId(void* s) { return rec(s)->id; }
void seqSetId(void* s, int id) { rec(s)->id = id; }

const char* seqGetAccno(void* s) {
    FastaRead* r = rec(s);
    Owned* o = owned(r);
    if (!o->accno && r->header) o->accno = arenaCopy(r->header + 1, accnoLen(r->header + 1));
    return o->accno;
}
void seqSetAccno(void* s, const char* accno) { owned(rec(s))->accno = arenaCopy(accno, strlen(accno)); }

const char* seqGetDescription(void* s) {
    FastaRead* r = rec(s);
    Owned* o = owned(r);
    if (!o->description && r->header) o->description = arenaCopy(r->header + 1, r->headerLen - 2);
    return o->description;
}
void seqSetDescription(void* s, const char* desc) {
    FastaRead* r = rec(s);
    owned(r)->description = arenaCopy(desc, strlen(desc));
    r->flags &= ~HEADER_AS_READ;
}

int seqGetLength(void* s) { return rec(s)->length; }

const char* seqGetSequence(void* s) {
    FastaRead* r = rec(s);
    Owned* o = owned(r);
    if (!o->sequence && r->header) {
        o->sequence = (char*)texts.alloc((size_t)r->length + 1);
        gatherLetters(r->header + r->headerLen, r->basesLen, o->sequence);
        o->sequence[r->length] = '\0';
    }
    return o->sequence;
}

void seqSetSequence(void* s, const char* text, int count) {
    FastaRead* r = rec(s);
    owned(r)->sequence = arenaCopy(text, (size_t)count);
    r->length = count;
    r->flags &= ~BASES_LAID_OUT;
}

const unsigned char* seqGetScores(void* s) {
    FastaRead* r = rec(s);
    Owned* o = owned(r);
    if (!o->scores && r->qualValues) {
        o->scores = (unsigned char*)texts.alloc((size_t)r->length + 1);
        gatherQualities(r->qualValues, r->scoresLen, o->scores);
    }
    return o->scores;
}

bool seqHasScores(void* s) {
    FastaRead* r = rec(s);
    return r->qualValues || (r->own && r->own->scores);
}

void seqSetScores(void* s, const unsigned char* scores, int count) {
    FastaRead* r = rec(s);
    if (count != r->length) {
        if (r->length != 0)
            fprintf(stderr, "Error:  Sequence has a different number of bases and quality scores.\n");
        else
            fprintf(stderr, "Error:  Software must set bases before scores.\n");
        doExit(-1);
    }
    Owned* o = owned(r);
    o->scores = (unsigned char*)texts.alloc((size_t)count + 1);
    memcpy(o->scores, scores, (size_t)count);
    r->flags &= ~SCORES_LAID_OUT;
}

void seqSetMapped(void* s, const char* header, size_t headerLen, size_t basesLen, int length, bool laidOut) {
    FastaRead* r = rec(s);
    r->header = header;
    r->headerLen = (uint32_t)headerLen;
    r->basesLen = (uint32_t)basesLen;
    r->length = length;
    r->flags = HEADER_AS_READ | (laidOut ? BASES_LAID_OUT : 0);
}

void seqSetMappedScores(void* s, const char* values, size_t valuesLen, bool laidOut) {
    FastaRead* r = rec(s);
    r->qualValues = values;
    r->scoresLen = (uint32_t)valuesLen;
    if (laidOut) r->flags |= SCORES_LAID_OUT;
}

const char* seqMappedHeader(void* s, size_t& n) {
    FastaRead* r = rec(s);
    if (!(r->flags & HEADER_AS_READ)) return nullptr;
    n = r->headerLen;
    return r->header;
}

const char* seqMappedBases(void* s, size_t& n) {
    FastaRead* r = rec(s);
    if (!(r->flags & BASES_LAID_OUT)) return nullptr;
    n = r->basesLen;
    return r->header + r->headerLen;
}

const char* seqMappedScores(void* s, size_t& n) {
    FastaRead* r = rec(s);
    if (!(r->flags & SCORES_LAID_OUT)) return nullptr;
    n = r->scoresLen;
    return r->qualValues;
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
