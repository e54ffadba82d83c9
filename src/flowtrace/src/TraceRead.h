// One read as flowtrace takes it from flowdump's text. The vectors grow with
// the data; a value beyond what the text gave reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TraceRead {
    std::vector<char> bases;            // letters, upper case
    std::vector<int32_t> scores;        // quality per base
    std::vector<float> flowgram;        // signal per flow, 1.00 = one base
    std::vector<int32_t> flowidx;       // 1-based flow number of each base
    std::vector<int32_t> flowCharIdx;   // channel per flow: A 0, C 1, G 2, T 3
    size_t baseCount = 0;
    size_t flowCount = 0;
    size_t firstUpper = 0;  // 1-based position of the first kept base, 0 = none
    size_t lastUpper = 0;   // 1-based position of the last kept base, 0 = none
    bool sawRead = false;   // a "Bases:" or "Flowgram:" line arrived
};

// Element i of v, or 0 past its end.
template <class T>
T traceAt(const std::vector<T>& v, size_t i) {
    return i < v.size() ? v[i] : T(0);
}

// Stores value at i, growing v as needed.
template <class T>
void tracePut(std::vector<T>& v, size_t i, T value) {
    if (i >= v.size()) v.resize(i + 1, T(0));
    v[i] = value;
}
