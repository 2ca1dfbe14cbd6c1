// The scene: three lit cones side by side at x = -2.5, 0 and +2.5 (flat,
// smooth, smooth with the grid texture), seen from (0, 0, viewDistance) down
// -Z, each turned about its own centre by the orbit angles, with the text
// overlay on top.
#pragma once

// Fixed OpenGL state for the whole run: depth test and back-face culling on,
// clear to transparent black with depth 1.
void setupGlState();

// What start-up makes on the GPU from what the program holds, in its two
// places of the start-up: the lighting program, the cones' buffers and the
// font's objects and atlas before the handlers are registered, the grid
// texture (grid512.bmp in the working directory) after them. The browser
// calls both again once a lost context is given back. A texture that cannot
// be made leaves the right cone black and is reported on standard error.
void createDrawingObjects();
void loadGridTexture();

// Draws one frame, the overlay included, and swaps the buffers of mainWindow.
// Leaves modelViewMatrix holding the right-hand cone's model-view matrix.
// Draws nothing, and does not swap, while the window is larger than the
// driver can draw.
void drawFrame();
