/*
 * Accumulates named timings: start stamps the processor clock and wall time, stop adds the elapsed
 * amounts and a call count, and merge folds another Timer's totals in.
 */
#include "Timer.h"

#include <sys/time.h>

#include <ctime>

void Timer::start(const std::string& name) {
    // operator[] creates the entry on first use, and a second start before stop simply overwrites
    // the stamps.
    TimerStats& s = stats_[name];
    s.startClock = static_cast<int32_t>(clock());
    timeval now;
    gettimeofday(&now, nullptr);
    s.startSeconds = static_cast<int32_t>(now.tv_sec);
    s.startMicros = static_cast<int32_t>(now.tv_usec);
}

void Timer::stop(const std::string& name) {
    const int32_t stopClock = static_cast<int32_t>(clock());
    timeval now;
    gettimeofday(&now, nullptr);
    auto it = stats_.find(name);
    // A stop for a name never started is ignored.
    if (it == stats_.end()) return;
    TimerStats& s = it->second;
    s.calls++;
    s.processorTime += stopClock - s.startClock;
    s.wallTime += elapsedMillis(s.startSeconds, s.startMicros, static_cast<int32_t>(now.tv_sec),
                                static_cast<int32_t>(now.tv_usec));
}

int32_t Timer::elapsedMillis(int32_t startSec, int32_t startMicros, int32_t stopSec, int32_t stopMicros) {
    int32_t startMs = startMicros / 1000;
    int32_t stopMs = stopMicros / 1000;
    // Borrows a second when the millisecond part wrapped: start 5 s 900 ms and stop 7 s 100 ms
    // give stopMs 1100 and stopSec 6, so 1000 + 200 = 1200 ms.
    if (stopMs < startMs) {
        stopMs += 1000;
        stopSec -= 1;
    }
    return (stopSec - startSec) * 1000 + (stopMs - startMs);
}

float Timer::getSeconds(const std::string& name) const {
    auto it = stats_.find(name);
    if (it == stats_.end()) return -1;
    // processorTime counts clock() ticks, and POSIX fixes CLOCKS_PER_SEC at one million, so this
    // is seconds; unknown names give -1.
    return static_cast<float>(it->second.processorTime) / 1000000.0f;
}

void Timer::merge(const Timer* other) {
    for (const auto& entry : other->stats_) {
        // Only totals are added; the other Timer's start stamps are not carried over.
        TimerStats& s = stats_[entry.first];
        s.calls += entry.second.calls;
        s.processorTime += entry.second.processorTime;
        s.wallTime += entry.second.wallTime;
    }
}

void Timer::dumpTimes(FILE* out) const {
    if (!out) return;
    fprintf(out, "Timer Results:\n");
    for (const auto& entry : stats_) {
        const TimerStats& s = entry.second;
        const float ticks = static_cast<float>(s.processorTime);
        const float seconds = ticks / 1000000.0f;
        // 0 calls gives 0 / 0 on purpose: the line shows the name was started but never stopped.
        const float msPerCall = ticks / static_cast<float>(s.calls) / 1000000.0f * 1000.0f;
        const float wallSeconds = static_cast<float>(s.wallTime) / 1000.0f;
        fprintf(out, "   %s:  %.1f secs, %d calls, %.2f msecs/call, %.1f wallclock secs\n", entry.first.c_str(),
                seconds, s.calls, msPerCall, wallSeconds);
    }
    fprintf(out, "\n");
}
