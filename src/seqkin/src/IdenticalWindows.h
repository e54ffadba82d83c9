// Which reads have identical compared windows, worked out before the seed
// table is filled, so that reads of the same window bytes are seeded once.
// Identical windows (a window and its reverse complement too, unless
// -norev) form one class; the class's first read stands for its copies in
// the seed table and in every search, and the copies follow it: each copy
// joins its first read whatever their seeds, and matches every other read
// as the first read does, so no road can tell the reads of a class apart.
#pragma once

#include <cstdint>
#include <vector>

#include "stringbuffer.h"

class ClusterContext;
class SeqCache;

class IdenticalWindows {
public:
    // Forgets every read; n reads, none added.
    void reset(int n);
    // Takes the window [text, text + len) of read id.
    void add(int id, const char* text, int len);
    // Groups the added reads into classes, confirming equal hashes on the
    // bytes; a read and its reverse complement share a class unless -norev.
    void group(ClusterContext* context, SeqCache* seqCache);

    // Whether the read has the window of a read with a smaller id: a copy,
    // never one that was not added. Read ids beyond those reset are alone,
    // so a fresh object holds no class.
    bool isCopy(int id) const { return (size_t)id < firstOf.size() && firstOf[(size_t)id] != id; }
    // The next larger read id of the read's class, or -1: from a class's
    // first read, every copy in increasing id order.
    int nextCopy(int id) const { return (size_t)id < nextOf.size() ? nextOf[(size_t)id] : -1; }
    // The number of reads of the class whose first read this is.
    unsigned int classSize(int first) const {
        return (size_t)first < sizeOf.size() ? (unsigned int)sizeOf[(size_t)first] : 1;
    }
    // The smallest read id whose window has the same bytes as the read's
    // (not its reverse complement): reads of one such group share every
    // k-mer. Reads not added, or beyond those reset, are their own group.
    int sameBytesAs(int id) const { return (size_t)id < sameOf.size() ? sameOf[(size_t)id] : id; }
    // Whether any read has a copy.
    bool anyCopies() const { return copies != 0; }
    // The number of reads reset, 0 for a fresh object.
    int readCount() const { return (int)firstOf.size(); }

private:
    struct Entry {
        uint64_t hash;
        int32_t len;
        int32_t id;
    };
    bool _sameBytes(int a, int b, bool reverseA);
    void _joinReverseGroups();
    void _chainClasses();
    void _window(int id, stringbuffer& buf, const char*& text, int& len);

    std::vector<int32_t> firstOf;  // the smallest read id of each read's class
    std::vector<int32_t> nextOf;
    std::vector<int32_t> sameOf;  // firstOf before reverse complements join
    std::vector<int32_t> sizeOf;  // at each class's first read
    size_t copies = 0;
    std::vector<Entry> entries;  // added reads by forward hash, until grouped
    std::vector<uint64_t> reverseHash;

    ClusterContext* context = nullptr;
    SeqCache* seqCache = nullptr;
    stringbuffer bufA{128}, bufB{128};
};
