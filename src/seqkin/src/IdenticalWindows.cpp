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

const uint64_t LANES = 0x0101010101010101ULL;
const uint64_t MIX = 0x9E3779B97F4A7C15ULL;

uint64_t word(const char* p) {
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

// The complement of eight stored bases at once (A<->T, C<->G, N stays):
// bit 1 is clear only in A and T, which differ by 0x15; C and G, bit 1
// set and bit 3 clear, differ by 0x04; N has both bits set.
uint64_t complementWord(uint64_t w) {
    const uint64_t bit1 = (w >> 1) & LANES, bit3 = (w >> 3) & LANES;
    return w ^ (((bit1 ^ LANES) * 0x15) | ((bit1 & ~bit3) * 0x04));
}

uint64_t finish(uint64_t h) {
    h ^= h >> 31;
    h *= MIX;
    return h ^ (h >> 29);
}

// The hashes of a window and of its reverse complement, eight bases at a
// time: the reverse one reads the window's words from its end, byte-swapped
// and complemented, so that it equals the forward hash of the reverse
// complement. Equal hashes are confirmed on the bytes.
void windowHashes(const char* text, int len, uint64_t& forward, uint64_t& reverse) {
    uint64_t f = (uint64_t)len, r = (uint64_t)len;
    const int words = len / 8;
    for (int k = 0; k < words; ++k) {
        f = (f + word(text + 8 * k)) * MIX;
        r = (r + complementWord(__builtin_bswap64(word(text + len - 8 - 8 * k)))) * MIX;
    }
    for (int p = 8 * words; p < len; ++p) {
        f = (f + (unsigned char)text[p]) * MIX;
        r = (r + (unsigned char)revcompChar(text[len - 1 - p])) * MIX;
    }
    forward = finish(f);
    reverse = finish(r);
}

}  // namespace

void IdenticalWindows::reset(int n) {
    firstOf.resize((size_t)n);
    for (int i = 0; i < n; ++i) firstOf[(size_t)i] = i;
    nextOf.assign((size_t)n, -1);
    sameOf.clear();
    sizeOf.assign((size_t)n, 1);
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

    sameOf = firstOf;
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
        ++sizeOf[(size_t)first];
        ++copies;
    }
}
