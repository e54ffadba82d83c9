/*
 * Lays out a whole SCF 2.00 file in memory: header, then interleaved samples, then one 12-byte
 * record per base, then the comment. Offsets in the header come from the sample and base counts,
 * so the sections must be written in exactly this order.
 */
#include "ScfWriter.h"

#include <cstring>

#include "BinaryIO.h"

namespace {

const char COMMENT[] = "COMM=flowtrace";
// The fields written below make up exactly 128 bytes: nine 4-byte values including the magic, the
// "2.00" version, two 4-byte values and 80 bytes of zeros.
const uint32_t HEADER_SIZE = 128;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    setuint32(&out[out.size() - 4], v);
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 2);
    setuint16(&out[out.size() - 2], v);
}

void putText(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + strlen(text));
}

int channelOfBase(char c) {
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'T': return 3;
        default: return -1;
    }
}

}  // namespace

std::vector<uint8_t> ftScfBytes(const TraceRead& read, const Trace& trace) {
    const uint32_t samples = static_cast<uint32_t>(trace.sampleCount);
    const uint32_t n = static_cast<uint32_t>(read.baseCount);
    const uint32_t commentSize = sizeof(COMMENT) - 1;
    // Counts of bases before the first and after the last kept base.
    const uint32_t leftClip = read.firstUpper ? static_cast<uint32_t>(read.firstUpper - 1) : 0;
    const uint32_t rightClip =
        read.lastUpper && read.lastUpper <= n ? static_cast<uint32_t>(n - read.lastUpper) : 0;
    // Each sample holds four channels of 2 bytes, so 100 samples put the bases at byte 928.
    const uint32_t baseOffset = HEADER_SIZE + 8 * samples;

    std::vector<uint8_t> out;
    out.reserve(size_t(baseOffset) + 12 * size_t(n) + commentSize);
    putText(out, ".scf");
    put32(out, samples);
    put32(out, HEADER_SIZE);
    put32(out, n);
    put32(out, leftClip);
    put32(out, rightClip);
    put32(out, baseOffset);
    put32(out, commentSize);
    // The comment follows the base records, at 12 bytes each.
    put32(out, baseOffset + 12 * n);
    putText(out, "2.00");
    put32(out, 2);  // sample size in bytes
    put32(out, 4);  // code set
    for (int i = 0; i < 20; ++i) put32(out, 0);  // private size, offset, spare

    for (size_t s = 0; s < samples; ++s)
        for (const auto& channel : trace.channel) put16(out, static_cast<uint32_t>(channel[s]) & 0xffff);

    for (uint32_t b = 0; b < n; ++b) {
        const char letter = traceAt(read.bases, b);
        const int own = channelOfBase(letter);
        put32(out, static_cast<uint32_t>(trace.peak[b]));
        // Only the called base's channel carries the quality score, cut to a byte. A letter other
        // than A, C, G or T gets zero in all four channels.
        for (int c = 0; c < 4; ++c) out.push_back(c == own ? uint8_t(traceAt(read.scores, b)) : 0);
        out.push_back(static_cast<uint8_t>(letter));
        out.insert(out.end(), 3, 0);
    }
    // The comment is written without a terminating zero, which matches commentSize.
    putText(out, COMMENT);
    return out;
}
