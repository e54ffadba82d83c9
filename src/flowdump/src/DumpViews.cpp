/*
 * Formats SFF reads as text for flowdump's views. DumpPrinter::printRead picks the view from the
 * options and derives the clip range. For the summary and flowgram views it also stores each
 * base's flow in flowIndex_, then hands the record to summary, sequence, qualities or flowgram.
 * Every view writes into out_ by reserving room, filling it directly and committing the bytes
 * used, so each loop is cut into chunks that stay within TextOut::MAX_RESERVE. casedBases and
 * qualityList are shared by the summary and the FASTA or tab views, and fastaHeader adds the
 * decoded accession fields.
 */
#include "DumpViews.h"

#include <algorithm>
#include <cstring>

#include "AccnoInfo.h"
#include "Util.h"

namespace {

// Values per output line in the FASTA views; with -fn four flows go on a line, each line led by a
// flow number.
const uint32_t LETTERS_PER_LINE = 60;
const uint32_t QUALS_PER_LINE = 60;
const uint32_t FLOWS_PER_LINE = 10;
const uint32_t NUMBERED_FLOWS_PER_LINE = 4;
// Values formatted into the output buffer in one go; the widest is a tab, a
// sign and a 10-digit number.
const size_t VALUES_PER_CHUNK = TextOut::MAX_RESERVE / 12;

// Decimal text of every byte value, as qualities are printed.
struct ByteText {
    struct Entry {
        char text[4];  // "255" at most; copied whole
        uint32_t length;
    } entry[256];
    ByteText() {
        // formatUInt returns the end of the digits it wrote, so the difference is the digit count:
        // 0 gives 1, 255 gives 3.
        for (unsigned v = 0; v < 256; ++v) entry[v].length = uint32_t(TextOut::formatUInt(entry[v].text, v) - entry[v].text);
    }
};
const ByteText BYTE_TEXT;

}  // namespace

// Bases [from, to] (1-based) as letters: upper case inside the kept range
// [left, right], lower case outside; ASCII by hand, a loop the compiler
// turns into vector code.
void DumpPrinter::casedBases(const unsigned char* bases, int64_t from, int64_t to, int64_t left, int64_t right) {
    while (from <= to) {
        const bool kept = from >= left && from <= right;
        // The run up to the next change of case.
        int64_t end = kept ? std::min(to, right) : (from < left ? std::min(to, left - 1) : to);
        end = std::min<int64_t>(end, from + int64_t(TextOut::MAX_RESERVE) - 1);
        const size_t n = size_t(end - from + 1);
        const unsigned char* in = bases + (from - 1);
        char* w = out_.reserve(n);
        // Only ASCII letters change case; every other byte is copied as it is.
        if (kept)
            for (size_t i = 0; i < n; ++i) w[i] = char(in[i] >= 'a' && in[i] <= 'z' ? in[i] - 32 : in[i]);
        else
            for (size_t i = 0; i < n; ++i) w[i] = char(in[i] >= 'A' && in[i] <= 'Z' ? in[i] + 32 : in[i]);
        out_.commit(n);
        from = end + 1;
    }
}

// Qualities [from, to] (0-based, inclusive), each after `sep` (none before
// the first when `sep` is a blank).
void DumpPrinter::qualityList(const unsigned char* quals, int64_t from, int64_t to, char sep) {
    while (from <= to) {
        const int64_t end = std::min<int64_t>(to, from + int64_t(VALUES_PER_CHUNK) - 1);
        // Eight bytes per value cover the separator and the four bytes memcpy always copies from
        // the table, though only `length` of them are kept.
        char* w = out_.reserve(size_t(end - from + 1) * 8);
        char* start = w;
        for (int64_t i = from; i <= end; ++i) {
            *w = sep;
            // The separator byte is always written but stepped over only when it counts, so a
            // blank list has no leading blank while a tab list has a tab before every value.
            w += sep != ' ' || i != from;
            const ByteText::Entry& e = BYTE_TEXT.entry[quals[i]];
            memcpy(w, e.text, 4);
            w += e.length;
        }
        out_.commit(size_t(w - start));
        from = end + 1;
        // A chunk's first value gets no blank, so the blank between chunks is put here.
        if (sep == ' ' && from <= to) out_.put(' ');
    }
}

void DumpPrinter::headerLine(const char* label, int64_t value) {
    out_.put(label);
    out_.putInt(value);
    out_.put('\n');
}

void DumpPrinter::printCommonHeader() {
    const SffCommonHeader& h = reader_.header();
    out_.put("Common Header:\n  Magic Number:  0x2E736666\n  Version:       ");
    // Each version byte is printed as one digit character.
    for (uint8_t v : h.version) out_.put(static_cast<char>(v + '0'));
    out_.put("\n  Index Offset:  ");
    out_.putUInt(h.indexOffset);
    out_.put('\n');
    // Printed as the signed ints they always were.
    headerLine("  Index Length:  ", int32_t(h.indexLength));
    headerLine("  # of Reads:    ", int32_t(h.numReads));
    headerLine("  Header Length: ", h.headerLength);
    headerLine("  Key Length:    ", h.keyLength);
    headerLine("  # of Flows:    ", h.numFlows);
    headerLine("  Flowgram Code: ", h.formatCode);
    out_.put("  Flow Chars:    ");
    out_.put(reader_.flowChars().data(), reader_.flowChars().size());
    out_.put("\n  Key Sequence:  ");
    out_.put(reader_.key().data(), reader_.key().size());
    out_.put('\n');
}

void DumpPrinter::printRead(const SffRecord& r) {
    if (opt_.view == DumpView::Accessions) {
        name(r);
        out_.put('\n');
        return;
    }
    // Only the views that show flows need each base's flow.
    if (opt_.view == DumpView::Summary || opt_.view == DumpView::Flowgrams) r.cumulativeFlowIndexes(flowIndex_);
    int left, right;
    // left and right are 1-based inclusive base positions of the kept range; left > right means
    // nothing is kept, which the views check.
    sffClipRange(r.header, left, right);
    switch (opt_.view) {
        case DumpView::Summary: summary(r, left, right); break;
        case DumpView::Sequences: sequence(r, left, right); break;
        case DumpView::Qualities: qualities(r, left, right); break;
        case DumpView::Flowgrams: flowgram(r, left, right); break;
        // The manifest view prints nothing per read.
        default: break;
    }
}

void DumpPrinter::summary(const SffRecord& r, int left, int right) {
    out_.put("\n>");
    name(r);
    out_.put('\n');
    AccnoInfo info = accnoDecode(r.nameData(), r.header.nameLength);
    if (info.decoded) {
        out_.put("  Run Prefix:   ");
        out_.put(info.runPrefix);
        headerLine("\n  Region #:     ", info.region);
        out_.put("  XY Location:  ");
        out_.put(info.location);
        out_.put("\n\n");
    }
    nameText_.assign(r.nameData(), r.header.nameLength);
    // The run name, analysis name and path lines appear only when the read's name matches a known
    // run, and an empty one is left out.
    if (const SffRunInfo* run = sffFindRun(runs_, nameText_.c_str())) {
        const struct {
            const char* label;
            const std::string& value;
        } lines[] = {{"  Run Name:       ", run->runName},
                     {"  Analysis Name:  ", run->analysisName},
                     {"  Full Path:      ", run->path}};
        for (const auto& line : lines) {
            if (line.value.empty()) continue;
            out_.put(line.label);
            out_.put(line.value.data(), line.value.size());
            out_.put('\n');
        }
        out_.put('\n');
    }
    const SffReadHeader& h = r.header;
    headerLine("  Read Header Len:  ", h.headerLength);
    headerLine("  Name Length:      ", h.nameLength);
    headerLine("  # of Bases:       ", int32_t(h.numBases));
    headerLine("  Clip Qual Left:   ", h.clipQualLeft);
    headerLine("  Clip Qual Right:  ", h.clipQualRight);
    headerLine("  Clip Adap Left:   ", h.clipAdapterLeft);
    headerLine("  Clip Adap Right:  ", h.clipAdapterRight);
    out_.put("\nFlowgram:");
    const unsigned char* flowgram = r.data();
    for (uint32_t f = 0; f < r.numFlows;) {
        const uint32_t end = std::min<uint32_t>(r.numFlows, f + uint32_t(VALUES_PER_CHUNK));
        // Each value is a tab and a 16-bit flowgram value printed as hundredths.
        char* w = out_.reserve(size_t(end - f) * 8 + TextOut::NUMBER_ROOM);
        char* start = w;
        for (; f < end; ++f) {
            *w++ = '\t';
            w = TextOut::formatHundredths(w, getuint16(flowgram + 2 * size_t(f)));
        }
        out_.commit(size_t(w - start));
    }
    out_.put("\nFlow Indexes:");
    for (size_t i = 0; i < flowIndex_.size();) {
        const size_t end = std::min(flowIndex_.size(), i + VALUES_PER_CHUNK);
        char* w = out_.reserve((end - i) * 12);
        char* start = w;
        for (; i < end; ++i) {
            *w++ = '\t';
            // Printed as the signed ints they always were.
            const int32_t flow = int32_t(flowIndex_[i]);
            if (flow < 0) *w++ = '-';
            // The magnitude of a negative index is taken in 64-bit unsigned arithmetic, so even
            // the smallest int32 value is negated without overflow.
            w = TextOut::formatUInt(w, flow < 0 ? uint64_t(0) - uint64_t(int64_t(flow)) : uint64_t(flow));
        }
        out_.commit(size_t(w - start));
    }
    out_.put("\nBases:\t");
    casedBases(r.bases(), 1, int64_t(h.numBases), left, right);
    out_.put("\nQuality Scores:");
    qualityList(r.qualities(), 0, int64_t(h.numBases) - 1, '\t');
    out_.put('\n');
}

void DumpPrinter::fastaHeader(const SffRecord& r, bool withLength, int length) {
    // With -tab only the name is written, with no '>' or line end; the caller's tab or tab-led
    // values follow on the same line.
    if (opt_.tab) {
        name(r);
        return;
    }
    out_.put('>');
    name(r);
    if (withLength) {
        out_.put(" length=");
        out_.putInt(length);
    }
    AccnoInfo info = accnoDecode(r.nameData(), r.header.nameLength);
    if (info.decoded) {
        out_.put(" xy=");
        out_.put(info.location);
        out_.put(" region=");
        out_.putInt(info.region);
        out_.put(" run=");
        out_.put(info.runPrefix);
    }
    out_.put('\n');
}

void DumpPrinter::sequence(const SffRecord& r, int left, int right) {
    // Trimmed output covers left..right and untrimmed covers every base; an empty range writes
    // nothing, not even the header.
    const int64_t from = opt_.trimmed ? left : 1, to = opt_.trimmed ? right : int64_t(r.header.numBases);
    if (from > to) return;
    // The length= field is the kept length even with -notrim, and 0 when nothing is kept.
    fastaHeader(r, true, left <= right ? right - left + 1 : 0);
    if (opt_.tab) out_.put('\t');
    // Lines of 60 letters; one line with -t.
    const int64_t perLine = opt_.tab ? to - from + 1 : int64_t(LETTERS_PER_LINE);
    for (int64_t line = from; line <= to; line += perLine) {
        const int64_t end = std::min(to, line + perLine - 1);
        casedBases(r.bases(), line, end, left, right);
        // A line feed goes only between lines; the last one comes after the loop.
        if (end != to) out_.put('\n');
    }
    out_.put('\n');
}

void DumpPrinter::qualities(const SffRecord& r, int left, int right) {
    const int64_t from = opt_.trimmed ? left : 1, to = opt_.trimmed ? right : int64_t(r.header.numBases);
    if (from > to) return;
    fastaHeader(r, true, left <= right ? right - left + 1 : 0);
    // Lines of 60 values apart by blanks; with -t one line, each value after a tab.
    const int64_t perLine = opt_.tab ? to - from + 1 : int64_t(QUALS_PER_LINE);
    for (int64_t line = from; line <= to; line += perLine) {
        const int64_t end = std::min(to, line + perLine - 1);
        // Positions here are 1-based and qualityList takes 0-based ones, hence the minus one.
        qualityList(r.qualities(), line - 1, end - 1, opt_.tab ? '\t' : ' ');
        if (end != to) out_.put('\n');
    }
    out_.put('\n');
}

void DumpPrinter::flowgram(const SffRecord& r, int left, int right) {
    const uint32_t flows = r.numFlows;
    const std::string& flowChars = reader_.flowChars();
    // Displayed flows, 1-based inclusive.
    uint32_t first = 1, last = flows;
    if (opt_.trimmed) {
        if (left > right) return;
        // flowIndex_ holds each base's flow, so the shown flows run from the flow of the first
        // kept base to that of the last kept base.
        first = flowIndex_[left - 1];
        last = flowIndex_[right - 1];
        // A last flow past the read's flows is cut to the last flow; a first flow of 0 or beyond
        // the last shows nothing.
        if (last > flows) last = flows;
        if (first < 1 || first > last) return;
    }
    fastaHeader(r, false, 0);
    const uint32_t perLine = opt_.flowNumbers ? NUMBERED_FLOWS_PER_LINE : FLOWS_PER_LINE;
    // Each value: a flow number of at most 5 digits, its blank, a tab, the
    // flow character, a comma, the signed value and a separator.
    const size_t VALUE_ROOM = 8 + 4 + TextOut::NUMBER_ROOM;
    // CHUNK values fill one reserve even at their widest.
    const uint32_t CHUNK = uint32_t(TextOut::MAX_RESERVE / VALUE_ROOM);
    for (uint32_t f = first; f <= last;) {
        // The sum is taken in 64 bits so f + CHUNK cannot wrap.
        const uint32_t end = std::min<uint64_t>(last, uint64_t(f) + CHUNK - 1);
        char* w = out_.reserve(size_t(end - f + 1) * VALUE_ROOM);
        char* start = w;
        for (; f <= end; ++f) {
            int64_t value = r.flowgramValue(f - 1);
            // Example: bases 3, 4 and 5 all in flow 7 with value 310 and left 5. Bases 3 and 4 lie
            // before the kept range, so the first flow shows 310 - 200 = 110. Bases after `right`
            // in the last flow are taken off the same way.
            if (opt_.trimmed) {
                // Bases of the first and last displayed flow that lie outside
                // the kept range do not count toward the shown signal.
                if (f == first)
                    for (int i = 1; i < left; ++i)
                        if (flowIndex_[i - 1] == f) value -= 100;
                if (f == last)
                    for (int64_t i = int64_t(right) + 1; i <= int64_t(r.header.numBases); ++i)
                        if (flowIndex_[i - 1] == f) value -= 100;
            }
            const uint32_t n = f - first;  // 0-based position among displayed flows
            if (opt_.tab) *w++ = '\t';
            else if (opt_.flowNumbers && n % perLine == 0) {
                // With -fn each line starts with the 0-based number of its first flow in a field
                // of 4.
                w = TextOut::formatUInt(w, f - 1, 4);
                *w++ = ' ';
            }
            *w++ = flowChars[f - 1];
            *w++ = ',';
            w = TextOut::formatSignedHundredths(w, value);
            // Every perLine-th value ends its line; each other value is followed by a blank.
            if (!opt_.tab) *w++ = (n + 1) % perLine == 0 ? '\n' : ' ';
        }
        out_.commit(size_t(w - start));
        if (end == last) break;  // `last` may be the largest flow number
    }
    out_.put('\n');
}
