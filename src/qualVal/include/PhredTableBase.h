// A Phred lookup table: rows of per-predictor upper bounds with a quality,
// and the mapping of predictor values to bins (the distinct bounds).
#pragma once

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

    // Bin of each value: the first edge not below it, capped at the last.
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
