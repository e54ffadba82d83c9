/*
 * Encodes the three parts of a synthetic SFF file into a GenBytes: the common header, one read
 * record at a time, and the accession index. The length functions compute the same byte counts
 * without encoding, so sffgen can fix every offset before it writes anything; each must stay in
 * step with its encoder. Every padded part is padded to 8 from its own start, not from the start
 * of the buffer.
 */
#include "SffGenEncoder.h"

void genEncodeHeader(GenBytes& out, const std::string& flowChars, const std::string& key,
                     uint32_t numReads, uint64_t indexOffset, uint32_t indexLength) {
    size_t start = out.b.size();
    // For 400 flows and the key "TCAG": 31 + 404 = 435, plus 7 is 442, and 442 / 8 * 8 = 440.
    size_t headerLength = (31 + flowChars.size() + key.size() + 7) / 8 * 8;
    out.text(".sff");
    // Version bytes 0,0,0,1, then the index offset, index length and read count.
    out.u8(0), out.u8(0), out.u8(0), out.u8(1);
    out.be64(indexOffset);
    out.be32(indexLength);
    out.be32(numReads);
    out.be16(unsigned(headerLength));
    out.be16(unsigned(key.size()));
    out.be16(unsigned(flowChars.size()));
    // Flowgram format code 1, which matches the 16-bit flow values genEncodeRecord writes.
    out.u8(1);
    out.text(flowChars);
    out.text(key);
    out.zerosTo8(start);
}

uint64_t genRecordLength(const GenRead& r, int flows) {
    // Header part: 16 fixed bytes plus the name, padded. Data part: 2 bytes per flow plus 3 per
    // base (index increment, base, quality), padded. For a 14-character name, 400 flows and 100
    // bases: 32 + 1104 = 1136.
    uint64_t h = (16 + r.name.size() + 7) / 8 * 8;
    uint64_t d = 2 * uint64_t(flows) + 3 * r.bases.size();
    return h + (d + 7) / 8 * 8;
}

void genEncodeRecord(GenBytes& out, const GenRead& r) {
    size_t start = out.b.size();
    uint32_t b = uint32_t(r.bases.size());
    // The same name-part length that genRecordLength computes.
    out.be16(unsigned((16 + r.name.size() + 7) / 8 * 8));
    out.be16(unsigned(r.name.size()));
    out.be32(b);
    out.be16(r.clipQualLeft);
    out.be16(r.clipQualRight);
    out.be16(r.clipAdapterLeft);
    out.be16(r.clipAdapterRight);
    out.text(r.name);
    // Pads the name part on its own, measured from the record's start.
    out.zerosTo8(start);
    size_t data = out.b.size();
    for (uint16_t v : r.flowgram) out.be16(v);
    uint32_t prev = 0;
    for (uint32_t f : r.flowIndex) {
        // Stores each base's flow as an increment from the previous base's flow, starting from 0,
        // so cumulative 1,1,3 is written as 1,0,2.
        out.u8((f - prev) & 0xFF);
        prev = f;
    }
    out.text(r.bases);
    out.b.insert(out.b.end(), r.quals.begin(), r.quals.end());
    out.zerosTo8(data);
}

static uint64_t entriesLength(const std::vector<GenEntry>& entries, int digits) {
    uint64_t n = 0;
    // Each entry holds the name, a 0 byte, `digits` offset bytes and a 0xFF terminator.
    for (const GenEntry& e : entries) n += e.name.size() + digits + 2;
    return n;
}

uint64_t genIndexLength(GenIndex kind, const std::string& manifest,
                        const std::vector<GenEntry>& entries, int digits) {
    if (kind == GenIndex::None) return 0;
    // An .mft index adds the 16-byte head (magic, version, manifest length, entries length) and
    // the manifest; an .srt index has only magic and version.
    uint64_t head = kind == GenIndex::Mft ? 16 + manifest.size() : 8;
    return head + entriesLength(entries, digits);
}

void genEncodeIndex(GenBytes& out, GenIndex kind, const std::string& manifest,
                    const std::vector<GenEntry>& entries, int digits) {
    if (kind == GenIndex::None) return;
    out.text(kind == GenIndex::Mft ? ".mft" : ".srt");
    out.text(digits == 4 ? "1.00" : "1.01");
    if (kind == GenIndex::Mft) {
        out.be32(uint32_t(manifest.size()));
        out.be32(uint32_t(entriesLength(entries, digits)));
        out.text(manifest);
    }
    for (const GenEntry& e : entries) {
        out.text(e.name);
        out.u8(0);
        uint8_t d[6];
        uint64_t v = e.offset;
        // Base-255 digits, most significant first, so no digit is 0xFF and the terminator is
        // unambiguous. The offset 440 with 4 digits gives 0, 0, 1, 185.
        for (int k = digits - 1; k >= 0; k--) {
            d[k] = uint8_t(v % 255);
            v /= 255;
        }
        for (int k = 0; k < digits; k++) out.u8(d[k]);
        out.u8(0xFF);
    }
}
