// The index section of an SFF file as flowdump uses it: accession entries
// for lookups and the run manifest for display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SffInput.h"
#include "SffRecord.h"

struct SffIndex {
    bool usable = false;           // entries can be searched
    bool hasManifest = false;
    std::string manifest;          // read only when asked for
    uint64_t entriesOffset = 0;    // where the entries start
    uint64_t entriesLength = 0;
};

// Examines the index at the header's index offset (seekable input). Reads
// the manifest text when `wantManifest`. False when the input ends inside.
bool sffReadIndex(SffInput& in, const SffHeader& h, bool wantManifest, SffIndex& index);

// Reads the entries of a usable index, trailing 0x00 bytes dropped.
bool sffReadEntries(SffInput& in, const SffIndex& index, std::vector<uint8_t>& entries);

// The manifest held in an index section already in memory (read from a
// stream that cannot seek); false when it has none.
bool sffManifestInSection(const std::vector<uint8_t>& section, std::string& manifest);
