#include "SFFGenerateSeqs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BlockWriter.h"
#include "RTUtil.h"
#include "RunList.h"
#include "SffFormat.h"
#include "SffIndex.h"
#include "SffManifest.h"
#include "Util.h"
#include "sc.h"
#include "seq.h"

namespace {

// A read in the index by its place in the collection, with the first 12
// bytes of its name (zero-padded) as big-endian numbers: comparing them
// orders names as strcmp does, and only names that agree in all 12 bytes
// need a look at the rest. 16 bytes, as few as a pair of pointers.
struct Entry {
    uint64_t key;
    uint32_t keyTail;
    uint32_t index;
};

Entry indexEntry(const char* accno, int index) {
    Entry e{0, 0, uint32_t(index)};
    int i = 0;
    for (; i < 8 && accno[i]; i++) e.key |= uint64_t((unsigned char)accno[i]) << (56 - 8 * i);
    if (i == 8)
        for (; i < 12 && accno[i]; i++) e.keyTail |= uint32_t((unsigned char)accno[i]) << (88 - 8 * i);
    return e;
}

[[noreturn]] void fail(const std::string& message) {
    fputs(message.c_str(), stderr);
    doExit(-1);
}

std::string manifestText(void* runList, bool allRescored) {
    std::string text = "<manifest>\n";
    int n = manifestGetNumMarked(runList);
    for (int k = 0; k < n; k++) text += manifestGetMarked(runList, k);
    if (allRescored) text += std::string("  ") + SFF_QUALITY_TAG + "\n";
    text += "</manifest>\n";
    return text;
}

// The flow characters: the first four of the run's flow order, repeated.
std::string flowCharacters(int numFlows, const char* path) {
    const char* order = RTGetFlowOrder();
    size_t cycle = std::min<size_t>(4, strlen(order));
    // An input without flows (or whose flow characters start with a zero
    // byte) leaves nothing to repeat: refuse it rather than invent flows.
    if (cycle == 0 && numFlows > 0)
        fail(formatText("Error:  No flow order for the %d flows of SFF file:  %s\n", numFlows, path));
    std::string chars(numFlows, 'N');
    for (int i = 0; i < numFlows; i++) chars[i] = order[i % cycle];
    return chars;
}

}  // namespace

void generateSeqs(void* sc, void* runList, int manifestFlag, const char* path, int volumeFlag, int targetFlows) {
    int count = scGetNumSeq(sc);
    std::vector<Entry> entries(count);
    bool allRescored = true;
    for (int i = 0; i < count; i++) {
        void* s = scGetSeq(sc, i);
        entries[i] = indexEntry(seqGetAccno(s), i);
        if (!seqGetRescoreFlag(s)) allRescored = false;
    }
    auto accno = [sc](const Entry& e) { return seqGetAccno(scGetSeq(sc, int(e.index))); };
    auto compare = [&](const Entry& a, const Entry& b) {
        if (a.key != b.key) return a.key < b.key ? -1 : 1;
        if (a.keyTail != b.keyTail) return a.keyTail < b.keyTail ? -1 : 1;
        return strcmp(accno(a), accno(b));
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });
    for (int i = 1; i < count; i++)
        if (compare(entries[i - 1], entries[i]) == 0)
            fail(formatText("Error:  Duplicate accession %s found.  Unable to write SFF file.\n", accno(entries[i])));

    static BlockWriter out;
    if (!out.open(path)) fail(formatText("Error:  Unable to open output file:  %s\n", path));

    int numFlows = targetFlows != 0 ? targetFlows : RTGetNumFlows();
    std::string key = RTGetKeySequence();
    uint32_t headerLength = sffCommonHeaderLength(uint32_t(numFlows), uint32_t(key.size()));
    if (numFlows < 0 || numFlows > 0xFFFF || key.size() > 0xFFFF || headerLength > 0xFFFF)
        fail(formatText("Error:  %d flows and a key of %zu bases do not fit an SFF header:  %s\n", numFlows,
                        key.size(), path));
    SffCommonHeader h;
    h.magic = SFF_MAGIC;
    h.version[3] = 1;
    h.numReads = uint32_t(count);
    h.headerLength = uint16_t(headerLength);
    h.keyLength = uint16_t(key.size());
    h.numFlows = uint16_t(numFlows);
    h.formatCode = SFF_FLOWGRAM_FORMAT;
    std::string header = sffEncodeCommonHeader(h, flowCharacters(numFlows, path), key);
    out.put(header.data(), header.size());

    uint64_t pos = header.size();
    for (int i = 0; i < count; i++) {
        void* s = scGetSeq(sc, i);
        seqSetFileOffset(s, pos);
        // Straight from where the record is kept: mostly the input's
        // mapping, where the records of a file follow one another and go
        // out in few large writes.
        const unsigned char* bytes = seqGetBytes(s);
        size_t n = size_t(seqGetNumBytes(s));
        if (const unsigned char* head = seqGetHead(s)) {
            out.put(head, SEQ_HEAD_BYTES);
            bytes += SEQ_HEAD_BYTES;
            n -= SEQ_HEAD_BYTES;
        }
        out.putStable(bytes, n);
        if (volumeFlag) {
            printf("Volume:\t%s\t%d\t%d\n", seqGetAccno(s), seqGetClipLeft(s), seqGetClipRight(s));
            fflush(stdout);
        }
        pos += uint64_t(seqGetNumBytes(s));
    }

    uint64_t indexOffset = pos;
    int digits = sffIndexDigits(indexOffset);
    const char* version = sffIndexVersion(digits);
    bool withManifest = manifestFlag && manifestGetNumMarked(runList) > 0;
    uint64_t indexLength = 8;
    unsigned char head[16];
    memcpy(head + 4, version, 4);
    if (withManifest) {
        std::string text = manifestText(runList, allRescored);
        if (text.size() > 0xFFFFFFF0u) fail(formatText("Error:  Manifest too long for an SFF file:  %s\n", path));
        setuint32(head, SFF_INDEX_MAGIC_MFT);
        setuint32(head + 8, uint32_t(text.size()));
        setuint32(head + 12, 0);  // entry data length, patched below
        out.put(head, 16);
        out.put(text.data(), text.size());
        indexLength = 16 + text.size();
    } else {
        setuint32(head, SFF_INDEX_MAGIC_SRT);
        out.put(head, 8);
    }

    uint64_t entryLength = 0;
    std::vector<unsigned char> buf;
    for (const Entry& e : entries) {
        void* seq = scGetSeq(sc, int(e.index));
        const char* name = seqGetAccno(seq);
        buf.assign(name, name + strlen(name));
        buf.push_back(0);
        unsigned char d[6];
        sffEncodeIndexOffset(seqGetFileOffset(seq), digits, d);
        buf.insert(buf.end(), d, d + digits);
        buf.push_back(0xFF);
        out.put(buf.data(), buf.size());
        entryLength += buf.size();
    }
    indexLength += entryLength;
    if (indexLength > 0xFFFFFFFFu)
        fail(formatText("Error:  Accession index too large for an SFF file:  %s\n", path));

    out.flush();
    unsigned char field[12];
    if (withManifest) {
        setuint32(field, uint32_t(entryLength));
        out.writeAt(indexOffset + 12, field, 4);
    }
    setuint32(field, uint32_t(indexOffset >> 32));
    setuint32(field + 4, uint32_t(indexOffset));
    setuint32(field + 8, uint32_t(indexLength));
    out.writeAt(SFF_OFF_INDEX_OFFSET, field, 12);
    // A full disk may show only at the last write or the close: never
    // report a cut file as written.
    if (!out.close()) fail(formatText("Error:  Unable to write output file:  %s\n", path));

    printf("  %d reads written into the SFF file.\n", count);
    fflush(stdout);
}
