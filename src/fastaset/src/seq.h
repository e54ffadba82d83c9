// The fastaset read record: text bases, the FASTA description line and one
// quality per base, behind an untyped handle. Records live until the process ends.
#pragma once

#include <cstddef>

// MID handle value of a read that never went through a MID filter (PHD and
// SCF reads): written in the plain mode, nameless in the split modes.
const int SEQ_NO_MID = -1000;

void* seqNew();
int seqGetId(void* s);
void seqSetId(void* s, int id);
const char* seqGetAccno(void* s);
void seqSetAccno(void* s, const char* accno);
const char* seqGetDescription(void* s);
void seqSetDescription(void* s, const char* desc);
int seqGetLength(void* s);
const char* seqGetSequence(void* s);
// Copies the first `count` characters of `text` and makes them the bases.
void seqSetSequence(void* s, const char* text, int count);
// One byte per base (values 0..255); null when the read has no qualities.
const unsigned char* seqGetScores(void* s);
void seqSetScores(void* s, const unsigned char* scores, int count);
// Readers that gather a read piece by piece do it in place in the read
// store, so that keeping the read copies nothing. Room for `more` bytes
// after the `used` ones already gathered (they move along when the room
// runs out); valid until the next call.
char* seqBasesRoom(size_t used, size_t more);
unsigned char* seqScoresRoom(size_t used, size_t more);
// Make `count` gathered bytes from `offset` the read's bases (qualities), as
// seqSetSequence (seqSetScores) would; the next read is gathered after them.
void seqTakeSequence(void* s, size_t offset, int count);
void seqTakeScores(void* s, size_t offset, int count);
int seqGetLeftClip(void* s);
int seqGetRightClip(void* s);
void seqSetClipPoints(void* s, int left, int right);
void seqSetMIDInfo(void* s, int handle, int idx);
int seqGetMIDHandle(void* s);
int seqGetMIDIdx(void* s);
