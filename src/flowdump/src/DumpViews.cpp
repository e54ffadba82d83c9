#include "DumpViews.h"

#include "AccnoInfo.h"

namespace {

const uint32_t LETTERS_PER_LINE = 60;
const uint32_t QUALS_PER_LINE = 60;
const uint32_t FLOWS_PER_LINE = 10;
const uint32_t NUMBERED_FLOWS_PER_LINE = 4;

// ASCII case by hand: the C library's per-call locale lookup shows up in
// the profile of the default view.
char cased(char c, bool kept) {
    if (kept) return c >= 'a' && c <= 'z' ? char(c - 32) : c;
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

}  // namespace

void DumpPrinter::headerLine(const char* label, int64_t value) {
    out_.put(label);
    out_.putInt(value);
    out_.put('\n');
}

void DumpPrinter::printCommonHeader() {
    const SffCommonHeader& h = reader_.header();
    out_.put("Common Header:\n  Magic Number:  0x2E736666\n  Version:       ");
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
    r.cumulativeFlowIndexes(flowIndex_);
    int left, right;
    sffClipRange(r.header, left, right);
    switch (opt_.view) {
        case DumpView::Summary: summary(r, left, right); break;
        case DumpView::Sequences: sequence(r, left, right); break;
        case DumpView::Qualities: qualities(r, left, right); break;
        case DumpView::Flowgrams: flowgram(r, left, right); break;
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
    for (uint32_t f = 0; f < r.numFlows; ++f) {
        out_.put('\t');
        out_.putHundredths(r.flowgramValue(f));
    }
    out_.put("\nFlow Indexes:");
    for (uint32_t f : flowIndex_) {
        out_.put('\t');
        out_.putInt(int32_t(f));
    }
    out_.put("\nBases:\t");
    const unsigned char* bases = r.bases();
    for (int64_t i = 1; i <= int64_t(h.numBases); ++i) out_.put(cased(char(bases[i - 1]), i >= left && i <= right));
    out_.put("\nQuality Scores:");
    const unsigned char* quals = r.qualities();
    for (uint32_t i = 0; i < h.numBases; ++i) {
        out_.put('\t');
        out_.putInt(quals[i]);
    }
    out_.put('\n');
}

void DumpPrinter::fastaHeader(const SffRecord& r, bool withLength, int length) {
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
    const int64_t from = opt_.trimmed ? left : 1, to = opt_.trimmed ? right : int64_t(r.header.numBases);
    if (from > to) return;
    fastaHeader(r, true, left <= right ? right - left + 1 : 0);
    if (opt_.tab) out_.put('\t');
    const unsigned char* bases = r.bases();
    for (int64_t i = from; i <= to; ++i) {
        out_.put(cased(char(bases[i - 1]), i >= left && i <= right));
        if (!opt_.tab && (i - from + 1) % LETTERS_PER_LINE == 0 && i != to) out_.put('\n');
    }
    out_.put('\n');
}

void DumpPrinter::qualities(const SffRecord& r, int left, int right) {
    const int64_t from = opt_.trimmed ? left : 1, to = opt_.trimmed ? right : int64_t(r.header.numBases);
    if (from > to) return;
    fastaHeader(r, true, left <= right ? right - left + 1 : 0);
    const unsigned char* quals = r.qualities();
    for (int64_t i = from; i <= to; ++i) {
        const int64_t n = i - from + 1;
        if (opt_.tab) out_.put('\t');
        else if (n > 1 && (n - 1) % QUALS_PER_LINE != 0) out_.put(' ');
        out_.putInt(quals[i - 1]);
        if (!opt_.tab && n % QUALS_PER_LINE == 0 && i != to) out_.put('\n');
    }
    out_.put('\n');
}

void DumpPrinter::flowValue(char flowChar, int64_t hundredths) {
    if (opt_.tab) out_.put('\t');
    out_.put(flowChar);
    out_.put(',');
    out_.putHundredths(hundredths);
}

void DumpPrinter::flowgram(const SffRecord& r, int left, int right) {
    const uint32_t flows = r.numFlows;
    const std::string& flowChars = reader_.flowChars();
    // Displayed flows, 1-based inclusive.
    uint32_t first = 1, last = flows;
    if (opt_.trimmed) {
        if (left > right) return;
        first = flowIndex_[left - 1];
        last = flowIndex_[right - 1];
        if (last > flows) last = flows;
        if (first < 1 || first > last) return;
    }
    fastaHeader(r, false, 0);
    const uint32_t perLine = opt_.flowNumbers ? NUMBERED_FLOWS_PER_LINE : FLOWS_PER_LINE;
    for (uint32_t f = first; f <= last; ++f) {
        int64_t value = r.flowgramValue(f - 1);
        if (opt_.trimmed) {
            // Bases of the first and last displayed flow that lie outside the
            // kept range do not count toward the shown signal.
            if (f == first)
                for (int i = 1; i < left; ++i)
                    if (flowIndex_[i - 1] == f) value -= 100;
            if (f == last)
                for (int64_t i = int64_t(right) + 1; i <= int64_t(r.header.numBases); ++i)
                    if (flowIndex_[i - 1] == f) value -= 100;
        }
        const uint32_t n = f - first;  // 0-based position among displayed flows
        if (opt_.tab) {
            flowValue(flowChars[f - 1], value);
            continue;
        }
        if (opt_.flowNumbers && n % perLine == 0) {
            out_.putUInt(f - 1, 4);
            out_.put(' ');
        }
        flowValue(flowChars[f - 1], value);
        out_.put((n + 1) % perLine == 0 ? '\n' : ' ');
    }
    out_.put('\n');
}
