/*
 * Estimates the density at x with a Gaussian kernel of bandwidth h, summing only sorted values
 * within cutoff·h of x.
 */
#include "KernelEstimator.h"

#include "MathUtils.h"

float KernelEstimator::estimate(float x, float h, const std::vector<float>& values, GaussianKernel<float> kernel) {
    const int n = (int)values.size();
    const float lo = x - kernel.cutoff * h;
    const float hi = x + kernel.cutoff * h;
    int i0 = MathUtils::binarySearch(lo, values);
    if (i0 < 0) i0 = 0;
    int i1 = MathUtils::binarySearch(hi, values);
    if (i1 > n) i1 = n;
    float sum = 0;
    for (int i = i0; i < i1; ++i) sum += (float)MathUtils::normalDensity((x - values[i]) / h, 0.0, 1.0);
    // Normalizes by the count of all values, not only those inside the window.
    return sum / ((float)n * h);
}
