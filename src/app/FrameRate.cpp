#include "app/FrameRate.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <utility>

std::string formatFixed(double value, int decimals) {
    // C stdio rather than a stream: the program links no iostreams
    // (app/Console.h). printf puts the locale's radix character in; only
    // that differs between locales for "%f".
    char text[512];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result(text, length > 0 ? std::min<std::size_t>(length, sizeof text - 1) : 0);
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0) {
        const std::size_t at = result.find(point);
        if (at != std::string::npos)
            result.replace(at, std::strlen(point), ".");
    }
    return result;
}

FrameRateUpdate updateFrameRate(double seconds, int frameCount) {
    if (seconds < 1.0) {
        return {false, std::string()};
    }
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
