#include "app/WindowSizeGuard.h"

#ifdef CONE_HAVE_X11

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

// GLFW's native-access header would also want the XRandR headers, for this
// one function. Weak, so that a GLFW built without X11 still links and runs.
extern "C" Display* glfwGetX11Display(void) __attribute__((weak));

namespace {

// Set only when no window manager runs: the display to grab.
Display* guardedDisplay = nullptr;

// An ICCCM window manager owns the WM_Sn selection of its screen; an EWMH
// one names its check window on the root window. Either is enough.
bool windowManagerRuns(Display* display) {
    const int screen = DefaultScreen(display);
    char selection[24];
    std::snprintf(selection, sizeof selection, "WM_S%d", screen);
    if (XGetSelectionOwner(display, XInternAtom(display, selection, False)) != None)
        return true;

    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool named =
        XGetWindowProperty(display, RootWindow(display, screen), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &remaining, &data) == Success &&
        type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree(data);
    return named;
}

} // namespace

void initWindowSizeGuard() {
    Display* display = glfwGetX11Display != nullptr ? glfwGetX11Display() : nullptr;
    guardedDisplay = display != nullptr && !windowManagerRuns(display) ? display : nullptr;
}

void holdWindowSize() {
    if (guardedDisplay != nullptr)
        XGrabServer(guardedDisplay);
}

void releaseWindowSize() {
    if (guardedDisplay != nullptr) {
        XUngrabServer(guardedDisplay);
        // Sent now, not with the next request, which may be a frame away.
        XFlush(guardedDisplay);
    }
}

#else

void initWindowSizeGuard() {}
void holdWindowSize() {}
void releaseWindowSize() {}

#endif
