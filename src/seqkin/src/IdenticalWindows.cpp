#include "IdenticalWindows.h"

#include <algorithm>
#include <cstring>

#include "ClusterContext.h"
#include "ReadWindow.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "stringbuffer.h"

namespace {

bool sameKey(uint64_t hashA, int32_t lenA, uint64_t hashB, int32_t lenB) { return hashA == hashB && lenA == lenB; }

// The hashes of a window and of its reverse complement, in one pass: one
// polynomial in the byte values, read forwards over the window and
// backwards over its complement. Equal hashes are confirmed on the bytes.
void windowHashes(const char* text, int len, uint64_t& forward, uint64_t& reverse) {
    const uint64_t BASE = 0x100000001b3ULL;
    uint64_t f = (uint64_t)len, r = 0, power = 1;
    for (int i = 0; i < len; ++i) {
        f = f * BASE + (unsigned char)text[i];
        r += (unsigned char)revcompChar(text[i]) * power;
        power *= BASE;
    }
    forward = f;
    reverse = r + (uint64_t)len * power;
}

}  // namespace

void IdenticalWindows::reset(int n) {
    firstOf.resize((size_t)n);
    for (int i = 0; i < n; ++i) firstOf[(size_t)i] = i;
    nextOf.assign((size_t)n, -1);
    copies = 0;
    reverseHash.assign((size_t)n, 0);
    entries.clear();
    entries.reserve((size_t)n);
}

void IdenticalWindows::add(int id, const char* text, int len) {
    uint64_t forward = 0;
    windowHashes(text, len, forward, reverseHash[(size_t)id]);
    entries.push_back({forward, len, id});
}

void IdenticalWindows::_window(int id, stringbuffer& buf, const char*& text, int& len) {
    seqCache->getSeqBases(id, buf);
    text = buf.getText();
    len = buf.getLen();
    cutToWindow(context, text, len);  // added reads all have a window
}

bool IdenticalWindows::_sameBytes(int a, int b, bool reverseA) {
    const char *x = nullptr, *y = nullptr;
    int xlen = 0, ylen = 0;
    _window(a, bufA, x, xlen);
    _window(b, bufB, y, ylen);
    if (xlen != ylen) return false;
    if (!reverseA) return memcmp(x, y, (size_t)xlen) == 0;
    for (int k = 0; k < xlen; ++k)
        if (revcompChar(x[xlen - 1 - k]) != y[k]) return false;
    return true;
}

void IdenticalWindows::group(ClusterContext* ctx, SeqCache* cache) {
    context = ctx;
    seqCache = cache;
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.hash != y.hash) return x.hash < y.hash;
        if (x.len != y.len) return x.len < y.len;
        return x.id < y.id;
    });

    // Reads of one hash and length share a window unless the hash collides:
    // each joins the group of the first earlier read with the same bytes.
    std::vector<int32_t> firsts;
    for (size_t a = 0; a < entries.size();) {
        size_t b = a + 1;
        while (b < entries.size() && sameKey(entries[a].hash, entries[a].len, entries[b].hash, entries[b].len)) ++b;
        firsts.clear();
        for (size_t k = a; k < b && b - a > 1; ++k) {
            const int32_t id = entries[k].id;
            for (const int32_t first : firsts)
                if (_sameBytes(first, id, false)) {
                    firstOf[(size_t)id] = first;
                    break;
                }
            if (firstOf[(size_t)id] == id) firsts.push_back(id);
        }
        a = b;
    }

    // -norev never matches a read's reverse complement.
    if (context->reverseMatches) _joinReverseGroups();
    std::vector<Entry>().swap(entries);
    std::vector<uint64_t>().swap(reverseHash);
    _chainClasses();
}

void IdenticalWindows::_joinReverseGroups() {
    // The reads of a group share their reverse complement: it is looked up
    // once per group, by its hash among the groups' first reads. The two
    // groups find each other; the later one takes the earlier one's first
    // read, which its members then take too.
    std::vector<Entry> firsts;
    for (const Entry& e : entries)
        if (firstOf[(size_t)e.id] == e.id) firsts.push_back(e);
    for (const Entry& e : firsts) {
        const uint64_t hash = reverseHash[(size_t)e.id];
        auto it = std::lower_bound(firsts.begin(), firsts.end(), e, [hash](const Entry& x, const Entry& key) {
            return x.hash != hash ? x.hash < hash : x.len < key.len;
        });
        for (; it != firsts.end() && sameKey(it->hash, it->len, hash, e.len); ++it)
            if (_sameBytes(e.id, it->id, true)) {
                if (it->id < e.id) firstOf[(size_t)e.id] = it->id;
                break;
            }
    }
    // A group's first read now holds its class's first read.
    for (const Entry& e : entries) firstOf[(size_t)e.id] = firstOf[(size_t)firstOf[(size_t)e.id]];
}

void IdenticalWindows::_chainClasses() {
    // The last copy chained so far, per class's first read.
    std::vector<int32_t> last(firstOf.size());
    for (size_t id = 0; id < firstOf.size(); ++id) {
        const int32_t first = firstOf[id];
        if (first == (int32_t)id) {
            last[id] = (int32_t)id;
            continue;
        }
        nextOf[(size_t)last[(size_t)first]] = (int32_t)id;
        last[(size_t)first] = (int32_t)id;
        ++copies;
    }
}
