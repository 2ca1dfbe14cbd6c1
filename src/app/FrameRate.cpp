#include "app/FrameRate.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

FrameRateUpdate updateFrameRate(double seconds, int frameCount) {
    if (seconds < 1.0) {
        return {false, std::string()};
    }
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(1) << frameCount / seconds << " FPS";
    return {true, text.str()};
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
