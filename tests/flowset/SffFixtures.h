// Fixtures of the SFF format tests: a hand-laid tiny file and the expected
// content that sffgen writes beside the files it generates.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace sfftest {

// Fields of the tiny file, checked by hand against the byte layout.
const uint16_t TINY_FLOWS = 8;
const uint16_t TINY_HEADER_LENGTH = 48;  // 31 + 8 + 4 = 43, padded
const uint64_t TINY_READ1 = 48;          // record offsets
const uint64_t TINY_READ2 = 104;         // 48 + 24 + 32
const uint64_t TINY_INDEX = 152;         // 104 + 24 + 24
const uint32_t TINY_INDEX_LENGTH = 8 + 2 * (2 + 4 + 2);

// Two reads: "R1" (3 bases, clips 2..3) and "R2" (1 base), then ".srt".
inline std::vector<uint8_t> tinyFile() {
    testsupport::ByteWriter w;
    w.be32(0x2E736666).u8(0).u8(0).u8(0).u8(1);
    w.be64(TINY_INDEX).be32(TINY_INDEX_LENGTH).be32(2);
    w.be16(TINY_HEADER_LENGTH).be16(4).be16(TINY_FLOWS).u8(1);
    w.bytes("TACGTACG").bytes("TCAG").zeros(5);  // 43 -> 48
    // R1: header 16 + 2 -> 24; data 2*8 + 3*3 = 25 -> 32.
    w.be16(24).be16(2).be32(3).be16(2).be16(3).be16(0).be16(0).bytes("R1").zeros(6);
    for (uint16_t v : {101, 0, 98, 0, 0, 210, 3, 0}) w.be16(v);
    w.u8(1).u8(5).u8(1);  // flows 1, 6, 7
    w.bytes("TAC").u8(30).u8(31).u8(32).zeros(7);
    // R2: data 16 + 3 = 19 -> 24.
    w.be16(24).be16(2).be32(1).be16(0).be16(0).be16(0).be16(0).bytes("R2").zeros(6);
    for (uint16_t v : {0, 0, 0, 100, 0, 0, 0, 0}) w.be16(v);
    w.u8(4).bytes("G").u8(20).zeros(5);
    // Index: "R1" at 48 = digits 0,0,0,48; "R2" at 104.
    w.bytes(".srt").bytes("1.00");
    w.bytes("R1").u8(0).u8(0).u8(0).u8(0).u8(48).u8(0xFF);
    w.bytes("R2").u8(0).u8(0).u8(0).u8(0).u8(104).u8(0xFF);
    return w.data();
}

// One read as sffgen's -dump file states it.
struct ExpectedRead {
    std::string name;
    uint64_t offset = 0;
    uint32_t numBases = 0;
    uint16_t clips[4] = {0, 0, 0, 0};  // quality left, right, adapter left, right
    std::string bases;
    std::vector<uint32_t> quals, flowIndex, flowgram;
};

struct ExpectedFile {
    int flows = 0;
    std::string flowChars, key;
    long reads = 0;
    uint64_t indexOffset = 0, indexLength = 0;
    std::vector<ExpectedRead> records;
};

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> f;
    size_t at = 0;
    while (true) {
        size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab - at));
        if (tab == std::string::npos) return f;
        at = tab + 1;
    }
}

inline std::vector<uint32_t> numbers(const std::string& list) {
    std::vector<uint32_t> v;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) v.push_back(uint32_t(std::stoul(item)));
    return v;
}

inline ExpectedFile parseDump(const std::string& text) {
    ExpectedFile e;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = splitTabs(line);
        if (f[0] == "#flows") {
            e.flows = std::stoi(f[1]);
            e.flowChars = f[2];
            e.key = f[3];
            e.reads = std::stol(f[4]);
            e.indexOffset = std::stoull(f[5]);
            e.indexLength = std::stoull(f[6]);
            continue;
        }
        ExpectedRead r;
        r.name = f[0];
        r.offset = std::stoull(f[1]);
        r.numBases = uint32_t(std::stoul(f[2]));
        for (int k = 0; k < 4; k++) r.clips[k] = uint16_t(std::stoul(f[3 + k]));
        r.bases = f[7];
        r.quals = numbers(f[8]);
        r.flowIndex = numbers(f[9]);
        r.flowgram = numbers(f[10]);
        e.records.push_back(r);
    }
    return e;
}

// Runs sffgen into `dir`; returns the expected content of the file.
inline ExpectedFile generate(const testsupport::TempDir& dir, const std::string& name,
                             std::vector<std::string> args) {
    std::string dump = dir.file(name + ".txt");
    args.push_back("-dump");
    args.push_back(dump);
    args.push_back(dir.file(name));
    testsupport::RunResult r = testsupport::runProgram("sffgen", args);
    if (r.status != 0) throw std::runtime_error("sffgen failed: " + r.err);
    return parseDump(testsupport::readFile(dump));
}

}  // namespace sfftest
