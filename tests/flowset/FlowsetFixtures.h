// Fixtures of the flowset program tests: an SFF encoder written from the
// byte layout (independent of the writer under test), a read-back of
// output files through the format code, and a runner of the program.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "SffIndex.h"
#include "SffReader.h"
#include "TestSupport.h"

namespace flowsettest {

using testsupport::ByteWriter;

struct Read {
    std::string name;
    std::string bases;
    std::vector<uint8_t> quals;     // one per base
    std::vector<uint8_t> flowInc;   // flow index increments, one per base
    std::vector<uint16_t> flowgram; // one per flow
    uint16_t clips[4] = {0, 0, 0, 0};  // quality left, right, adapter left, right
};

// A read whose bases are called flow by flow in `order` (cycled): each base
// in the first flow of its letter at or after the previous base's flow.
// Signals are 100 per called base plus a little noise; qualities 10 + i % 30.
inline Read makeRead(const std::string& name, const std::string& bases, int numFlows,
                     const std::string& order = "TACG") {
    Read r;
    r.name = name;
    r.bases = bases;
    r.flowgram.assign(numFlows, 0);
    int flow = 0, prev = 0;
    for (size_t i = 0; i < bases.size(); i++) {
        while (flow < numFlows && order[flow % order.size()] != bases[i]) flow++;
        if (flow >= numFlows) throw std::runtime_error("read longer than its flows: " + name);
        r.flowInc.push_back(uint8_t(flow + 1 - prev));
        prev = flow + 1;
        r.flowgram[flow] += 100;
        r.quals.push_back(uint8_t(10 + i % 30));
    }
    for (int f = 0; f < numFlows; f++)
        if (r.flowgram[f] == 0) r.flowgram[f] = uint16_t(f % 7);
    return r;
}

struct File {
    int numFlows = 400;
    std::string order = "TACG";
    std::string key = "TCAG";
    std::vector<Read> reads;
    std::string manifest;       // non-empty: ".mft" index with this text
    bool index = true;
    int numReadsField = -1;     // -1: the number of reads
};

inline void padTo8(ByteWriter& w) { w.padTo(8); }

// The file's bytes; record offsets go to `offsets` when given.
inline std::vector<uint8_t> encode(const File& f, std::vector<uint64_t>* offsets = nullptr) {
    ByteWriter w;
    uint16_t headerLength = uint16_t((31 + f.numFlows + f.key.size() + 7) / 8 * 8);
    w.be32(0x2E736666).u8(0).u8(0).u8(0).u8(1).be64(0).be32(0);
    w.be32(uint32_t(f.numReadsField >= 0 ? f.numReadsField : (int)f.reads.size()));
    w.be16(headerLength).be16(uint16_t(f.key.size())).be16(uint16_t(f.numFlows)).u8(1);
    for (int i = 0; i < f.numFlows; i++) w.u8(uint8_t(f.order[i % f.order.size()]));
    w.bytes(f.key).padTo(8);
    std::vector<std::pair<std::string, uint64_t>> entries;
    for (const Read& r : f.reads) {
        uint64_t at = w.size();
        entries.emplace_back(r.name, at);
        if (offsets) offsets->push_back(at);
        uint32_t B = uint32_t(r.bases.size());
        w.be16(uint16_t((16 + r.name.size() + 7) / 8 * 8)).be16(uint16_t(r.name.size())).be32(B);
        for (uint16_t c : r.clips) w.be16(c);
        w.bytes(r.name).padTo(8);
        for (uint16_t v : r.flowgram) w.be16(v);
        w.bytes(r.flowInc).bytes(r.bases).bytes(r.quals).padTo(8);
    }
    if (!f.index) return w.data();
    uint64_t indexOffset = w.size();
    std::sort(entries.begin(), entries.end());
    ByteWriter e;
    for (const auto& entry : entries) {
        e.bytes(entry.first).u8(0);
        uint64_t v = entry.second;
        e.u8(uint8_t(v / (255 * 255 * 255) % 255)).u8(uint8_t(v / (255 * 255) % 255)).u8(uint8_t(v / 255 % 255));
        e.u8(uint8_t(v % 255)).u8(0xFF);
    }
    if (f.manifest.empty()) {
        w.bytes(".srt").bytes("1.00");
    } else {
        w.bytes(".mft").bytes("1.00").be32(uint32_t(f.manifest.size())).be32(uint32_t(e.size()));
        w.bytes(f.manifest);
    }
    w.bytes(e.data());
    w.put64(8, indexOffset);
    w.put32(16, uint32_t(w.size() - indexOffset));
    return w.data();
}

inline std::string write(const testsupport::TempDir& dir, const std::string& name, const File& f) {
    std::string path = dir.file(name);
    testsupport::writeFile(path, encode(f));
    return path;
}

// One record read back through the format code.
struct Back {
    std::string name;
    SffReadHeader header;
    std::vector<unsigned char> bytes;  // the whole record
    std::string bases;
    std::vector<uint8_t> quals, flowInc;
    std::vector<uint16_t> flowgram;
};

struct Output {
    SffCommonHeader header;
    std::string flowChars, key;
    std::vector<Back> records;
    SffIndexInfo index;
    std::string manifest;
    std::vector<unsigned char> entries;
};

inline Output readBack(const std::string& path) {
    Output o;
    SffReader r;
    if (!r.open(path)) throw std::runtime_error("cannot open " + path);
    if (r.readHeader(true) != SFF_OK) throw std::runtime_error(r.error());
    o.header = r.header();
    o.flowChars = r.flowChars();
    o.key = r.key();
    SffRecord rec;
    SffStatus s;
    while ((s = r.next(rec)) == SFF_OK) {
        Back b;
        b.name = rec.name();
        b.header = rec.header;
        b.bytes.assign(rec.bytes, rec.bytes + rec.length());
        uint32_t B = rec.header.numBases;
        b.bases.assign((const char*)rec.bases(), B);
        b.quals.assign(rec.qualities(), rec.qualities() + B);
        b.flowInc.assign(rec.flowIndexes(), rec.flowIndexes() + B);
        for (uint32_t i = 0; i < o.header.numFlows; i++) b.flowgram.push_back(uint16_t(rec.flowgramValue(i)));
        o.records.push_back(b);
    }
    if (s != SFF_END) throw std::runtime_error(r.error());
    if (sffReadIndexInfo(r, o.index) != SFF_OK || sffReadManifest(r, o.index, o.manifest) != SFF_OK ||
        sffReadIndexEntries(r, o.index, o.entries) != SFF_OK)
        throw std::runtime_error(r.error());
    return o;
}

inline std::vector<std::string> names(const Output& o) {
    std::vector<std::string> n;
    for (const Back& b : o.records) n.push_back(b.name);
    return n;
}

// Record offset of `accno` through the output's index (0: absent).
inline uint64_t lookup(const Output& o, const std::string& accno) {
    return sffIndexLookup(o.entries.data(), o.entries.size(), accno.c_str());
}

inline testsupport::RunResult flowset(const std::vector<std::string>& args, const std::string& cwd = "") {
    testsupport::RunOptions options;
    options.cwd = cwd;
    return testsupport::runProgram("flowset", args, options);
}

}  // namespace flowsettest
