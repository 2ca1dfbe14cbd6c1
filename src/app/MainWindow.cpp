#include "app/MainWindow.h"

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
#else
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
#ifdef __APPLE__
    // macOS gives a 3.3 core context only to a forward-compatible request.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
#endif
#endif
    return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

void makeContextCurrent(GLFWwindow* window) {
    glfwMakeContextCurrent(window);
#ifndef __EMSCRIPTEN__
    gladLoadGL(glfwGetProcAddress);
#endif
}
