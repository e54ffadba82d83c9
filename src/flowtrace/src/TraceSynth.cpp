#include "TraceSynth.h"

#include <algorithm>

namespace {

const size_t BLOCK = 12;    // background samples before each peak and at the end
const size_t PLATEAU = 7;   // samples of one base's peak
const int32_t ONE_BASE = 1000;

char complement(char c) {
    switch (c) {
        case 'A': return 'T';
        case 'T': return 'A';
        case 'C': return 'G';
        case 'G': return 'C';
        case 'a': return 't';
        case 't': return 'a';
        case 'c': return 'g';
        case 'g': return 'c';
        case 'n': return 'n';
        default: return 'N';
    }
}

// Flow signal in trace units; extended precision keeps 1.03f at 1030.
int32_t scaled(float value) {
    return static_cast<int32_t>(static_cast<long double>(value) * 1000.0L + 0.5L);
}

// Flows that called no base since the last peak. Only up to six are ever
// drawn, so longer runs are just counted.
struct Pending {
    int32_t channel[6];
    int32_t value[6];
    size_t count = 0;
    void add(int32_t c, int32_t v) {
        if (count < 6) {
            channel[count] = c;
            value[count] = v;
        }
        ++count;
    }
};

// Sample offsets within a background block, by queue length and entry.
const signed char OFFSETS[7][6][3] = {
    {},
    {{4, 5, 6}},
    {{2, 3, 4}, {7, 8, 9}},
    {{2, 3, -1}, {5, 6, -1}, {8, 9, -1}},
    {{1, -1, -1}, {4, -1, -1}, {7, -1, -1}, {10, -1, -1}},
    {{2, -1, -1}, {4, -1, -1}, {6, -1, -1}, {8, -1, -1}, {10, -1, -1}},
    {{1, -1, -1}, {3, -1, -1}, {5, -1, -1}, {7, -1, -1}, {9, -1, -1}, {11, -1, -1}},
};

class Synth {
public:
    explicit Synth(Trace& trace) : t_(trace) {}

    // Zero samples, with the pending flows drawn in; empties the queue.
    void background(Pending& pending) {
        size_t s = grow(BLOCK);
        if (pending.count <= 6) {
            for (size_t j = 0; j < pending.count; ++j)
                for (signed char off : OFFSETS[pending.count][j])
                    if (off >= 0) t_.channel[pending.channel[j]][s + off] = pending.value[j];
        }
        pending.count = 0;
    }

    // A flat top of `value` in `channel`; returns the plateau's first sample.
    size_t plateau(int32_t channel, int32_t value) {
        size_t s = grow(PLATEAU);
        for (size_t k = 0; k < PLATEAU; ++k) t_.channel[channel][s + k] = value;
        return s;
    }

private:
    size_t grow(size_t n) {
        size_t s = t_.sampleCount;
        t_.sampleCount += n;
        for (auto& c : t_.channel) c.resize(t_.sampleCount, 0);
        return s;
    }
    Trace& t_;
};

int32_t channelOf(const TraceRead& read, size_t flow) {
    int32_t c = traceAt(read.flowCharIdx, flow);
    return c >= 0 && c <= 3 ? c : 3;
}

}  // namespace

void ftReverseRead(TraceRead& read) {
    const size_t n = read.baseCount, f = read.flowCount;
    read.bases.resize(std::max(read.bases.size(), n), 0);
    read.scores.resize(std::max(read.scores.size(), n), 0);
    read.flowidx.resize(std::max(read.flowidx.size(), n), 0);
    read.flowgram.resize(std::max(read.flowgram.size(), f), 0.0f);
    read.flowCharIdx.resize(std::max(read.flowCharIdx.size(), f), 0);

    std::reverse(read.bases.begin(), read.bases.begin() + n);
    for (size_t i = 0; i < n; ++i) read.bases[i] = complement(read.bases[i]);
    std::reverse(read.flowCharIdx.begin(), read.flowCharIdx.begin() + f);
    for (size_t i = 0; i < f; ++i) read.flowCharIdx[i] = 3 - read.flowCharIdx[i];
    std::reverse(read.flowgram.begin(), read.flowgram.begin() + f);
    std::reverse(read.flowidx.begin(), read.flowidx.begin() + n);
    for (size_t i = 0; i < n; ++i) read.flowidx[i] = static_cast<int32_t>(f) - read.flowidx[i] + 1;
    std::reverse(read.scores.begin(), read.scores.begin() + n);

    if (read.firstUpper != 0 && read.lastUpper != 0 && read.lastUpper <= n && read.firstUpper <= n) {
        size_t first = n - read.lastUpper + 1, last = n - read.firstUpper + 1;
        read.firstUpper = first;
        read.lastUpper = last;
    }
}

void ftSynthesize(const TraceRead& read, Trace& trace) {
    trace = Trace();
    trace.peak.assign(read.baseCount, 0);
    Synth synth(trace);
    Pending pending;
    size_t b = 0;
    const size_t n = read.baseCount;
    for (size_t i = 0; i < read.flowCount; ++i) {
        const int32_t flowNo = static_cast<int32_t>(i + 1);
        const int32_t channel = channelOf(read, i);
        int32_t v = scaled(traceAt(read.flowgram, i));
        if (b >= n || traceAt(read.flowidx, b) != flowNo) {
            pending.add(channel, v);
            continue;
        }
        size_t k = 0;
        while (b + k < n && traceAt(read.flowidx, b + k) == flowNo) ++k;
        // A homopolymer: every base but the last shows exactly one base of
        // signal, the last what remains.
        for (size_t j = 0; j + 1 < k; ++j, ++b, v -= ONE_BASE) {
            synth.background(pending);
            trace.peak[b] = static_cast<int32_t>(synth.plateau(channel, ONE_BASE) + 4);
        }
        synth.background(pending);
        trace.peak[b] = static_cast<int32_t>(synth.plateau(channel, v) + 3);
        ++b;
    }
    synth.background(pending);
}
