// The program's one window and its context: what differs between the
// desktop, where the window asks for OpenGL 3.3 core and glad loads the
// entry points, and the browser, where the "window" is the page's canvas
// with a WebGL 2 context whose entry points need no loading.
#pragma once

#include "gpu/GlDialect.h"

#include <GLFW/glfw3.h>

// Creates the window of the given size and title with the context hints of
// this build; null when it cannot be made (no display, no 3.3 core, no
// WebGL 2). GLFW must be initialised.
GLFWwindow* createMainWindow(int width, int height, const char* title);

// Makes the window's context current and loads the OpenGL entry points.
void makeContextCurrent(GLFWwindow* window);
