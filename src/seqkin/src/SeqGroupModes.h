// The modes that work on the whole read set at once: exact groups of
// identical windows, artifact groups of high-count seed chains, and the
// difficulty estimate of an all-against-all seed comparison.
#pragma once

class ClusterContext;
class SeqCache;
class SmallSeedTable;
class stringbuffer;

void cluster_exact(ClusterContext* context, SeqCache* seqCache);
void cluster_artifacts(ClusterContext* context, SeqCache* seqCache);
void estimate_difficulty(ClusterContext* context, SeqCache* seqCache);

// The compared window of read id: false when the read is skipped (no bases,
// length outside -minrl/-maxrl, or no base at or after -from). text and len
// then point into buf.
bool getReadWindow(ClusterContext* context, SeqCache* seqCache, int id, stringbuffer& buf, const char*& text,
                   int& len);
// The longest read length considered: -maxrl, or 10000 when it is 0.
int maxConsideredLength(const ClusterContext* context);
