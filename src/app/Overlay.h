// Text drawn over the scene every frame: the smooth cone's parameters and
// counts (top left), the space-bar hint (bottom left), the frame rate (top right).
#pragma once

// Draws the overlay, filled and over the cones in every render mode, gives
// the polygon mode, depth test and culling back to the render mode, and
// refreshes the viewport and the projection from the current window size,
// for the next frame.
void drawInfoText();

// Updates the frame-rate text once at least a second has passed and draws
// it, in the text state that drawInfoText sets up.
void drawFrameRate();
