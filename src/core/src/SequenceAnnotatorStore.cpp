/*
 * Builds the annotator from a sequence cache, taking each reference's accession, or an empty one
 * when the cache gives none, and its length, in cache order.
 */
#include "SeqCache.h"
#include "SequenceAnnotator.h"

namespace {

std::vector<SequenceAnnotator::Reference> storeReferences(SeqCache* seqCache) {
    std::vector<SequenceAnnotator::Reference> refs;
    for (int i = 0; i < seqCache->getNumRefSeq(); ++i) {
        const char* accno = seqCache->getAccno(i);
        refs.push_back({accno ? accno : "", seqCache->scmList.at(i).length});
    }
    return refs;
}

}  // namespace

SequenceAnnotator::SequenceAnnotator(SeqCache* seqCache)
    : SequenceAnnotator(seqCache, seqCache->context, storeReferences(seqCache)) {}
