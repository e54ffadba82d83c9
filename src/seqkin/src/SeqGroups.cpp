/*
 * Maps each distinct text to a dense group number through an open-addressing table of group
 * indices, copying the text bytes into chunked storage so the stored views never move. Each add
 * records a (group, read) pair. The first query then turns these pairs into per-group member runs
 * with a counting sort. All adds must come before the first query: after indexing, add fails its
 * assertion.
 */
#include "SeqGroups.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "Failure.h"

namespace {

// Chunks are 1 MiB unless a single text is longer, in which case that text gets a chunk of its own
// size.
const size_t MIN_CHUNK = 1 << 20;

}  // namespace

// The starting slot count must be a power of 2, because slots are chosen by masking the hash.
SeqGroups::SeqGroups() : slots(1024, 0) {}

void SeqGroups::add(const char* text, int length, unsigned int readId) {
    SAFE_ASSERT(!indexed);
    const uint32_t group = _findOrAdd(std::string_view(text, (size_t)length));
    pending.emplace_back(group, readId);
}

uint32_t SeqGroups::_findOrAdd(std::string_view text) {
    const uint64_t hash = std::hash<std::string_view>()(text);
    const size_t mask = slots.size() - 1;
    // The low bits of the hash pick the first slot to probe. Probing then goes forward one slot at
    // a time, wrapping around.
    size_t slot = hash & mask;
    while (slots[slot] != 0) {
        // Slots store group + 1, so that 0 can mark a free slot.
        const uint32_t group = slots[slot] - 1;
        // Comparing hashes first avoids most of the string compares.
        if (hashes[group] == hash && texts[group] == text) return group;
        slot = (slot + 1) & mask;
    }
    const uint32_t group = (uint32_t)texts.size();
    texts.emplace_back(_store(text), text.size());
    hashes.push_back(hash);
    // The new group takes the free slot where probing stopped. For example, with 1024 slots,
    // adding the 513th group gives 2 * 513 > 1024, so the table grows to 2048.
    slots[slot] = group + 1;
    // Keep the table at most half full.
    if (2 * texts.size() > slots.size()) _grow();
    return group;
}

void SeqGroups::_grow() {
    // Rehashing reuses the stored hashes, so no text is hashed again.
    std::vector<uint32_t> bigger(2 * slots.size(), 0);
    const size_t mask = bigger.size() - 1;
    for (uint32_t group = 0; group < texts.size(); ++group) {
        size_t slot = hashes[group] & mask;
        while (bigger[slot] != 0) slot = (slot + 1) & mask;
        bigger[slot] = group + 1;
    }
    slots.swap(bigger);
}

// Texts live in large chunks that never move, so the views stay valid.
const char* SeqGroups::_store(std::string_view text) {
    // When the text does not fit, the rest of the current chunk is abandoned and a new chunk is
    // started.
    if (chunkUsed + text.size() > chunkSize || textChunks.empty()) {
        chunkSize = std::max(MIN_CHUNK, text.size());
        textChunks.emplace_back(new char[chunkSize]);
        chunkUsed = 0;
    }
    char* at = textChunks.back().get() + chunkUsed;
    // Only the copy is skipped for empty text; the returned pointer still points into a chunk.
    if (!text.empty()) memcpy(at, text.data(), text.size());
    chunkUsed += text.size();
    return at;
}

// Counting sort: memberStart[g + 1] first counts group g's pairs, and the prefix sums then give
// each group's start. For example, pairs (0,5), (1,7), (0,9) give counts [0,2,1], then starts
// [0,2,3], then members [5,9,7]. The order within each group is the order of adding.
void SeqGroups::_index() {
    if (indexed) return;
    memberStart.assign(texts.size() + 1, 0);
    for (const auto& p : pending) ++memberStart[p.first + 1];
    for (size_t g = 0; g < texts.size(); ++g) memberStart[g + 1] += memberStart[g];
    members.resize(pending.size());
    std::vector<size_t> next(memberStart.begin(), memberStart.end() - 1);
    for (const auto& p : pending) members[next[p.first]++] = p.second;
    // Swapping with an empty vector releases the pairs' memory, not just their contents.
    std::vector<std::pair<uint32_t, uint32_t> >().swap(pending);
    indexed = true;
}

// The group must be below numGroups(). The first call to either accessor builds the index.
const unsigned int* SeqGroups::membersBegin(size_t group) {
    _index();
    return members.data() + memberStart[group];
}

size_t SeqGroups::numMembers(size_t group) {
    _index();
    return memberStart[group + 1] - memberStart[group];
}
