// Keeps a frame's check of the window size and the driver's own reading of
// it together.
//
// The driver sizes its window buffers from the window itself, at the first
// draw after a swap. Where a window manager runs, it holds the window to the
// size limits the program sets. Without one, any client can resize the
// window at any moment, also between the frame's check and the driver's
// reading, and an oversized buffer then slips through (about one resize in a
// hundred, measured with llvmpipe under a bare X server). There the X server
// is grabbed from before the check until the driver has read the size, so no
// other client's request is carried out in between. The grab adds no round
// trip of its own and lasts only for the two that the check and the driver
// make anyway. Elsewhere (a window manager, no X11) these calls do nothing.
#pragma once

// Looks once, after the window exists, whether a window manager runs.
void initWindowSizeGuard();

// From before the frame's size check...
void holdWindowSize();
// ...until the driver has read the size (after the frame's first draw).
void releaseWindowSize();
