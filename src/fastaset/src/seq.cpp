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
const uint32_t SAME_HEADERS = 8;  // the quality record's header line equals the FASTA one

struct FastaRead {
    int id;
    int length;
    int leftClip;   // -1: unset
    int rightClip;  // -1: unset
    // Null for a read kept in its input until they are first asked for.
    char* accno;
    char* description;
    char* sequence;
    unsigned char* scores;
    int midHandle;
    int midIdx;
    // A read kept in its input: the header line, its sequence lines right
    // after it; the quality record's header line, its value lines after it.
    const char* header;
    const char* qualHeader;
    uint32_t headerLen;
    uint32_t basesLen;
    uint32_t qualHeaderLen;
    uint32_t scoresLen;
    uint32_t flags;
};

// Records and their texts are never freed. The records sit apart from their
// texts, so passes over every record (selection, counting) read a dense
// array instead of one line per read.
Arena records;
Arena texts;

char* arenaCopy(const char* text, size_t n) { return texts.copy(text, n); }

FastaRead* rec(void* s) { return (FastaRead*)s; }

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
    if (!r->accno && r->header) r->accno = arenaCopy(r->header + 1, accnoLen(r->header + 1));
    return r->accno;
}
void seqSetAccno(void* s, const char* accno) { rec(s)->accno = arenaCopy(accno, strlen(accno)); }

const char* seqGetDescription(void* s) {
    FastaRead* r = rec(s);
    if (!r->description && r->header) r->description = arenaCopy(r->header + 1, r->headerLen - 2);
    return r->description;
}
void seqSetDescription(void* s, const char* desc) {
    rec(s)->description = arenaCopy(desc, strlen(desc));
    rec(s)->flags &= ~HEADER_AS_READ;
}

int seqGetLength(void* s) { return rec(s)->length; }

const char* seqGetSequence(void* s) {
    FastaRead* r = rec(s);
    if (!r->sequence && r->header) {
        r->sequence = (char*)texts.alloc((size_t)r->length + 1);
        gatherLetters(r->header + r->headerLen, r->basesLen, r->sequence);
        r->sequence[r->length] = '\0';
    }
    return r->sequence;
}

void seqSetSequence(void* s, const char* text, int count) {
    rec(s)->sequence = arenaCopy(text, (size_t)count);
    rec(s)->length = count;
    rec(s)->flags &= ~BASES_LAID_OUT;
}

const unsigned char* seqGetScores(void* s) {
    FastaRead* r = rec(s);
    if (!r->scores && r->qualHeader) {
        r->scores = (unsigned char*)texts.alloc((size_t)r->length + 1);
        gatherQualities(r->qualHeader + r->qualHeaderLen, r->scoresLen, r->scores);
    }
    return r->scores;
}

bool seqHasScores(void* s) { return rec(s)->scores || rec(s)->qualHeader; }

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

void seqSetMappedScores(void* s, const char* header, size_t headerLen, size_t valuesLen, bool laidOut,
                        bool sameHeader) {
    FastaRead* r = rec(s);
    r->qualHeader = header;
    r->qualHeaderLen = (uint32_t)headerLen;
    r->scoresLen = (uint32_t)valuesLen;
    r->flags |= (laidOut ? SCORES_LAID_OUT : 0) | (sameHeader ? SAME_HEADERS : 0);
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

const char* seqMappedQualHeader(void* s, size_t& n) {
    FastaRead* r = rec(s);
    if ((r->flags & (HEADER_AS_READ | SAME_HEADERS)) != (HEADER_AS_READ | SAME_HEADERS)) return nullptr;
    n = r->qualHeaderLen;
    return r->qualHeader;
}

const char* seqMappedScores(void* s, size_t& n) {
    FastaRead* r = rec(s);
    if (!(r->flags & SCORES_LAID_OUT)) return nullptr;
    n = r->scoresLen;
    return r->qualHeader + r->qualHeaderLen;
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
