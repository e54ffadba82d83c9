/*
 * Turns one SCF trace file into a single read: it checks the ".scf" magic, takes the base count,
 * clip counts, base-section offset and version from the 128-byte header, checks that section
 * against the file size, then reads only that section. Each base gets its called letter and the
 * probability stored for that letter's channel. The accession is the file name without ".scf". The
 * section, base and quality buffers are static and reused across calls.
 */
#include "readSCFFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PathNames.h"
#include "RTUtil.h"
#include "ResolvedPath.h"
#include "Util.h"
#include "inthash.h"
#include "sc.h"
#include "seq.h"

namespace {

// Byte offsets of the header fields read with getuint32, and of the version character.
const unsigned int HEADER_SIZE = 128;
const size_t OFF_NUM_BASES = 12;
const size_t OFF_LEFT_CLIP = 16;
const size_t OFF_RIGHT_CLIP = 20;
const size_t OFF_BASES = 24;
const size_t OFF_VERSION = 36;

void badLayout(const char* path) {
    fprintf(stderr, "Error:  SCF base section lies beyond the end of the file:  %s\n", path);
    doExit(-1);
}

// For example "/x/r1.scf" gives "r1"; a name without that ending is kept whole.
std::string accnoFromPath(const char* path) {
    std::string name = pathLastComponent(path);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".scf") == 0) name.resize(name.size() - 4);
    return name;
}

// Quality of a base is the probability stored for its own called letter.
int channelOf(char c) {
    // Columns A, C, G, T are 0 to 3; any other letter gives -1 and so quality 0.
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'T': return 3;
        default: return -1;
    }
}

}  // namespace

int readSCFFile(FILE* fp, const char* path, void* sc, void* include, void* exclude) {
    static std::vector<unsigned char> section;
    static std::string bases;
    static std::vector<unsigned char> quals;

    unsigned char header[HEADER_SIZE];
    getBytes(fp, HEADER_SIZE, header, path);
    // Not an SCF file: 0, so nothing is added.
    if (memcmp(header, ".scf", 4) != 0) return 0;

    std::string accno = accnoFromPath(path);
    uint32_t n = getuint32(header + OFF_NUM_BASES);
    uint32_t leftClip = getuint32(header + OFF_LEFT_CLIP);
    uint32_t rightClip = getuint32(header + OFF_RIGHT_CLIP);
    uint32_t baseOffset = getuint32(header + OFF_BASES);
    char version = (char)header[OFF_VERSION];

    // The base count sizes everything below: it must fit the file first.
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) badLayout(path);
    uint64_t fileSize = (uint64_t)st.st_size;
    uint64_t start, length;
    if (version == '1' || version == '2') {
        // Versions 1 and 2: n records of 12 bytes each, bytes 4 to 7 holding the A, C, G, T
        // probabilities and byte 8 the letter.
        start = baseOffset;
        length = 12ull * n;
    } else if (version == '3') {
        // Version 3 keeps columns: for n = 100 the letters sit at section[400..499] and the C
        // probability of base i at section[100 + i].
        start = (uint64_t)baseOffset + 4ull * n;  // past the peak indexes
        length = 5ull * n;                        // four probability columns, then the letters
    } else {
        char text[5];
        memcpy(text, header + OFF_VERSION, 4);
        text[4] = '\0';
        fprintf(stderr, "Error:  Unsupported SCF version '%s':  %s\n", text, path);
        doExit(-1);
        return 1;
    }
    // A read of no bases reads nothing, wherever its base section is said to lie.
    if (n > (1u << 28) || (n > 0 && (start > fileSize || length > fileSize - start))) badLayout(path);

    // Clip counts are bounded by the base count, now known to be small.
    int trimStart = (leftClip > 0 && leftClip <= n) ? (int)leftClip + 1 : 0;
    // Left clip L gives a 1-based start of L + 1, right clip R an end of n - R: n = 500, L = 20, R
    // = 30 gives trim=21-470.
    int trimEnd = (rightClip > 0 && rightClip <= n) ? (int)(n - rightClip) : 0;
    // With L = 480 in that example, start 481 would pass end 470, so both become 470.
    if (trimStart > trimEnd) trimStart = trimEnd;

    section.resize((size_t)length);
    if (length > 0) {
        if (fseeko(fp, (off_t)start, SEEK_SET) != 0) badLayout(path);
        getBytes(fp, (unsigned int)length, section.data(), path);
    }
    bases.resize(n);
    quals.resize(n);
    for (uint32_t i = 0; i < n; i++) {
        if (version == '3') {
            char c = (char)section[4ull * n + i];
            // Version 3 letters are upper-cased only to find the channel and are stored as
            // written.
            int ch = channelOf((char)toupper((unsigned char)c));
            bases[i] = c;
            quals[i] = ch < 0 ? 0 : section[(uint64_t)ch * n + i];
        } else {
            const unsigned char* r = &section[12ull * i];
            char c = (char)r[8];
            int ch = channelOf(c);  // upper case only in versions 1 and 2
            bases[i] = c;
            quals[i] = ch < 0 ? 0 : r[4 + ch];
        }
    }

    // An empty read or a name turned away by the tables still counts as read, though nothing is
    // added.
    if (n == 0) return 1;
    if (include && !inthashExists(include, accno.c_str())) return 1;
    if (exclude && inthashExists(exclude, accno.c_str())) return 1;

    std::string desc = accno;
    // The trim is left out only when both ends are zero.
    if (trimStart != 0 || trimEnd != 0) {
        char num[64];
        snprintf(num, sizeof num, " trim=%d-%d", trimStart, trimEnd);
        desc += num;
    }
    desc += " scf=" + resolvedPath(path);

    void* s = seqNew();
    seqSetAccno(s, accno.c_str());
    seqSetDescription(s, desc.c_str());
    seqSetSequence(s, bases.data(), (int)n);
    seqSetScores(s, quals.data(), (int)n);
    scAddSeq(sc, s);
    return 1;
}
