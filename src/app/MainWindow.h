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

#ifdef __EMSCRIPTEN__
// The window follows the canvas's size on the page, as a desktop window
// follows its frame: in CSS pixels, with the drawing buffer at the screen's
// pixel ratio, and never narrower than the overlay needs (a narrower canvas
// shows the picture scaled down). A change arrives as a framebuffer resize,
// with its line on the console. Called before every frame.
void followCanvas();
#endif
