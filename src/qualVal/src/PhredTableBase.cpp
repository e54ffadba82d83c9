/*
 * Reads a table's header and rows, maps predictor values to bins and flattens a combination of
 * bins into one cube index, predictor 0 varying fastest.
 */
#include "PhredTableBase.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace {
// Far beyond any real table, small enough that rows * columns cannot wrap.
const long long MAX_PREDICTORS = 4096;
const size_t ROW_RESERVE_LIMIT = 1 << 16;
}

void PhredTableBase::ReadPhredTable(std::istream& in, PredictorParameterHandler* /*handler*/)
{
    long long rowCount = 0, predictorCount = 0;
    std::string word1, word2;
    in >> rowCount >> word1 >> predictorCount >> word2;
    // The two header words are read and not checked; the rest of the header line is skipped.
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    m_table.clear();
    if (!in.good() || rowCount < 1 || predictorCount < 1 || predictorCount > MAX_PREDICTORS) {
        in.setstate(std::ios::failbit);
        return;
    }
    // Each row holds the predictor bounds, one carried value and the quality.
    const size_t columns = size_t(predictorCount) + 2;
    // The row count comes from the file: grow with the rows actually read
    // rather than trusting it for one big allocation.
    m_table.reserve(std::min<size_t>(size_t(rowCount), ROW_RESERVE_LIMIT));
    for (long long r = 0; r < rowCount; ++r) {
        m_table.emplace_back(columns);
        std::vector<float>& row = m_table.back();
        for (size_t c = 0; c < columns; ++c)
            in >> row[c];
        // A short or unreadable row ends the read with the stream failed and the rows so far kept;
        // callers check the stream.
        if (!in.good())
            return;
    }
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

void PhredTableBase::ToBins(const std::vector<float>& values, std::vector<unsigned>& bins) const
{
    assert(int(values.size()) == npredictors());
    // bins must already hold a slot per predictor; only it is written.
    for (size_t i = 0; i < values.size() && i < m_binMaps.size(); ++i)
        bins[i] = BinOf(m_binMaps[i], values[i]);
}

uint64_t PhredTableBase::FindTuple(const std::vector<unsigned>& indices,
                                   const std::vector<unsigned>& dimensions) const
{
    assert(indices.size() == dimensions.size());
    uint64_t index = 0, stride = 1;
    for (size_t i = 0; i < indices.size(); ++i) {
        // Example: bins {2, 1} in dimensions {4, 3} give 2 + 1 * 4 = 6.
        index += uint64_t(indices[i]) * stride;
        stride *= dimensions[i];
    }
    return index;
}

bool PhredTableBase::isInited() const
{
    // The base class reports -1 predictors, so it is never inited by itself.
    return npredictors() >= 1 && m_binMaps.size() == size_t(npredictors());
}
