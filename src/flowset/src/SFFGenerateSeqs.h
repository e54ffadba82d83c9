// The SFF writer: one file from a collection of flowset read records.
#pragma once

// Writes the records of `sc` in collection order after a common header built
// from the run settings, then the sorted accession index, with the manifest
// of the marked runs of `runList` when `manifestFlag` is set. `volumeFlag`
// prints a "Volume:" line per record; `targetFlows` (0: the run's count) is
// the flow count written in the header. Sets every record's file offset.
// Duplicate accessions or an output that cannot be written end the program.
void generateSeqs(void* sc, void* runList, int manifestFlag, const char* path, int volumeFlag, int targetFlows);
