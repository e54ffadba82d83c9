/*
 * Keeps a k-mer index that reads can join at any time. addSeeds rolls a two-bit-per-base key along
 * the read with a matching marker of uncoded bases, samples windows by step, and removes duplicate
 * keys before adding the read id to each key's list. getSeqHits hands those lists out by address,
 * and _getSeedChars spells a key back as letters.
 */
#include "AugmentableSeedTable.h"

#include <algorithm>

#include "Failure.h"
#include "SeqUtil.h"

// For example, k = 3 gives seedBits 6 and seedMask 0x3F. The mask is built one bit at a time, so k
// = 32 fills all 64 bits without a 64-bit shift.
AugmentableSeedTable::AugmentableSeedTable(int k, int step) : seedLen(k), seedStep(step) {
    if (seedLen > 32) die("Error:  Overlap seed length too long, maximum is %d bases:  %d\n", 32, seedLen);
    seedBits = 2 * seedLen;
    seedMask = 0;
    for (int i = 0; i < seedBits; ++i) seedMask = (seedMask << 1) | 1;
    seedHits.reserve(100);
}

void AugmentableSeedTable::addSeeds(unsigned int readId, const stringbuffer& seq) {
    const int len = seq.getLen();
    if (seedLen <= 0 || len < seedLen) return;
    const char* text = seq.getText();
    // nMarker holds 3 in each two-bit slot whose base had no code. Once the mask drops slots older
    // than seedLen bases, nMarker is nonzero exactly while the current window holds such a base.
    uint64_t key = 0, nMarker = 0;
    // Bases without a two-bit code count as 'N': no k-mer spans them.
    auto roll = [&](unsigned char c) {
        key = (key << 2) & seedMask;
        nMarker = (nMarker << 2) & seedMask;
        const unsigned char code = baseEncodedVal[c];
        if (code > 3)
            nMarker += 3;
        else
            key += code;
    };
    for (int p = 0; p < seedLen - 1; ++p) roll((unsigned char)text[p]);
    callKeys.clear();
    for (int w = 0; seedLen - 1 + w < len; ++w) {
        roll((unsigned char)text[seedLen - 1 + w]);
        // At w = 0, (w - 1) % seedStep is -1 unless seedStep is 1. So with step 3 the kept windows
        // are 1, 4, 7, and so on.
        if (nMarker != 0 || (w - 1) % seedStep != 0) continue;
        callKeys.push_back(key);
    }
    // Each distinct key once: each key has its own list, so the order in
    // which the keys are listed does not matter.
    std::sort(callKeys.begin(), callKeys.end());
    callKeys.erase(std::unique(callKeys.begin(), callKeys.end()), callKeys.end());
    for (uint64_t k : callKeys) {
        if (k == 0)
            zeroReads.push_back(readId);
        else
            seedHits[k].push_back(readId);
    }
}

std::vector<unsigned int>* AugmentableSeedTable::getSeqHits(unsigned long long key) {
    if (key == 0) return &zeroReads;
    // operator[] inserts an empty list for an unknown key and keeps it in the map.
    return &seedHits[key];
}

// buf needs seedLen + 1 chars. The lowest two bits of key become the last letter.
void AugmentableSeedTable::_getSeedChars(unsigned long long key, char* buf) const {
    static const char LETTERS[4] = {'A', 'T', 'C', 'G'};
    for (int i = 0; i < seedLen; ++i) {
        buf[seedLen - 1 - i] = LETTERS[key & 3];
        key >>= 2;
    }
    buf[seedLen] = '\0';
}
