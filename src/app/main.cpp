// Cone demo: three cones side by side in one 1500 x 500 window, lit per
// fragment; the right one wears the grid texture. Left drag turns them,
// right drag zooms, Space steps the stack count, D cycles fill/line/point,
// Escape quits.
//
// Start-up runs in a fixed order, and only a missing window stops the
// program: every later step's failure leaves its objects empty and the frame
// loop draws with whatever exists.
#include "gpu/GlDialect.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>

#include "app/AppState.h"
#include "app/Console.h"
#include "app/FrameLoop.h"
#include "app/Handlers.h"
#include "app/MainWindow.h"
#include "app/Scene.h"
#include "app/WindowSizeGuard.h"

namespace {

void frame() {
    drawFrame();
    glfwPollEvents();
}

void shutdown() {
    // The font is a global that outlives the context; its GL objects go
    // while the context is still current, so its destructor has nothing
    // left to delete.
    overlayFont.release();
    glfwTerminate();
    printLine("Terminate program");
}

} // namespace

int main(int argc, char** argv) {
    // --- Start-up --------------------------------------------------------
    initAppState();

    glfwInit();
    const char* title = argc > 0 && argv[0] ? argv[0] : "cone-demo";
    mainWindow = createMainWindow(1500, 500, title);
    if (!mainWindow) {
        printLine("[ERROR] Failed to create GLFW window");
        glfwTerminate();
        return EXIT_FAILURE;
    }

    int width = 0;
    int height = 0;
    int fbWidth = 0;
    int fbHeight = 0;
    glfwGetWindowSize(mainWindow, &width, &height);
    glfwGetFramebufferSize(mainWindow, &fbWidth, &fbHeight);
    printLine("GLFW window is created: " + std::to_string(width) + "x" + std::to_string(height) +
              " (Framebuffer: " + std::to_string(fbWidth) + "x" + std::to_string(fbHeight) + ")");

    makeContextCurrent(mainWindow);
    printLine(std::string("OpenGL Version: ") + glString(GL_VERSION));
    printLine(std::string("GLSL Version: ") + glString(GL_SHADING_LANGUAGE_VERSION));

    setupGlState();
    limitWindowSize(width, height, fbWidth, fbHeight);
    initWindowSizeGuard();
    createDrawingObjects();

    glfwSetFramebufferSizeCallback(mainWindow, onFramebufferResize);
    glfwSetKeyCallback(mainWindow, onKey);
    glfwSetMouseButtonCallback(mainWindow, onMouseButton);
    glfwSetCursorPosCallback(mainWindow, onCursorMove);
    glfwSetErrorCallback(onError);

    loadGridTexture();
    setPerspectiveProjection();
    glfwSwapInterval(1);

    // --- Frame loop, then shutdown ----------------------------------------
    runFrameLoop(frame, shutdown);
    return EXIT_SUCCESS;
}
