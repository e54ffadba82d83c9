// Seeds from the chord graph's sequences: every reference, or every stored
// sequence marked as seed material.
#include <algorithm>

#include "ChordMatrix.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqCacheMetadata.h"
#include "Sequence.h"

namespace {

// Stored reads are short; the buffer grows for the odd long one.
const int READ_BUFFER_SIZE = 2000;

}  // namespace

void ChordMatrix::generateSeeds(SeedTable* table, bool references) {
    if (references) {
        const int numRefs = seqCache->getNumRefSeq();
        int longest = 0;
        for (int r = 0; r < numRefs; r++) longest = std::max(longest, _storedLength(r));
        stringbuffer buffer(std::max(32, longest + 1000));
        stringbuffer scratch;
        for (int r = 0; r < numRefs; r++) {
            buffer.clear();
            if (seqCache->hasRefBases(r)) {
                seqCache->getRefBases(r, buffer);
            } else {
                // Rebuilt once from the chords and handed to the store, so
                // that later callers read the packed bases directly.
                _appendChain(r, buffer, scratch);
                seqCache->setRefBases(r, buffer.getLen(), buffer.getText(), false);
            }
            // A masked reference is seeded at half density.
            const bool masked = r < (int)seqCache->refMaskLists.size() && seqCache->refMaskLists[r] != nullptr;
            table->addSeeds(r, buffer, 1, 0, masked, nullptr);
        }
        return;
    }

    stringbuffer buffer(READ_BUFFER_SIZE);
    const int numSeqs = seqCache->getNumSequences();
    for (int k = 0; k < numSeqs; k++) {
        const SeqCacheMetadata& record = seqCache->scmList.at(k);
        if (!record.hasFlag(SeqCacheMetadata::MARKED) || (int)record.length < seqCache->shortReadLength) continue;
        Sequence* seq = seqCache->getSequence(k, true, false, false, false);
        if (!seq || seq->getLength() == 0) continue;
        buffer.clear();
        seq->getSubstring(buffer, 1, seq->getLength());
        table->addSeeds(k, buffer, 1, 0, false, nullptr);
    }
}
