// Application state: the scene's global objects and the plain globals that
// the event handlers, the scene, the overlay and the GPU resources share.
// Everything runs on the main thread, so nothing here is locked.
#pragma once

#include "gpu/GlDialect.h"

#include <GLFW/glfw3.h>

#include <cone/font/BitmapFont.h>
#include <cone/geometry/Cone.h>
#include <cone/math/Matrices.h>

// Global objects, constructed in this order before main() runs.
extern cone::Mat4 modelViewMatrix;
extern cone::Mat4 projectionMatrix;
extern cone::BitmapFont overlayFont;
extern cone::Cone flatCone;
extern cone::Cone smoothCone;

extern GLFWwindow* mainWindow;

// Sizes as last read from GLFW: window in screen coordinates, framebuffer in pixels.
extern int windowWidth;
extern int windowHeight;
extern int framebufferWidth;
extern int framebufferHeight;

// Mouse and orbit state (angles in degrees).
extern bool leftButtonDown;
extern bool rightButtonDown;
extern double cursorX;
extern double cursorY;
extern float orbitYaw;
extern float orbitPitch;
extern float viewDistance;

// 0 filled, 1 lines, 2 points.
extern int renderMode;

// GPU objects of the two cones and the grid texture; 0 means none.
extern GLuint flatConeVao;
extern GLuint smoothConeVao;
extern GLuint flatConeVbo;
extern GLuint smoothConeVbo;
extern GLuint flatConeIbo;
extern GLuint smoothConeIbo;
extern GLuint gridTexture;

// Start values of everything above but mainWindow, then the smooth cone's report.
void initAppState();
