#include "app/MainWindow.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "app/AppState.h"
#include "app/Handlers.h"
#include "app/Scene.h"
#include "gpu/ConeBuffers.h"
#include "gpu/LightingProgram.h"

// In web/CanvasWindow.js.
extern "C" void coneWebCreateFramebuffer();
extern "C" void coneWebFollowCanvas(int minWidth);

namespace {

// The overlay's room: its six parameter lines, 20 units each at the top
// left and up to 180 units wide, clear the left cone's apex only in a
// window at least 340 units tall, 1020 wide at the canvas's 3:1 (below,
// they cover the cone); the Space hint, 421 units wide at the bottom, fits
// too. A narrower canvas shows this window scaled down.
constexpr int MIN_WINDOW_WIDTH = 1080;

// A lost context's objects are gone, and deleting them then is silent; their
// names are let go here so that the restored context gets new ones. The
// frames wait meanwhile: there is nothing to draw into.
EM_BOOL onContextLost(int /*eventType*/, const void* /*reserved*/, void* /*userData*/) {
    emscripten_pause_main_loop();
    releaseGpuObjects();
    overlayFont.release();
    glDeleteProgram(lightingProgram);
    lightingProgram = 0;
    // Preventing the default is what lets the browser give the context back.
    return EM_TRUE;
}

// The restored context has its default state and no objects: everything is
// made again from what the program holds, and the frames go on with the
// same state as before.
EM_BOOL onContextRestored(int /*eventType*/, const void* /*reserved*/, void* /*userData*/) {
    setupGlState();
    createDrawingObjects();
    loadGridTexture();
    applyRenderMode(renderMode);
    setPerspectiveProjection();
    emscripten_resume_main_loop();
    return EM_TRUE;
}

} // namespace

void followCanvas() {
    coneWebFollowCanvas(MIN_WINDOW_WIDTH);
}

// The stack count of both cones, for the page's link that opens the mesh
// page with the demo's cone (web/index.html).
extern "C" EMSCRIPTEN_KEEPALIVE int coneWebStackCount() {
    return smoothCone.getStackCount();
}

void stopWatchingContext() {
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, nullptr);
}
#endif

GLFWwindow* createMainWindow(int width, int height, const char* title) {
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0. An opaque canvas, like the desktop's window:
    // the scene clears to transparent black, which a canvas with alpha would
    // let the page show through. No antialiasing, as on the desktop.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window) {
        coneWebCreateFramebuffer();
        emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, onContextLost);
        emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE,
                                                     onContextRestored);
    }
    return window;
#else
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
#ifdef __APPLE__
    // macOS gives a 3.3 core context only to a forward-compatible request.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
#endif
    return glfwCreateWindow(width, height, title, nullptr, nullptr);
#endif
}

void makeContextCurrent(GLFWwindow* window) {
    glfwMakeContextCurrent(window);
#ifndef __EMSCRIPTEN__
    gladLoadGL(glfwGetProcAddress);
#endif
}
