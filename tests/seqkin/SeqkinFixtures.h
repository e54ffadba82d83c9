// Helpers of the seqkin tests: running the program in a directory, its
// usage text, random bases and small read files.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace seqkintest {

inline testsupport::RunResult seqkin(const std::vector<std::string>& args, const std::string& cwd) {
    testsupport::RunOptions options;
    options.cwd = cwd;
    return testsupport::runProgram("seqkin", args, options);
}

// Runs the shell command `script` in `cwd`, with seqkin's path as $0: how a
// test closes or redirects seqkin's standard streams.
inline testsupport::RunResult seqkinScript(const std::string& script, const std::string& cwd) {
    testsupport::RunOptions options;
    options.cwd = cwd;
    return testsupport::runProgram("/bin/sh", {"-c", script, testsupport::binPath("seqkin")}, options);
}

// Two copies of one read: one cluster, as -o and -omembers write it.
inline const char* const PAIR = ">a\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAAC\n"
                                ">b\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAAC\n";
inline const char* const PAIR_CLUSTER =
    ">a length=60 clusterid=1 members=2\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAAC\n";
inline const char* const PAIR_MEMBERS = "Accno\tClusterid\na\t1\nb\t1\n";

// Runs `script` (as seqkinScript) in `dir`, where it first puts PAIR as
// "reads.fna", and checks that the run ends with `status` and `err`, writes
// nothing to standard output and leaves reads.fna as it was.
inline void expectPairScript(const testsupport::TempDir& dir, const std::string& script, int status,
                             const std::string& err) {
    testsupport::writeFile(dir.file("reads.fna"), PAIR);
    auto r = seqkinScript(script, dir.path());
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testsupport::readFile(dir.file("reads.fna")), PAIR);
}

// The usage text, as the bare command prints it after "No input file.".
inline const std::string& usageText() {
    static const std::string text = [] {
        testsupport::TempDir dir;
        std::string err = seqkin({}, dir.path()).err;
        const std::string lead = "No input file.\n";
        return err.compare(0, lead.size(), lead) == 0 ? err.substr(lead.size()) : err;
    }();
    return text;
}

inline std::string randomBases(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "ACGT"[rng() % 4];
    return s;
}

struct SffRead {
    std::string name;
    std::string bases;
    uint16_t clipQualLeft = 0, clipAdapterLeft = 0;  // 0: none
};

// An SFF file built from the byte layout: common header (flow characters
// "TACG" repeated, key "TCAG"), then one record per read with 8-byte
// padding. Each base advances one flow; no read has a right clip.
inline testsupport::ByteWriter sffBytes(const std::vector<SffRead>& reads, uint16_t numFlows = 100) {
    testsupport::ByteWriter w;
    std::string flowChars;
    for (int i = 0; i < numFlows; ++i) flowChars += "TACG"[i % 4];
    const size_t headerLen = (31 + numFlows + 4 + 7) / 8 * 8;
    w.be32(0x2E736666).be32(1).be64(0).be32(0).be32((uint32_t)reads.size()).be16((uint16_t)headerLen);
    w.be16(4).be16(numFlows).u8(1).bytes(flowChars).bytes("TCAG").padTo(8);
    for (const SffRead& r : reads) {
        const size_t start = w.size();
        const uint16_t readHeader = (uint16_t)((16 + r.name.size() + 7) / 8 * 8);
        w.be16(readHeader).be16((uint16_t)r.name.size()).be32((uint32_t)r.bases.size());
        w.be16(r.clipQualLeft).be16(0).be16(r.clipAdapterLeft).be16(0).bytes(r.name);
        while (w.size() - start < readHeader) w.u8(0);
        for (int f = 0; f < numFlows; ++f) w.be16(100);
        for (size_t b = 0; b < r.bases.size(); ++b) w.u8(1);
        w.bytes(r.bases);
        for (size_t b = 0; b < r.bases.size(); ++b) w.u8(30);
        w.padTo(8);
    }
    return w;
}

using testsupport::resolved;

}  // namespace seqkintest
