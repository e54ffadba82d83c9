// Kernel density estimate over ascending values, summing only the values
// within the kernel's cutoff of the point.
#pragma once

#include <vector>

class KernelEstimator {
public:
    template <typename T>
    struct GaussianKernel {
        T cutoff;  // in bandwidths
        explicit GaussianKernel(T c = T(4)) : cutoff(c) {}
    };

    // Density at x with bandwidth h; values must ascend and not be empty.
    static float estimate(float x, float h, const std::vector<float>& values, GaussianKernel<float> kernel);
};
