// Shared pieces of the GPU and scene tests: a fixture that brings the
// application state to where start-up leaves it (with the test binary's
// hidden window standing in for the program's window), a capture of
// standard output, and an offscreen target that a frame can be drawn into.
#pragma once

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Handlers.h"
#include "app/Scene.h"
#include "gpu/ConeBuffers.h"
#include "gpu/LightingProgram.h"
#include "support/GlTest.h"

namespace apptest {

// Captures standard output, the file descriptor (the program writes its log
// through C stdio), from construction to the first text() or the end of its
// lifetime.
class StdoutCapture {
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    ~StdoutCapture() { text(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    const std::string& text() {
        if (capturing) {
            captured = testing::internal::GetCapturedStdout();
            capturing = false;
        }
        return captured;
    }

private:
    bool capturing = true;
    std::string captured;
};

// The polygon mode, depth test and face culling that a render mode sets.
struct RenderModeState {
    int mode;
    GLint polygonMode;
    bool depthAndCulling;
};

inline void expectRenderModeState(const RenderModeState& expected) {
    GLint polygonMode[2] = {-1, -1};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], expected.polygonMode);
    EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_DEPTH_TEST)), expected.depthAndCulling);
    EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_CULL_FACE)), expected.depthAndCulling);
}

// The state after start-up: start values, both cones at 18 stacks, the fixed
// GL state, the lighting program, filled cone buffers and the projection.
// Everything made here is released again after each case.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mainWindow = gltest::window();
        {
            StdoutCapture quiet; // the cone report of initAppState
            initAppState();
        }
        flatCone.setStackCount(18);
        smoothCone.setStackCount(18);
        setupGlState();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_BLEND);
        if (lightingProgram == 0) {
            ASSERT_TRUE(createLightingProgram());
        }
        buildConeBuffers();
        setPerspectiveProjection();
        gltest::takeError();
    }

    void TearDown() override {
        releaseGpuObjects();
        glfwSetWindowShouldClose(gltest::window(), GLFW_FALSE);
    }
};

// A 1500 x 500 framebuffer object with colour, depth and stencil, bound for
// drawing and reading while it lives. drawFrame ends with a buffer swap,
// which leaves the back buffer of a window undefined (llvmpipe happens to
// keep it, and the front buffer of a hidden window reads as zero); an object
// of our own is untouched by the swap.
class OffscreenTarget {
public:
    OffscreenTarget() {
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, gltest::WINDOW_WIDTH,
                              gltest::WINDOW_HEIGHT);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, gltest::WINDOW_WIDTH,
                              gltest::WINDOW_HEIGHT);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers[1]);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~OffscreenTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(2, renderbuffers);
    }
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool isComplete() const { return complete; }

    // The whole target, RGBA, bottom row first.
    std::vector<std::uint8_t> readAll() const {
        return gltest::readPixels(0, 0, gltest::WINDOW_WIDTH, gltest::WINDOW_HEIGHT);
    }

private:
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};
    bool complete = false;
};

} // namespace apptest
