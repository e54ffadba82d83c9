// Reads grouped by a shared sequence text: the result of the exact and
// artifact modes. Texts are hashed once into an open-addressing table, so
// grouping is linear in the input; groups are numbered in the order their
// text first appeared and keep their members in the order they were added
// (a read may be added to a group more than once).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SeqGroups {
public:
    SeqGroups();

    // Adds readId to the group of text, creating the group when the text is new.
    void add(const char* text, int length, unsigned int readId);
    void add(const std::string& text, unsigned int readId) { add(text.data(), (int)text.size(), readId); }

    size_t numGroups() const { return texts.size(); }
    std::string_view text(size_t group) const { return texts[group]; }
    // Members of a group, in the order added.
    const unsigned int* membersBegin(size_t group);
    size_t numMembers(size_t group);

private:
    uint32_t _findOrAdd(std::string_view text);
    void _grow();
    const char* _store(std::string_view text);
    // Gathers the (group, read) pairs into per-group runs, once, on first use.
    void _index();

    std::vector<std::string_view> texts;  // into textChunks
    std::vector<uint64_t> hashes;         // of each group's text
    std::vector<uint32_t> slots;          // group + 1, 0 for a free slot; size a power of 2
    std::vector<std::unique_ptr<char[]> > textChunks;
    size_t chunkUsed = 0, chunkSize = 0;

    std::vector<std::pair<uint32_t, uint32_t> > pending;  // (group, read) in order added
    std::vector<size_t> memberStart;                      // per group, then the total
    std::vector<unsigned int> members;
    bool indexed = false;
};
