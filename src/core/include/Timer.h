// Named timers: processor time, wall-clock time and call counts per name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

struct TimerStats {
    int32_t startClock = 0;    // clock() at the last start
    int32_t startSeconds = 0;  // wall clock at the last start
    int32_t startMicros = 0;
    int32_t calls = 0;         // completed stops
    int32_t processorTime = 0; // clock ticks summed over start/stop intervals
    int32_t wallTime = 0;      // milliseconds summed over start/stop intervals
};

// Not locked: each thread keeps its own Timer and merges it afterwards.
class Timer {
public:
    void start(const std::string& name);
    void stop(const std::string& name);
    float getSeconds(const std::string& name) const;
    void merge(const Timer* other);
    void dumpTimes(FILE* out) const;

    // Whole milliseconds between two wall-clock readings, each cut to
    // milliseconds first (so 10.999 s to 11.001 s counts 2 ms).
    static int32_t elapsedMillis(int32_t startSec, int32_t startMicros, int32_t stopSec, int32_t stopMicros);

private:
    std::map<std::string, TimerStats> stats_;
};
