// The overlay's frame rate: frames counted over an interval of at least one
// second, divided by its length, so the text changes about once a second.
#pragma once

#include <string>

struct FrameRateUpdate {
    // True once the interval has lasted a second: `text` then holds the new
    // rate, and the caller starts counting frames and time anew. While false,
    // `text` is empty and the text on screen stays.
    bool reset;
    std::string text;
};

// `seconds` since the last reset and `frameCount` frames since then, the
// current one included. The rate is written with one decimal and " FPS".
FrameRateUpdate updateFrameRate(double seconds, int frameCount);

// `value` with `decimals` digits after a decimal point (printf's "%.*f"),
// a point whatever locale the program has set.
std::string formatFixed(double value, int decimals);

// One frame of the overlay's counting: counts it in `frameCount`, and once
// `seconds` since the last reset reach a second, puts the new rate into
// `text` and starts the count anew. True when the caller's timer must be
// restarted too.
bool countFrame(double seconds, int& frameCount, std::string& text);
