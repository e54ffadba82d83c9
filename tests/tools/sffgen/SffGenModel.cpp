#include "SffGenModel.h"

#include <algorithm>
#include <cstdio>

// Every call adds a fixed step to the state and then scrambles the result, so the output depends
// only on the seed and on how many calls came before.
uint64_t GenRng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::string genFlowChars(const GenParams& p) {
    std::string s;
    s.reserve(p.flows);
    // With 6 flows and the order "TACG" this gives "TACGTA".
    for (int i = 0; i < p.flows; i++) s += p.order[i % p.order.size()];
    return s;
}

// Digits 0 to 25 become letters A to Z, and 26 to 35 become 0 to 9.
static char base36(unsigned d) { return d < 26 ? char('A' + d) : char('0' + d - 26); }

std::string genName(const GenParams& p, long i) {
    if (!p.names.empty()) return p.names[i];
    // An odd multiplier permutes 0 .. 2^24-1, so locations never repeat
    // within one region; the next 2^24 reads move on to the next region.
    const uint64_t span = 1u << 24;
    // v lies in [0, 2^24), which five base-36 digits hold (36^5 > 2^24). With i = 0 and seed 1, v
    // = 1, which gives "AAAAB". Region 1 then gives "GXYZ12301AAAAB".
    uint64_t v = (uint64_t(i % span) * 2654435761ULL + p.seed) % span;
    int region = int(p.region + i / span) % 100;
    char digits[6];
    for (int k = 4; k >= 0; k--) {
        digits[k] = base36(unsigned(v % 36));
        v /= 36;
    }
    digits[5] = 0;
    char reg[4];
    snprintf(reg, sizeof reg, "%02d", region);
    return p.prefix + reg + digits;
}

void genRead(const GenParams& p, const std::string& flowChars, long i, GenRead& r) {
    // The generator is seeded from the seed and the read number alone, so genRead can be called
    // again for any read, in any order, and give the same read.
    GenRng rng(p.seed * 0x2545F4914F6CDD1DULL + uint64_t(i) * 0x9E3779B97F4A7C15ULL + 7);
    r.name = genName(p, i);
    r.flowgram.assign(p.flows, 0);
    r.flowIndex.clear();
    r.bases.clear();
    r.quals.clear();
    int span = p.maxLen - p.minLen + 1;
    // The target lies in [minLen, maxLen]; when maxLen < minLen it is minLen.
    size_t target = size_t(p.minLen + (span > 0 ? int(rng.below(span)) : 0));
    size_t keyPos = 0;
    int lastCall = 0;  // 1-based flow of the previous base
    for (int f = 0; f < p.flows; f++) {
        char c = flowChars[f];
        int h = 0;
        // The key comes first: each flow takes the run of key letters that match its character.
        // With the key "TCAG" and the order "TACG", flows 1, 3, 6 and 8 each call one base and the
        // rest call none.
        if (keyPos < p.key.size()) {
            while (keyPos + h < p.key.size() && p.key[keyPos + h] == c) h++;
            keyPos += h;
        } else if (r.bases.size() < target) {
            // A flow is called with probability 55%, and the call grows with probability 35% per
            // step, up to 5 bases.
            if (rng.below(100) >= 45) {
                h = 1;
                while (h < 5 && rng.below(100) < 35) h++;
            }
            // Increments are stored in one byte: never let a gap reach 256.
            if (h == 0 && f + 1 - lastCall >= 200) h = 1;
            // Caps the call so that the read never passes its target length.
            h = int(std::min<size_t>(size_t(h), target - r.bases.size()));
        }
        // An empty flow gets a signal of 0 to 15; a call of h bases gets h*100 plus or minus 20,
        // so 2 bases give 180 to 220.
        int signal = h == 0 ? int(rng.below(16)) : h * 100 + int(rng.below(41)) - 20;
        r.flowgram[f] = uint16_t(signal);
        for (int j = 0; j < h; j++) {
            r.bases += c;
            r.flowIndex.push_back(uint32_t(f + 1));
            // Quality falls by 4 for each later base of a homopolymer, less a further 0 to 5, with
            // a floor of 2. The first base gets 35 to 40.
            int q = 40 - 4 * j - int(rng.below(6));
            r.quals.push_back(uint8_t(std::max(q, 2)));
        }
        if (h > 0) lastCall = f + 1;
    }
    uint32_t b = uint32_t(r.bases.size());
    r.clipQualLeft = r.clipQualRight = r.clipAdapterLeft = r.clipAdapterRight = 0;
    if (p.clips && b > 0) {
        // The left quality clip is the 1-based position just after the key, capped at the base
        // count. With 100 bases, a right clip lies in 75 to 100.
        r.clipQualLeft = uint16_t(std::min<uint32_t>(uint32_t(p.key.size()) + 1, b));
        if (rng.below(5) != 0) r.clipQualRight = uint16_t(b - rng.below(b / 4 + 1));
        if (rng.below(6) == 0) r.clipAdapterLeft = uint16_t(std::min<uint32_t>(b, r.clipQualLeft + rng.below(5)));
        if (rng.below(5) == 0) r.clipAdapterRight = uint16_t(1 + rng.below(b));
    }
}
