// A Phred lookup table read from its file, with the precomputed quality of
// every combination of predictor bins (the compacted cube) for fast lookup.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "PhredTableBase.h"

class PhredTableReader : public PhredTableBase {
public:
    // Added to every cube byte in the file.
    static const int ZERO_BECOMES_CHAR_0 = 48;

    // Reads a table file; throws the integer -1 when it cannot be opened.
    // Any other read failure ends the process.
    PhredTableReader(const std::string& path, bool verbose, PredictorParameterHandler* handler);
    // Copies a table and its bins; the cube stays empty until Compact().
    explicit PhredTableReader(const PhredTableBase& table);
    // Copy through the base constructor above, which rebuilds the bins.
    PhredTableReader(const PhredTableReader&) = delete;
    PhredTableReader& operator=(const PhredTableReader&) = delete;

    int npredictors() const override;

    void Init(bool verbose);
    void InitBinMapper();

    // Lookups clamp `values` to the largest edges in place; values.size()
    // must equal npredictors().
    int CompactLookup(std::vector<float>& values) const;
    int FastLookup(std::vector<float>& values) const;
    int SlowLookup(std::vector<float>& values) const;
    int VeryFastLookup(std::vector<float>& values) const;

    void Compact();
    void ReadCompacted(std::istream& in);
    void WriteCompacted(std::ostream& out);

    void FindNextLines(std::vector<int>& cursors, const std::vector<std::vector<std::vector<int> > >& rowLists,
                       const std::vector<unsigned>& bins) const;

    const std::vector<unsigned char>& Compacted() const { return m_compacted; }

private:
    void _clamp(std::vector<float>& values) const;
    int _firstMatch(const std::vector<float>& values, size_t startRow) const;

    std::vector<std::vector<int> > m_firstRows;              // per predictor, per bin
    std::vector<std::vector<std::vector<int> > > m_rowLists;  // per predictor, per bin
    std::vector<unsigned char> m_compacted;
    std::vector<float> m_maxValues;
    mutable std::vector<unsigned> m_binScratch;  // FastLookup's bins, reused
};
