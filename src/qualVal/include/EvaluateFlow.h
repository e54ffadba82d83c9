// Normal distributions fitted to flow signals split by cutoffs, the cutoffs
// that best separate neighbouring distributions, and how far two overlap.
#pragma once

#include <cstdint>
#include <cmath>
#include <utility>
#include <vector>

struct normal_distribution {
    float mu_ = 0.0f;     // mean
    float sigma_ = 0.0f;  // standard deviation; both 0 without data
};

class EvaluateFlow {
public:
    // Separation score of a read whose distributions are unusable.
    static const int BAD_MEANS = -1;

    // Fits one distribution per cutoff; cutoff i is the exclusive upper limit
    // of distribution i, and signals not below any cutoff are ignored.
    template <typename It>
    static void CalcDistributions(It first, It last, std::vector<normal_distribution>& dists,
                                  const std::vector<double>& cutoffs);

    static void ComputeCutoffs(const std::vector<normal_distribution>& dists,
                               std::vector<double>& cutoffs);

    // (m1 - m0 - s1 - s0) / m1 for exactly two distributions; 0 when m1 is 0.
    static float OverlapScore(std::vector<normal_distribution>& dists);
};

// a t^2 + b t + c.
class QuadraticFunction {
public:
    QuadraticFunction(double a, double b, double c) : a_(a), b_(b), c_(c) {}
    std::pair<double, double> solutions() const;

private:
    double a_, b_, c_;
};

// The point between d1 and d2 (d1's mean below d2's) where d1 should end.
double OptimalCutoff(const normal_distribution& d1, const normal_distribution& d2, double ratio);

double MahalanobisDistance(double x, double mu, double sigma);
void GetDistances(double x, const std::vector<normal_distribution>& dists, std::vector<double>& out);

template <typename It>
void EvaluateFlow::CalcDistributions(It first, It last, std::vector<normal_distribution>& dists,
                                     const std::vector<double>& cutoffs)
{
    const size_t n = cutoffs.size();
    dists.resize(n);
    // Reads use two cutoffs: fixed arrays keep the common case allocation-free.
    const size_t MAXD = 8;
    uint64_t countFixed[MAXD];
    double sumFixed[MAXD], sumSqFixed[MAXD];
    std::vector<uint64_t> countMore;
    std::vector<double> sumMore, sumSqMore;
    uint64_t* count = countFixed;
    double* sum = sumFixed;
    double* sumSq = sumSqFixed;
    if (n > MAXD) {
        countMore.resize(n);
        sumMore.resize(n);
        sumSqMore.resize(n);
        count = countMore.data();
        sum = sumMore.data();
        sumSq = sumSqMore.data();
    }
    for (size_t i = 0; i < n; ++i) {
        count[i] = 0;
        sum[i] = sumSq[i] = 0.0;
    }
    if (n == 2) {
        // The separation score's case: empty against one-base flows. Whether
        // a signal falls below a cutoff is data, not pattern, so pick the
        // slot without branching; slot 2 collects the ignored signals.
        uint64_t c[3] = {0, 0, 0};
        double s[3] = {0.0, 0.0, 0.0}, q[3] = {0.0, 0.0, 0.0};
        const double c0 = cutoffs[0], c1 = cutoffs[1];
        for (It it = first; it != last; ++it) {
            double v = double(uint16_t(*it));
            size_t i = v < c0 ? 0 : (v < c1 ? 1 : 2);
            ++c[i];
            s[i] += v;
            q[i] += v * v;
        }
        for (size_t i = 0; i < 2; ++i) {
            count[i] = c[i];
            sum[i] = s[i];
            sumSq[i] = q[i];
        }
        first = last;
    }
    for (It it = first; it != last; ++it) {
        double v = double(uint16_t(*it));
        for (size_t i = 0; i < n; ++i) {
            if (v < cutoffs[i]) {
                ++count[i];
                sum[i] += v;
                sumSq[i] += v * v;
                break;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (count[i] == 0) {
            dists[i] = normal_distribution();
            continue;
        }
        dists[i].mu_ = float(sum[i] / double(count[i]));
        double mu = dists[i].mu_;
        double var = sumSq[i] / double(count[i]) - mu * mu;
        // Rounding of the stored mean can push an exact zero slightly below.
        dists[i].sigma_ = float(std::sqrt(var > 0.0 ? var : 0.0));
    }
}
