/*
 * Holds read handles in one array that grows by SC_STEP slots at a time. `scAddSeq` stores a read
 * and also stamps it with its slot index through `seqSetId`. The id a record receives is therefore
 * the index that `scGetSeq` later takes.
 */
#include "sc.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Util.h"

namespace {

// Growing in large steps keeps reallocation out of the per-read path.
const int SC_STEP = 100000;

struct SeqCollection {
    int count;
    int capacity;
    void** items;
};

}  // namespace

void* scNew() {
    SeqCollection* c = (SeqCollection*)safeMalloc(sizeof(SeqCollection));
    c->count = 0;
    c->capacity = SC_STEP;
    c->items = (void**)safeMalloc(SC_STEP * sizeof(void*));
    return c;
}

int scAddSeq(void* handle, void* seq) {
    SeqCollection* c = (SeqCollection*)handle;
    if (c->count == c->capacity) {
        // The size is computed in 64 bits so that the check below can refuse an array too big for
        // the unsigned int passed to `safeRealloc`. For example, with 8-byte pointers, growing
        // from 100000 to 200000 slots asks for 1600000 bytes.
        unsigned long long bytes = (unsigned long long)(c->capacity + SC_STEP) * sizeof(void*);
        if (c->capacity > INT_MAX - SC_STEP || bytes > UINT_MAX)
            die("Error:  The computation ran out of memory and is unable to continue.\n");
        c->capacity += SC_STEP;
        c->items = (void**)safeRealloc(c->items, (unsigned int)bytes);
    }
    int index = c->count++;
    seqSetId(seq, index);
    c->items[index] = seq;
    return index;
}

int scGetNumSeq(void* handle) { return ((SeqCollection*)handle)->count; }

void* scGetSeq(void* handle, int index) {
    SeqCollection* c = (SeqCollection*)handle;
    if (index < 0 || index >= c->count) {
        fprintf(stderr, "Error:  Invalid parameter in scGetSeq.\n");
        exit(255);
    }
    return c->items[index];
}
