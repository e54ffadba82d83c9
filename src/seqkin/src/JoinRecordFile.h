// The hidden debugging files of scored pairs ("COMPLETE.DEBUG",
// "JOINS.APPROX", "JOINS.EDITDIST"): one line per record, in list order.
#pragma once

#include "JoinRecords.h"

class SeqCache;

// Writes the records to path in the current directory; a file that cannot
// be created is reported as a warning and skipped.
void writeJoinRecords(const char* path, const CompleteJoins<float>& records, SeqCache* seqCache);
