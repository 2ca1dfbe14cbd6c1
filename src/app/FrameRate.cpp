#include "app/FrameRate.h"

#include <iomanip>
#include <locale>
#include <sstream>

FrameRateUpdate updateFrameRate(double seconds, int frameCount) {
    if (seconds < 1.0) {
        return {false, std::string()};
    }
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(1) << frameCount / seconds << " FPS";
    return {true, text.str()};
}
