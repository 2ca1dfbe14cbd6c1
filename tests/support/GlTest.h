// The one hidden-window OpenGL context that a GL test binary shares among all
// its cases. It is created before the first case runs (GlTestMain.cpp) and is
// current on the main thread for the whole run.
#pragma once

#include <glad/gl.h>

#include <GLFW/glfw3.h>

#include <cstdint>
#include <vector>

namespace gltest {

// Size of the hidden window's default framebuffer: the program's own window size.
constexpr int WINDOW_WIDTH = 1500;
constexpr int WINDOW_HEIGHT = 500;

GLFWwindow* window();

// RGBA bytes of a rectangle of the currently bound read framebuffer, bottom row first.
std::vector<std::uint8_t> readPixels(int x, int y, int width, int height);

// Drains the GL error queue and returns the first error (GL_NO_ERROR when none).
GLenum takeError();

} // namespace gltest
