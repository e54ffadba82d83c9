#include "QualTableModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "PhredTableReader.h"

namespace {
// Bin bounds of the six predictors in the order the rescoring computes them;
// the last bound of each is a catch-all. Kept as text so the file and the
// model use the very same numbers.
const std::vector<std::vector<std::string> >& _edges()
{
    static const std::vector<std::vector<std::string> > edges = {
        {"0", "10", "25", "50", "100", "200", "400", "65535"},  // distance from base 35
        {"0.05", "0.1", "0.2", "0.5"},                          // window maximum of base alignment
        {"-0.6", "-0.3", "0", "1"},                             // negated separation score
        {"1", "2", "3", "4", "6", "1000"},                      // homopolymer length
        {"0", "1", "1000"},                                     // previous-cycle signal
        {"0.05", "0.1", "0.5"},                                 // window mean of base alignment
    };
    return edges;
}

const int MIN_QUALITY = 5;

int _quality(const QualTableSpec& spec, const std::vector<double>& v)
{
    double q = spec.qmax;
    q -= std::min(8.0 * v[0] / spec.posScale, 20.0);
    q -= 30.0 * v[1];
    q -= 6.0 * (v[2] + 1.0);
    q -= std::min(2.5 * std::max(v[3] - 1.0, 0.0), 15.0);
    q -= 3.0 * std::min(v[4], 3.0);
    q -= 20.0 * v[5];
    long r = std::lround(q);
    return int(std::max(r, long(MIN_QUALITY)));
}

struct Row {
    std::vector<size_t> bins;
    int quality;
};
}

const std::vector<QualTableSpec>& qualTableSpecs()
{
    static const std::vector<QualTableSpec> specs = {
        {"tuz", 40, 400.0},
        {"mdq", 39, 300.0},
        {"klv", 37, 200.0},
        {"vq20", 35, 100.0},
    };
    return specs;
}

std::string qualTableText(const QualTableSpec& spec)
{
    const std::vector<std::vector<std::string> >& edges = _edges();
    const size_t n = edges.size();
    std::vector<Row> rows;
    std::vector<size_t> bins(n, 0);
    std::vector<double> values(n);
    for (;;) {
        for (size_t k = 0; k < n; ++k)
            values[k] = atof(edges[k][bins[k]].c_str());
        rows.push_back(Row{bins, _quality(spec, values)});
        size_t k = 0;
        while (k < n && ++bins[k] == edges[k].size())
            bins[k++] = 0;
        if (k == n)
            break;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.quality > b.quality; });

    std::ostringstream out;
    out << rows.size() << " rows " << n << " predictors\n";
    for (const Row& row : rows) {
        for (size_t k = 0; k < n; ++k)
            out << edges[k][row.bins[k]] << ' ';
        out << "0 " << row.quality << '\n';
    }
    return out.str();
}

void writeQualTable(const QualTableSpec& spec, std::ostream& out)
{
    std::string text = qualTableText(spec);
    out << text;
    std::istringstream in(text);
    PhredTableBase base;
    PhredTableBase::NullPredictorHandler handler;
    base.ReadPhredTable(in, &handler);
    PhredTableReader table(base);
    table.Compact();
    table.WriteCompacted(out);
}
