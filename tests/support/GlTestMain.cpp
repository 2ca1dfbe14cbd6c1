// Entry point of the GL test binaries: one hidden GLFW window with the
// profile the binary was built for (core 3.3 by default, compatibility for
// the fixed-function drawing tests), then every test case in that context.
#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {
GLFWwindow* sharedWindow = nullptr;
}

namespace gltest {

GLFWwindow* window() {
    return sharedWindow;
}

std::vector<std::uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    return pixels;
}

GLenum takeError() {
    GLenum first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

} // namespace gltest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);

    // Without a display there is nothing to test against: one line and the
    // status CTest reports as skipped, rather than every case failing. A
    // display that is named but does not work still fails below.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("skipped: the GL tests need an X display and DISPLAY is not set\n");
        return CONE_TEST_SKIP_RETURN_CODE;
    }
    if (!glfwInit()) {
        std::fprintf(stderr, "GL tests could not open the X display %s\n", display);
        return 1;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
#ifndef CONE_GL_TEST_COMPATIBILITY
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
#endif
    sharedWindow =
        glfwCreateWindow(gltest::WINDOW_WIDTH, gltest::WINDOW_HEIGHT, "gl-test", nullptr, nullptr);
    if (!sharedWindow) {
        std::fprintf(stderr, "could not create the GL test window\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(sharedWindow);
    if (!gladLoadGL(glfwGetProcAddress)) {
        std::fprintf(stderr, "could not load the OpenGL entry points\n");
        glfwTerminate();
        return 1;
    }

    int result = RUN_ALL_TESTS();

    glfwDestroyWindow(sharedWindow);
    glfwTerminate();
    return result;
}
