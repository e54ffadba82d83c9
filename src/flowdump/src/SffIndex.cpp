/*
 * Reads the index section of an SFF file in one of two layouts, ".mft" with a manifest and entries
 * or ".srt" with entries only, and records where the entries lie; sffReadEntries then reads them
 * using that result. An index section already held in memory is searched for its manifest
 * separately.
 */
#include "SffIndex.h"

#include <cstring>

#include "BinaryIO.h"

namespace {

bool knownVersion(const uint8_t* v) { return memcmp(v, "1.00", 4) == 0 || memcmp(v, "1.01", 4) == 0; }


}  // namespace

bool sffReadIndex(SffInput& in, const SffHeader& h, bool wantManifest, SffIndex& index) {
    index = SffIndex();
    uint8_t b[8];
    // An index of an unknown kind or version still returns true, with usable left false.
    if (!in.seek(h.indexOffset) || !in.readExact(b, 8)) return false;
    if (memcmp(b, ".mft", 4) == 0 && knownVersion(b + 4)) {
        uint8_t sizes[8];
        if (!in.readExact(sizes, 8)) return false;
        const uint32_t manifestLength = getuint32(sizes), entriesLength = getuint32(sizes + 4);
        index.hasManifest = manifestLength > 0;
        if (wantManifest && index.hasManifest) {
            std::vector<uint8_t> text;
            if (!in.readInto(text, manifestLength)) return false;
            index.manifest.assign(text.begin(), text.begin() + manifestLength);
        }
        index.usable = true;
        // Skips the 4 magic bytes, the 4 version bytes and the two 4-byte lengths just read, then
        // the manifest text.
        index.entriesOffset = h.indexOffset + 16 + uint64_t(manifestLength);
        index.entriesLength = entriesLength;
    } else if (memcmp(b, ".srt", 4) == 0 && knownVersion(b + 4) && h.indexLength >= 8) {
        index.usable = true;
        index.entriesOffset = h.indexOffset + 8;
        index.entriesLength = h.indexLength - 8;
    }
    return true;
}

bool sffReadEntries(SffInput& in, const SffIndex& index, std::vector<uint8_t>& entries) {
    if (!in.seek(index.entriesOffset) || !in.readInto(entries, index.entriesLength)) return false;
    // readInto only grows the vector, so bytes left from a longer earlier call are cut off here
    // before the trailing padding zeros are dropped.
    entries.resize(index.entriesLength);
    while (!entries.empty() && entries.back() == 0) entries.pop_back();
    return true;
}

bool sffManifestInSection(const std::vector<uint8_t>& section, std::string& manifest) {
    if (section.size() < 16 || memcmp(section.data(), ".mft", 4) != 0 || !knownVersion(section.data() + 4))
        return false;
    const uint64_t length = getuint32(section.data() + 8);
    if (length == 0 || length > section.size() - 16) return false;
    manifest.assign(section.begin() + 16, section.begin() + 16 + long(length));
    return true;
}
