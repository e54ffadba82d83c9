// A read store for the structural-variant tests: references "chrA", "chrB"
// and "chrC" (ids 0 to 2), then paired reads "p0", "p1", ... whose library
// has fixed true-pair limits and a mean distance of 2000.
#pragma once

#include <cmath>
#include <string>

#include "PairedEndInfo.h"
#include "StoreTestSupport.h"
#include "stringbuffer.h"

namespace svtest {

constexpr int MIN_SPAN = 1500;
constexpr int MAX_SPAN = 2600;
constexpr int MEAN_DIST = 2000;
constexpr int FIRST_READ = 3;

struct PairStore {
    storetest::FastaStore fasta;
    SeqCache& store = fasta.store;

    explicit PairStore(int numReads = 60, Context* context = nullptr) : fasta(false, context) {
        fasta.addFile({{"chrA", "ACGTACGT"}, {"chrB", "ACGTACGT"}, {"chrC", "ACGTACGT"}}, "refs.fna", true, 1,
                      InputFile::FASTA_FILE, true);
        storetest::Reads reads;
        for (int i = 0; i < numReads; ++i) reads.emplace_back("p" + std::to_string(i), "ACGTACGTAC");
        SeqFile* file = fasta.addFile(reads, "pairs.fna");
        file->libraryId = 0;
        for (int i = 0; i < numReads; ++i) store.scmList[(size_t)(FIRST_READ + i)].addFlags(SeqCacheMetadata::LEFT_HALF);
        PairedEndLogLibrary lib;
        lib.minTruePairLogThresh = MIN_SPAN;
        lib.maxTruePairLogThresh = MAX_SPAN;
        // exp of this mean truncates to MEAN_DIST whatever the rounding.
        lib.abMean = std::log((float)MEAN_DIST + 0.5f);
        lib.abStdDev = 0.1f;
        lib.upToDate = true;
        store.pairInfo->logLibraries.push_back(lib);
    }
};

inline stringbuffer text(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.size());
    return b;
}

}  // namespace svtest
