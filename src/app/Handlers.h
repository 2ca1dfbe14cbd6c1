// Window-system callbacks and the perspective set-up. The handlers only change
// the application state (orbit angles, distance, render mode, stack count,
// sizes); the next frame draws from it. All of them run inside
// glfwPollEvents on the main thread. Log lines go to standard output.
#pragma once

#include "gpu/GlDialect.h"

#include <GLFW/glfw3.h>

// Prints "[ERROR]: " and the description; the code is not printed.
void onError(int error, const char* description);

// Presses only: Escape releases the GPU objects and closes the window, Space
// steps both cones' stack count (18 wraps to 1) and refills their buffers,
// D cycles filled, line and point drawing.
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);

// Remembers where the cursor is on every event, so a drag starts from the
// point where the button went down, and tracks the left and right buttons.
void onMouseButton(GLFWwindow* window, int button, int action, int mods);

// Left drag turns the cones (1 degree per unit), right drag moves the eye
// (0.2 units per unit of vertical travel, down brings it nearer).
void onCursorMove(GLFWwindow* window, double x, double y);

// Follows the new size and prints the "Framebuffer resized: " line. A window
// larger than the context can draw is then asked back to the largest size
// that fits.
void onFramebufferResize(GLFWwindow* window, int width, int height);

// Reads the window and framebuffer sizes, sets the viewport to the
// framebuffer and the projection to a 40-degree vertical field of view with
// near 0.1 and far 100 at the window's aspect ratio.
void setPerspectiveProjection();

// The first half of the above: reads both sizes into the application state
// and sets the viewport to the framebuffer.
void followWindowSize();

// The projection part of the above, for a window of the given size. A window
// with no area (minimised) has no aspect ratio; the previous projection is
// kept until it has one again.
void setProjectionForWindowSize(int width, int height);

// Polygon mode, depth test and face culling of a render mode: 0 filled with
// both tests on, 1 lines and 2 points with both off.
void applyRenderMode(int mode);

// Reads the largest framebuffer the current context can draw
// (GL_MAX_VIEWPORT_DIMS) and gives it to GLFW as the window's size limit,
// for window managers that honour it. The window's size in screen units and
// in pixels, as read once, give the scale between the two. Call once the
// context is current.
void limitWindowSize(int width, int height, int fbWidth, int fbHeight);

// Whether a framebuffer of this size in pixels is within the limit found by
// limitWindowSize (any size is, before it ran). Nothing may be drawn into a
// larger one: llvmpipe, for one, counts the bytes of its window buffer in 32
// bits, and past 32704 x 32704 (4 GiB) its rasteriser writes outside it.
bool fitsDrawableLimit(int width, int height);
