// The chord graph of one project: every chord (in a ChordCache) and, for
// every sequence of the read store, the chain of chord nodes that lays the
// sequence into the chords, linked through seqNext in ascending sequence
// position. In assembly projects every pair of consecutive nodes whose
// positions join is recorded on the edge between the chord ends it crosses;
// mapping projects keep no edges.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Chord.h"
#include "ChordCache.h"
#include "stringbuffer.h"

class Context;
class SeedTable;
class SeqCache;
class SeqRegions;

// Load order of the state-file readers: by sequence id, then by seqStart.
bool ChordNodeSortFn(ChordNodePtr a, ChordNodePtr b);

class ChordMatrix {
public:
    // Bases per chord when a reference is laid in.
    static constexpr int REF_PIECE_LEN = 800;
    // ".cmm"
    static constexpr uint32_t STATE_MAGIC = 0x2E636D6D;
    static constexpr int STATE_VERSION = 3;
    static constexpr int STATE_HEADER_SIZE = 24;

    typedef std::vector<std::pair<int, uint64_t> > ChordOffsets;

    // Owns both: the destructor deletes the cache and the store.
    ChordMatrix(ChordCache* cache, SeqCache* store);
    ~ChordMatrix();
    ChordMatrix(const ChordMatrix&) = delete;
    ChordMatrix& operator=(const ChordMatrix&) = delete;

    // Sizes seqList to the read store's sequence count; call once the store
    // holds every sequence, after the references were added.
    void constructorPart2();

    ChordCache* getChordCache() const { return chordCache; }
    SeqCache* getSeqCache() const { return seqCache; }
    Context* getContext() const { return context; }
    bool keepsEdges() const;
    bool isAssemblyProject() const;

    // ---- Chains ----
    ChordNodePtr getSeqList(int seqId) const { return seqList.at(seqId); }
    int getSeqListSize() const { return (int)seqList.size(); }
    const std::vector<ChordNodePtr>* getRefListIndex(int seqId) const;
    // The first node of the chain whose last position is at or beyond pos.
    ChordNodePtr getSeqListAtPos(int seqId, int pos) const;
    ChordNodePtr getPreviousNode(ChordNodePtr cn) const;
    bool isSeqStartChordNode(ChordNodePtr cn) const;
    bool isSeqEndChordNode(ChordNodePtr cn) const;
    void removeFromEdges(ChordNodePtr cn);
    void addToEdges(ChordNodePtr cn, bool markDirty);
    void removeFromSeqList(ChordNodePtr cn);

    // ---- Per-sequence metrics ----
    int getSeqNumAligned(int seqId) const;
    int getSeqDiffCnt(int seqId) const;
    int getSeqDiffScore(int seqId) const;
    int getSeqNumDiff(int seqId) const;

    // ---- Reading bases back ----
    // Appends the sequence's bases in ascending position; returns the first
    // and last positions covered, or (INTNULL, INTNULL) for no nodes.
    std::pair<int, int> getSeqFromChords(int seqId, stringbuffer& out) const;
    // Bases of the window start..end (1-based, inclusive) into out; returns
    // the position of the first base written, INTNULL for a bad window.
    int getSeqSubstring(int seqId, int start, int end, stringbuffer& out, bool loadSeq);
    void fillSeqRegions(SeqRegions& regions);

    // ---- Seeds (ChordMatrixSeeds.cpp) ----
    // Seeds every reference (rebuilding from the chords, and storing, the
    // bases of one the store lacks), or every stored sequence marked as seed
    // material and at least the store's short-read length long.
    void generateSeeds(SeedTable* table, bool references);

    // ---- Building ----
    // References come in id order, before constructorPart2.
    void addRefSeq(int seqId, stringbuffer* bases);
    bool addSeqToChord(Chord* chord, int offset, int length, int seqId, int start, int end, const stringbuffer& bases,
                       bool unused);
    bool addToSeqList(int seqId, ChordNodePtr cn);
    void removeChordEdges(Chord* chord);

    // ---- Removing sequences ----
    // Old id -> (new id, keep).
    bool removeSequences(std::map<int, std::pair<int, bool> >& renumber);
    void removeSeqListFromChords(const std::set<int>& seqIds);
    void removeSeqFromChords(int seqId, const std::set<int>& skipChords, bool trimNow);

    // ---- State file ----
    void write(const std::string& path);
    void write_v1_format(const std::string& path);
    void write_v0_format(std::string path);
    void read(const std::string& path);
    void read(const std::string& path, const ChordOffsets& offsets);
    void read_v1_format(const std::string& path, const ChordOffsets& offsets);
    void read_v0_format(std::string path);
    int readNumChords(const std::string& path);
    bool readChordOffsets(const std::string& path, ChordOffsets& offsets);

    // ---- Detangle depths ----
    std::pair<int, int> getDetangleEndDepths(Chord* chord) const;
    int getDetangleDepth(Chord* chord, int col) const;
    void getChordDetangleConsInfo(Chord* chord, int& consensusColumns, int& depthSum, int& columns) const;
    void getChordDetangleConsCols(Chord* chord, stringbuffer& out, std::vector<int>& cols) const;
    void getChordDetangleConsensus(Chord* chord, stringbuffer& out, bool keepAll, bool lowerCase) const;

    // ---- Debug prompt (ChordDebugPrompt.cpp) ----
    // Commands for a person at a terminal, read from `input` until an empty
    // line or its end; returns at once when `input` is a standard input that
    // is no terminal. Command output goes to standard output.
    void ask(FILE* promptStream, FILE* input = stdin);
    // Prints the chord with its alignment and `text`, then reports the
    // failed check through the failure path (the process ends).
    void chordAssert(Chord* chord, bool ok, const char* text);

    // ---- Editing chords (each asserts that the calling thread may modify
    // the chords it changes) ----
    // (seqId, (from column, to column)) per base moved by a realignment.
    typedef std::vector<std::pair<int, std::pair<int, int> > > RealignMoves;
    // Cuts before column offset; mode 0 keeps the left columns in chord, 1 the
    // right ones. Null when nothing is cut, or when a node spanning the offset
    // cannot be split (reported as an internal error; the chord stays whole).
    Chord* splitChord(Chord* chord, int offset, int splitMode, bool unused);
    // True when n more columns fit; otherwise cuts the chord near its middle.
    bool checkAddChordColumn(Chord* chord, int n);
    Chord* divideChord(Chord* chord, std::vector<ChordNodePtr>& nodes);
    void flipChord(Chord* chord);
    void removeChord(Chord* chord);
    void removeNodeFromChords(ChordNodePtr cn);
    void chkEdges(Chord*, bool, bool) {}
    void mergeChordNodes(Chord* chord);
    // Null, with nothing changed, when the joined chord would pass 999 columns.
    Chord* concatChords(Chord* chord, int trimEnd, Chord* nextChord, int trimStart, bool unused);
    // Null, with the graph as it was and every out-pointer null, when the
    // merge is refused.
    Chord* mergeChords(Chord* chord1, int start1, int length1, Chord* chord2, int start2, int length2, bool flip2,
                       bool unused1, bool useDetangleConsensus, bool unused2, Chord** left1, Chord** right1,
                       Chord** left2, Chord** right2, const std::vector<std::pair<int, int> >* unused3);
    // One pass per call; false (and the chord unmarked) once nothing moves.
    bool realignChord(Chord* chord, RealignMoves& moves);
    // Mapping projects: one pass; the mark is left to the caller.
    bool mapRealignChord(Chord* chord, RealignMoves& moves);

private:
    Chord* _promptChord(int id) const;
    Chord* _chordOf(ChordNodePtr cn) const { return chordCache->getChord(cn->getChordId()); }
    int _storedLength(int seqId) const;
    void _appendChain(int seqId, stringbuffer& out, stringbuffer& scratch) const;
    void _printChain(int seqId) const;
    // Fills extended depths and base depths of every column.
    void _detangleDepths(Chord* chord, std::vector<int>& depth, std::vector<int>& baseDepth) const;
    void _readVersioned(FILE* fp, const unsigned char* head8, const ChordOffsets& offsets);
    void _indexRefNode(int seqId, ChordNodePtr cn, int& nextPos, bool& waiting);
    void _linkLoaded(std::vector<ChordNodePtr>& loaded, bool selective);
    void _rebuildRefIndex(int seqId);
    void _checkV1Writable() const;
    void _writeState(const std::string& path, int version);
    void _checkModify(Chord* chord) const;
    // A node is about to leave its chain: drop it from the reference index
    // (or point the entry at the node that absorbed it).
    void _replaceRefNode(ChordNodePtr cn, ChordNodePtr replacement);
    bool _tryMerge(Chord* chord1, int s1, int e1, Chord* chord2, int s2, int e2, bool flip2, bool detangle,
                   stringbuffer& cons1, stringbuffer& cons2);
    void _consensus(Chord* chord, bool detangle, stringbuffer& out) const;

    ChordCache* chordCache;
    SeqCache* seqCache;
    Context* context;
    std::vector<ChordNodePtr> seqList;
    std::map<int, std::vector<ChordNodePtr> > refListIndex;
    std::vector<std::vector<uint64_t> > auxLists;
};
