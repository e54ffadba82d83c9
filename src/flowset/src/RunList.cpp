/*
 * Keeps a list of distinct texts, each with a mark. manifestAdd returns the index of an equal text
 * already present or appends a copy, and manifestMark sets the mark at that index. The marked
 * texts are counted and fetched by rank, in the order they were added.
 */
#include "RunList.h"

#include <cstring>

#include "Util.h"

namespace {

const int RUNLIST_INITIAL = 10;
const int RUNLIST_STEP = 20;

struct RunList {
    int count;
    int capacity;
    int* marks;
    char** texts;
};

RunList* L(void* list) { return (RunList*)list; }

}  // namespace

void* manifestNew() {
    RunList* l = (RunList*)safeMalloc(sizeof(RunList));
    l->count = 0;
    l->capacity = RUNLIST_INITIAL;
    l->marks = (int*)safeMalloc(RUNLIST_INITIAL * sizeof(int));
    l->texts = (char**)safeMalloc(RUNLIST_INITIAL * sizeof(char*));
    return l;
}

int manifestAdd(void* list, const char* text) {
    RunList* l = L(list);
    for (int i = 0; i < l->count; i++)
        if (strcmp(l->texts[i], text) == 0) return i;
    // Both arrays grow together by 20 entries, so marks and texts always have the same length.
    if (l->count == l->capacity) {
        l->capacity += RUNLIST_STEP;
        l->marks = (int*)safeRealloc(l->marks, l->capacity * sizeof(int));
        l->texts = (char**)safeRealloc(l->texts, l->capacity * sizeof(char*));
    }
    l->marks[l->count] = 0;
    l->texts[l->count] = safeStrdup(text);
    return l->count++;
}

void manifestMark(void* list, int index) {
    RunList* l = L(list);
    SAFE_ASSERT(index >= 0 && index < l->count);
    l->marks[index] = 1;
}

int manifestGetNumMarked(void* list) {
    RunList* l = L(list);
    int n = 0;
    for (int i = 0; i < l->count; i++) n += l->marks[i];
    return n;
}

// k counts from 0 among the marked entries only: with marks 0,1,1, k=1 gives the third text, and a
// k past the last marked entry gives null.
const char* manifestGetMarked(void* list, int k) {
    RunList* l = L(list);
    for (int i = 0; i < l->count; i++)
        if (l->marks[i] && k-- == 0) return l->texts[i];
    return nullptr;
}
