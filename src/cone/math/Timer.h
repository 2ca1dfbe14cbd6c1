// Stopwatch over the monotonic high-resolution counter.
//
// A timer measures from its last start() to its stop(), or to the moment of
// the query while it runs. A timer that was never started measures from the
// counter's origin (count 0). Every query refreshes startTimeMicros and
// endTimeMicros. Results are doubles; a counter frequency of 0 yields 0.
#pragma once

#include <cone/math/Export.h>

#include <cstdint>

namespace cone {

class CONE_MATH_EXPORT Timer {
public:
    Timer();

    void start();
    void stop();

    // Seconds, the same as elapsedSeconds().
    double elapsed();
    double elapsedSeconds();
    double elapsedMillis();
    double elapsedMicros();

private:
    // Lets tests place counts directly instead of waiting on the clock.
    friend struct TimerTestAccess;

    // Takes the end count when running and converts both counts to microseconds.
    void update();

    double startTimeMicros;
    double endTimeMicros;
    std::int32_t stopped;
    std::int64_t frequency;
    std::int64_t startCount;
    std::int64_t endCount;
};

} // namespace cone
