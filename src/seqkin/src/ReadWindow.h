// The compared window of a read: bases [from, min(L, from + w)) when -from
// or -for is given (w the -for value, or 10000 without it), else the whole
// read. Every mode, join finder, distance and writer cuts reads this way.
#pragma once

class ClusterContext;
class SeqCache;
class stringbuffer;

// Cuts [text, text + len) to the window in place; false when the read has
// no base at or after -from.
bool cutToWindow(const ClusterContext* context, const char*& text, int& len);

// The window of an eligible read: false when the read is skipped (no bases,
// length outside -minrl/-maxrl, or no base at or after -from). text and len
// then point into buf.
bool getReadWindow(ClusterContext* context, SeqCache* seqCache, int id, stringbuffer& buf, const char*& text,
                   int& len);

// The longest read length considered: -maxrl, or 10000 when it is 0.
int maxConsideredLength(const ClusterContext* context);
