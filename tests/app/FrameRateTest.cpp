// The overlay's frame-rate update, driven with chosen intervals instead of
// the clock.
#include <gtest/gtest.h>

#include <string>

#include "app/FrameRate.h"

namespace {

struct UpdateCase {
    const char* name;
    double seconds;
    int frameCount;
    bool reset;
    const char* text;
};

const UpdateCase UPDATE_CASES[] = {
    // The timer is never started before the first frame, so that frame
    // measures from the clock's origin: one frame over minutes of uptime.
    {"first frame", 600.0, 1, true, "0.0 FPS"},
    {"exactly one second", 1.0, 60, true, "60.0 FPS"},
    {"one decimal, rounded down", 1.001, 60, true, "59.9 FPS"},
    {"one decimal, rounded up", 25.0, 1499, true, "60.0 FPS"},
    {"a frame longer than a second", 2.5, 1, true, "0.4 FPS"},
    {"many frames", 1.25, 1000, true, "800.0 FPS"},
    {"not yet a second", 0.999, 500, false, ""},
    {"no time at all", 0.0, 1, false, ""},
};

TEST(FrameRate, UpdatesOnceASecondHasPassed) {
    for (const UpdateCase& c : UPDATE_CASES) {
        SCOPED_TRACE(c.name);
        const FrameRateUpdate update = updateFrameRate(c.seconds, c.frameCount);
        EXPECT_EQ(update.reset, c.reset);
        EXPECT_EQ(update.text, c.text);
    }
}

// The count restarts with each update, so every rate covers only the frames
// of its own interval, the updating frame included.
TEST(FrameRate, EachUpdateStartsTheCountAnew) {
    int frameCount = 0;
    std::string text = "0.0 FPS";
    EXPECT_TRUE(countFrame(600.0, frameCount, text));
    EXPECT_EQ("0.0 FPS", text);
    EXPECT_EQ(0, frameCount);

    for (int frame = 1; frame < 30; ++frame) {
        EXPECT_FALSE(countFrame(frame / 30.0, frameCount, text));
    }
    EXPECT_EQ(29, frameCount);
    EXPECT_EQ("0.0 FPS", text) << "the text stays until a second has passed";
    EXPECT_TRUE(countFrame(1.0, frameCount, text));
    EXPECT_EQ("30.0 FPS", text);
    EXPECT_EQ(0, frameCount);

    EXPECT_TRUE(countFrame(2.0, frameCount, text));
    EXPECT_EQ("0.5 FPS", text);
}

} // namespace

// The overlay's lengths and the rate, as "%.*f" writes them, whatever the
// size of the number.
TEST(FrameRate, FixedDecimalsAsPrintfWritesThem) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.0, 3, "1.000"},
        {2.0, 3, "2.000"},
        {0.3333333, 3, "0.333"},
        {0.0005, 3, "0.001"},
        {-1.25, 1, "-1.2"},
        {1e20, 1, "100000000000000000000.0"},
        {59.94, 1, "59.9"},
        {59.95001, 1, "60.0"},
        {12.5, 0, "12"},
        {-0.0, 1, "-0.0"},
        {3.4028234663852886e38, 3, "340282346638528859811704183484516925440.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
}
