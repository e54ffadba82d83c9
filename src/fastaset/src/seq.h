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
// Whether the read has qualities, without bringing them together.
bool seqHasScores(void* s);
// A FASTA read kept where it stands in its input image (which stays until
// the process ends): its ">" header line of `headerLen` bytes, line feed
// included, followed by `basesLen` bytes of sequence lines holding `length`
// letters. `laidOut`: the lines are exactly as the output writes them.
// The texts, bases and qualities are taken out of the image when first asked for.
void seqSetMapped(void* s, const char* header, size_t headerLen, size_t basesLen, int length, bool laidOut);
// Its quality values likewise: `valuesLen` bytes of checked value lines.
void seqSetMappedScores(void* s, const char* values, size_t valuesLen, bool laidOut);
// For the writer: the text of the input that can be written unchanged, or
// null. The header line while the description is the one read; the sequence
// and value lines when laid out as written.
const char* seqMappedHeader(void* s, size_t& n);
const char* seqMappedBases(void* s, size_t& n);
const char* seqMappedScores(void* s, size_t& n);
int seqGetLeftClip(void* s);
int seqGetRightClip(void* s);
void seqSetClipPoints(void* s, int left, int right);
void seqSetMIDInfo(void* s, int handle, int idx);
int seqGetMIDHandle(void* s);
int seqGetMIDIdx(void* s);
