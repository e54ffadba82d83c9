// A chord matrix over a read store built by hand: references laid in from
// text, reads as bare records, chords made from column text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChordMatrix.h"
#include "ChordTestSupport.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqUtil.h"

namespace matrixtest {

using chordtest::sb;
using chordtest::str;

// Deterministic bases without long runs.
inline std::string bases(int n, unsigned seed = 7) { return storetest::bases(n, seed); }

inline std::string reverseComplement(const std::string& s) { return SeqUtil::reverseComplement(s); }

struct Graph {
    storetest::Project project;
    SeqCache* store;
    ChordMatrix* m;

    explicit Graph(bool assembly = true) : project(assembly) {
        Chord::doStaticInit();
        store = new SeqCache(project.context.get(), false);
        m = new ChordMatrix(new ChordCache(), store);
    }
    ~Graph() { delete m; }

    ChordCache* cache() const { return m->getChordCache(); }
    Chord* chord(int id) const { return cache()->getChord(id); }

    int addRef(const std::string& text) {
        const int id = store->getNumSequences();
        store->scmList.emplace_back((uint32_t)text.size(), SeqCacheMetadata::REFSEQ, 0u, 1u);
        store->numRefSeq++;
        stringbuffer b = sb(text);
        m->addRefSeq(id, &b);
        return id;
    }
    // Read records of the given lengths; then the matrix is sized.
    void addReads(const std::vector<int>& lengths, uint32_t flags = 0) {
        for (int len : lengths) store->scmList.emplace_back((uint32_t)len, flags, 0u, 1u);
        m->constructorPart2();
    }
    // Bare records (references first) for a graph to be loaded; sizes the
    // matrix.
    void addRecords(int numRefs, const std::vector<int>& readLengths, int refLength = 2000) {
        for (int i = 0; i < numRefs; i++) store->scmList.emplace_back((uint32_t)refLength, SeqCacheMetadata::REFSEQ, 0u, 1u);
        store->numRefSeq += numRefs;
        addReads(readLengths);
    }
    // A new chord of the given columns (lower case: space columns).
    Chord* newChord(const std::string& cols) {
        Chord* c = chordtest::makeChord(INTNULL, cols, m->isAssemblyProject());
        cache()->addChord(c);
        return c;
    }
    bool lay(Chord* c, int offset, int seqId, int start, int end, const std::string& text) {
        return m->addSeqToChord(c, offset, (int)text.size(), seqId, start, end, sb(text), false);
    }
    std::vector<ChordNodePtr> chain(int seqId) const {
        std::vector<ChordNodePtr> out;
        for (ChordNodePtr cn = m->getSeqList(seqId); cn != nullptr; cn = cn->getSeqNext()) out.push_back(cn);
        return out;
    }
    int numEdges() const {
        int n = 0;
        for (int id = 0; id < cache()->getNumChords(); id++)
            if (Chord* c = chord(id)) n += c->getNumEdges(0) + c->getNumEdges(1);
        return n / 2;
    }
};

}  // namespace matrixtest
