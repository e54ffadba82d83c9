// Shared by the flowtrace tests: a stand-in flowdump on the search path, the
// default-view text it prints, and an SCF decoder written from the layout.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace tracekit {

// flowdump's default view for one read, as flowtrace reads it.
inline std::string dumpText(const std::string& flowChars, const std::vector<std::string>& flowgram,
                            const std::vector<int>& indexes, const std::string& bases,
                            const std::vector<int>& quals) {
    std::string t = "Common Header:\n  Magic Number:  0x2E736666\n  Flow Chars:    " + flowChars +
                    "\n  Key Sequence:  TCAG\n\n>r1\n\n  Read Header Len:  24\n\n";
    t += "Flowgram:";
    for (const auto& v : flowgram) t += "\t" + v;
    t += "\nFlow Indexes:";
    for (int i : indexes) t += "\t" + std::to_string(i);
    t += "\nBases:\t" + bases + "\nQuality Scores:";
    for (int q : quals) t += "\t" + std::to_string(q);
    return t + "\n";
}

// A directory holding a fake flowdump that records its arguments one per
// line, prints a given text and ends with a given status.
class FakeFlowdump {
public:
    FakeFlowdump() {
        testsupport::writeFile(dir_.file("flowdump"),
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$FT_ARGS\"\ncat \"$FT_TEXT\"\n"
                               "exit \"$FT_STATUS\"\n");
        chmodExec(dir_.file("flowdump"));
        setOutput("", 0);
    }
    void setOutput(const std::string& text, int status) {
        testsupport::writeFile(dir_.file("text"), text);
        status_ = status;
    }
    testsupport::RunOptions options(const std::string& cwd = "") const {
        testsupport::RunOptions o;
        o.cwd = cwd;
        o.env = {"PATH=" + dir_.path() + ":/usr/bin:/bin", "FT_ARGS=" + dir_.file("args"),
                 "FT_TEXT=" + dir_.file("text"), "FT_STATUS=" + std::to_string(status_)};
        return o;
    }
    std::string args() const {
        return testsupport::pathExists(dir_.file("args")) ? testsupport::readFile(dir_.file("args")) : "";
    }

private:
    static void chmodExec(const std::string& path) { chmod(path.c_str(), 0755); }
    testsupport::TempDir dir_;
    int status_ = 0;
};

struct ScfBase {
    uint32_t peak;
    std::array<uint8_t, 4> prob;
    char letter;
};

struct Scf {
    uint32_t field[8] = {};  // samples, sample offset, bases, left, right, base offset, comment size, offset
    std::string version;
    uint32_t sampleSize = 0, codeSet = 0;
    std::vector<std::array<uint16_t, 4>> samples;
    std::vector<ScfBase> bases;
    std::string comment;
    bool ok = false;
};

inline uint32_t be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

inline Scf decodeScf(const std::string& b) {
    Scf s;
    if (b.size() < 128 || b.compare(0, 4, ".scf") != 0) return s;
    for (int i = 0; i < 8; ++i) s.field[i] = be32(b, 4 + 4 * i);
    s.version = b.substr(36, 4);
    s.sampleSize = be32(b, 40);
    s.codeSet = be32(b, 44);
    size_t at = s.field[1];
    for (uint32_t i = 0; i < s.field[0]; ++i, at += 8) {
        if (at + 8 > b.size()) return s;
        std::array<uint16_t, 4> v;
        for (int c = 0; c < 4; ++c) v[c] = uint16_t(uint8_t(b[at + 2 * c]) << 8 | uint8_t(b[at + 2 * c + 1]));
        s.samples.push_back(v);
    }
    at = s.field[5];
    for (uint32_t i = 0; i < s.field[2]; ++i, at += 12) {
        if (at + 12 > b.size()) return s;
        ScfBase base{be32(b, at), {uint8_t(b[at + 4]), uint8_t(b[at + 5]), uint8_t(b[at + 6]), uint8_t(b[at + 7])},
                     b[at + 8]};
        s.bases.push_back(base);
    }
    s.comment = b.substr(s.field[7]);
    s.ok = s.comment.size() == s.field[6];
    return s;
}

}  // namespace tracekit
