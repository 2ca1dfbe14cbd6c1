// Event handlers and the perspective set-up. Angles are in degrees; cursor
// coordinates are screen units from the top-left of the client area, y down.
#include "app/Handlers.h"

#include <algorithm>
#include <string>

#include "app/AppState.h"
#include "app/Console.h"
#include "gpu/ConeBuffers.h"

namespace {

constexpr double ROTATION_PER_UNIT = 1.0;
constexpr double ZOOM_PER_UNIT = 0.2;
constexpr int MAX_STACK_COUNT = 18;

// Projection with a 40-degree vertical field of view, near 0.1, far 100.
// t is the half-height of the near plane, 0.1 * tan(20 degrees).
constexpr float NEAR_HALF_HEIGHT = 0.036397025f;
constexpr float PROJECTION_Y_SCALE = 2.7474773f;     // 0.1 / t, cot(20 degrees)
constexpr float PROJECTION_DEPTH_SCALE = -1.002002f; // -(far + near) / (far - near)
constexpr float PROJECTION_W_FROM_Z = -1.0f;
constexpr float PROJECTION_DEPTH_OFFSET = -0.2002002f; // -2 far near / (far - near)

void stepStackCount() {
    const int current = flatCone.getStackCount();
    const int next = current >= MAX_STACK_COUNT ? 1 : current + 1;
    flatCone.setStackCount(next);
    smoothCone.setStackCount(next);
    buildConeBuffers();
}

void stepRenderMode() {
    renderMode = (renderMode + 1) % 3;
    applyRenderMode(renderMode);
}

// Largest framebuffer the context draws into, in pixels; 0 until
// limitWindowSize has asked the context.
int drawableWidth = 0;
int drawableHeight = 0;

// A framebuffer limit in window units: the two differ where the window
// system scales (high-density screens).
int toWindowUnits(int pixels, int windowSize, int framebufferSize) {
    if (windowSize <= 0 || framebufferSize <= 0) {
        return pixels;
    }
    return static_cast<int>(static_cast<long long>(pixels) * windowSize / framebufferSize);
}

} // namespace

void onError(int /*error*/, const char* description) {
    printLine(std::string("[ERROR]: ") + (description ? description : ""));
}

void onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    // Holding a key gives one change: repeats are ignored.
    if (action != GLFW_PRESS) {
        return;
    }
    switch (key) {
    case GLFW_KEY_ESCAPE:
        // Released before the close request, so no frame draws with them.
        releaseGpuObjects();
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    case GLFW_KEY_SPACE:
        stepStackCount();
        break;
    case GLFW_KEY_D:
        stepRenderMode();
        break;
    default:
        break;
    }
}

void onMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    glfwGetCursorPos(window, &cursorX, &cursorY);
    if (action != GLFW_PRESS && action != GLFW_RELEASE) {
        return;
    }
    const bool down = action == GLFW_PRESS;
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        leftButtonDown = down;
    } else if (button == GLFW_MOUSE_BUTTON_RIGHT) {
        rightButtonDown = down;
    }
}

void onCursorMove(GLFWwindow* /*window*/, double x, double y) {
    if (leftButtonDown) {
        orbitYaw = static_cast<float>(orbitYaw + (x - cursorX) * ROTATION_PER_UNIT);
        orbitPitch = static_cast<float>(orbitPitch + (y - cursorY) * ROTATION_PER_UNIT);
        cursorX = x;
        cursorY = y;
    }
    // With both buttons held the rotation has already taken the vertical
    // travel, so the distance stays.
    if (rightButtonDown) {
        viewDistance = static_cast<float>(viewDistance - (y - cursorY) * ZOOM_PER_UNIT);
        cursorY = y;
    }
}

void onFramebufferResize(GLFWwindow* /*window*/, int /*width*/, int /*height*/) {
    // The arguments carry only the framebuffer size; the projection needs the
    // window size too, so both are read afresh.
    setPerspectiveProjection();
    printLine("Framebuffer resized: " + std::to_string(framebufferWidth) + "x" +
              std::to_string(framebufferHeight) + " (Window: " + std::to_string(windowWidth) + "x" +
              std::to_string(windowHeight) + ")");
    // Without a window manager nothing enforces the size limits, so a window
    // made larger than the driver can draw is brought back here; its own
    // resize arrives as the next event and prints its line.
    if (!fitsDrawableLimit(framebufferWidth, framebufferHeight)) {
        glfwSetWindowSize(
            mainWindow,
            toWindowUnits(std::min(framebufferWidth, drawableWidth), windowWidth, framebufferWidth),
            toWindowUnits(std::min(framebufferHeight, drawableHeight), windowHeight,
                          framebufferHeight));
    }
}

void followWindowSize() {
    glfwGetWindowSize(mainWindow, &windowWidth, &windowHeight);
    glfwGetFramebufferSize(mainWindow, &framebufferWidth, &framebufferHeight);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
}

void setPerspectiveProjection() {
    followWindowSize();
    setProjectionForWindowSize(windowWidth, windowHeight);
}

void setProjectionForWindowSize(int width, int height) {
    // A zero width or height would put an infinity or NaN into element 0.
    if (width <= 0 || height <= 0) {
        return;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (int i = 0; i < 16; ++i) {
        projectionMatrix[i] = 0.0f;
    }
    projectionMatrix[0] = 0.1f / (aspect * NEAR_HALF_HEIGHT);
    projectionMatrix[5] = PROJECTION_Y_SCALE;
    projectionMatrix[10] = PROJECTION_DEPTH_SCALE;
    projectionMatrix[11] = PROJECTION_W_FROM_Z;
    projectionMatrix[14] = PROJECTION_DEPTH_OFFSET;
}

void applyRenderMode(int mode) {
    switch (mode) {
    case 0:
        setPolygonMode(PolygonMode::Fill);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        break;
    case 1:
        // Wireframe and points show the hidden side too.
        setPolygonMode(PolygonMode::Line);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        break;
    default:
        setPolygonMode(PolygonMode::Point);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        break;
    }
}

void limitWindowSize(int width, int height, int fbWidth, int fbHeight) {
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    drawableWidth = dims[0];
    drawableHeight = dims[1];
    if (drawableWidth <= 0 || drawableHeight <= 0) {
        drawableWidth = 0;
        drawableHeight = 0;
        return;
    }
    glfwSetWindowSizeLimits(mainWindow, GLFW_DONT_CARE, GLFW_DONT_CARE,
                            toWindowUnits(drawableWidth, width, fbWidth),
                            toWindowUnits(drawableHeight, height, fbHeight));
}

bool fitsDrawableLimit(int width, int height) {
    return drawableWidth <= 0 || (width <= drawableWidth && height <= drawableHeight);
}
