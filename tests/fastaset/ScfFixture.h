// SCF files of the fastaset tests, built byte by byte from the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fastasettest {

struct ScfBase {
    char letter;
    uint8_t prob[4];  // A, C, G, T
};

// Header (128 bytes), 2 samples of 4 channels, the base section in the
// version's layout, then a comment.
inline std::string scf(char version, const std::vector<ScfBase>& bases, uint32_t left, uint32_t right) {
    const uint32_t samples = 2, n = (uint32_t)bases.size();
    const uint32_t baseOffset = 128 + 8 * samples;
    const std::string comment = "COMM=test";
    testsupport::ByteWriter w;
    w.bytes(".scf").be32(samples).be32(128).be32(n).be32(left).be32(right).be32(baseOffset);
    w.be32((uint32_t)comment.size()).be32(baseOffset + 12 * n);
    w.bytes(std::string(1, version) + ".00").be32(2).be32(4).be32(0).be32(0).zeros(72);
    for (uint32_t i = 0; i < samples * 4; i++) w.be16((uint16_t)(i * 7));
    if (version == '3') {
        for (uint32_t i = 0; i < n; i++) w.be32(i * 10);
        for (int ch = 0; ch < 4; ch++)
            for (const auto& b : bases) w.u8(b.prob[ch]);
        for (const auto& b : bases) w.u8((uint8_t)b.letter);
        w.zeros(3 * n);
    } else {
        for (uint32_t i = 0; i < n; i++) {
            w.be32(i * 10);
            for (int ch = 0; ch < 4; ch++) w.u8(bases[i].prob[ch]);
            w.u8((uint8_t)bases[i].letter).zeros(3);
        }
    }
    w.bytes(comment);
    return w.str();
}

inline std::vector<ScfBase> calls(const std::string& letters) {
    std::vector<ScfBase> v;
    for (size_t i = 0; i < letters.size(); i++) {
        uint8_t q = (uint8_t)(10 + i);
        v.push_back({letters[i], {q, (uint8_t)(q + 20), (uint8_t)(q + 40), (uint8_t)(q + 60)}});
    }
    return v;
}

}  // namespace fastasettest
