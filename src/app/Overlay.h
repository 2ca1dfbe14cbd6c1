// Text drawn over the scene every frame: the smooth cone's parameters and
// counts (top left), the space-bar hint (bottom left), the frame rate (top right).
#pragma once

// Draws the overlay and then refreshes the viewport and the projection from
// the current window size, for the next frame.
void drawInfoText();

// Updates the frame-rate text once at least a second has passed and draws it.
void drawFrameRate();
