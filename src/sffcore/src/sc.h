// The read collection: a growable array of read-record handles in insertion
// order. Records are the owning program's own; adding one numbers it through
// that program's seqSetId.
#pragma once

// Defined by the program that owns the read records (flowset, fastaset, or a
// test): sets the record's index in the collection it was last added to.
void seqSetId(void* seq, int id);

void* scNew();
// Appends `seq`, numbers it with its index, and returns the index.
int scAddSeq(void* sc, void* seq);
int scGetNumSeq(void* sc);
// The record at `index`; an index outside the collection ends the program.
void* scGetSeq(void* sc, int index);
