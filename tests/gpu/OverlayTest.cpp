// The overlay drawn by the application over a frame, read back from the
// driver: its text comes out the same in every render mode and over cones
// close to the eye, and the render mode's state is there again afterwards.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "AppTestSupport.h"
#include "app/Overlay.h"
#include <cone/font/FontCourier20.h>

using cone::bitmapCourier20;
using cone::fontDescriptor;

namespace {

using apptest::AppFixture;
using apptest::OffscreenTarget;

constexpr int WIDTH = gltest::WINDOW_WIDTH;
constexpr int HEIGHT = gltest::WINDOW_HEIGHT;
// The frame rate in the top-right corner changes on its own; the info lines
// and the hint lie left of this column.
constexpr int TEXT_COLUMNS = 1000;

class OverlayTest : public AppFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(overlayFont.load(fontDescriptor, bitmapCourier20)); }
    static void TearDownTestSuite() { overlayFont.release(); }

    void setMode(int mode) {
        while (renderMode != mode) {
            onKey(gltest::window(), GLFW_KEY_D, 0, GLFW_PRESS, 0);
        }
    }
};

std::vector<std::uint8_t> overlayAlone() {
    OffscreenTarget target;
    EXPECT_TRUE(target.isComplete());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawInfoText();
    return target.readAll();
}

std::vector<std::uint8_t> wholeFrame() {
    OffscreenTarget target;
    EXPECT_TRUE(target.isComplete());
    drawFrame();
    return target.readAll();
}

bool isWhite(const std::vector<std::uint8_t>& pixels, std::size_t i) {
    return pixels[4 * i] == 255 && pixels[4 * i + 1] == 255 && pixels[4 * i + 2] == 255;
}

bool isLit(const std::vector<std::uint8_t>& pixels, std::size_t i) {
    return pixels[4 * i] != 0 || pixels[4 * i + 1] != 0 || pixels[4 * i + 2] != 0;
}

std::size_t pixelIndex(int x, int y) {
    return static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x);
}

TEST_F(OverlayTest, TextIsTheSameInEveryRenderModeAndTheModeComesBack) {
    const std::vector<std::uint8_t> filled = overlayAlone();
    const apptest::RenderModeState cases[] = {
        {1, GL_LINE, false}, {2, GL_POINT, false}, {0, GL_FILL, true}};
    for (const apptest::RenderModeState& c : cases) {
        SCOPED_TRACE(c.mode);
        setMode(c.mode);
        const std::vector<std::uint8_t> drawn = overlayAlone();
        std::size_t different = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < TEXT_COLUMNS; ++x) {
                const std::size_t i = 4 * pixelIndex(x, y);
                for (std::size_t channel = 0; channel < 4; ++channel) {
                    different += drawn[i + channel] != filled[i + channel] ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(different, 0u);

        apptest::expectRenderModeState(c);
    }
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayTest, TextStaysOverConesNearTheEye) {
    const std::vector<std::uint8_t> alone = overlayAlone();
    struct DistanceCase {
        float distance;
        bool conesReachText;
    };
    // At 0.2 the eye is inside the middle cone, whose culled back faces leave
    // nothing to see.
    const DistanceCase cases[] = {{1.2f, true}, {0.6f, true}, {0.2f, false}};
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.distance);
        viewDistance = c.distance;
        const std::vector<std::uint8_t> frame = wholeFrame();
        std::size_t ink = 0;
        std::size_t lostInk = 0;
        std::size_t coneUnderText = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < TEXT_COLUMNS; ++x) {
                const std::size_t i = pixelIndex(x, y);
                if (isWhite(alone, i)) {
                    ++ink;
                    lostInk += isWhite(frame, i) ? 0 : 1;
                } else if (isLit(frame, i) && (y < 20 || y >= HEIGHT - 120) && x < 420) {
                    ++coneUnderText;
                }
            }
        }
        EXPECT_GT(ink, 1000u);
        EXPECT_EQ(lostInk, 0u);
        // Where the cones reach the text, the text had something to lose.
        EXPECT_EQ(coneUnderText > 0, c.conesReachText);
    }
}

} // namespace
