// Rescoring of flowgram reads through up to four quality lookup tables, one
// per class of flow count, behind a flat process-wide interface.
#pragma once

#include <string>
#include <vector>

#include "PhredTableReader.h"
#include "SffRead.h"

extern "C" {
// Loads one table for every read; a null or empty path loads the four
// default tables. -1: a file does not exist; 1: a file could not be opened;
// 0: loaded.
int qualCreateProxy(const char* path);
// Loads up to four tables (default, mdq, klv, vq20); an empty first path
// loads the four default tables.
int qualCreateProxy2(const char* defaultPath, const char* mdqPath, const char* klvPath, const char* vq20Path);
// Rewrites quals[0..numBases) from the flow signals; flowIndex holds each
// base's 1-based flow. Returns 0; without tables the qualities stay as they are.
int qualRescoreRead(int numFlows, int numBases, const char* bases, unsigned char* quals, const int* flowgram,
                    const int* flowIndex);
int qualDeleteProxy();
}

class QualValProxy {
public:
    enum { DEFAULT_SLOT = 0, MDQ_SLOT = 1, KLV_SLOT = 2, VQ20_SLOT = 3, NUM_SLOTS = 4 };

    QualValProxy();
    ~QualValProxy();
    QualValProxy(const QualValProxy&) = delete;
    QualValProxy& operator=(const QualValProxy&) = delete;

    // Fills the four slots (null or empty paths 1 to 3 leave theirs empty);
    // 1 on success, 0 when a table file could not be opened.
    int setReader(const char* path0, const char* path1, const char* path2, const char* path3);
    // Quality of one predictor vector from the table of the read's class, or
    // -1 when no table is loaded for it.
    int lookupQV(std::vector<float>& predictors, bool mdqClass, bool klvClass, bool vq20Class);
    void deleteReader();

    // The table a read of each class uses: its own slot when filled, else
    // slot 0; null when that is empty too.
    const PhredTableReader* tableFor(bool mdqClass, bool klvClass, bool vq20Class) const;
    const PhredTableReader* slot(int i) const { return m_readers[i]; }

    void rescoreRead(int numFlows, int numBases, const char* bases, unsigned char* quals, const int* flowgram,
                     const int* flowIndex);

    // "<prefix>/config/qualityScoreLookup_<word>.dat" for slot i, the prefix
    // being the parent of the running program's directory.
    static std::string defaultTablePath(int slot);
    static std::string installPrefix(const std::string& programPath);

private:
    PhredTableReader* _load(const char* path);

    PhredTableReader* m_readers[NUM_SLOTS];
    // Per-read buffers, reused so that rescoring allocates nothing once they
    // have grown to the longest read.
    std::vector<char> m_bases;
    std::vector<unsigned char> m_quals;
    std::vector<uint16_t> m_flows;
    std::vector<uint16_t> m_flowNums;
    std::vector<float> m_predictors;
    SffRead m_read;
};
