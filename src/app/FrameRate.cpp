/*
 * Keeps no state of its own: the frame count, text and timer belong to the caller, and countFrame
 * changes the first two through its references.
 */
#include "app/FrameRate.h"

#include <cone/math/detail/FloatText.h>

#include <utility>

std::string formatFixed(double value, int decimals) {
    // C stdio rather than a stream: the program links no iostreams
    // (app/Console.h).
    return cone::detail::printfNumber("%.*f", decimals, value);
}

FrameRateUpdate updateFrameRate(double seconds, int frameCount) {
    if (seconds < 1.0) {
        return {false, std::string()};
    }
    // Seconds is at least 1 here, so the division is never by zero; 90 frames in 1.5 seconds give
    // "60.0 FPS".
    return {true, formatFixed(frameCount / seconds, 1) + " FPS"};
}

bool countFrame(double seconds, int& frameCount, std::string& text) {
    ++frameCount;
    FrameRateUpdate update = updateFrameRate(seconds, frameCount);
    if (!update.reset) {
        return false;
    }
    text = std::move(update.text);
    frameCount = 0;
    return true;
}
