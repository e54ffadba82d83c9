#include "seq.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Arena.h"
#include "Util.h"

namespace {

struct Seq {
    int id;
    int clipLeft;
    int clipRight;
    int manifestId;
    int numBytes;
    int numFlows;
    int midHandle;
    int midIdx;
    int clipForce;
    int rescore;
    char* accno;
    uint64_t fileOffset;
    const unsigned char* bytes;
    unsigned char* head;  // replaces the first SEQ_HEAD_BYTES of bytes, or null
};

Seq* S(void* seq) { return (Seq*)seq; }

// Kept records, names and record bytes live until the process ends. The
// records and names lie apart from the bytes: the writer sorts and indexes
// them, and records strewn among megabytes of bytes would miss the cache at
// every step. Chunks are small enough that the unused end of the last one
// is no real part of the peak memory.
Arena records(size_t(256) << 10);
Arena recordBytes(size_t(2) << 20);

}  // namespace

void* seqNew() {
    static_assert(alignof(Seq) <= Arena::ALIGN, "records are carved from the arena");
    Seq* s = (Seq*)records.alloc(sizeof(Seq));
    s->id = -1;
    s->clipLeft = s->clipRight = 0;
    s->manifestId = -1;
    s->numBytes = 0;
    s->numFlows = 0;
    s->midHandle = s->midIdx = -1;
    s->clipForce = 0;
    s->rescore = 0;
    s->accno = nullptr;
    s->fileOffset = 0;
    s->bytes = nullptr;
    s->head = nullptr;
    return s;
}

int seqGetId(void* seq) { return S(seq)->id; }
void seqSetId(void* seq, int id) { S(seq)->id = id; }
int seqGetClipLeft(void* seq) { return S(seq)->clipLeft; }
void seqSetClipLeft(void* seq, int left) { S(seq)->clipLeft = left; }
int seqGetClipRight(void* seq) { return S(seq)->clipRight; }
void seqSetClipRight(void* seq, int right) { S(seq)->clipRight = right; }
int seqGetManifestId(void* seq) { return S(seq)->manifestId; }
void seqSetManifestId(void* seq, int id) { S(seq)->manifestId = id; }
int seqGetNumFlows(void* seq) { return S(seq)->numFlows; }
void seqSetNumFlows(void* seq, int numFlows) { S(seq)->numFlows = numFlows; }
int setGetClipForceFlag(void* seq) { return S(seq)->clipForce; }
void setSetClipForceFlag(void* seq, int flag) { S(seq)->clipForce = flag; }
int seqGetRescoreFlag(void* seq) { return S(seq)->rescore; }
void seqSetRescoreFlag(void* seq, int flag) { S(seq)->rescore = flag; }
const char* seqGetAccno(void* seq) { return S(seq)->accno; }

// A replaced name or record stays in the arena: setters are called once per
// read.
void seqSetAccno(void* seq, const char* accno) {
    S(seq)->accno = records.copy(accno, strlen(accno));
}

uint64_t seqGetFileOffset(void* seq) { return S(seq)->fileOffset; }
void seqSetFileOffset(void* seq, uint64_t offset) { S(seq)->fileOffset = offset; }
const unsigned char* seqGetBytes(void* seq) { return S(seq)->bytes; }
int seqGetNumBytes(void* seq) { return S(seq)->numBytes; }

void seqSetBytes(void* seq, int count, const unsigned char* bytes) {
    Seq* s = S(seq);
    SAFE_ASSERT(count >= 0);
    unsigned char* copy = (unsigned char*)recordBytes.alloc((size_t)count);
    if (count > 0) memcpy(copy, bytes, count);
    s->bytes = copy;
    s->numBytes = count;
}

void seqSetBytesRef(void* seq, int count, const unsigned char* bytes) {
    SAFE_ASSERT(count >= 0);
    S(seq)->bytes = bytes;
    S(seq)->numBytes = count;
}

void seqSetHead(void* seq, const unsigned char* head) {
    Seq* s = S(seq);
    if (!s->head) s->head = (unsigned char*)records.alloc(SEQ_HEAD_BYTES);
    memcpy(s->head, head, SEQ_HEAD_BYTES);
}

const unsigned char* seqGetHead(void* seq) { return S(seq)->head; }

int seqGetMIDHandle(void* seq) { return S(seq)->midHandle; }
int seqGetMIDIdx(void* seq) { return S(seq)->midIdx; }

void seqSetMIDInfo(void* seq, int handle, int index) {
    S(seq)->midHandle = handle;
    S(seq)->midIdx = index;
}
