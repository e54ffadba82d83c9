// Which reads have identical compared windows, worked out once before join
// finding so that every road tells an identical pair the same way with one
// comparison per candidate. Seeds sample a read every step, so their counts
// cannot tell an identical partner from one that differs only between or
// after the sampled seeds; the windows themselves can.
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
    // Groups the added reads by window, confirming equal hashes on the
    // bytes, and finds each read's reverse complement among them.
    void group(ClusterContext* context, SeqCache* seqCache);

    // Whether r's window equals q's window, or its reverse complement when
    // reversedQuery is set. Reads never added equal no other read.
    bool identical(int q, int r, bool reversedQuery) const {
        return groupOf[(size_t)r] == (reversedQuery ? reverseGroupOf[(size_t)q] : groupOf[(size_t)q]);
    }

private:
    struct Entry {
        uint64_t hash;
        int32_t len;
        int32_t id;
    };
    bool _sameBytes(int a, int b, bool reverseA);
    void _findReverseGroups();
    void _window(int id, stringbuffer& buf, const char*& text, int& len);

    // The smallest read id of each read's group; a read's own id when no
    // other read shares its window.
    std::vector<int32_t> groupOf;
    // The group whose window is the read's reverse complement, or -1.
    std::vector<int32_t> reverseGroupOf;
    std::vector<Entry> entries;  // added reads by forward hash, until grouped
    std::vector<uint64_t> reverseHash;

    ClusterContext* context = nullptr;
    SeqCache* seqCache = nullptr;
    stringbuffer bufA{128}, bufB{128};
};
