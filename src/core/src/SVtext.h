// Text helpers shared by the structural-variant report code.
#pragma once

#include <string>

class SeqCache;
class stringbuffer;

// printf-style text appended to a buffer.
void svAppendf(stringbuffer& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The accession of a sequence id as an owned copy: the store's name buffer
// is shared and the next lookup overwrites it.
std::string svAccno(SeqCache* readStore, int seqId);
// The store's project asks for the extra count columns.
bool svExtendedColumns(const SeqCache* readStore);
