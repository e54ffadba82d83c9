// The read model of the synthetic SFF generator: a walk over the flows that
// calls homopolymers, spells the key first, and derives signals, qualities
// and clip points from the calls. Every read depends only on the seed and its
// number, so a file can be generated twice (sizes first, bytes second) and
// two runs with the same options give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GenParams {
    uint64_t seed = 1;
    long reads = 10;
    int flows = 400;
    std::string order = "TACG";  // repeated cyclically over the flows
    std::string key = "TCAG";
    int minLen = 50;
    int maxLen = 250;
    std::string prefix = "GXYZ123";  // 7 characters of the sequencer's names
    int region = 1;
    std::vector<std::string> names;  // explicit names replace generated ones
    bool clips = true;               // random clip points; else all 0
};

struct GenRead {
    std::string name;
    std::vector<uint16_t> flowgram;   // one value per flow, signal x 100
    std::vector<uint32_t> flowIndex;  // cumulative 1-based flow of each base
    std::string bases;
    std::vector<uint8_t> quals;
    uint16_t clipQualLeft = 0, clipQualRight = 0;
    uint16_t clipAdapterLeft = 0, clipAdapterRight = 0;
};

// splitmix64: small, fast and identical on every platform.
class GenRng {
public:
    explicit GenRng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // Uniform in [0, n); n > 0.
    uint32_t below(uint32_t n) { return uint32_t(next() % n); }

private:
    uint64_t state_;
};

// The flow characters of the file: the order repeated until `flows` letters.
std::string genFlowChars(const GenParams& p);
// The name of read `i`: explicit, or of the sequencer's 14-character form
// (prefix, 2-digit region, 5 base-36 digits of a unique x,y location).
std::string genName(const GenParams& p, long i);
// Fills `r` with read `i` (buffers are reused).
void genRead(const GenParams& p, const std::string& flowChars, long i, GenRead& r);
