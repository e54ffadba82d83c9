#include "IdenticalWindows.h"

#include <algorithm>
#include <cstring>

#include "ReadWindow.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "stringbuffer.h"

namespace {

bool sameKey(uint64_t hashA, int32_t lenA, uint64_t hashB, int32_t lenB) { return hashA == hashB && lenA == lenB; }

}  // namespace

void IdenticalWindows::reset(int n) {
    groupOf.resize((size_t)n);
    for (int i = 0; i < n; ++i) groupOf[(size_t)i] = i;
    reverseGroupOf.assign((size_t)n, -1);
    reverseHash.assign((size_t)n, 0);
    entries.clear();
    entries.reserve((size_t)n);
}

void IdenticalWindows::add(int id, const stringbuffer& buf, const char* text, int len) {
    const int start = (int)(text - buf.getText());
    entries.push_back({SeqUtil::getHash64(buf, start, len, 0), len, id});
    reverseHash[(size_t)id] = SeqUtil::getHash64(buf, start + len - 1, len, 1);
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
                    groupOf[(size_t)id] = first;
                    break;
                }
            if (groupOf[(size_t)id] == id) firsts.push_back(id);
        }
        a = b;
    }

    // A read's reverse complement, looked up by its hash among the groups.
    for (const Entry& e : entries) {
        const uint64_t hash = reverseHash[(size_t)e.id];
        auto it = std::lower_bound(entries.begin(), entries.end(), e, [hash](const Entry& x, const Entry& key) {
            return x.hash != hash ? x.hash < hash : x.len < key.len;
        });
        for (; it != entries.end() && sameKey(it->hash, it->len, hash, e.len); ++it)
            if (groupOf[(size_t)it->id] == it->id && _sameBytes(e.id, it->id, true)) {
                reverseGroupOf[(size_t)e.id] = it->id;
                break;
            }
    }
    std::vector<Entry>().swap(entries);
    std::vector<uint64_t>().swap(reverseHash);
}
