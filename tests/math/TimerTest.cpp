// Timer: the interval arithmetic on counts placed directly, and the state
// rules (never started, running, stopped) on the real counter. Nothing here
// sleeps or asserts on how long anything took.
#include <gtest/gtest.h>

#include <cstdint>

#include <cone/math/Timer.h>

namespace cone {

// Test seam declared as a friend of Timer.
struct TimerTestAccess {
    // Places an interval by hand. Setting stopped is essential: a running timer would overwrite
    // the end count with the real counter at the next query.
    static void setCounts(Timer& t, std::int64_t frequency, std::int64_t start, std::int64_t end) {
        t.frequency = frequency;
        t.startCount = start;
        t.endCount = end;
        t.stopped = 1;
    }
    // Changes the frequency alone and leaves the running state as it is, so the timer can still be
    // started and stopped normally afterwards.
    static void setFrequency(Timer& t, std::int64_t frequency) { t.frequency = frequency; }
    static std::int64_t frequency(const Timer& t) { return t.frequency; }
    static std::int64_t startCount(const Timer& t) { return t.startCount; }
    static std::int64_t endCount(const Timer& t) { return t.endCount; }
    static std::int32_t stopped(const Timer& t) { return t.stopped; }
    static double startMicros(const Timer& t) { return t.startTimeMicros; }
    static double endMicros(const Timer& t) { return t.endTimeMicros; }
};

namespace {

using Access = TimerTestAccess;

// Start and end stay 0 until the timer is used, whereas the frequency must already be positive
// because each conversion to microseconds depends on it.
TEST(Timer, ConstructionReadsOnlyTheFrequency) {
    const Timer t;
    EXPECT_GT(Access::frequency(t), 0);
    EXPECT_EQ(Access::startCount(t), 0);
    EXPECT_EQ(Access::endCount(t), 0);
    EXPECT_EQ(Access::stopped(t), 0);
    EXPECT_EQ(Access::startMicros(t), 0.0);
    EXPECT_EQ(Access::endMicros(t), 0.0);
}

TEST(Timer, IntervalArithmetic) {
    // Counts become microseconds through 1000000 / frequency. At 10 MHz a tick is 0.1
    // microseconds, so 30000000 and 32500000 give 3000000 and 3250000, an interval of 250000. An
    // end before the start yields a negative interval, and a frequency of 0 or below yields 0
    // throughout.
    struct {
        const char* name;
        std::int64_t frequency;
        std::int64_t start;
        std::int64_t end;
        double startMicros;
        double micros;
    } const cases[] = {
        {"nanosecond counter", 1000000000, 0, 250000000, 0, 250000},
        {"microsecond counter", 1000000, 1000, 251000, 1000, 250000},
        {"millisecond counter", 1000, 5, 255, 5000, 250000},
        {"performance counter at 10 MHz", 10000000, 30000000, 32500000, 3000000, 250000},
        {"end before start", 1000000, 500, 100, 500, -400},
        {"no counter", 0, 123456, 999999, 0, 0},
        {"negative frequency", -1000, 10, 20, 0, 0},
    };
    for (const auto& c : cases) {
        Timer t;
        Access::setCounts(t, c.frequency, c.start, c.end);
        // This query has to come before the checks of the microsecond fields: setCounts() places
        // just the raw counts, and it is the query that converts them.
        EXPECT_DOUBLE_EQ(t.elapsedMicros(), c.micros) << c.name;
        EXPECT_DOUBLE_EQ(t.elapsedMillis(), c.micros * 0.001) << c.name;
        EXPECT_DOUBLE_EQ(t.elapsedSeconds(), c.micros * 0.000001) << c.name;
        EXPECT_DOUBLE_EQ(t.elapsed(), c.micros * 0.000001) << c.name;
        EXPECT_DOUBLE_EQ(Access::startMicros(t), c.startMicros) << c.name;
        EXPECT_DOUBLE_EQ(Access::endMicros(t), c.startMicros + c.micros) << c.name;
        // A stopped timer never reads the counter again.
        EXPECT_EQ(Access::endCount(t), c.end) << c.name;
    }

    Timer quarter;
    Access::setCounts(quarter, 1000000, 0, 250000);
    EXPECT_DOUBLE_EQ(quarter.elapsedMillis(), 250.0);
    EXPECT_DOUBLE_EQ(quarter.elapsedSeconds(), 0.25);
    EXPECT_DOUBLE_EQ(quarter.elapsed(), 0.25);
}

TEST(Timer, StoppedQueriesRepeat) {
    Timer t;
    t.start();
    t.stop();
    EXPECT_NE(Access::stopped(t), 0);
    // The first query fills in the microsecond fields, so they are saved after it and not directly
    // after stop().
    const double first = t.elapsedMicros();
    const double startMicros = Access::startMicros(t);
    const double endMicros = Access::endMicros(t);
    // Start and stop may fall on the same tick, so 0 is a valid result.
    EXPECT_GE(first, 0.0);
    for (int i = 0; i < 3; ++i) {
        // Exact equality holds because a stopped timer repeats the same arithmetic on unchanged
        // counts.
        EXPECT_EQ(t.elapsedMicros(), first);
        EXPECT_EQ(t.elapsedSeconds(), first * 0.000001);
        EXPECT_EQ(Access::startMicros(t), startMicros);
        EXPECT_EQ(Access::endMicros(t), endMicros);
    }
}

TEST(Timer, RunningQueriesMoveTheEnd) {
    Timer t;
    t.start();
    EXPECT_EQ(Access::stopped(t), 0);
    const std::int64_t started = Access::startCount(t);
    // The returned value is ignored; what matters is the side effect that a query on a running
    // timer stores the current counter as the end.
    t.elapsed();
    const std::int64_t firstEnd = Access::endCount(t);
    t.elapsed();
    EXPECT_GE(firstEnd, started);
    // The counter may not have advanced between two quick calls, so equal ends are allowed. A
    // strict comparison could fail at random.
    EXPECT_GE(Access::endCount(t), firstEnd);
    EXPECT_EQ(Access::startCount(t), started);
}

TEST(Timer, NeverStartedMeasuresFromTheCounterOrigin) {
    Timer t;
    // The start count is still 0, so the result is the counter's whole current value in
    // microseconds, equal to the end itself.
    const double micros = t.elapsedMicros();
    EXPECT_EQ(Access::startMicros(t), 0.0);
    EXPECT_GT(Access::endCount(t), 0);
    EXPECT_EQ(micros, Access::endMicros(t));
}

TEST(Timer, RestartBeginsANewInterval) {
    Timer t;
    t.start();
    t.stop();
    const std::int64_t firstEnd = Access::endCount(t);
    // start() on a stopped timer must clear the stopped state and take a new start count, which on
    // a counter that does not run backwards is no earlier than the previous end.
    t.start();
    EXPECT_EQ(Access::stopped(t), 0);
    EXPECT_GE(Access::startCount(t), firstEnd);
    t.stop();
    EXPECT_GE(t.elapsedMicros(), 0.0);
    // The query just before has already updated both microsecond fields. That matters because the
    // operands of + may be evaluated in either order, and the start could otherwise be read before
    // it is refreshed.
    EXPECT_EQ(Access::startMicros(t) + t.elapsedMicros(), Access::endMicros(t));
}

TEST(Timer, RunningWithoutFrequencyReportsZero) {
    Timer t;
    // Simulates a machine without a usable counter. The result must be 0, not a division by zero,
    // both while running and after stop().
    Access::setFrequency(t, 0);
    t.start();
    EXPECT_EQ(t.elapsed(), 0.0);
    EXPECT_EQ(t.elapsedMillis(), 0.0);
    t.stop();
    EXPECT_EQ(t.elapsedMicros(), 0.0);
}

} // namespace

} // namespace cone
