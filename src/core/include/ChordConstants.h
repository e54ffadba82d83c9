// Limits shared by the chord graph model.
#pragma once

// INTNULL is also the "none" value of every chord, node, edge, handle and lock id.
#include "IntNull.h"

// Most columns of a chord (column indexes 0 to 999); also the largest
// counter-array size.
constexpr int MAX_CHORD_LEN = 1000;
