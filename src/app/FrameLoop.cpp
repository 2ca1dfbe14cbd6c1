#include "app/FrameLoop.h"

#include "app/AppState.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/MainWindow.h"

namespace {

void (*frameFunction)() = nullptr;
void (*shutdownFunction)() = nullptr;

void onAnimationFrame() {
    if (glfwWindowShouldClose(mainWindow)) {
        emscripten_cancel_main_loop();
        shutdownFunction();
        return;
    }
    followCanvas();
    frameFunction();
}

} // namespace

void runFrameLoop(void (*frame)(), void (*shutdown)()) {
    frameFunction = frame;
    shutdownFunction = shutdown;
    // 0 frames per second: at the browser's animation-frame rate. The last
    // argument unwinds main() instead of returning from this call.
    emscripten_set_main_loop(onAnimationFrame, 0, 1);
}

#else

void runFrameLoop(void (*frame)(), void (*shutdown)()) {
    while (!glfwWindowShouldClose(mainWindow)) {
        frame();
    }
    shutdown();
}

#endif
