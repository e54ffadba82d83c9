// What an input is, told from its first bytes: the one place that decides
// it, for the reader and for the look-up before the run's first line.
#pragma once

#include <cstddef>

enum class InputKind {
    SHORT,    // fewer than four bytes
    SCF,      // ".scf"
    BLANK,    // nothing but white space
    FASTA,    // ">" after any white space
    PHD,      // "BEGIN_SEQUENCE" (any case) after any white space
    UNKNOWN,  // anything else
};

// `data` holds the input's `size` bytes (only the first few are looked at).
InputKind inputKindOf(const char* data, size_t size);

// The kind of the input `path`, looked at without reading it away: true
// when it is a regular file whose bytes could be looked at. False for
// anything else (a stream, whose bytes would be gone, a file that cannot be
// opened or an empty one, which may be a file whose size says nothing).
// Never waits on a FIFO or device.
bool lookUpInputKind(const char* path, InputKind& kind);
