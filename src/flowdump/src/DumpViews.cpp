#include "DumpViews.h"

#include <cctype>
#include <cstdio>

#include "AccnoInfo.h"

namespace {

const uint32_t LETTERS_PER_LINE = 60;
const uint32_t QUALS_PER_LINE = 60;
const uint32_t FLOWS_PER_LINE = 10;
const uint32_t NUMBERED_FLOWS_PER_LINE = 4;

char cased(char c, bool kept) {
    unsigned char u = static_cast<unsigned char>(c);
    return static_cast<char>(kept ? toupper(u) : tolower(u));
}

}  // namespace

void DumpPrinter::headerLine(const char* label, int64_t value) {
    out_.put(label);
    out_.putInt(value);
    out_.put('\n');
}

void DumpPrinter::printCommonHeader() {
    out_.put("Common Header:\n  Magic Number:  0x2E736666\n  Version:       ");
    for (uint8_t v : h_.version) out_.put(static_cast<char>(v + '0'));
    out_.put("\n  Index Offset:  ");
    out_.putUInt(h_.indexOffset);
    out_.put('\n');
    // Printed as the signed ints they always were.
    headerLine("  Index Length:  ", int32_t(h_.indexLength));
    headerLine("  # of Reads:    ", int32_t(h_.numReads));
    headerLine("  Header Length: ", h_.headerLength);
    headerLine("  Key Length:    ", h_.keyLength);
    headerLine("  # of Flows:    ", h_.numFlows);
    headerLine("  Flowgram Code: ", h_.formatCode);
    out_.put("  Flow Chars:    ");
    out_.put(h_.flowChars.data(), h_.flowChars.size());
    out_.put("\n  Key Sequence:  ");
    out_.put(h_.key.data(), h_.key.size());
    out_.put('\n');
}

void DumpPrinter::printRead(const SffRecord& r) {
    if (opt_.view == DumpView::Accessions) {
        out_.put(r.name.data(), r.nameLength);
        out_.put('\n');
        return;
    }
    uint32_t left, right;
    sffKeptRange(r, left, right);
    switch (opt_.view) {
        case DumpView::Summary: summary(r, left, right); break;
        case DumpView::Sequences: sequence(r, left, right); break;
        case DumpView::Qualities: qualities(r, left, right); break;
        case DumpView::Flowgrams: flowgram(r, left, right); break;
        default: break;
    }
}

void DumpPrinter::summary(const SffRecord& r, uint32_t left, uint32_t right) {
    out_.put("\n>");
    out_.put(r.name.data(), r.nameLength);
    out_.put('\n');
    AccnoInfo info = accnoDecode(r.name.data(), r.nameLength);
    if (info.decoded) {
        out_.put("  Run Prefix:   ");
        out_.put(info.runPrefix);
        headerLine("\n  Region #:     ", info.region);
        out_.put("  XY Location:  ");
        out_.put(info.location);
        out_.put("\n\n");
    }
    if (const RunInfo* run = runs_.find(r.name.data(), r.nameLength)) {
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
    headerLine("  Read Header Len:  ", r.headerLength);
    headerLine("  Name Length:      ", r.nameLength);
    headerLine("  # of Bases:       ", int32_t(r.numBases));
    headerLine("  Clip Qual Left:   ", r.clipQualLeft);
    headerLine("  Clip Qual Right:  ", r.clipQualRight);
    headerLine("  Clip Adap Left:   ", r.clipAdapterLeft);
    headerLine("  Clip Adap Right:  ", r.clipAdapterRight);
    out_.put("\nFlowgram:");
    for (uint16_t v : r.flowgram) {
        out_.put('\t');
        out_.putHundredths(v);
    }
    out_.put("\nFlow Indexes:");
    for (uint32_t f : r.flowIndex) {
        out_.put('\t');
        out_.putInt(int32_t(f));
    }
    out_.put("\nBases:\t");
    for (uint32_t i = 0; i < r.numBases; ++i) out_.put(cased(r.bases[i], i + 1 >= left && i + 1 <= right));
    out_.put("\nQuality Scores:");
    for (uint8_t q : r.quals) {
        out_.put('\t');
        out_.putInt(q);
    }
    out_.put('\n');
}

void DumpPrinter::fastaHeader(const SffRecord& r, bool withLength, uint32_t length) {
    if (opt_.tab) {
        out_.put(r.name.data(), r.nameLength);
        return;
    }
    out_.put('>');
    out_.put(r.name.data(), r.nameLength);
    if (withLength) {
        out_.put(" length=");
        out_.putInt(length);
    }
    AccnoInfo info = accnoDecode(r.name.data(), r.nameLength);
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

void DumpPrinter::sequence(const SffRecord& r, uint32_t left, uint32_t right) {
    const uint32_t from = opt_.trimmed ? left : 1, to = opt_.trimmed ? right : r.numBases;
    if (from > to) return;
    const uint32_t keptLength = left <= right ? right - left + 1 : 0;
    fastaHeader(r, true, keptLength);
    if (opt_.tab) out_.put('\t');
    for (uint32_t i = from; i <= to; ++i) {
        out_.put(cased(r.bases[i - 1], i >= left && i <= right));
        if (!opt_.tab && (i - from + 1) % LETTERS_PER_LINE == 0 && i != to) out_.put('\n');
    }
    out_.put('\n');
}

void DumpPrinter::qualities(const SffRecord& r, uint32_t left, uint32_t right) {
    const uint32_t from = opt_.trimmed ? left : 1, to = opt_.trimmed ? right : r.numBases;
    if (from > to) return;
    const uint32_t keptLength = left <= right ? right - left + 1 : 0;
    fastaHeader(r, true, keptLength);
    for (uint32_t i = from; i <= to; ++i) {
        const uint32_t n = i - from + 1;
        if (opt_.tab) out_.put('\t');
        else if (n > 1 && (n - 1) % QUALS_PER_LINE != 0) out_.put(' ');
        out_.putInt(r.quals[i - 1]);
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

void DumpPrinter::flowgram(const SffRecord& r, uint32_t left, uint32_t right) {
    const uint32_t flows = h_.numFlows;
    // Displayed flows, 1-based inclusive.
    uint32_t first = 1, last = flows;
    if (opt_.trimmed) {
        if (left > right) return;
        first = r.flowIndex[left - 1];
        last = r.flowIndex[right - 1];
        if (last > flows) last = flows;
        if (first < 1 || first > last) return;
    }
    fastaHeader(r, false, 0);
    const uint32_t perLine = opt_.flowNumbers ? NUMBERED_FLOWS_PER_LINE : FLOWS_PER_LINE;
    for (uint32_t f = first; f <= last; ++f) {
        int64_t value = r.flowgram[f - 1];
        if (opt_.trimmed) {
            // Bases of the first and last displayed flow that lie outside the
            // kept range do not count toward the shown signal.
            if (f == first)
                for (uint32_t i = 1; i < left; ++i)
                    if (r.flowIndex[i - 1] == f) value -= 100;
            if (f == last)
                for (uint32_t i = right + 1; i <= r.numBases; ++i)
                    if (r.flowIndex[i - 1] == f) value -= 100;
        }
        const uint32_t n = f - first;  // 0-based position among displayed flows
        if (opt_.tab) {
            flowValue(h_.flowChars[f - 1], value);
            continue;
        }
        if (opt_.flowNumbers && n % perLine == 0) {
            char num[16];
            int len = snprintf(num, sizeof num, "%4u ", f - 1);
            out_.put(num, size_t(len));
        }
        flowValue(h_.flowChars[f - 1], value);
        out_.put((n + 1) % perLine == 0 ? '\n' : ' ');
    }
    out_.put('\n');
}
