/*
 * Writes and reads the accession index of an SFF file, and looks accessions up in its entries.
 * sffReadIndexInfo reads the index head (8 bytes, or 16 for ".mft") and hands it to
 * sffParseIndexHead, which fills an SffIndexInfo with absolute offsets. sffReadManifest and
 * sffReadIndexEntries need that info, and each checks its lengths against the header's index
 * length before reading. sffIndexLookup works on the entry bytes alone. It halves the range on
 * entry boundaries, found by backing up to the previous 0xFF, then decodes what is left one entry
 * at a time.
 */
#include "SffIndex.h"

#include <cstring>

#include "Util.h"

namespace {

// Narrowing stops at this range size; the rest is a linear scan.
const size_t LINEAR_SCAN = 200;
// More digits than this cannot be an offset of this format.
const int MAX_DIGITS = 8;

// Byte-wise comparison of `accno` with the entry name at `e` (ended by 0x00
// or by `end`); a prefix sorts first.
int compareEntry(const unsigned char* accno, const unsigned char* e, const unsigned char* end) {
    // Bytes at or past `end` read as 0, so an entry cut off by the range end acts as if it ended
    // there. The loop stops at the first difference, or when both names end together, which gives
    // 0 only for an exact match.
    for (;; accno++, e++) {
        int a = *accno;
        int b = e < end ? *e : 0;
        if (a != b || a == 0) return a - b;
    }
}

uint64_t decodeEntry(const unsigned char* p, const unsigned char* end, const unsigned char* accno,
                     const unsigned char** nextEntry, bool* match) {
    // `nextEntry` is set before any check, so the caller moves past a non-matching or malformed
    // entry. With no 0xFF, the rest of the range is used up.
    const unsigned char* zero = (const unsigned char*)memchr(p, 0, end - p);
    const unsigned char* ff = zero ? (const unsigned char*)memchr(zero, 0xFF, end - zero) : nullptr;
    *nextEntry = ff ? ff + 1 : end;
    *match = false;
    if (!ff) return 0;
    size_t nameLen = zero - p;
    // The whole name must equal `accno`; a longer entry that merely starts with it does not match.
    if (nameLen != strlen((const char*)accno) || memcmp(p, accno, nameLen) != 0) return 0;
    // More than eight digits is treated as no match, not as a value.
    if (ff - zero - 1 > MAX_DIGITS) return 0;
    uint64_t v = 0;
    // Most significant digit first, as sffEncodeIndexOffset writes them. For example, digits 00 00
    // 01 02 give 1*255 + 2 = 257.
    for (const unsigned char* d = zero + 1; d < ff; d++) v = v * 255 + *d;
    *match = true;
    return v;
}

}  // namespace

// Offsets up to 255^4 - 1 get four digits (version "1.00"); larger ones get six ("1.01").
int sffIndexDigits(uint64_t indexOffset) { return indexOffset <= SFF_INDEX_MAX_4_DIGITS ? 4 : 6; }

const char* sffIndexVersion(int digits) { return digits == 4 ? "1.00" : "1.01"; }

// Example: offset 257 with 4 digits gives out[3]=2 and offset 1, then out[2]=1 and offset 0, then
// zeros, so out holds 00 00 01 02. Any value left over after `digits` digits is dropped. `out`
// must hold `digits` bytes.
void sffEncodeIndexOffset(uint64_t offset, int digits, unsigned char* out) {
    for (int k = digits - 1; k >= 0; k--) {
        out[k] = (unsigned char)(offset % 255);
        offset /= 255;
    }
}

bool sffParseIndexHead(const unsigned char* b, size_t n, const SffCommonHeader& h, SffIndexInfo& info) {
    // Reset first, so a false return leaves kind NONE and all offsets 0.
    info = SffIndexInfo();
    if (n < 8) return false;
    uint32_t magic = getuint32(b);
    // Recorded only; an unknown version does not stop parsing.
    info.knownVersion = memcmp(b + 4, "1.00", 4) == 0 || memcmp(b + 4, "1.01", 4) == 0;
    if (magic == SFF_INDEX_MAGIC_MFT) {
        if (n < 16) return false;
        info.kind = SFF_INDEX_MFT;
        info.manifestLength = getuint32(b + 8);
        info.entryLength = getuint32(b + 12);
        // The manifest follows the 16-byte head, and the entries follow the manifest.
        info.manifestOffset = h.indexOffset + 16;
        info.entriesOffset = info.manifestOffset + info.manifestLength;
    } else if (magic == SFF_INDEX_MAGIC_SRT) {
        info.kind = SFF_INDEX_SRT;
        // ".srt" entries are all that follows the 8-byte head. A shorter index gives 0 rather than
        // wrapping around.
        info.entryLength = h.indexLength >= 8 ? h.indexLength - 8 : 0;
        info.entriesOffset = h.indexOffset + 8;
    } else {
        info.kind = SFF_INDEX_OTHER;
    }
    return true;
}

SffStatus sffReadIndexInfo(SffReader& reader, SffIndexInfo& info) {
    info = SffIndexInfo();
    const SffCommonHeader& h = reader.header();
    // No index is not an error: info stays kind NONE and the status is OK.
    if (h.indexLength == 0) return SFF_OK;
    std::vector<unsigned char> head;
    SffStatus s = reader.readBytesAt(h.indexOffset, 8, head);
    if (s != SFF_OK) return s;
    if (getuint32(head.data()) == SFF_INDEX_MAGIC_MFT) {
        std::vector<unsigned char> more;
        // Only ".mft" heads carry the two lengths in bytes 8 to 15.
        if ((s = reader.readBytesAt(h.indexOffset + 8, 8, more)) != SFF_OK) return s;
        head.insert(head.end(), more.begin(), more.end());
    }
    // On success readBytesAt returns exactly the bytes asked for, so head holds 8 bytes, or 16 for
    // ".mft", and parsing cannot fail here.
    sffParseIndexHead(head.data(), head.size(), h, info);
    return SFF_OK;
}

SffStatus sffReadManifest(SffReader& reader, const SffIndexInfo& info, std::string& text) {
    text.clear();
    if (info.kind != SFF_INDEX_MFT || info.manifestLength == 0) return SFF_OK;
    // The 16-byte head plus the manifest must fit inside the declared index length.
    if (16 + uint64_t(info.manifestLength) > reader.header().indexLength)
        return reader.fail(SFF_CORRUPT, formatText("Error:  Manifest runs past the accession index in SFF file:  %s\n",
                                                   reader.path().c_str()));
    std::vector<unsigned char> bytes;
    SffStatus s = reader.readBytesAt(info.manifestOffset, info.manifestLength, bytes);
    if (s != SFF_OK) return s;
    text.assign(bytes.begin(), bytes.end());
    return SFF_OK;
}

SffStatus sffReadIndexEntries(SffReader& reader, const SffIndexInfo& info, std::vector<unsigned char>& entries) {
    entries.clear();
    if (info.kind != SFF_INDEX_MFT && info.kind != SFF_INDEX_SRT) return SFF_OK;
    const SffCommonHeader& h = reader.header();
    uint64_t end = info.entriesOffset + info.entryLength;
    // An ".srt" index shorter than its own 8-byte head: end is set one byte past the index so that
    // the check below reports it as corrupt.
    if (info.kind == SFF_INDEX_SRT && h.indexLength < 8) end = h.indexOffset + h.indexLength + 1;
    // The entries must lie inside the index section the header declares.
    if (end > h.indexOffset + h.indexLength)
        return reader.fail(SFF_CORRUPT, formatText("Error:  Accession index runs past its declared length in "
                                                   "SFF file:  %s\n",
                                                   reader.path().c_str()));
    SffStatus s = reader.readBytesAt(info.entriesOffset, info.entryLength, entries);
    if (s != SFF_OK) return s;
    while (!entries.empty() && entries.back() == 0) entries.pop_back();
    return SFF_OK;
}

uint64_t sffIndexLookup(const unsigned char* entries, size_t length, const char* accno) {
    const unsigned char* want = (const unsigned char*)accno;
    const unsigned char* lo = entries;
    const unsigned char* hi = entries + length;
    while (size_t(hi - lo) > LINEAR_SCAN) {
        // The midpoint is moved back to the start of the entry it falls in, which is the byte
        // after the previous 0xFF.
        const unsigned char* s = lo + (hi - lo) / 2;
        while (s > lo && s[-1] != 0xFF) s--;
        // The middle entry starts at the range start: halving would not move.
        if (s == lo) break;
        int c = compareEntry(want, s, hi);
        if (c == 0) {
            // An exact hit narrows the range to start at that entry, so the scan below decodes it
            // first.
            lo = s;
            break;
        }
        // A negative result means `accno` sorts before the entry at s, so the upper half is
        // dropped; otherwise the lower half is.
        if (c < 0) hi = s;
        else lo = s;
    }
    // The first entry in the remaining range with a matching name wins; 0 when none matches.
    for (const unsigned char* p = lo; p < hi;) {
        const unsigned char* nextEntry;
        bool match;
        uint64_t v = decodeEntry(p, hi, want, &nextEntry, &match);
        if (match) return v;
        p = nextEntry;
    }
    return 0;
}
