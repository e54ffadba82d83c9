// Log-scale pair distance statistics of one paired-end library: a 5 %
// trimmed mean and deviation of the log distances, the peak of their kernel
// density, the window within four trimmed deviations of the peak and, from
// it, the shortest and longest distance of a true pair. Computed lazily.
#pragma once

#include <vector>

class PairedEndLogLibrary {
public:
    void addPairDistance(int distance);
    void setTrimPoints();
    void setABPoints();
    void calculateAll();
    int getMeanABBaseDist();

    std::vector<float> logDists;
    float trimMean = 0;
    float trimStdDev = 0;
    float peak = 0;
    int trimStart = 0;
    int trimEnd = 0;
    int aPoint = 0;
    int bPoint = 0;
    float abMean = 0;
    float abStdDev = 0;
    int minTruePairLogThresh = 0;
    int maxTruePairLogThresh = 0;
    bool upToDate = true;
};
