// Statistics functions: densities, log-gamma, binomial and multinomial
// probabilities, the regularized incomplete beta function, summary statistics,
// a one-sample t-test and a binary search. Warnings go to standard error.
#pragma once

#include <vector>

class MathUtils {
public:
    template <typename T>
    struct Stats {
        T sum = 0;
        T mean = 0;
        T max = 0;
        T min = 0;
        T variance = 0;  // population variance (denominator n)
        T stdDev = 0;    // sample standard deviation (denominator n - 1)
        int maxIndex = 0;
        int minIndex = 0;
    };

    template <typename T>
    static T sqr(T x) { return x * x; }

    static double normalDensity(double x, double mean, double sd);
    static double lnfgamma(double x);
    static double binomial(int k, int n, double p);
    static double lnBinomial(int k, int n, double p);
    static double multinomial(const std::vector<int>& counts, const std::vector<double>& probs);
    static double lnMultinomial(const std::vector<int>& counts, const std::vector<double>& probs);
    static double betacf(double a, double b, double x);
    static double betai(double a, double b, double x);
    static void vectorStats(const std::vector<float>& v, Stats<float>& s);
    static float oneSampleTTest(const std::vector<float>& v, float mu, float sd, float& pValue);
    static int binarySearch(float x, const std::vector<float>& v);
};
