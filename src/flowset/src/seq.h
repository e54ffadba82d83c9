// The flowset read record: one selected read as the raw bytes of its SFF
// read record, with the clip range, MID assignment, rescore mark and output
// offset decided for it. Untyped handle; records live until the process ends.
#pragma once

#include <cstdint>

void* seqNew();
int seqGetId(void* seq);
void seqSetId(void* seq, int id);  // also what the collection (sc) calls
int seqGetClipLeft(void* seq);
void seqSetClipLeft(void* seq, int left);
int seqGetClipRight(void* seq);
void seqSetClipRight(void* seq, int right);
int seqGetManifestId(void* seq);
void seqSetManifestId(void* seq, int id);
int seqGetNumFlows(void* seq);
void seqSetNumFlows(void* seq, int numFlows);
int setGetClipForceFlag(void* seq);
void setSetClipForceFlag(void* seq, int flag);
int seqGetRescoreFlag(void* seq);
void seqSetRescoreFlag(void* seq, int flag);
const char* seqGetAccno(void* seq);
void seqSetAccno(void* seq, const char* accno);  // copies
uint64_t seqGetFileOffset(void* seq);
void seqSetFileOffset(void* seq, uint64_t offset);
const unsigned char* seqGetBytes(void* seq);
int seqGetNumBytes(void* seq);
// Copies `count` bytes of the record as it will be written.
void seqSetBytes(void* seq, int count, const unsigned char* bytes);
// Keeps a pointer to the record's `count` bytes, which stay where they are
// until the process ends (a record in a kept input mapping).
void seqSetBytesRef(void* seq, int count, const unsigned char* bytes);
// Bytes written in place of the record's first SEQ_HEAD_BYTES (its fixed
// header with new clip points); copied. Null until set.
const int SEQ_HEAD_BYTES = 16;
void seqSetHead(void* seq, const unsigned char* head);
const unsigned char* seqGetHead(void* seq);
int seqGetMIDHandle(void* seq);
int seqGetMIDIdx(void* seq);
void seqSetMIDInfo(void* seq, int handle, int index);
