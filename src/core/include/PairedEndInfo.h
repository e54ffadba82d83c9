// The paired reads of one read store: libraries, templates (the forward
// and reverse reads of one fragment), the index from read id to template,
// a mate table filled from accession names, and per-library pair distance
// histograms and statistics.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "IntNull.h"
#include "PairedEndLogLibrary.h"

class SeqCache;
class stringbuffer;

class PairedEndInfo {
public:
    enum LibraryType : int32_t { DEFAULT_LIB = 0, SFF_LIB = 1, ILL_PAIRED_END_LIB = 2, ILL_MATE_PAIR_LIB = 3 };

    static constexpr int NUM_SHORT_BINS = 500;  // 100-base bins below 50,000
    static constexpr int NUM_LONG_BINS = 500;   // 1,000-base bins from 50,000
    static constexpr int LONG_DIST = 50000;
    static constexpr int MAX_DIST = 500000;     // distances from here on are ignored

    struct PairedEndLibrary {
        std::string name;
        LibraryType type = DEFAULT_LIB;
        int32_t numPairs = 0;
        int32_t numPairsUsed = 0;
        int32_t numShort = 0;
        int32_t numLong = 0;
        int32_t shortHist[NUM_SHORT_BINS] = {};
        int32_t longHist[NUM_LONG_BINS] = {};
        int32_t rangeMin = 0;
        int32_t rangeMax = 0;
        float avgDist = 0;
        float medianDist = 0;
        float stdDev = 0;
        int32_t matePairLibId = INTNULL;
    };

    struct PairedEndTemplate {
        std::string name;
        int32_t libraryId = INTNULL;
        bool complete = false;
        std::vector<int32_t> forwardIds;
        std::vector<int32_t> reverseIds;
    };

    PairedEndInfo();

    static const char* typeWord(LibraryType type);

    int addLibrary(std::string name, LibraryType type);
    int getLibraryId(std::string name) const;
    int getLibraryId(int seqId) const;
    // 1 for a forward read ('F' or 'f'), 2 for a reverse read.
    int setSeqInfo(int seqId, std::string templateName, char direction, std::string libraryName);
    int getPairOtherId(int seqId) const;
    bool getPairTemplate(int seqId, stringbuffer& name) const;
    void setOtherIds(SeqCache* store);
    // renumber: old id -> (new id, keep).
    void removeSequences(const std::map<int, std::pair<int, bool>>& renumber,
                         const std::vector<std::string>& libraryNames);
    void print() const;

    void addPairDistance(int unused, int libraryId, int distance);
    void clearLibraryDistances();
    void printDist(FILE* out) const;

    // The library file (PairedEndInfoFile.cpp): writeMetadata creates or
    // truncates it; readMetadata appends its libraries and templates and
    // does nothing when the file cannot be opened.
    void writeMetadata(std::string path);
    void readMetadata(std::string path);

    std::vector<PairedEndLibrary> libraries;
    std::vector<PairedEndTemplate> templates;
    std::vector<PairedEndLogLibrary> logLibraries;
    std::map<std::string, int32_t> templateIndex;
    std::map<int32_t, std::pair<int32_t, int32_t>> readIndex;  // read id -> (template id, side 0 F / 1 R)
    std::deque<int32_t> mates;

private:
    void _updateLinearStats(PairedEndLibrary& lib);
    int32_t _readLibraryLine(const char* line);
    void _readTemplateLine(const char* line, int32_t library);
};
