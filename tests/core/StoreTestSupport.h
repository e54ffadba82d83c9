// A read store built by hand over a FASTA file written for the test: one
// record per entry (whole read kept), offsets taken while writing the text.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InputFile.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "TestSupport.h"

namespace storetest {

using Reads = std::vector<std::pair<std::string, std::string>>;  // (name, bases)

inline std::string fastaText(const Reads& reads, std::vector<uint64_t>* offsets = nullptr) {
    std::string text;
    for (const auto& r : reads) {
        if (offsets) offsets->push_back(text.size());
        text += ">" + r.first + "\n" + r.second + "\n";
    }
    return text;
}

// Reads named r0, r1, ... of `len` bases each.
inline Reads numberedReads(int n, int len = 8) {
    Reads reads;
    reads.reserve((size_t)n);
    for (int i = 0; i < n; i++) reads.emplace_back("r" + std::to_string(i), std::string((size_t)len, "ACGT"[i % 4]));
    return reads;
}

struct FastaStore {
    testsupport::TempDir dir;
    std::vector<std::unique_ptr<InputFile>> inputs;  // outlive the store's SeqFiles
    SeqCache store;

    explicit FastaStore(bool unlimited = false, Context* ctx = nullptr) : store(ctx, unlimited) {}

    // Appends the file's reads to the store; names go to the accession set
    // unless storeNames is false (they are then synthesised). start 0 leaves
    // the raw start to be learned on the first re-read.
    SeqFile* addFile(const Reads& reads, const std::string& name = "reads.fna", bool storeNames = true,
                     uint32_t start = 1, InputFile::FileType type = InputFile::FASTA_FILE, bool refSeq = false) {
        std::vector<uint64_t> offsets;
        std::string text;
        if (type == InputFile::FASTQ_FILE) {
            for (const auto& r : reads) {
                offsets.push_back(text.size());
                text += "@" + r.first + "\n" + r.second + "\n+\n" + std::string(r.second.size(), 'I') + "\n";
            }
        } else {
            text = fastaText(reads, &offsets);
        }
        std::string path = dir.file(name);
        testsupport::writeFile(path, text);
        inputs.emplace_back(new InputFile(path, type, refSeq));
        SeqFile* file = new SeqFile(inputs.back().get(), nullptr, store.getNumSequences(), false);
        uint32_t fileIdx = (uint32_t)store.sfmList.size();
        for (size_t i = 0; i < reads.size(); i++) {
            file->addFileByteOffset(offsets[i]);
            int id = store.getNumSequences();
            store.scmList.emplace_back((uint32_t)reads[i].second.size(), refSeq ? SeqCacheMetadata::REFSEQ : 0u,
                                       fileIdx, start);
            if (storeNames) store.accnoSet.put(id, reads[i].first.c_str(), (int)reads[i].first.size());
            file->numSeqs++;
            file->numBases += reads[i].second.size();
        }
        file->endOffset = text.size();
        if (refSeq) {
            store.numRefSeq += (int)reads.size();
            store.numRefFiles++;
        }
        store.sfmList.push_back(file);
        store.readStatus.resize(store.scmList.size(), 0);
        return file;
    }
};

}  // namespace storetest
