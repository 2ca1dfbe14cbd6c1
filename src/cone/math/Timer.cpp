// Timer over std::chrono::steady_clock, the monotonic counter of every
// platform we build on (CLOCK_MONOTONIC in nanoseconds on Linux). Its
// frequency is the clock's period turned into ticks per second.
#include <cone/math/Timer.h>

#include <chrono>

namespace cone {

namespace {

std::int64_t readCounter() {
    return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::int64_t readFrequency() {
    using Period = std::chrono::steady_clock::period;
    return static_cast<std::int64_t>(Period::den / Period::num);
}

} // namespace

Timer::Timer()
    : startTimeMicros(0.0), endTimeMicros(0.0), stopped(0), frequency(readFrequency()),
      startCount(0), endCount(0) {}

void Timer::start() {
    stopped = 0;
    startCount = readCounter();
}

void Timer::stop() {
    stopped = 1;
    endCount = readCounter();
}

void Timer::update() {
    if (stopped == 0) {
        endCount = readCounter();
    }
    // Without a usable frequency there is no time base: report 0 rather
    // than dividing by zero.
    const double microsPerTick = frequency > 0 ? 1000000.0 / static_cast<double>(frequency) : 0.0;
    startTimeMicros = static_cast<double>(startCount) * microsPerTick;
    endTimeMicros = static_cast<double>(endCount) * microsPerTick;
}

double Timer::elapsedMicros() {
    update();
    return endTimeMicros - startTimeMicros;
}

double Timer::elapsedMillis() {
    update();
    return (endTimeMicros - startTimeMicros) * 0.001;
}

double Timer::elapsedSeconds() {
    update();
    return (endTimeMicros - startTimeMicros) * 0.000001;
}

double Timer::elapsed() {
    return elapsedSeconds();
}

} // namespace cone
