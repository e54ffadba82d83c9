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
