/*
 * Fits normal distributions' cutoffs and overlap. ComputeCutoffs places a cutoff between each
 * neighbouring pair through OptimalCutoff, QuadraticFunction solves the case where weighted
 * densities must be equated, and GetDistances measures a value against every distribution in
 * standard deviations.
 */
#include "EvaluateFlow.h"

#include <cassert>
#include <cmath>
#include <limits>

void EvaluateFlow::ComputeCutoffs(const std::vector<normal_distribution>& dists,
                                  std::vector<double>& cutoffs)
{
    const size_t s = dists.size();
    assert(s > 1);
    cutoffs.resize(s);
    for (size_t i = 0; i + 1 < s; ++i)
        cutoffs[i] = OptimalCutoff(dists[i], dists[i + 1], 1.0);
    // The last distribution has no right neighbour: mirror the previous
    // cutoff about its mean.
    double lastMu = dists[s - 1].mu_;
    // Example: means 0 and 100 with cutoff 25 give a last cutoff of 100 + 75 = 175.
    cutoffs[s - 1] = lastMu + (lastMu - cutoffs[s - 2]);
}

float EvaluateFlow::OverlapScore(std::vector<normal_distribution>& dists)
{
    assert(dists.size() == 2);
    float m0 = dists[0].mu_, m1 = dists[1].mu_;
    float s0 = dists[0].sigma_, s1 = dists[1].sigma_;
    if (m1 == 0.0f)
        return 0.0f;
    // Example: m0 10, s0 5, m1 100, s1 15 gives (100 - 10 - 15 - 5) / 100 = 0.7; the score turns
    // negative once the one-sigma ranges overlap.
    return (m1 - m0 - s1 - s0) / m1;
}

std::pair<double, double> QuadraticFunction::solutions() const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (a_ != 0.0) {
        double disc = b_ * b_ - 4.0 * a_ * c_;
        if (disc < 0.0)
            return std::make_pair(nan, nan);
        double root = std::sqrt(disc);
        return std::make_pair((-b_ - root) / (2.0 * a_), (root - b_) / (2.0 * a_));
    }
    // With no square term the equation is linear, so both roots are its one root.
    if (b_ != 0.0)
        return std::make_pair(-c_ / b_, -c_ / b_);
    if (c_ != 0.0)
        return std::make_pair(nan, nan);
    // All coefficients zero make every t a root; 0 is returned for both.
    return std::make_pair(0.0, 0.0);
}

double OptimalCutoff(const normal_distribution& d1, const normal_distribution& d2, double ratio)
{
    double m1 = d1.mu_, s1 = d1.sigma_, m2 = d2.mu_, s2 = d2.sigma_;
    assert(s1 >= 0.0 && s2 >= 0.0 && m1 < m2);
    // A zero sigma leaves no density to compare, so the means are weighted by the ratio instead.
    if (s1 == 0.0 || s2 == 0.0)
        return (m2 + ratio * m1) / (ratio + 1.0);
    // Equal weights reduce to means weighted by the other sigma: 0 with sigma 10 and 100 with
    // sigma 30 give 1000 / 40 = 25, nearer the narrower one.
    if (ratio == 1.0)
        return (s1 * m2 + s2 * m1) / (s1 + s2);
    // Where the two weighted densities cross.
    double k = (s1 * s1) / (s2 * s2);
    QuadraticFunction f(1.0 - k, -2.0 * (m1 - k * m2), m1 * m1 - k * m2 * m2 - std::log(ratio) * s1 * s1);
    std::pair<double, double> r = f.solutions();
    if (r.first >= m1 && r.first <= m2)
        return r.first;
    if (r.second >= m1 && r.second <= m2)
        return r.second;
    // Neither root lies between the means.
    return std::numeric_limits<double>::quiet_NaN();
}

double MahalanobisDistance(double x, double mu, double sigma)
{
    return std::fabs(x - mu) / sigma;
}

void GetDistances(double x, const std::vector<normal_distribution>& dists, std::vector<double>& out)
{
    out.resize(dists.size());
    for (size_t i = 0; i < dists.size(); ++i)
        out[i] = MahalanobisDistance(x, dists[i].mu_, dists[i].sigma_);
}
