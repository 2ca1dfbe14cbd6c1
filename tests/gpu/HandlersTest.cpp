// The event handlers called directly, as GLFW would call them: key presses
// and their repeats, mouse drags, the resize line and the projection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AppTestSupport.h"

namespace {

using apptest::AppFixture;
using apptest::StdoutCapture;

// Calls the GLFW callbacks as plain functions and checks the global state they change: the cones
// and their buffers, the render mode, the orbit and zoom values, the viewport and the projection.
// The fixture tests rely on the starting values they get from AppFixture: 18 stacks, render mode
// 0, distance 4, no yaw or pitch. The drag tests press a button first, which stores the cursor
// position, and each later move is measured from the last stored position. The order of calls
// within a test therefore decides the expected numbers.
GLFWwindow* window() {
    return gltest::window();
}

void press(int key) {
    onKey(window(), key, 0, GLFW_PRESS, 0);
}

// Index buffers are measured through the array target too, which leaves the vertex arrays' own
// element bindings alone.
GLint bufferSize(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLint size = -1;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

using HandlersTest = AppFixture;

TEST_F(HandlersTest, SpaceStepsBothConesAndRefillsTheirBuffers) {
    struct StepCase {
        int from;
        int to;
    };
    // 18 is the highest count and wraps to 1, while 17 still steps up to it. A count already above
    // the limit, such as 25, also goes to 1 and not to 26.
    const StepCase cases[] = {{18, 1}, {17, 18}, {1, 2}, {25, 1}};
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.from);
        flatCone.setStackCount(c.from);
        smoothCone.setStackCount(c.from);
        // Brings the driver's buffers to the starting count, so the sizes checked after the press
        // must come from the handler's own rebuild.
        buildConeBuffers();
        const GLuint names[] = {flatConeVbo, flatConeIbo, smoothConeVbo, smoothConeIbo};

        press(GLFW_KEY_SPACE);
        EXPECT_EQ(flatCone.getStackCount(), c.to);
        EXPECT_EQ(smoothCone.getStackCount(), c.to);
        const GLuint after[] = {flatConeVbo, flatConeIbo, smoothConeVbo, smoothConeIbo};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(after[i], names[i]);
        }
        EXPECT_EQ(bufferSize(flatConeVbo), static_cast<GLint>(flatCone.getInterleavedVertexSize()));
        EXPECT_EQ(bufferSize(flatConeIbo), static_cast<GLint>(flatCone.getIndexSize()));
        EXPECT_EQ(bufferSize(smoothConeVbo),
                  static_cast<GLint>(smoothCone.getInterleavedVertexSize()));
        EXPECT_EQ(bufferSize(smoothConeIbo), static_cast<GLint>(smoothCone.getIndexSize()));
    }
}

TEST_F(HandlersTest, SpaceCycleVisitsEveryCountOnce) {
    // 19 slots let the counts 1 to 18 serve as indices. From 18, the first press gives 1 and the
    // eighteenth gives 18 again.
    int seen[19] = {};
    for (int i = 0; i < 18; ++i) {
        press(GLFW_KEY_SPACE);
        ++seen[flatCone.getStackCount()];
    }
    for (int count = 1; count <= 18; ++count) {
        EXPECT_EQ(seen[count], 1) << count;
    }
    EXPECT_EQ(flatCone.getStackCount(), 18);
}

TEST_F(HandlersTest, RepeatsReleasesAndOtherKeysChangeNothing) {
    const GLuint vbo = smoothConeVbo;
    for (int action : {GLFW_REPEAT, GLFW_RELEASE}) {
        for (int key : {GLFW_KEY_SPACE, GLFW_KEY_D, GLFW_KEY_ESCAPE}) {
            onKey(window(), key, 0, action, 0);
        }
    }
    // Modifier state and scancodes do not matter; unknown keys are ignored.
    onKey(window(), GLFW_KEY_A, 38, GLFW_PRESS, GLFW_MOD_SHIFT);
    onKey(window(), GLFW_KEY_UNKNOWN, 0, GLFW_PRESS, 0);

    EXPECT_EQ(flatCone.getStackCount(), 18);
    EXPECT_EQ(smoothCone.getStackCount(), 18);
    EXPECT_EQ(renderMode, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glfwWindowShouldClose(window()));
    EXPECT_EQ(smoothConeVbo, vbo);
    EXPECT_TRUE(glIsBuffer(vbo));
}

TEST_F(HandlersTest, DCyclesFillLinePoint) {
    const apptest::RenderModeState cycle[] = {
        {1, GL_LINE, false}, {2, GL_POINT, false}, {0, GL_FILL, true}, {1, GL_LINE, false}};
    for (const apptest::RenderModeState& c : cycle) {
        // Control is held on purpose: the modifier must not stop the key from working.
        onKey(window(), GLFW_KEY_D, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(renderMode, c.mode);
        apptest::expectRenderModeState(c);
    }
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
    // The loop ends in mode 1, so two more presses go through 2 back to 0.
    press(GLFW_KEY_D);
    press(GLFW_KEY_D);
    EXPECT_EQ(renderMode, 0);
}

TEST_F(HandlersTest, EscapeReleasesObjectsThenAsksToClose) {
    // Names are copied first, since the handler sets the globals to 0.
    const GLuint vao = flatConeVao;
    const GLuint ibo = smoothConeIbo;
    press(GLFW_KEY_ESCAPE);
    // The flag only asks for closing. The window and its context still exist, so the glIs calls
    // below can answer.
    EXPECT_TRUE(glfwWindowShouldClose(window()));
    EXPECT_EQ(flatConeVao, 0u);
    EXPECT_EQ(smoothConeIbo, 0u);
    EXPECT_EQ(gridTexture, 0u);
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(ibo));
}

// A press stores wherever the cursor is; the drag then goes from there.
class DragTest : public AppFixture {
protected:
    // The handler gets no position from its caller, so the stored one is compared with what GLFW
    // reports. The exact comparison holds while the pointer stays still between the two reads.
    void pressButton(int button) {
        onMouseButton(window(), button, GLFW_PRESS, 0);
        double x = 0.0;
        double y = 0.0;
        glfwGetCursorPos(window(), &x, &y);
        EXPECT_EQ(cursorX, x);
        EXPECT_EQ(cursorY, y);
    }
};

TEST_F(DragTest, LeftDragTurnsOneDegreePerUnit) {
    pressButton(GLFW_MOUSE_BUTTON_LEFT);
    EXPECT_TRUE(leftButtonDown);
    const double x0 = cursorX;
    const double y0 = cursorY;
    // Only the change since the last stored position is added: yaw goes 30 and then 60 more, to
    // 90; pitch goes to -5 and then 17.5 up, to 12.5.
    onCursorMove(window(), x0 + 30.0, y0 - 5.0);
    onCursorMove(window(), x0 + 90.0, y0 + 12.5);
    EXPECT_FLOAT_EQ(orbitYaw, 90.0f);
    EXPECT_FLOAT_EQ(orbitPitch, 12.5f);
    EXPECT_FLOAT_EQ(viewDistance, 4.0f);
    EXPECT_EQ(cursorX, x0 + 90.0);

    onMouseButton(window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_FALSE(leftButtonDown);
    // With the button released, even a long move must leave the angles alone.
    onCursorMove(window(), x0 + 500.0, y0 + 500.0);
    EXPECT_FLOAT_EQ(orbitYaw, 90.0f);
    EXPECT_FLOAT_EQ(orbitPitch, 12.5f);
}

TEST_F(DragTest, RightDragZoomsWithVerticalTravelOnly) {
    pressButton(GLFW_MOUSE_BUTTON_RIGHT);
    EXPECT_TRUE(rightButtonDown);
    const double x0 = cursorX;
    const double y0 = cursorY;
    onCursorMove(window(), x0 + 40.0, y0 + 10.0);
    // Each unit down takes 0.2 off the distance: 4 - 10 * 0.2 = 2. The 40 units sideways have no
    // effect.
    EXPECT_FLOAT_EQ(viewDistance, 2.0f);
    // Dragging up moves the eye away again, past where it started.
    onCursorMove(window(), x0 - 40.0, y0 - 5.0);
    // The move is measured from y0 + 10, not from the press: 15 units up add 3 to the distance of
    // 2.
    EXPECT_FLOAT_EQ(viewDistance, 5.0f);
    EXPECT_FLOAT_EQ(orbitYaw, 0.0f);
    EXPECT_FLOAT_EQ(orbitPitch, 0.0f);
    // A right drag updates only the stored y. The cursor went to x0 + 40 and x0 - 40, yet cursorX
    // still holds the position of the press.
    EXPECT_EQ(cursorX, x0);
}

TEST_F(DragTest, BothButtonsOnlyRotate) {
    pressButton(GLFW_MOUSE_BUTTON_LEFT);
    pressButton(GLFW_MOUSE_BUTTON_RIGHT);
    const double x0 = cursorX;
    const double y0 = cursorY;
    onCursorMove(window(), x0 + 10.0, y0 + 20.0);
    EXPECT_FLOAT_EQ(orbitYaw, 10.0f);
    EXPECT_FLOAT_EQ(orbitPitch, 20.0f);
    // Had the 20 units down zoomed as well, the distance would be 0.
    EXPECT_FLOAT_EQ(viewDistance, 4.0f);
}

TEST_F(DragTest, OtherButtonsOnlyStoreTheCursor) {
    // An unlikely position, so a changed value shows that the press stored the real one.
    cursorX = -1234.0;
    cursorY = -1234.0;
    onMouseButton(window(), GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 0);
    EXPECT_NE(cursorX, -1234.0);
    EXPECT_FALSE(leftButtonDown);
    EXPECT_FALSE(rightButtonDown);
    onCursorMove(window(), cursorX + 50.0, cursorY + 50.0);
    EXPECT_FLOAT_EQ(orbitYaw, 0.0f);
    EXPECT_FLOAT_EQ(viewDistance, 4.0f);
}

TEST(ErrorHandler, PrintsDescriptionWithoutCode) {
    StdoutCapture capture;
    onError(65544, "X11: something went wrong");
    // A null description prints as an empty one, with the prefix and line end kept.
    onError(1, nullptr);
    EXPECT_EQ(capture.text(), "[ERROR]: X11: something went wrong\n[ERROR]: \n");
}

TEST_F(HandlersTest, ResizeReadsSizesItselfAndPrintsOneLine) {
    // The viewport, two of the size globals and the arguments of the call are all wrong on
    // purpose. The handler can reach 1500x500 only by asking for the sizes itself.
    glViewport(3, 4, 5, 6);
    windowWidth = 1;
    framebufferHeight = 2;
    std::string output;
    {
        StdoutCapture capture;
        onFramebufferResize(window(), 640, 480);
        output = capture.text();
    }
    EXPECT_EQ(output, "Framebuffer resized: 1500x500 (Window: 1500x500)\n");
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1500);
    EXPECT_EQ(viewport[3], 500);
}

// Expected elements for aspect ratio a; only 0 depends on it.
void expectProjection(float aspect) {
    // Column by column, as OpenGL stores it: elements 0 and 5 scale x and y, 10 and 14 map the
    // depth, and the -1 in element 11 puts -z into w. For an aspect of 2, element 0 is about
    // 1.3737.
    const float expected[16] = {
        2.7474774f / aspect, 0,     0, 0, 0,           2.7474773f, 0, 0, 0, 0,
        -1.002002f,          -1.0f, 0, 0, -0.2002002f, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projectionMatrix[i], expected[i], 1e-6f) << "element " << i;
    }
}

TEST_F(HandlersTest, ProjectionFollowsTheWindowAspect) {
    // Starts from the identity so that a projection set earlier cannot satisfy the check.
    projectionMatrix.identity();
    setPerspectiveProjection();
    expectProjection(3.0f);
    // Element 0 is a third of element 5 for the 3:1 window.
    EXPECT_NEAR(projectionMatrix[0] * 3.0f, projectionMatrix[5], 1e-6f);

    setProjectionForWindowSize(800, 400);
    expectProjection(2.0f);
    setProjectionForWindowSize(500, 500);
    expectProjection(1.0f);
}

TEST_F(HandlersTest, WindowWithoutAreaKeepsThePreviousProjection) {
    // Sets a known valid projection of aspect 2, which each size below must leave untouched.
    setProjectionForWindowSize(800, 400);
    struct Size {
        int width;
        int height;
    };
    // A height of 0 would divide by zero in the aspect, a width of 0 would do so in element 0, and
    // a negative width would mirror the picture.
    for (const Size& size : {Size{1500, 0}, Size{0, 500}, Size{0, 0}, Size{-3, 100}}) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        setProjectionForWindowSize(size.width, size.height);
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isfinite(projectionMatrix[i])) << i;
        }
        expectProjection(2.0f);
    }
}

} // namespace
