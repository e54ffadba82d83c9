#include "SFFGenerateSeqs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RTUtil.h"
#include "RunList.h"
#include "SffFormat.h"
#include "SffIndex.h"
#include "SffManifest.h"
#include "Util.h"
#include "sc.h"
#include "seq.h"

namespace {

struct Entry {
    void* seq;
    const char* accno;
};

void writeBytes(FILE* fp, const void* bytes, size_t length) {
    const char* p = (const char*)bytes;
    while (length > 0) {
        size_t n = fwrite(p, 1, length, fp);
        SAFE_ASSERT(n > 0);
        p += n;
        length -= n;
    }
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
        entries[i] = {s, seqGetAccno(s)};
        if (!seqGetRescoreFlag(s)) allRescored = false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return strcmp(a.accno, b.accno) < 0; });
    for (int i = 1; i < count; i++)
        if (strcmp(entries[i - 1].accno, entries[i].accno) == 0)
            fail(formatText("Error:  Duplicate accession %s found.  Unable to write SFF file.\n", entries[i].accno));

    FILE* fp = fopen(path, "wb");
    if (!fp) fail(formatText("Error:  Unable to open output file:  %s\n", path));
    // Given no buffer, stdio keeps its small default whatever size is asked
    // for. A plain array outlives the stream even when an error exits.
    static char buffer[1 << 20];
    setvbuf(fp, buffer, _IOFBF, sizeof buffer);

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
    writeBytes(fp, header.data(), header.size());

    uint64_t pos = header.size();
    for (int i = 0; i < count; i++) {
        void* s = scGetSeq(sc, i);
        seqSetFileOffset(s, pos);
        writeBytes(fp, seqGetBytes(s), size_t(seqGetNumBytes(s)));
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
        writeBytes(fp, head, 16);
        writeBytes(fp, text.data(), text.size());
        indexLength = 16 + text.size();
    } else {
        setuint32(head, SFF_INDEX_MAGIC_SRT);
        writeBytes(fp, head, 8);
    }

    uint64_t entryLength = 0;
    std::vector<unsigned char> buf;
    for (const Entry& e : entries) {
        size_t n = strlen(e.accno);
        buf.assign(e.accno, e.accno + n);
        buf.push_back(0);
        unsigned char d[6];
        sffEncodeIndexOffset(seqGetFileOffset(e.seq), digits, d);
        buf.insert(buf.end(), d, d + digits);
        buf.push_back(0xFF);
        writeBytes(fp, buf.data(), buf.size());
        entryLength += buf.size();
    }
    indexLength += entryLength;
    if (indexLength > 0xFFFFFFFFu)
        fail(formatText("Error:  Accession index too large for an SFF file:  %s\n", path));

    bool placed = true;
    if (withManifest) {
        placed = fseeko(fp, off_t(indexOffset + 12), SEEK_SET) == 0;
        if (placed) writeuint4(fp, uint32_t(entryLength));
    }
    placed = placed && fseeko(fp, SFF_OFF_INDEX_OFFSET, SEEK_SET) == 0;
    if (placed) {
        writeuint8(fp, indexOffset);
        writeuint4(fp, uint32_t(indexLength));
    }
    // A full disk shows only when the buffer is flushed: never report a
    // cut file as written.
    if (fclose(fp) != 0 || !placed) fail(formatText("Error:  Unable to write output file:  %s\n", path));

    printf("  %d reads written into the SFF file.\n", count);
    fflush(stdout);
}
