// The null value of read ids, library ids, template ids and mates, and of
// every chord, node, edge, handle and lock id.
#pragma once

constexpr int INTNULL = -2;
