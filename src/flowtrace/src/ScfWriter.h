// SCF version 2.00 layout of a synthesised trace: 128-byte header, samples
// (A, C, G, T per sample, 16 bits), 12-byte base records, comment.
#pragma once

#include <cstdint>
#include <vector>

#include "TraceRead.h"
#include "TraceSynth.h"

// The whole file, big-endian throughout.
std::vector<uint8_t> ftScfBytes(const TraceRead& read, const Trace& trace);
