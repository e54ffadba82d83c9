#include "PhredTableReader.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>

#include "QualUtil.h"

namespace {
// Every table is read through this one stream; built on first use so that
// tables can be loaded during static initialisation too.
std::ifstream& _tableStream()
{
    static std::ifstream stream;
    return stream;
}

[[noreturn]] void _cubeReadFailed()
{
    fprintf(stderr, "Error:  could not read compacted table.\n");
    safeExitQV(-1);
}

// Bytes left in the stream, or the largest value when it cannot be told.
uint64_t _bytesLeft(std::istream& in)
{
    std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return std::numeric_limits<uint64_t>::max();
    in.seekg(0, std::ios::end);
    std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1) || end < here)
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(end - here);
}

// Length of the cube of these dimensions, which must fit in what is left of
// the stream; ends the process as a short cube does when it cannot.
uint64_t _cubeLength(const std::vector<uint32_t>& dimensions, std::istream& in, uint64_t& left)
{
    uint64_t len = 1;
    bool fits = in.good();
    for (uint32_t d : dimensions) {
        if (d != 0 && len > std::numeric_limits<uint64_t>::max() / d) {
            fits = false;
            break;
        }
        len *= d;
    }
    left = _bytesLeft(in);
    if (!fits || len > left)
        _cubeReadFailed();
    return len;
}
}

PhredTableReader::PhredTableReader(const std::string& path, bool verbose, PredictorParameterHandler* handler)
{
    std::ifstream& tableStream = _tableStream();
    tableStream.clear();
    tableStream.open(path.c_str(), std::ios::in | std::ios::binary);
    if (!tableStream.good()) {
        tableStream.close();
        tableStream.clear();
        throw -1;
    }
    ReadPhredTable(tableStream, handler);
    // A failed header or row leaves no table to bin: report it as the cube
    // read would, before building anything from it.
    if (!tableStream.good())
        _cubeReadFailed();
    // The bins fix the cube's length. Refuse a file too short to hold it
    // before Init builds its row lists, which grow with bins times rows.
    InitBinMapper();
    std::vector<uint32_t> dimensions;
    for (const FloatMap& map : m_binMaps)
        dimensions.push_back(uint32_t(map.edges.size()));
    uint64_t left;
    _cubeLength(dimensions, tableStream, left);
    Init(verbose);
    ReadCompacted(tableStream);
    tableStream.close();
    tableStream.clear();
}

PhredTableReader::PhredTableReader(const PhredTableBase& table) : PhredTableBase(table)
{
    Init(false);
}

int PhredTableReader::npredictors() const
{
    if (m_table.empty())
        return -1;
    return int(m_table[0].size()) - 2;
}

void PhredTableReader::InitBinMapper()
{
    assert(!m_table.empty());
    m_binMaps.clear();
    const int n = npredictors();
    for (int k = 0; k < n; ++k) {
        FloatMap map;
        map.edges.reserve(m_table.size());
        for (const std::vector<float>& row : m_table)
            map.edges.push_back(row[k]);
        std::sort(map.edges.begin(), map.edges.end());
        map.edges.erase(std::unique(map.edges.begin(), map.edges.end()), map.edges.end());
        map.lastIndex = uint32_t(map.edges.size() - 1);
        m_binMaps.push_back(map);
    }
}

void PhredTableReader::Init(bool verbose)
{
    InitBinMapper();
    assert(!m_table.empty());
    const int n = npredictors();
    m_maxValues.assign(n, 0.0f);
    m_firstRows.assign(n, std::vector<int>());
    m_rowLists.assign(n, std::vector<std::vector<int> >());
    m_dimensions.assign(n, 0);
    for (int k = 0; k < n; ++k) {
        const std::vector<float>& edges = m_binMaps[k].edges;
        m_dimensions[k] = uint32_t(edges.size());
        m_maxValues[k] = edges.back();
        m_firstRows[k].assign(edges.size(), -1);
        m_rowLists[k].assign(edges.size(), std::vector<int>());
        for (size_t b = 0; b < edges.size(); ++b) {
            for (size_t r = 0; r < m_table.size(); ++r) {
                if (edges[b] <= m_table[r][k]) {
                    if (m_firstRows[k][b] < 0)
                        m_firstRows[k][b] = int(r);
                    m_rowLists[k][b].push_back(int(r));
                }
            }
        }
    }
    if (!verbose)
        return;
    for (int k = 0; k < n; ++k) {
        for (int first : m_firstRows[k])
            std::cout << first << '\t';
        std::cout << '\n';
        const std::vector<std::vector<int> >& lists = m_rowLists[k];
        for (size_t i = 0; i < lists[0].size(); ++i) {
            for (const std::vector<int>& list : lists)
                if (i < list.size())
                    std::cout << list[i] << '\t';
            std::cout << '\n';
        }
    }
}

void PhredTableReader::_clamp(std::vector<float>& values) const
{
    const size_t n = std::min(values.size(), m_maxValues.size());
    for (size_t i = 0; i < n; ++i)
        if (values[i] > m_maxValues[i])
            values[i] = m_maxValues[i];
}

int PhredTableReader::CompactLookup(std::vector<float>& values) const
{
    // One binary search per predictor and one cube byte: this runs once per
    // base of every rescored read, so it allocates nothing.
    assert(int(values.size()) == npredictors());
    const size_t n = std::min(values.size(), m_binMaps.size());
    uint64_t index = 0, stride = 1;
    for (size_t i = 0; i < n; ++i) {
        const FloatMap& map = m_binMaps[i];
        float v = values[i];
        if (v > m_maxValues[i])
            values[i] = v = m_maxValues[i];
        index += uint64_t(BinOf(map, v)) * stride;
        stride *= m_dimensions[i];
    }
    if (index >= m_compacted.size())
        return 0;  // no cube yet (a copied table before Compact)
    return m_compacted[index];
}

int PhredTableReader::_firstMatch(const std::vector<float>& values, size_t startRow) const
{
    const size_t n = values.size();
    for (size_t r = startRow; r < m_table.size(); ++r) {
        const std::vector<float>& row = m_table[r];
        size_t k = 0;
        while (k < n && values[k] <= row[k])
            ++k;
        if (k == n)
            return int(row.back());
    }
    return 0;
}

int PhredTableReader::FastLookup(std::vector<float>& values) const
{
    assert(!m_table.empty() && values.size() == m_table[0].size() - 2);
    _clamp(values);
    m_binScratch.resize(values.size());
    ToBins(values, m_binScratch);
    // No earlier row can match: each has a bound below some value.
    int start = 0;
    for (size_t k = 0; k < m_binScratch.size() && k < m_firstRows.size(); ++k)
        start = std::max(start, m_firstRows[k][m_binScratch[k]]);
    return _firstMatch(values, size_t(start));
}

int PhredTableReader::SlowLookup(std::vector<float>& values) const
{
    assert(!m_table.empty() && values.size() == m_table[0].size() - 2);
    _clamp(values);
    return _firstMatch(values, 0);
}

int PhredTableReader::VeryFastLookup(std::vector<float>& values) const
{
    assert(int(values.size()) == npredictors());
    _clamp(values);
    std::vector<unsigned> bins(values.size());
    ToBins(values, bins);
    // Row cursors per predictor; narrowing is unfinished, so they start and
    // stay equal and the first row answers.
    std::vector<int> cursors(values.size(), 0);
    while (!AllEqual(cursors))
        FindNextLines(cursors, m_rowLists, bins);
    if (m_table.empty())
        return 0;
    return int(m_table[0].back());
}

void PhredTableReader::FindNextLines(std::vector<int>&, const std::vector<std::vector<std::vector<int> > >&,
                                     const std::vector<unsigned>&) const
{
}

void PhredTableReader::Compact()
{
    assert(isInited());
    const size_t n = m_dimensions.size();
    std::vector<uint64_t> strides(n);
    uint64_t total = 1;
    for (size_t i = 0; i < n; ++i) {
        strides[i] = total;
        total *= m_dimensions[i];
    }
    m_compacted.assign(total, 0);
    std::vector<float> values(n);
    for (uint64_t j = 0; j < total; ++j) {
        uint64_t rem = j;
        for (size_t i = n; i-- > 0;) {
            uint64_t bin = rem / strides[i];
            rem %= strides[i];
            values[i] = m_binMaps[i].edges[bin];
        }
        m_compacted[j] = (unsigned char)FastLookup(values);
    }
}

void PhredTableReader::ReadCompacted(std::istream& in)
{
    assert(isInited());
    // Dimensions come from the file's rows: prove the cube fits what is left
    // of the file before sizing anything by it.
    uint64_t left;
    const uint64_t len = _cubeLength(m_dimensions, in, left);
    // A stream that cannot tell its size (a pipe) is read in chunks, so that
    // a cube the data never fills is refused before it is allocated whole.
    const uint64_t chunk = left == std::numeric_limits<uint64_t>::max() ? uint64_t(1) << 20 : len;
    m_compacted.clear();
    for (uint64_t have = 0; have < len;) {
        const uint64_t n = std::min(len - have, chunk);
        m_compacted.resize(have + n);
        in.read(reinterpret_cast<char*>(m_compacted.data() + have), std::streamsize(n));
        if (!in.good())
            _cubeReadFailed();
        have += n;
    }
    for (unsigned char& b : m_compacted)
        b = (unsigned char)(b - ZERO_BECOMES_CHAR_0);
}

void PhredTableReader::WriteCompacted(std::ostream& out)
{
    for (unsigned char b : m_compacted)
        out.put(char((unsigned char)(b + ZERO_BECOMES_CHAR_0)));
    out.put('\n');
}
