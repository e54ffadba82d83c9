// SFF fixtures for the flowdump and flowtrace tests, encoded here straight
// from the byte layout (header, records, ".srt"/".mft" index), independent
// of any reader or writer of the suite.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace sffkit {

struct Read {
    std::string name;
    std::string bases;
    std::vector<uint16_t> flowgram;  // signal x 100, one per flow
    std::vector<uint8_t> increments;
    std::vector<uint8_t> quals;
    uint16_t clipQualLeft = 0, clipQualRight = 0, clipAdapterLeft = 0, clipAdapterRight = 0;
};

// Calls `bases` over the cyclic flow characters: each flow's signal is 100
// per base it called plus a small wobble; qualities count down from 40.
inline Read callRead(const std::string& name, const std::string& flowChars, const std::string& bases,
                     uint16_t cql = 0, uint16_t cqr = 0, uint16_t cal = 0, uint16_t car = 0) {
    Read r;
    r.name = name;
    r.clipQualLeft = cql;
    r.clipQualRight = cqr;
    r.clipAdapterLeft = cal;
    r.clipAdapterRight = car;
    size_t pos = 0, lastFlow = 0;
    for (size_t f = 0; f < flowChars.size(); ++f) {
        size_t count = 0;
        while (pos < bases.size() && bases[pos] == flowChars[f]) {
            r.bases += bases[pos++];
            r.increments.push_back(uint8_t(f + 1 - lastFlow));
            lastFlow = f + 1;
            r.quals.push_back(uint8_t(40 - r.quals.size() % 30));
            ++count;
        }
        int wobble = int((f * 7 + name.size()) % 9) - (count ? 4 : 0);
        r.flowgram.push_back(uint16_t(int(count) * 100 + wobble));
    }
    return r;
}

inline std::vector<uint8_t> header(const std::string& flowChars, const std::string& key, uint32_t numReads,
                                   uint64_t indexOffset, uint32_t indexLength) {
    testsupport::ByteWriter w;
    uint16_t headerLength = uint16_t((31 + flowChars.size() + key.size() + 7) / 8 * 8);
    w.be32(0x2E736666).u8(0).u8(0).u8(0).u8(1).be64(indexOffset).be32(indexLength).be32(numReads);
    w.be16(headerLength).be16(uint16_t(key.size())).be16(uint16_t(flowChars.size())).u8(1);
    w.bytes(flowChars).bytes(key).padTo(8);
    return w.data();
}

inline std::vector<uint8_t> record(const Read& r) {
    testsupport::ByteWriter w;
    uint16_t h = uint16_t((16 + r.name.size() + 7) / 8 * 8);
    w.be16(h).be16(uint16_t(r.name.size())).be32(uint32_t(r.bases.size()));
    w.be16(r.clipQualLeft).be16(r.clipQualRight).be16(r.clipAdapterLeft).be16(r.clipAdapterRight);
    w.bytes(r.name).padTo(8);
    for (uint16_t v : r.flowgram) w.be16(v);
    w.bytes(r.increments).bytes(r.bases).bytes(r.quals).padTo(8);
    return w.data();
}

enum class Index { None, Srt, Mft };

struct Layout {
    Index index = Index::Srt;
    std::string manifest;     // for Index::Mft
    int digits = 4;           // 4 ("1.00") or 6 ("1.01")
    long indexAfter = -1;     // index after this many records; -1 = at the end
    long numReadsDelta = 0;   // added to the true read count in the header
    std::string version;      // index version text, "" = by digits
};

inline std::string file(const std::string& flowChars, const std::string& key, const std::vector<Read>& reads,
                        const Layout& layout = Layout()) {
    std::vector<std::vector<uint8_t>> recs;
    for (const auto& r : reads) recs.push_back(record(r));
    const size_t after = layout.indexAfter < 0 ? reads.size() : size_t(layout.indexAfter);
    const size_t headLen = header(flowChars, key, 0, 0, 0).size();

    // Entry bytes depend on offsets, offsets on the index length: the
    // length depends only on names and digits, so compute it first.
    uint64_t entriesLen = 0;
    for (const auto& r : reads) entriesLen += r.name.size() + layout.digits + 2;
    uint64_t indexLen = layout.index == Index::None ? 0
                        : layout.index == Index::Srt ? 8 + entriesLen
                                                     : 16 + layout.manifest.size() + entriesLen;
    uint64_t indexOffset = headLen;
    for (size_t i = 0; i < after; ++i) indexOffset += recs[i].size();
    std::vector<std::pair<std::string, uint64_t>> entries;
    uint64_t pos = headLen;
    for (size_t i = 0; i < reads.size(); ++i) {
        if (i == after) pos += indexLen;
        entries.push_back({reads[i].name, pos});
        pos += recs[i].size();
    }
    std::stable_sort(entries.begin(), entries.end());

    testsupport::ByteWriter index;
    if (layout.index != Index::None) {
        std::string version = layout.version.empty() ? (layout.digits == 4 ? "1.00" : "1.01") : layout.version;
        index.bytes(layout.index == Index::Srt ? ".srt" : ".mft").bytes(version);
        if (layout.index == Index::Mft)
            index.be32(uint32_t(layout.manifest.size())).be32(uint32_t(entriesLen)).bytes(layout.manifest);
        for (const auto& e : entries) {
            index.bytes(e.first).u8(0);
            std::vector<uint8_t> digits(layout.digits);
            uint64_t v = e.second;
            for (int d = layout.digits - 1; d >= 0; --d, v /= 255) digits[d] = uint8_t(v % 255);
            index.bytes(digits).u8(0xFF);
        }
    }
    std::vector<uint8_t> out = header(flowChars, key, uint32_t(long(reads.size()) + layout.numReadsDelta),
                                      layout.index == Index::None ? 0 : indexOffset, uint32_t(indexLen));
    for (size_t i = 0; i <= reads.size(); ++i) {
        if (i == after) out.insert(out.end(), index.data().begin(), index.data().end());
        if (i == reads.size()) break;
        out.insert(out.end(), recs[i].begin(), recs[i].end());
    }
    return std::string(out.begin(), out.end());
}

// The small fixture of the golden files: decodable 14- and 16-character
// accessions, a plain name, quality and adapter clips, an empty kept range,
// a read of no bases, homopolymers cut by the kept range, and a read long
// enough to wrap the FASTA lines.
inline std::string flowChars() {
    std::string f;
    for (int i = 0; i < 25; ++i) f += "TACG";
    return f;
}

inline std::vector<Read> smallReads() {
    const std::string f = flowChars();
    std::string longBases;
    for (int i = 0; i < 17; ++i) longBases += "TACG";
    longBases += "TA";
    return {
        callRead("GXYZ12301ABCDE", f, "TCAGGTTACCAAT", 5, 11),
        callRead("GXYZ12302KABCDEF", f, longBases),
        callRead("plainread", f, "ACGT", 3, 2),
        callRead("zero", f, ""),
        callRead("GXYZ12301AAAAA", f, "TTGCA", 0, 0, 2, 3),
    };
}

inline std::string smallManifest() {
    return "<manifest>\n<run>\n  <run_name>R_2011_02_19_run</run_name>\n"
           "  <analysis_name>D_2011_02_19_analysis</analysis_name>\n"
           "  <path>/data/R_2011_02_19_run/D_2011_02_19_analysis</path>\n"
           "  <accession_prefix>GXYZ123</accession_prefix>\n</run>\n"
           "<run>\n  <accession_prefix>plain</accession_prefix>\n  <run_name>plainrun</run_name>\n"
           "  <path>/data/plainrun</path>\n</run>\n"
           "<run>\n  <accession_prefix>zero</accession_prefix>\n  <run_name>nopath</run_name>\n</run>\n"
           "</manifest>\n";
}

inline std::string smallFile(Layout layout) {
    if (layout.index == Index::Mft && layout.manifest.empty()) layout.manifest = smallManifest();
    return file(flowChars(), "TCAG", smallReads(), layout);
}

}  // namespace sffkit
