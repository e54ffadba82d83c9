// sffgen: writes a synthetic SFF file (and optionally the expected content
// as text) for tests, examples and benchmarks. See usage() for the options.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SffGenEncoder.h"
#include "SffGenModel.h"

namespace {

// Largest offset four base-255 digits hold (255^4 - 1).
const uint64_t MAX_OFFSET_4_DIGITS = 0xFC05FC00ULL;

// Prints the options and exits with status 2; every bad command line ends here.
void usage() {
    fprintf(stderr,
            "Usage:  sffgen [options] output.sff\n"
            "Options:\n"
            "  -seed N         random seed (default 1)\n"
            "  -reads N        number of reads (default 10)\n"
            "  -flows N        flows per read (default 400)\n"
            "  -order TEXT     flow order, repeated over the flows (default TACG)\n"
            "  -key TEXT       key sequence (default TCAG)\n"
            "  -minlen N       fewest called bases per read (default 50)\n"
            "  -maxlen N       most called bases per read (default 250)\n"
            "  -prefix TEXT    7-character run prefix of generated names (default GXYZ123)\n"
            "  -region N       region of generated names (default 1)\n"
            "  -names A,B,...  explicit read names; sets the number of reads\n"
            "  -noclip         leave every clip point 0\n"
            "  -index KIND     srt (default), mft or none\n"
            "  -manifest FILE  manifest text of an .mft index (implies -index mft)\n"
            "  -digits N       4 or 6 offset digits (default: by the index offset)\n"
            "  -indexafter N   put the index after the first N records\n"
            "  -indexpad       zero bytes after the index up to a multiple of 8\n"
            "  -dump FILE      write the expected content as text, one line per read\n");
    exit(2);
}

// The whole text must be a non-negative decimal number. Empty text, trailing characters or a minus
// value exit with status 2.
long number(const char* text, const char* option) {
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (!*text || *end || v < 0) {
        fprintf(stderr, "sffgen: invalid value for %s: %s\n", option, text);
        exit(2);
    }
    return v;
}

// Reads the whole file as bytes; used for the manifest.
std::string readText(const char* path) {
    FILE* fp = fopen(path, "rb");
    if (!fp) {
        fprintf(stderr, "sffgen: cannot read %s\n", path);
        exit(2);
    }
    std::string s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
    fclose(fp);
    return s;
}

// Buffered output that refuses to end quietly on a full disk.
struct Out {
    // Bytes collect in `buf`; maybeFlush writes them out only once 1 MiB has gathered, and a short
    // write exits with status 1 rather than leaving a truncated file unreported.
    FILE* fp;
    const char* path;
    GenBytes buf;
    void flush() {
        if (!buf.b.empty() && fwrite(buf.b.data(), 1, buf.b.size(), fp) != buf.b.size()) {
            fprintf(stderr, "sffgen: write failed: %s\n", path);
            exit(1);
        }
        buf.b.clear();
    }
    void maybeFlush() {
        if (buf.b.size() >= (1u << 20)) flush();
    }
};

// The first value follows `sep` and the rest follow commas, so {3,4} with a tab gives "\t3,4". An
// empty list still writes `sep`, which keeps the columns in place.
void dumpList(FILE* fp, const char* sep, size_t n, const std::vector<uint32_t>& v) {
    for (size_t i = 0; i < n; i++) fprintf(fp, "%s%u", i ? "," : sep, v[i]);
    if (n == 0) fputs(sep, fp);
}

void dumpRead(FILE* fp, const GenRead& r, uint64_t offset) {
    // Tab-separated fields: name, record offset, base count, the four clip points and the bases.
    // Then come the qualities, flow indexes and flowgram, each widened to uint32 so one printer
    // serves all three.
    fprintf(fp, "%s\t%llu\t%zu\t%u\t%u\t%u\t%u\t%s", r.name.c_str(), (unsigned long long)offset,
            r.bases.size(), r.clipQualLeft, r.clipQualRight, r.clipAdapterLeft,
            r.clipAdapterRight, r.bases.c_str());
    std::vector<uint32_t> q(r.quals.begin(), r.quals.end());
    dumpList(fp, "\t", q.size(), q);
    dumpList(fp, "\t", r.flowIndex.size(), r.flowIndex);
    std::vector<uint32_t> fg(r.flowgram.begin(), r.flowgram.end());
    dumpList(fp, "\t", fg.size(), fg);
    fputc('\n', fp);
}

}  // namespace

int main(int argc, char** argv) {
    GenParams p;
    GenIndex kind = GenIndex::Srt;
    std::string manifest, output, dumpPath;
    int digits = 0;
    long indexAfter = -1;
    bool indexPad = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Value options read argv[++i]. Any dash option other than the two bare flags, given
        // without a following argument, goes to usage first, so ++i never runs past argv. A lone
        // "-" counts as the output name.
        bool hasValue = i + 1 < argc;
        if (a == "-noclip") {
            p.clips = false;
        } else if (a == "-indexpad") {
            indexPad = true;
        } else if (a[0] == '-' && a.size() > 1 && !hasValue) {
            usage();
        } else if (a == "-seed") {
            p.seed = uint64_t(number(argv[++i], "-seed"));
        } else if (a == "-reads") {
            p.reads = number(argv[++i], "-reads");
        } else if (a == "-flows") {
            p.flows = int(number(argv[++i], "-flows"));
        } else if (a == "-order") {
            p.order = argv[++i];
        } else if (a == "-key") {
            p.key = argv[++i];
        } else if (a == "-minlen") {
            p.minLen = int(number(argv[++i], "-minlen"));
        } else if (a == "-maxlen") {
            p.maxLen = int(number(argv[++i], "-maxlen"));
        } else if (a == "-prefix") {
            p.prefix = argv[++i];
        } else if (a == "-region") {
            p.region = int(number(argv[++i], "-region"));
        } else if (a == "-names") {
            // Splits on commas and keeps empty pieces, so "A,,B" gives three names.
            std::string list = argv[++i];
            p.names.clear();
            size_t at = 0;
            while (true) {
                size_t comma = list.find(',', at);
                p.names.push_back(list.substr(at, comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else if (a == "-index") {
            std::string k = argv[++i];
            if (k == "srt") kind = GenIndex::Srt;
            else if (k == "mft") kind = GenIndex::Mft;
            else if (k == "none") kind = GenIndex::None;
            else usage();
        } else if (a == "-manifest") {
            // Sets the index kind to mft, but a later -index option still overrides it: the last
            // one given wins.
            manifest = readText(argv[++i]);
            kind = GenIndex::Mft;
        } else if (a == "-digits") {
            digits = int(number(argv[++i], "-digits"));
            if (digits != 4 && digits != 6) usage();
        } else if (a == "-indexafter") {
            indexAfter = number(argv[++i], "-indexafter");
        } else if (a == "-dump") {
            dumpPath = argv[++i];
        } else if (a[0] == '-' && a.size() > 1) {
            usage();
        } else if (output.empty()) {
            output = a;
        } else {
            usage();
        }
    }
    // The flow count and lengths must fit 16-bit fields, the prefix must be 7 characters for
    // 14-character names, and the region must have two digits.
    if (output.empty() || p.order.empty() || p.flows > 65535 || p.maxLen > 65535 ||
        p.minLen > p.maxLen || p.prefix.size() != 7 || p.region > 99)
        usage();
    // Explicit names set the read count and override -reads.
    if (!p.names.empty()) p.reads = long(p.names.size());
    if (p.reads > 0xFFFFFFFFL) usage();
    // When -indexafter is not given (-1) or exceeds the read count, the index goes after every
    // record.
    if (indexAfter < 0 || indexAfter > p.reads) indexAfter = p.reads;

    // Pass 1: record offsets and the index, so the header is right first time.
    std::string flowChars = genFlowChars(p);
    GenRead r;
    GenBytes head;
    // Encoded only to learn the header's size; the count and index values do not change its
    // length.
    genEncodeHeader(head, flowChars, p.key, 0, 0, 0);
    // Pass 1 builds each read only to keep its record length and name, so memory grows with the
    // read count, not with the reads' bytes.
    std::vector<uint64_t> lengths(p.reads);
    std::vector<GenEntry> entries(p.reads);
    for (long i = 0; i < p.reads; i++) {
        genRead(p, flowChars, i, r);
        lengths[i] = genRecordLength(r, p.flows);
        entries[i].name = r.name;
    }
    // The index starts after the header and the first indexAfter records. fileEnd then adds the
    // remaining records, with the index left out.
    uint64_t indexOffset = head.b.size();
    for (long i = 0; i < indexAfter; i++) indexOffset += lengths[i];
    uint64_t fileEnd = indexOffset;
    for (long i = indexAfter; i < p.reads; i++) fileEnd += lengths[i];
    // Four digits are chosen only when both the index offset and the end of the records fit in
    // four base-255 digits; otherwise six.
    if (digits == 0) digits = indexOffset <= MAX_OFFSET_4_DIGITS && fileEnd <= MAX_OFFSET_4_DIGITS ? 4 : 6;
    uint64_t indexLength = genIndexLength(kind, manifest, entries, digits);
    // The padding is not counted in the index length.
    const uint64_t indexPadding = indexPad && kind != GenIndex::None ? (8 - indexLength % 8) % 8 : 0;
    uint64_t pos = head.b.size();
    for (long i = 0; i < p.reads; i++) {
        // Records placed after the index move by the index length plus its padding.
        if (i == indexAfter) pos += indexLength + indexPadding;
        entries[i].offset = pos;
        pos += lengths[i];
    }
    std::vector<uint64_t> offsets(p.reads);
    // The offsets are saved in record order before the sort, because the dump lists the reads in
    // that order.
    for (long i = 0; i < p.reads; i++) offsets[i] = entries[i].offset;
    // genEncodeIndex needs the entries in byte order of names; the stable sort keeps duplicate
    // names in record order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const GenEntry& a, const GenEntry& b) { return a.name < b.name; });

    // Pass 2: the bytes.
    Out out{fopen(output.c_str(), "wb"), output.c_str(), {}};
    if (!out.fp) {
        fprintf(stderr, "sffgen: cannot create %s\n", output.c_str());
        return 1;
    }
    FILE* dump = nullptr;
    if (!dumpPath.empty() && !(dump = fopen(dumpPath.c_str(), "w"))) {
        fprintf(stderr, "sffgen: cannot create %s\n", dumpPath.c_str());
        return 1;
    }
    // The offset field is 0 when there is no index; genIndexLength already gives 0 for that kind.
    genEncodeHeader(out.buf, flowChars, p.key, uint32_t(p.reads), kind == GenIndex::None ? 0 : indexOffset,
                    uint32_t(indexLength));
    if (dump)
        fprintf(dump, "#flows\t%d\t%s\t%s\t%ld\t%llu\t%llu\n", p.flows, flowChars.c_str(), p.key.c_str(),
                p.reads, (unsigned long long)indexOffset, (unsigned long long)indexLength);
    // The loop runs p.reads + 1 times so the index can still be written when indexAfter equals
    // p.reads; it breaks before building a read that does not exist.
    for (long i = 0; i <= p.reads; i++) {
        if (i == indexAfter) {
            genEncodeIndex(out.buf, kind, manifest, entries, digits);
            for (uint64_t z = 0; z < indexPadding; z++) out.buf.u8(0);
        }
        if (i == p.reads) break;
        // Building the read again gives exactly the bytes that pass 1 measured, since genRead
        // depends only on the parameters and i.
        genRead(p, flowChars, i, r);
        genEncodeRecord(out.buf, r);
        if (dump) dumpRead(dump, r, offsets[i]);
        out.maybeFlush();
    }
    out.flush();
    // Errors reported only at close, such as a full disk, also fail the run.
    if (fclose(out.fp) != 0 || (dump && fclose(dump) != 0)) {
        fprintf(stderr, "sffgen: write failed: %s\n", output.c_str());
        return 1;
    }
    return 0;
}
