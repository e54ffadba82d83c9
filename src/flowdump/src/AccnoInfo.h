// What an accession of the sequencer's form says: the run's time stamp as a
// run prefix, the region, and the x,y location of the well.
#pragma once

#include <cstddef>

struct AccnoInfo {
    bool decoded = false;
    char runPrefix[32];  // "R_yyyy_mm_dd_hh_mm_ss_"
    int region = 0;
    char location[24];   // "xxxx_yyyy"
};

// Decodes `name` (length `len`, not zero-terminated); `decoded` is false for
// an accession not of that form.
AccnoInfo accnoDecode(const char* name, size_t len);
