// Scored records between classes of identical windows. The join finders of
// -complete and -ave record one pair per pair of classes, named by the
// classes' first reads, and one record (first, first, 1) for the pairs
// within a class of two or more reads. Each record stands for every pair of
// reads it names, so memory and time follow the distinct reads; the lists
// that name read pairs are written out from it pair by pair.
#pragma once

#include <algorithm>
#include <cstdint>

#include "IdenticalWindows.h"
#include "JoinRecords.h"

// Whether the record stands for the pairs within one class.
inline bool withinClass(const CompleteJoin<float>& r) { return r.first == r.second; }

// The number of read pairs the record stands for.
inline uint64_t readPairsOf(const IdenticalWindows& classes, const CompleteJoin<float>& r) {
    const uint64_t a = classes.classSize((int)r.first);
    if (withinClass(r)) return a * (a - 1) / 2;
    return a * classes.classSize((int)r.second);
}

// The number of read pairs the records stand for: one each when no read
// has a copy.
template <class Records>
uint64_t recordedReadPairs(const IdenticalWindows& classes, const Records& records) {
    if (!classes.anyCopies()) return records.size();
    uint64_t pairs = 0;
    for (const CompleteJoin<float>& r : records) pairs += readPairsOf(classes, r);
    return pairs;
}

// Calls pair(a, b), a < b, for every read pair the record stands for:
// within a class each read with every later one, between classes each read
// of the first class with each of the second, in increasing id order.
template <class Pair>
void forEachReadPair(const IdenticalWindows& classes, const CompleteJoin<float>& r, Pair pair) {
    if (withinClass(r)) {
        for (int a = (int)r.first; a != -1; a = classes.nextCopy(a))
            for (int b = classes.nextCopy(a); b != -1; b = classes.nextCopy(b)) pair((unsigned int)a, (unsigned int)b);
        return;
    }
    for (int a = (int)r.first; a != -1; a = classes.nextCopy(a))
        for (int b = (int)r.second; b != -1; b = classes.nextCopy(b))
            pair((unsigned int)std::min(a, b), (unsigned int)std::max(a, b));
}
