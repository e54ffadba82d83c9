// The hidden debugging files of scored pairs ("COMPLETE.DEBUG",
// "JOINS.APPROX", "JOINS.EDITDIST"): one line per read pair, in list order.
#pragma once

#include "IdenticalWindows.h"
#include "JoinRecords.h"

class SeqCache;

// Writes every read pair the class records stand for (ClassRecords.h) to
// path in the current directory, pair by pair; a file that cannot be
// opened or written ends the run (OutputEnd.h).
void writeJoinRecords(const char* path, const CompleteJoins<float>& records, const IdenticalWindows& classes,
                      SeqCache* seqCache);
