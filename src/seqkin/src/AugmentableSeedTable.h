// A k-mer index without a build step: each sampled key maps straight to the
// reads holding it, so reads may be added and looked up in any order. Keys
// are encoded as in SmallSeedTable; the all-A key 0 keeps its own list.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "stringbuffer.h"

class AugmentableSeedTable {
public:
    // k above 32 ends the process.
    AugmentableSeedTable(int k, int step);
    virtual ~AugmentableSeedTable() {}

    // Lists readId once under each distinct sampled key of seq: windows
    // 1, 1 + step, 1 + 2 x step, ... (0-based window numbers; every window
    // with step 1) that hold no 'N'.
    void addSeeds(unsigned int readId, const stringbuffer& seq);
    // The read list of key; an unknown key gets an empty list.
    std::vector<unsigned int>* getSeqHits(unsigned long long key);
    void _getSeedChars(unsigned long long key, char* buf) const;

    int seedLen;
    int seedStep;
    int seedBits;
    unsigned long long seedMask;

private:
    std::vector<unsigned int> zeroReads;
    std::unordered_map<uint64_t, std::vector<unsigned int> > seedHits;
    std::vector<uint64_t> callKeys;  // keys met in one addSeeds call
};
