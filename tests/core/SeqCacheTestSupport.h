// Shared by the read store tests: a project directory with a Context that
// logs into a string, SFF files built straight from the byte layout, and
// FASTA, quality and FASTQ text, and a check of the stored records.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Context.h"
#include "InputFile.h"
#include "Logger.h"
#include "RandomBases.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "TestSupport.h"

namespace storetest {

// Deterministic bases: the same seed gives the same text.
inline std::string bases(int n, unsigned seed) { return testbases::randomBases(n, seed); }

struct SffRead {
    std::string name;
    std::string bases;
    std::vector<uint8_t> quals;       // empty: 30 for every base
    std::vector<uint16_t> flowgram;   // empty: the image's default signals
    std::vector<uint8_t> increments;  // empty: one flow per base
    uint16_t clipQualLeft = 0, clipQualRight = 0, clipAdapterLeft = 0, clipAdapterRight = 0;
};

inline SffRead sffRead(const std::string& name, const std::string& b) {
    SffRead r;
    r.name = name;
    r.bases = b;
    return r;
}

// An SFF file of `numFlows` flows; every base is called one flow after the
// previous one. indexAfter >= 0 places an index of indexBytes bytes after
// that many reads; offsets receives each record's offset.
struct SffImage {
    int numFlows = 400;
    int indexAfter = -1;
    int indexBytes = 24;
    std::vector<uint64_t> offsets;
    std::vector<uint64_t> sizes;
    uint64_t indexOffset = 0;

    std::vector<uint8_t> build(const std::vector<SffRead>& reads) {
        testsupport::ByteWriter w;
        const std::string key = "TCAG";
        uint16_t headerLength = (uint16_t)((31 + numFlows + key.size() + 7) / 8 * 8);
        w.be32(0x2E736666).u8(0).u8(0).u8(0).u8(1);
        w.be64(0).be32(0).be32((uint32_t)reads.size());
        w.be16(headerLength).be16((uint16_t)key.size()).be16((uint16_t)numFlows).u8(1);
        for (int f = 0; f < numFlows; f++) w.u8((uint8_t)"TACG"[f % 4]);
        w.bytes(key).padTo(8);
        offsets.clear();
        sizes.clear();
        for (size_t i = 0; i < reads.size(); i++) {
            if ((int)i == indexAfter) addIndex(w);
            offsets.push_back(w.size());
            encode(w, reads[i]);
            sizes.push_back(w.size() - offsets.back());
        }
        if (indexAfter >= (int)reads.size()) addIndex(w);
        if (indexOffset) {
            w.put64(8, indexOffset);
            w.put32(16, (uint32_t)indexBytes);
        }
        return w.data();
    }

    void addIndex(testsupport::ByteWriter& w) {
        indexOffset = w.size();
        w.bytes(".mft1.00").zeros((size_t)indexBytes - 8);
    }

    void encode(testsupport::ByteWriter& w, const SffRead& r) const {
        size_t start = w.size();
        uint16_t headerLength = (uint16_t)((16 + r.name.size() + 7) / 8 * 8);
        w.be16(headerLength).be16((uint16_t)r.name.size()).be32((uint32_t)r.bases.size());
        w.be16(r.clipQualLeft).be16(r.clipQualRight).be16(r.clipAdapterLeft).be16(r.clipAdapterRight);
        w.bytes(r.name).zeros(start + headerLength - w.size());
        for (int f = 0; f < numFlows; f++)
            w.be16(r.flowgram.empty() ? (uint16_t)(f % 7 == 0 ? 0 : 100) : r.flowgram.at((size_t)f));
        for (size_t i = 0; i < r.bases.size(); i++) w.u8(r.increments.empty() ? 1 : r.increments.at(i));
        w.bytes(r.bases);
        for (size_t i = 0; i < r.bases.size(); i++) w.u8(r.quals.empty() ? 30 : r.quals[i]);
        w.padTo(8);
    }
};

// A project directory whose outputs lie in the directory itself, with a
// Context whose log goes into `log`.
struct Project {
    testsupport::TempDir tmp;
    std::string dir;
    std::ostringstream log;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<Context> context;

    explicit Project(bool assembly = true) {
        dir = tmp.file("proj");
        mkdir(dir.c_str(), 0777);
        mkdir((dir + "/sff").c_str(), 0777);
        context.reset(new Context(dir, assembly ? "assembly" : "mapping", false, true, false));
        context->projectKind = assembly ? Context::ASSEMBLY_PROJECT : Context::MAPPING_PROJECT;
        logger.reset(new Logger(&log));
        context->logger = logger.get();
        // Fixtures pin every clip themselves.
        context->autoTrimming = false;
        context->rescoreQualities = false;
        context->primerWarning = false;
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
};

// The SFF input of the clustering program: the path twice, no region.
inline InputFile* sffInput(const std::string& path) { return new InputFile(path, path, "", "", false); }

inline std::string fastaText(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    for (const auto& e : entries) out += ">" + e.first + "\n" + e.second + "\n";
    return out;
}

using testsupport::qualText;

inline std::string storedBases(SeqCache& store, int id) {
    stringbuffer out;
    store.getSeqBases(id, out);
    return out.getText();
}

inline std::string accno(SeqCache& store, int id) {
    const char* a = store.getAccno(id);
    return a ? a : "";
}

inline constexpr std::nullopt_t UNCHECKED = std::nullopt;

// One read as the store should hold it. A field set to UNCHECKED, and the
// bases when left out, are not checked.
struct StoredRead {
    std::optional<std::string> accno;
    uint32_t length;
    uint32_t flags;
    std::optional<int> fileIdx;
    int start;
    std::optional<std::string> bases = UNCHECKED;
};

inline void expectStoredReads(SeqCache& store, const std::vector<StoredRead>& want) {
    ASSERT_EQ(store.getNumSequences(), (int)want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE("read id " + std::to_string(i));
        const SeqCacheMetadata& m = store.scmList[i];
        const StoredRead& w = want[i];
        if (w.accno) {
            EXPECT_EQ(accno(store, (int)i), *w.accno);
        }
        EXPECT_EQ(m.length, w.length);
        EXPECT_EQ(m.getFlags(), w.flags);
        if (w.fileIdx) {
            EXPECT_EQ(m.getFileIdx(), *w.fileIdx);
        }
        EXPECT_EQ(m.getStart(), w.start);
        if (w.bases) {
            EXPECT_EQ(storedBases(store, (int)i), *w.bases);
        }
    }
}

inline std::string reverseComplementOf(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : c;
    return r;
}

}  // namespace storetest
