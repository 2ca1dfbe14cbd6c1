// The overlay works in window coordinates: origin at the bottom-left corner
// of the client area, y up, in the units of windowWidth and windowHeight. A
// text position is the left end of the text's baseline.
#include "app/Overlay.h"

#include <string>

#include "app/AppState.h"
#include "app/FrameRate.h"
#include "app/Handlers.h"
#include <cone/math/Timer.h>

using cone::Timer;

void drawInfoText() {
    // The sizes are read anew so that a resize moves the text with the top
    // and right edges in this very frame.
    followWindowSize();

    // The overlay is there to be read: filled whatever the render mode, and
    // over the cones instead of depth-tested against them at z = 0. The text
    // renderer leaves depth and culling to its caller, so they are set here
    // and given back to the render mode at the end.
    setPolygonMode(PolygonMode::Fill);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    overlayFont.setWindowSize(windowWidth, windowHeight);

    overlayFont.setColor(1, 1, 1, 1);

    const int lineHeight = overlayFont.getLineHeight();
    int y = windowHeight - overlayFont.getBase();
    auto drawLine = [&](const std::string& text) {
        overlayFont.drawText(1, static_cast<float>(y), text.c_str());
        y -= lineHeight;
    };

    // Lengths with three decimals, counts as they are.
    drawLine("Base Radius: " + formatFixed(smoothCone.getBaseRadius(), 3));
    drawLine("Height: " + formatFixed(smoothCone.getHeight(), 3));
    drawLine("Sector Count: " + std::to_string(smoothCone.getSectorCount()));
    drawLine("Stack Count: " + std::to_string(smoothCone.getStackCount()));
    drawLine("Vertex Count: " + std::to_string(smoothCone.getVertexCount()));
    drawLine("Index Count: " + std::to_string(smoothCone.getIndexCount()));

    overlayFont.drawText(1, 1, "Press SPACE to change the number of stacks");

    drawFrameRate();

    applyRenderMode(renderMode);
    setPerspectiveProjection();
}

void drawFrameRate() {
    // The timer is never started before its first query, so the first frame
    // measures from the clock's origin and at once replaces the start text.
    static Timer fpsTimer;
    static std::string fpsText = "0.0 FPS";
    static int fpsFrameCount = 0;

    if (countFrame(fpsTimer.elapsed(), fpsFrameCount, fpsText)) {
        fpsTimer.start();
    }

    const int x = windowWidth - overlayFont.getTextWidth(fpsText.c_str()) - 1;
    const int y = windowHeight - overlayFont.getBase();
    overlayFont.setColor(1, 1, 0, 1);
    overlayFont.drawText(static_cast<float>(x), static_cast<float>(y), fpsText.c_str());
}
