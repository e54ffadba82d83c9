// Limits and null value shared by the chord graph model.
#pragma once

// The "none" value of every chord, node, edge, handle and lock id.
constexpr int INTNULL = -2;
// Most columns of a chord (column indexes 0 to 999); also the largest
// counter-array size.
constexpr int MAX_CHORD_LEN = 1000;
