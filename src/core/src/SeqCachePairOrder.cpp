// Ordering the reads of each paired template by how well they lie in the
// chord graph.
#include <utility>
#include <vector>

#include "ChordMatrix.h"
#include "PairedEndInfo.h"
#include "SeqCache.h"

namespace {

// The first read with the highest score moves to the front.
void bestFirst(std::vector<int32_t>& ids, const ChordMatrix* matrix) {
    if (ids.size() < 2) return;
    size_t best = 0;
    int bestScore = matrix->getSeqDiffScore(ids[0]);
    for (size_t k = 1; k < ids.size(); k++) {
        const int score = matrix->getSeqDiffScore(ids[k]);
        if (score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    if (best != 0) std::swap(ids[0], ids[best]);
}

}  // namespace

int SeqCache::adjustPairSeqs(ChordMatrix* matrix) {
    if (!pairInfo) return 0;
    for (PairedEndInfo::PairedEndTemplate& t : pairInfo->templates) {
        bestFirst(t.forwardIds, matrix);
        bestFirst(t.reverseIds, matrix);
    }
    return (int)pairInfo->templates.size();
}
