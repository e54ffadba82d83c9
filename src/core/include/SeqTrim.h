// The read trimmer: decides clip points for every read on its way into the
// read store (quality, flow-signal droop, N runs, 3' primers, adaptors and
// vector) and never changes a base. Positions are 1-based and inclusive,
// except for trimAndScreenNs (0-based start, exclusive end).
//
// Its sequence databases are private read stores searched through seed
// tables and overlappers. A group (store, seed tables, overlappers, oligo
// lists) is wholly absent or wholly built: the built-in ones on first need,
// the user ones by initVectorDatabase.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DiffAlign.h"
#include "stringbuffer.h"

class Context;
class InputFile;
class Logger;
class Overlapper;
class SeedTable;
class SeqCache;
class Sequence;

class SeqTrim {
public:
    // Copies the database paths and mode flags from ctx; loads nothing.
    explicit SeqTrim(Context* ctx);
    ~SeqTrim();
    SeqTrim(const SeqTrim&) = delete;
    SeqTrim& operator=(const SeqTrim&) = delete;

    // Base k of seq has quality qual[k - 1]. Returns (left, right), or
    // (R, R) when the kept part would hold 5 bases or fewer.
    std::pair<int, int> doQualityTrimming(const char* seq, const unsigned char* qual, int left, int right,
                                          int threshold);
    // The same over a read's clip range; positions are in its full bases.
    std::pair<int, int> doQualityTrimming(Sequence* read, int threshold);
    // flows[k - 1] is the cumulative flow of base k; returns the new right.
    int doDroopTrimming(const char* seq, const int* flows, int left, int right);
    // (first kept index, exclusive end); an empty range screens the read.
    std::pair<int, int> trimAndScreenNs(const stringbuffer& bases);
    // Both return the new right end, never below left.
    int doPrimerTrimming(const char* seq, int left, int right);
    int doIlluminaPrimerTrimming(const char* seq, int left, int right);
    // right -1 stands for the last base. Returns (L, R); L == R screens the
    // read, and L may exceed R when hits cover all of it.
    std::pair<int, int> doVectorTrimming(int seqId, const stringbuffer& bases, bool paired, int right);

    // True when the read holds a paired-end linker or is mostly vector.
    bool doPairedEndChecking(const stringbuffer& bases);
    // Debugging aid: appends the read to "trimmedReads.fna".
    void checkForLinkers(const char* name, const stringbuffer& bases);

    // Logs a warning for each sequence that many reads of [firstId, endId)
    // start with (5') or end with (3').
    void doPrimerWarning(SeqCache* store, int firstId, int endId);

    // (Re)loads the user trimming and screening databases; returns true.
    bool initVectorDatabase();
    // Releases the user databases.
    void cleanOverlaps();

    // Builders of the built-in databases; each runs at most once.
    void initIlluminaVecDatabase();
    void initTellarinVecDatabase();
    void initCdnaVecDatabase();
    void initPairedVecDatabase();

    Context* context;  // not owned
    Logger* logger;    // not owned; null when the Context had none at construction

    SeqCache* vecSeqCache;
    SeedTable* vecSeedTable;
    SeedTable* vecSmallSeedTable;
    Overlapper* vecOverlapper;
    Overlapper* vecSmallOverlapper;
    std::vector<std::string> vecOligos;  // each short sequence, then its reverse complement
    std::vector<DiffAlign*> vecOligoStartAligns;
    std::vector<DiffAlign*> vecOligoEndAligns;

    SeqCache* screenSeqCache;
    SeedTable* screenSeedTable;
    SeedTable* screenSmallSeedTable;
    Overlapper* screenOverlapper;
    Overlapper* screenSmallOverlapper;

    std::string vectorDatabasePath;
    std::string screeningDatabasePath;
    std::vector<std::string> primerSeqs;

    SeqCache* pairedVecSeqCache;
    SeedTable* pairedVecSeedTable;
    SeedTable* pairedVecSmallSeedTable;
    Overlapper* pairedVecOverlapper;
    Overlapper* pairedVecSmallOverlapper;
    std::vector<std::string> pairedOligos;
    std::vector<DiffAlign*> pairedOligoStartAligns;
    std::vector<DiffAlign*> pairedOligoEndAligns;

    bool tellarinMode;
    SeqCache* tellarinVecSeqCache;
    SeedTable* tellarinVecSeedTable;
    SeedTable* tellarinVecSmallSeedTable;
    Overlapper* tellarinVecOverlapper;
    Overlapper* tellarinVecSmallOverlapper;

    bool cdnaMode;
    SeqCache* cdnaSeqCache;
    SeedTable* cdnaSmallSeedTable;
    Overlapper* cdnaSmallOverlapper;

    SeqCache* illVecSeqCache;
    SeedTable* illVecSmallSeedTable;
    Overlapper* illVecSmallOverlapper;

private:
    // Steps back from right over trailing Ns, and over any base with an N
    // just before it, staying above left.
    static int _skipNTail(const char* seq, int left, int right);
    // Runs one overlapper on the read and appends its hits to hits.
    void _addOverlaps(Overlapper* overlapper, SeqCache* store, int queryId, const stringbuffer& bases,
                      std::vector<std::vector<DiffAlign*> >& overlapsVec, std::vector<DiffAlign*>& hits);
    // Searches the short oligos at both read ends; good matches join hits.
    void _addOligoHits(const stringbuffer& bases, const std::vector<std::string>& oligos,
                       const std::vector<DiffAlign*>& startAligns, const std::vector<DiffAlign*>& endAligns,
                       std::vector<DiffAlign*>& hits);

    // The descriptions of the user database files; their stores keep
    // pointers to them but do not own them.
    InputFile* vecDatabaseFile = nullptr;
    InputFile* screenDatabaseFile = nullptr;

    // Working storage reused from read to read. Hits are borrowed from the
    // overlappers and the oligo alignment lists.
    stringbuffer rawseq;
    DiffAlign primerAlign;
    std::vector<DiffAlign*> overlaps;
    std::vector<std::vector<DiffAlign*> > overlapsVec;
    std::vector<DiffAlign*> illOverlaps;
    std::vector<std::vector<DiffAlign*> > illOverlapsVec;
    stringbuffer seqStr;
    std::vector<DiffAlign*> pairedHits;
    std::vector<std::vector<DiffAlign*> > pairedOverlapsVec;
};
