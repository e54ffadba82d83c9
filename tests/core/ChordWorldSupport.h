// A small chord graph for alignment and printing tests: a project context
// (mapping, assembly or none), a read store over FASTA files written for the
// test, references laid into chords and read pieces placed by hand.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Chord.h"
#include "ChordCache.h"
#include "ChordMatrix.h"
#include "ChordTestSupport.h"
#include "Context.h"
#include "InputFile.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqFile.h"
#include "SeqUtil.h"
#include "TestSupport.h"
#include "stringbuffer.h"

namespace chordworld {

enum Kind { NO_CONTEXT, MAPPING, ASSEMBLY };

using chordtest::sb;

// The read's own bases behind an aligned text: the text without gaps,
// reverse-complemented for a reverse piece.
inline std::string readBases(const std::string& aligned, bool reverse) {
    std::string s;
    for (char c : aligned)
        if (c != '-') s += c;
    return reverse ? SeqUtil::reverseComplement(s) : s;
}

struct World {
    testsupport::TempDir dir;
    std::unique_ptr<Context> ctx;
    std::vector<std::unique_ptr<InputFile>> inputs;  // outlive the store's files
    SeqCache* store = nullptr;
    ChordMatrix* matrix = nullptr;
    int fileNo = 0;

    explicit World(Kind kind) {
        if (kind != NO_CONTEXT) {
            ctx.reset(new Context(dir.path(), kind == MAPPING ? "mapping" : "assembly", false, false, false));
            ctx->projectKind = kind == MAPPING ? Context::MAPPING_PROJECT : Context::ASSEMBLY_PROJECT;
        }
        Chord::doStaticInit();
        store = new SeqCache(ctx.get(), true);
        matrix = new ChordMatrix(new ChordCache(), store);
    }
    ~World() { delete matrix; }

    // Appends one FASTA file of entries to the store; returns the first id.
    int addFile(const std::vector<std::pair<std::string, std::string>>& entries, bool refSeq) {
        std::string text;
        std::vector<uint64_t> offsets;
        for (const auto& e : entries) {
            offsets.push_back(text.size());
            text += ">" + e.first + "\n" + e.second + "\n";
        }
        const std::string path = dir.file("in" + std::to_string(fileNo++) + ".fna");
        testsupport::writeFile(path, text);
        inputs.emplace_back(new InputFile(path, InputFile::FASTA_FILE, refSeq));
        const int first = store->getNumSequences();
        SeqFile* file = new SeqFile(inputs.back().get(), nullptr, first, false);
        const uint32_t fileIdx = (uint32_t)store->sfmList.size();
        for (size_t i = 0; i < entries.size(); i++) {
            file->addFileByteOffset(offsets[i]);
            const int id = store->getNumSequences();
            store->scmList.emplace_back((uint32_t)entries[i].second.size(), refSeq ? SeqCacheMetadata::REFSEQ : 0u,
                                        fileIdx, 1);
            store->accnoSet.put(id, entries[i].first.c_str(), (int)entries[i].first.size());
            file->numSeqs++;
            file->numBases += entries[i].second.size();
        }
        file->endOffset = text.size();
        if (refSeq) {
            store->numRefSeq += (int)entries.size();
            store->numRefFiles++;
        }
        store->sfmList.push_back(file);
        store->readStatus.resize(store->scmList.size(), 0);
        return first;
    }

    // A reference laid into chords of at most 800 columns.
    int addRef(const std::string& name, const std::string& bases) {
        const int id = addFile({{name, bases}}, true);
        stringbuffer b = sb(bases);
        matrix->addRefSeq(id, &b);
        return id;
    }

    int addRead(const std::string& name, const std::string& bases) { return addFile({{name, bases}}, false); }

    // Appends one SFF file of reads; each read's stored bases are those
    // between its quality clips. Returns the first id.
    int addSffFile(const std::vector<storetest::SffRead>& reads, int numFlows) {
        storetest::SffImage image;
        image.numFlows = numFlows;
        const std::string path = dir.file("in" + std::to_string(fileNo++) + ".sff");
        testsupport::writeFile(path, image.build(reads));
        inputs.emplace_back(new InputFile(path, InputFile::SFF_INPUT, false));
        inputs.back()->projectFilePath = path;
        const int first = store->getNumSequences();
        SeqFile* file = new SeqFile(inputs.back().get(), nullptr, first, false);
        file->numFlows = numFlows;
        file->flowgramBytes = 2;
        const uint32_t fileIdx = (uint32_t)store->sfmList.size();
        for (size_t i = 0; i < reads.size(); i++) {
            const storetest::SffRead& r = reads[i];
            file->addFileByteOffset(image.offsets[i], (uint32_t)image.sizes[i]);
            const int id = store->getNumSequences();
            const int left = std::max<int>(r.clipQualLeft, 1);
            const int right = r.clipQualRight ? r.clipQualRight : (int)r.bases.size();
            store->scmList.emplace_back((uint32_t)(right - left + 1), 0u, fileIdx, (uint32_t)left);
            store->accnoSet.put(id, r.name.c_str(), (int)r.name.size());
            file->numSeqs++;
            file->numBases += r.bases.size();
        }
        store->sfmList.push_back(file);
        store->readStatus.resize(store->scmList.size(), 0);
        return first;
    }

    // Call once every sequence is in the store.
    void finish() { matrix->constructorPart2(); }

    Chord* chord(int id) { return matrix->getChordCache()->getChord(id); }

    // Places a piece of a read: `aligned` holds one character per column
    // from `offset`; positions from..to in column order (from > to: reverse).
    bool place(int chordId, int offset, int seqId, int from, int to, const std::string& aligned) {
        const int end = from <= to ? to + 1 : to - 1;
        return matrix->addSeqToChord(chord(chordId), offset, (int)aligned.size(), seqId, from, end, sb(aligned),
                                     false);
    }
};

}  // namespace chordworld
