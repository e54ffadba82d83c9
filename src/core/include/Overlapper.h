// Pairwise alignments of one query at a time against the sequences of one
// seed table: seed hits on both strands, hit windows (runs of hits on one
// subject along one diagonal band), and the extension of the strongest
// windows into accepted difference alignments.
//
// The mode follows the seed table: vector-trim (trimming tables, modes 1 to
// 3), mapping or assembly (mode 0, by project kind). The alignments handed
// back belong to the overlapper's pool and stay valid until its next query.
// One overlapper serves one thread.
#pragma once

#include <string>
#include <vector>

#include "DiffAlign.h"
#include "DiffAlignBuffer.h"
#include "SeedTable.h"
#include "SeqRegions.h"
#include "stringbuffer.h"

class ChimeraGraph;
class ChimeraMgr;
class ChordMatrix;
class Context;
class DiffUtil;
class Logger;
class SeqCache;
class StitchAligner;
class Timer;

// A run of consecutive hits of one strand's sorted hit list.
struct HitWindow {
    int firstHit;
    int numHits;
    int subjId;
};

bool sortHitsFn(const Hit* a, const Hit* b);
bool newSortHitsFn(const Hit* a, const Hit* b);
bool sortWindowsFn(const HitWindow& a, const HitWindow& b);
bool asmSortWindowsFn(const HitWindow& a, const HitWindow& b);
// Orders of a query's alignments in the repair stages; null sorts last.
bool sortOvlpsLenFn(const DiffAlign* a, const DiffAlign* b);  // query start up, then query end down
bool sortOvlpsScoreFn(const DiffAlign* a, const DiffAlign* b);  // score down
bool sortOverlapsAbsQSasc(const DiffAlign* a, const DiffAlign* b);
bool sortOverlapsAbsQEdesc(const DiffAlign* a, const DiffAlign* b);

class Overlapper {
public:
    // A query range [start, end] with a score or difference limit.
    struct FalseOverlap {
        int start;
        int end;
        int limit;
    };

    explicit Overlapper(SeedTable* table);
    ~Overlapper();
    Overlapper(const Overlapper&) = delete;
    Overlapper& operator=(const Overlapper&) = delete;

    // The query entry. Subject bases come from subjectCache when
    // useSeqBasesFlag is set, else from the windows filled by seqCache or
    // chordMatrix. overlapsOut must be empty; false when a mapping query is
    // ambiguous.
    bool findOverlaps(ChordMatrix* chordMatrix, SeqCache* seqCache, int queryId, const stringbuffer& sQuery,
                      std::vector<std::vector<DiffAlign*> >& overlapsOut, Timer* timer);
    // Older entry: hits and windows only, optionally limited to the query
    // range [rangeStart, rangeEnd]; no extension.
    bool findOverlaps(int queryId, const stringbuffer& sQuery, Timer* timer, const char* accno, int fileIdx,
                      int numFiles, int rangeStart, int rangeEnd, bool compress);
    // Fixes the mode and thresholds; once.
    void setThresholds(SeedTable* table);

    // --- Hits and windows.
    bool newMakeHits(int fwdStart, int fwdEnd, int revStart, int revEnd, bool compress);
    void MakeWindows(int strand);
    void newMakeWindows();
    int GetLowerBound(const Hit* hit) const;
    int GetUpperBound(const Hit* hit) const;
    int GetLowerBound(const HitWindow& window) const;
    int GetUpperBound(const HitWindow& window) const;
    bool GetSeqRegions(SeqRegions& regions);
    void deleteHits(int strand);

    // --- Extension and acceptance.
    bool DoExtensions(SeqRegions& regions, std::vector<std::vector<DiffAlign*> >& overlapsOut);
    bool newFindShortOverlaps(SeqRegions& regions);
    bool checkHitWindow(SeqRegions& regions, int strand, HitWindow window);
    bool addToOverlaps(DiffAlign* align, int queryLen);
    bool findShortOverlaps(SeqRegions& regions, int strand);
    void addToFalseList(std::vector<FalseOverlap>& list, int start, int end, int score);

    // --- Repair stages of the mapping and assembly modes.
    bool asmDoExtensions(std::vector<DiffAlign*>& overlaps, std::vector<DiffAlign*>& selfs);
    bool addToSelfOverlaps(DiffAlign* align, int queryLen);
    void addToNewFalseList(std::vector<FalseOverlap>& list, int start, int end, int diffs);
    void ValidateBases(std::vector<std::vector<DiffAlign*> >& aligns);
    void adjustChimerasNew(std::vector<std::vector<DiffAlign*> >& overlapsOut);
    void adjustChimeras(std::vector<std::vector<DiffAlign*> >& overlapsOut);
    void stitchSplits(std::vector<std::vector<DiffAlign*> >& overlapsOut, SeqRegions& regionSet);
    bool isFalseRepeat(const DiffAlign* a, const DiffAlign* b);
    void exonBoundaryCorrection(std::vector<std::vector<DiffAlign*> >& groups);
    void markRepeatException(std::vector<std::vector<DiffAlign*> >& groups);

    // Borrowed and caller-set.
    std::vector<SeedTable*> seedTableList;
    Logger* logger;
    SeqCache* subjectCache;
    bool useSeqBasesFlag;
    bool forwardOnly;
    Timer* timer;

    // Mode and thresholds.
    bool thresholdsSet;
    bool isMapping;
    bool isVectorTrim;
    bool isLargeGenome;
    bool isCdna;
    bool useExonModel;
    bool isCdnaReference;
    int seedLength;
    int seedStep;
    int minSeedCount;
    int minMatchLength;
    bool minLengthIsPercent;
    double minMatchIdentity;
    int matchIdentScore;
    int matchDiffScore;
    int matchUniqueThresh;
    int seedHitLimit;
    int hitPositionLimit;
    float limitScale;

    // Per query.
    int queryId;
    stringbuffer forwardQuery;
    stringbuffer reverseQuery;
    std::vector<Hit*> fwdHits;
    std::vector<Hit*> revHits;
    Hit* fwdHitPool;
    int fwdHitPoolSize;
    Hit* revHitPool;
    int revHitPoolSize;
    std::vector<HitRegion> fwdHitRegions;
    std::vector<HitRegion> revHitRegions;
    std::vector<HitWindow> fwdWindows;
    std::vector<HitWindow> revWindows;
    bool useFwdWindows;
    bool useRevWindows;
    std::vector<DiffAlign*> tmpOvlps;
    std::vector<DiffAlign*> selfOverlaps;
    int bestSelfScore;
    std::vector<FalseOverlap> falseList;
    std::vector<FalseOverlap> newFalseList;
    DiffAlign* bestAlign;
    bool hitLimitReached;
    int windowCountCutoff;
    std::vector<Hit*> windowHits;
    stringbuffer subjectScratch;
    int foundCount;
    stringbuffer accession;

    // Owned.
    DiffAlignBuffer diffAlignBuffer;
    DiffUtil* diffUtil;
    ChimeraGraph* chimeraGraph;
    StitchAligner* stitchAligner = nullptr;  // mapping flag only
    ChimeraMgr* chimeraMgr = nullptr;        // mapping flag only

private:
    void _resetQuery(int id, const stringbuffer& query, Timer* queryTimer);
    void _selectStrand(int strand);
    void _printQueryLine(const char* name, int hits, int windows, int found, int reported);
    void _timerStart(const char* name);
    void _timerStop(const char* name);

    // The strand being processed.
    std::vector<Hit*>* curHits;
    std::vector<HitWindow>* curWindows;
    // The region set of the current query, kept for its buffers; the repair
    // drivers read a split's middle subject bases from it.
    SeqRegions regions;
    std::vector<int> windowCounts;  // scratch of the repeat cutoff
    // Kept per overlapper rather than per process, so that two overlappers
    // never share them: the query last announced in the self log (itself one
    // file per process, written under a lock), and the empty region set of
    // the assembly driver.
    int selfLogQueryId = -1;
    SeqRegions emptyRegions;
};
