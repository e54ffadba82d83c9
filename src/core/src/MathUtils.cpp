/*
 * Provides statistics helpers. Log-gamma feeds the log binomial and multinomial probabilities and
 * the regularised incomplete beta function, which gives the p-value of a one-sample t-test.
 * vectorStats summarises a float vector, and binarySearch places a value in a sorted one. Products
 * of factorials are formed as sums of logs and exponentiated only at the end, so large counts do
 * not overflow.
 */
#include "MathUtils.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {
const int BETACF_MAX_ITERS = 100;
const double BETACF_EPS = 3e-7;
const double FPMIN = 5.88235294117647e-309;

// Replaces any magnitude below FPMIN with FPMIN, keeping the continued-fraction denominators away
// from zero.
double clampTiny(double v) { return std::fabs(v) < FPMIN ? FPMIN : v; }
}  // namespace

double MathUtils::normalDensity(double x, double mean, double sd) {
    return std::exp(sqr(x - mean) / (-2.0 * sd * sd)) / (sd * 2.506628275);
}

// Lanczos approximation.
double MathUtils::lnfgamma(double x) {
    static const double cof[6] = {76.18009172947146,     -86.50532032941678,    24.01409824083091,
                                  -1.231739572450155,    0.001208650973866179, -5.395239384953e-6};
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (int j = 0; j < 6; j++) ser += cof[j] / (x + 1 + j);
    // Yields ln Γ(x) for x > 0, so lnfgamma(n + 1) is ln n!; for example, lnfgamma(4) is about ln
    // 6.
    return std::log(2.5066282746310007 * ser / x) - tmp;
}

double MathUtils::lnBinomial(int k, int n, double p) {
    // Computes ln of C(n,k)·p^k·(1-p)^(n-k); for example, k=1, n=2, p=0.5 gives ln 0.5. A p of
    // exactly 0 or 1 makes a log term infinite.
    return lnfgamma(n + 1) - lnfgamma(k + 1) - lnfgamma(n - k + 1) + k * std::log(p) + (n - k) * std::log(1 - p);
}

double MathUtils::binomial(int k, int n, double p) { return std::exp(lnBinomial(k, n, p)); }

double MathUtils::lnMultinomial(const std::vector<int>& counts, const std::vector<double>& probs) {
    int total = 0;
    double sum = 0;
    for (size_t i = 0; i < counts.size(); i++) {
        total += counts[i];
        sum += -lnfgamma(counts[i] + 1) + counts[i] * std::log(probs[i]);
    }
    return lnfgamma(total + 1) + sum;
}

double MathUtils::multinomial(const std::vector<int>& counts, const std::vector<double>& probs) {
    return std::exp(lnMultinomial(counts, probs));
}

// Continued fraction of the incomplete beta function (modified Lentz method).
double MathUtils::betacf(double a, double b, double x) {
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1;
    double d = 1.0 / clampTiny(1 - qab * x / qap);
    double h = d;
    for (int m = 1; m <= BETACF_MAX_ITERS; m++) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 / clampTiny(1 + aa * d);
        c = clampTiny(1 + aa / c);
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 / clampTiny(1 + aa * d);
        c = clampTiny(1 + aa / c);
        const double del = d * c;
        h *= del;
        // Stops when a step changes h by a factor within BETACF_EPS of 1. Otherwise it warns after
        // BETACF_MAX_ITERS and returns the last estimate.
        if (std::fabs(del - 1) < BETACF_EPS) return h;
    }
    fprintf(stderr, "Warning: a or b too big, or BETACF_MAX_ITERS too small in MathUtils::betacf()\n");
    return h;
}

double MathUtils::betai(double a, double b, double x) {
    if (x < 0 || x > 1) {
        fprintf(stderr, "Warning: x out of bounds in MathUtils::cbetai()\n");
        return 0;
    }
    double bt = 0;
    if (x != 0 && x != 1)
        bt = std::exp(lnfgamma(a + b) - lnfgamma(a) - lnfgamma(b) + a * std::log(x) + b * std::log(1 - x));
    // The fraction converges quickly only below (a+1)/(a+b+2). Above that point the symmetry
    // I_x(a,b) = 1 - I_{1-x}(b,a) is used instead.
    if (x < (a + 1) / (a + b + 2)) return bt * betacf(a, b, x) / a;
    return 1 - bt * betacf(b, a, 1 - x) / b;
}

void MathUtils::vectorStats(const std::vector<float>& v, Stats<float>& s) {
    const size_t n = v.size();
    // v[0] is read before any check, so v must not be empty.
    s.min = s.max = s.sum = v[0];
    s.minIndex = s.maxIndex = 0;
    float sumSq = v[0] * v[0];
    for (size_t i = 1; i < n; i++) {
        if (v[i] < s.min) {
            s.min = v[i];
            s.minIndex = static_cast<int>(i);
        }
        if (v[i] > s.max) {
            s.max = v[i];
            s.maxIndex = static_cast<int>(i);
        }
        s.sum += v[i];
        sumSq += v[i] * v[i];
    }
    const float nf = static_cast<float>(n);
    s.mean = s.sum / nf;
    if (n <= 1) {
        s.variance = 0;
        s.stdDev = 0;
        return;
    }
    // variance divides by n and stdDev by n-1. For example, {1,3} gives sum 4, sumSq 10, spread 2,
    // variance 1 and stdDev √2.
    const float spread = sumSq - s.sum * s.sum / nf;
    s.variance = spread / nf;
    s.stdDev = std::sqrt(spread / (nf - 1));
}

float MathUtils::oneSampleTTest(const std::vector<float>& v, float mu, float sd, float& pValue) {
    if (v.empty()) {
        fprintf(stderr, "Warning: Both population must be non-empty for one sample t-test\n");
        return -1;
    }
    Stats<float> s;
    vectorStats(v, s);
    // A near-zero sd would make t infinite. The result is then ±FLT_MAX with p 0, or t 0 with p 1
    // when the mean equals mu.
    if (sd < 1e-10f) {
        if (std::fabs(s.mean - mu) < 1e-10f) {
            pValue = 1;
            return 0;
        }
        pValue = 0;
        return s.mean > mu ? FLT_MAX : -FLT_MAX;
    }
    const float n = static_cast<float>(v.size());
    const float t = (s.mean - mu) / (sd / std::sqrt(n));
    const float df = n - 1;
    // Gives the two-sided p-value from the caller's sd, not the sample's, with a = df/2 and b =
    // 1/2.
    pValue = static_cast<float>(betai(df / 2, 0.5, df / (t * t + df)));
    return t;
}

int MathUtils::binarySearch(float x, const std::vector<float>& v) {
    // v must be sorted ascending and non-empty. The result is -1 below v[0], and otherwise the
    // index of the last element not above x. For example, {1,3,5} with x=4 ends with lo 1 and hi
    // 2, and since 4 < 5 the result is 1.
    if (v[0] > x) return -1;
    int lo = 0, hi = static_cast<int>(v.size()) - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (v[mid] < x) lo = mid;
        else hi = mid;
    }
    return x >= v[hi] ? hi : lo;
}
