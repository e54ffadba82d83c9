// Turns a read's flows and bases into a four-channel trace: each base a
// flat-topped peak in its channel, the flows that called no base small bumps
// in the gaps between peaks.
#pragma once

#include <cstdint>
#include <vector>

#include "TraceRead.h"

struct Trace {
    std::vector<int32_t> channel[4];  // A, C, G, T; one value per sample
    std::vector<int32_t> peak;        // per base: sample index of its peak
    size_t sampleCount = 0;
};

// Reverse-complements the read in place (bases, flows, flow numbers,
// qualities and the kept positions).
void ftReverseRead(TraceRead& read);

void ftSynthesize(const TraceRead& read, Trace& trace);
