// Named-read lookup in the sorted accession entries of an SFF index: each
// entry is the accession, 0x00, base-255 offset digits, 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>

// Offset of the record named `accession`, or 0 when there is none.
uint64_t indexLookup(const uint8_t* entries, size_t length, const char* accession);
