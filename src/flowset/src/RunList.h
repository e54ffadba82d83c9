// The run list: distinct run elements of the input manifests, marked when
// reads were taken from their input, so the writer can carry them into the
// output manifest. Untyped handle; entries are never removed or unmarked.
#pragma once

void* manifestNew();
// Index of the entry whose text equals `text` byte for byte; appends an
// unmarked copy when there is none.
int manifestAdd(void* list, const char* text);
void manifestMark(void* list, int index);
int manifestGetNumMarked(void* list);
// Text of the k-th marked entry (0-based, list order), or null.
const char* manifestGetMarked(void* list, int k);
