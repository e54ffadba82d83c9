// A Phred lookup table: rows of per-predictor upper bounds with a quality,
// and the mapping of predictor values to bins (the distinct bounds).
#pragma once

#include <algorithm>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "PredictorParameterHandler.h"

class PhredTableBase {
public:
    class NullPredictorHandler : public PredictorParameterHandler {
    public:
        std::string GetPredictorParameters() const override { return std::string(); }
        void SetPredictorParameters(const std::string&) override {}
    };

    struct FloatMap {
        std::vector<float> edges;  // distinct bounds of one predictor, ascending
        uint32_t lastIndex = 0;    // edges.size() - 1
    };

    PhredTableBase() {}
    PhredTableBase(const PhredTableBase& other) = default;
    virtual ~PhredTableBase() {}
    virtual int npredictors() const { return -1; }

    // Reads the header line and the rows of a table file. A header whose
    // counts cannot describe a table marks the stream failed.
    void ReadPhredTable(std::istream& in, PredictorParameterHandler* handler);

    // Bin of a value: the first edge not below it, capped at the last edge.
    static unsigned BinOf(const FloatMap& map, float v);
    // Bin of each value.
    void ToBins(const std::vector<float>& values, std::vector<unsigned>& bins) const;
    // Cube index of a bin combination, predictor 0 varying fastest.
    uint64_t FindTuple(const std::vector<unsigned>& indices, const std::vector<unsigned>& dimensions) const;

    bool isInited() const;

    const std::vector<std::vector<float> >& Rows() const { return m_table; }
    const std::vector<uint32_t>& Dimensions() const { return m_dimensions; }
    const std::vector<FloatMap>& BinMaps() const { return m_binMaps; }

protected:
    // Each row: npredictors() bounds, one carried unused value, the quality.
    std::vector<std::vector<float> > m_table;
    std::vector<uint32_t> m_dimensions;
    std::vector<FloatMap> m_binMaps;
};

inline unsigned PhredTableBase::BinOf(const FloatMap& map, float v)
{
    // Few edges are counted without branches: the comparisons of a binary
    // search over them mispredict on nearly every base.
    const size_t n = map.edges.size();
    unsigned bin;
    if (n <= 16) {
        bin = 0;
        const float* e = map.edges.data();
        for (size_t i = 0; i < n; ++i)
            bin += unsigned(e[i] < v);
    } else {
        bin = unsigned(std::lower_bound(map.edges.begin(), map.edges.end(), v) - map.edges.begin());
    }
    return bin < map.lastIndex ? bin : map.lastIndex;
}
