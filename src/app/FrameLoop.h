// The frame loop's driver, the one thing about the loop that differs
// between the desktop and the browser.
#pragma once

// Calls `frame` until the main window's close flag is set, then `shutdown`
// once. On the desktop that is a plain loop, and the call returns after the
// shutdown. A page must give the browser back control between frames, so
// there each frame is an animation-frame callback (timed like a swap
// interval of 1), the call never returns, and the page stays after the
// shutdown.
void runFrameLoop(void (*frame)(), void (*shutdown)());
