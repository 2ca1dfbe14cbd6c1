// One rendered frame of the scene, read back from the driver. Expected
// positions come from projecting points of the cones through the scene's
// matrices; expected colours from evaluating the lighting at those points.
// The overlay font is not loaded here, so the frame holds only the cones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppTestSupport.h"
#include "gpu/Texture.h"
#include <cone/image/Bmp.h>

using cone::Bmp;
using cone::Mat4;

namespace {

using apptest::AppFixture;
using apptest::OffscreenTarget;

constexpr int WIDTH = gltest::WINDOW_WIDTH;
constexpr int HEIGHT = gltest::WINDOW_HEIGHT;
constexpr float CONE_X[3] = {-2.5f, 0.0f, 2.5f};
constexpr double PI = 3.14159265358979323846;

struct Frame {
    std::vector<std::uint8_t> pixels;

    const std::uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)) * 4];
    }
    bool lit(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 0;
    }
    std::size_t litCount() const {
        std::size_t count = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                count += lit(x, y) ? 1 : 0;
            }
        }
        return count;
    }
};

struct Point {
    double x;
    double y;
    double z;
};

// m * (p, w), as doubles.
Point transform(const Mat4& m, const Point& p, double w, double* clipW = nullptr) {
    const double v[4] = {p.x, p.y, p.z, w};
    double r[4] = {};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r[row] += static_cast<double>(m[4 * col + row]) * v[col];
        }
    }
    if (clipW) {
        *clipW = r[3];
    }
    return {r[0], r[1], r[2]};
}

Mat4 viewMatrix() {
    Mat4 view;
    view.translate(0.0f, 0.0f, -viewDistance);
    return view;
}

Mat4 modelMatrix(int cone) {
    Mat4 model;
    model.rotateY(orbitYaw).rotateX(orbitPitch).translate(CONE_X[cone], 0.0f, 0.0f);
    return model;
}

int pixelIndex(double coordinate) {
    return static_cast<int>(std::floor(coordinate));
}

// Window coordinates (pixels, y up) of a model-space point of a cone.
Point project(int cone, const Point& p) {
    const Mat4 mvp = projectionMatrix * (viewMatrix() * modelMatrix(cone));
    double w = 1.0;
    const Point clip = transform(mvp, p, 1.0, &w);
    return {(clip.x / w + 1.0) * 0.5 * WIDTH, (clip.y / w + 1.0) * 0.5 * HEIGHT, clip.z / w};
}

Frame renderFrame() {
    OffscreenTarget target;
    EXPECT_TRUE(target.isComplete());
    drawFrame();
    return {target.readAll()};
}

struct SurfacePoint {
    Point position;
    Point normal;
};

// A point on the side of a cone (radius 1, height 2, apex up) at fraction a
// of the way from the base to the apex, turned by `azimuth` degrees from +Z
// towards +X, with the side's outward normal there.
SurfacePoint sidePoint(double a, double azimuth = 0.0) {
    const double angle = azimuth * PI / 180.0;
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    const double norm = std::sqrt(5.0);
    return {{(1.0 - a) * sine, -1.0 + 2.0 * a, (1.0 - a) * cosine},
            {2.0 * sine / norm, 1.0 / norm, 2.0 * cosine / norm}};
}

// The pixel that shows a model-space point of a cone.
const std::uint8_t* probe(const Frame& frame, int cone, const SurfacePoint& point) {
    const Point p = project(cone, point.position);
    return frame.at(pixelIndex(p.x), pixelIndex(p.y));
}

struct Lighting {
    double diffuse;  // ambient + diffuse, before any texture
    double specular; // the highlight, added after the texture
    double nDotL;
    double nDotV; // how squarely the surface faces the eye
};

// The lighting program's terms at a model-space point with its normal.
Lighting lightingAt(int cone, const SurfacePoint& point) {
    const Point& p = point.position;
    const Point& n = point.normal;
    const Mat4 modelView = viewMatrix() * modelMatrix(cone);
    const Point e = transform(modelView, p, 1.0);
    Point normal = transform(modelView, n, 0.0);
    const double nLength =
        std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    normal = {normal.x / nLength, normal.y / nLength, normal.z / nLength};
    const double eLength = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    const Point view = {-e.x / eLength, -e.y / eLength, -e.z / eLength};
    const double nDotL = normal.z; // the light comes from +Z of eye space
    const Point reflected = {2.0 * nDotL * normal.x, 2.0 * nDotL * normal.y,
                             2.0 * nDotL * normal.z - 1.0};
    const double vDotR =
        std::max(view.x * reflected.x + view.y * reflected.y + view.z * reflected.z, 0.0);
    const double nDotV = normal.x * view.x + normal.y * view.y + normal.z * view.z;
    return {0.3 * 0.5 + 0.7 * 0.7 * std::max(nDotL, 0.0), 0.4 * std::pow(vDotR, 16.0), nDotL,
            nDotV};
}

int toByte(double value) {
    return static_cast<int>(std::lround(std::min(std::max(value, 0.0), 1.0) * 255.0));
}

// Writes a top-down 24-bit file whose pixels come from `colour(column, row)`.
template <typename ColourOf>
std::string writeTexture(const std::string& name, int width, int height, ColourOf colour) {
    std::vector<std::uint8_t> rows;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint32_t rgb = colour(column, row);
            rows.push_back(static_cast<std::uint8_t>(rgb >> 16));
            rows.push_back(static_cast<std::uint8_t>(rgb >> 8));
            rows.push_back(static_cast<std::uint8_t>(rgb));
        }
    }
    const std::string path = "/tmp/cone-scene-test-" + std::to_string(getpid()) + "-" + name;
    Bmp writer;
    EXPECT_TRUE(writer.write(path.c_str(), width, -height, 3, rows.data()));
    return path;
}

GLuint loadTestTexture(const std::string& path) {
    const GLuint texture = loadTextureFromBmp(path.c_str(), true);
    std::remove(path.c_str());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

using SceneTest = AppFixture;

TEST_F(SceneTest, StartViewPutsTheApexesWhereExpected) {
    // Eye 4 units from the middle cone, 40-degree field of view: one unit at
    // the cones' plane is 250 / (4 tan 20) pixels, so the middle apex sits
    // 171.7 pixels above the centre.
    const Point apex = project(1, {0.0, 1.0, 0.0});
    EXPECT_NEAR(apex.x, 750.0, 0.01);
    EXPECT_NEAR(apex.y, 250.0 + 250.0 / (4.0 * std::tan(20.0 * PI / 180.0)), 0.05);
    const Point leftApex = project(0, {0.0, 1.0, 0.0});
    EXPECT_NEAR(leftApex.x, 750.0 - 2.5 * (750.0 / 3.0) / (4.0 * std::tan(20.0 * PI / 180.0)),
                0.05);

    renderFrame();
    // After the frame the model-view matrix is the right-hand cone's.
    EXPECT_FLOAT_EQ(modelViewMatrix[12], 2.5f);
    EXPECT_FLOAT_EQ(modelViewMatrix[13], 0.0f);
    EXPECT_FLOAT_EQ(modelViewMatrix[14], -4.0f);
    GLint textureUsed = 0;
    glGetUniformiv(lightingProgram, uniformTextureUsed, &textureUsed);
    EXPECT_EQ(textureUsed, 1);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &current);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct ViewCase {
    const char* name;
    float yaw;
    float distance;
};

class SceneSilhouetteTest : public AppFixture, public ::testing::WithParamInterface<ViewCase> {};

// Apex, base centre and base rim of every cone land where the matrices put
// them, and everything outside the cones stays the clear colour.
TEST_P(SceneSilhouetteTest, ConesCoverTheirProjectionAndNothingElse) {
    orbitYaw = GetParam().yaw;
    viewDistance = GetParam().distance;
    const Frame frame = renderFrame();

    std::vector<bool> insideSomeCone(static_cast<std::size_t>(WIDTH) * HEIGHT, false);
    for (int cone = 0; cone < 3; ++cone) {
        SCOPED_TRACE(cone);
        const Point apex = project(cone, {0.0, 1.0, 0.0});
        const Point centre = project(cone, {0.0, -1.0, 0.0});
        ASSERT_GT(apex.y, centre.y); // apex up

        const int apexX = pixelIndex(apex.x);
        EXPECT_TRUE(frame.lit(apexX, pixelIndex(apex.y) - 5));
        EXPECT_FALSE(frame.lit(apexX, pixelIndex(apex.y) + 4));
        EXPECT_TRUE(frame.lit(pixelIndex(centre.x), pixelIndex(centre.y)));

        // The base rim's extremes on the screen. Off the axis of view the
        // nearer half of the rim reaches further out, so they are searched
        // for rather than taken at fixed angles.
        Point left = centre;
        Point right = centre;
        Point lowest = centre;
        double maxY = apex.y;
        for (int k = 0; k < 720; ++k) {
            const double angle = k * PI / 360.0;
            const Point rim = project(cone, {std::cos(angle), -1.0, std::sin(angle)});
            left = rim.x < left.x ? rim : left;
            right = rim.x > right.x ? rim : right;
            lowest = rim.y < lowest.y ? rim : lowest;
            maxY = std::max(maxY, rim.y);
        }
        EXPECT_TRUE(frame.lit(pixelIndex(left.x) + 3, pixelIndex(left.y)));
        EXPECT_FALSE(frame.lit(pixelIndex(left.x) - 3, pixelIndex(left.y)));
        EXPECT_TRUE(frame.lit(pixelIndex(right.x) - 3, pixelIndex(right.y)));
        EXPECT_FALSE(frame.lit(pixelIndex(right.x) + 3, pixelIndex(right.y)));
        EXPECT_TRUE(frame.lit(pixelIndex(lowest.x), pixelIndex(lowest.y) + 3));
        EXPECT_FALSE(frame.lit(pixelIndex(lowest.x), pixelIndex(lowest.y) - 3));

        for (int y = std::max(0, pixelIndex(lowest.y) - 2);
             y <= std::min(HEIGHT - 1, pixelIndex(maxY) + 2); ++y) {
            for (int x = std::max(0, pixelIndex(left.x) - 2);
                 x <= std::min(WIDTH - 1, pixelIndex(right.x) + 2); ++x) {
                insideSomeCone[static_cast<std::size_t>(y) * WIDTH + x] = true;
            }
        }
    }
    std::size_t strayPixels = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            if (!insideSomeCone[static_cast<std::size_t>(y) * WIDTH + x] && frame.lit(x, y)) {
                ++strayPixels;
            }
        }
    }
    EXPECT_EQ(strayPixels, 0u);
}

INSTANTIATE_TEST_SUITE_P(Views, SceneSilhouetteTest,
                         ::testing::Values(ViewCase{"start", 0.0f, 4.0f},
                                           ViewCase{"far", 0.0f, 7.0f},
                                           ViewCase{"turned", 40.0f, 4.0f}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.name);
                         });

struct ShadingCase {
    const char* name;
    float yaw;
    float pitch;
    bool blending;
    bool headOn; // the front line faces the light squarely
};

class SceneShadingTest : public AppFixture, public ::testing::WithParamInterface<ShadingCase> {};

// The middle cone is lit without texture: ambient + diffuse + highlight,
// also in the second frame, after the right cone left the texture flag on.
TEST_P(SceneShadingTest, MiddleConeHasTheLitColour) {
    const GLuint red = loadTestTexture(
        writeTexture("red.bmp", 8, 8, [](int, int) { return std::uint32_t{0xFF0000}; }));
    ASSERT_NE(red, 0u);
    gridTexture = red;
    orbitYaw = GetParam().yaw;
    orbitPitch = GetParam().pitch;
    if (GetParam().blending) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    renderFrame();
    const Frame frame = renderFrame();
    glDisable(GL_BLEND);

    int checked = 0;
    for (double a : {0.2, 0.5, 0.8}) {
        for (double azimuth : {-45.0, -15.0, 0.0, 20.0, 50.0}) {
            SCOPED_TRACE(::testing::Message() << "a " << a << ", azimuth " << azimuth);
            // Azimuths are counted from the side that faces the eye.
            const SurfacePoint point = sidePoint(a, azimuth - GetParam().yaw);
            const Lighting light = lightingAt(1, point);
            if (light.nDotV < 0.3) {
                continue; // near the outline a pixel may show the next facet
            }
            if (GetParam().headOn && azimuth == 0.0) {
                // Tilted so that the front line faces the light head-on.
                ASSERT_NEAR(light.nDotL, 1.0, 1e-4);
                ASSERT_NEAR(light.diffuse, 0.64, 1e-4);
            }
            const int expected = toByte(light.diffuse + light.specular);
            const std::uint8_t* pixel = probe(frame, 1, point);
            EXPECT_NEAR(pixel[0], expected, 3);
            EXPECT_NEAR(pixel[1], expected, 3);
            EXPECT_NEAR(pixel[2], expected, 3);
            EXPECT_EQ(pixel[3], 255);
            ++checked;
        }
    }
    EXPECT_GE(checked, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, SceneShadingTest,
    ::testing::Values(ShadingCase{"upright", 0.0f, 0.0f, false, false},
                      // atan(1/2): the side's normal then points at the eye.
                      ShadingCase{"facingTheLight", 0.0f, 26.565051f, false, true},
                      ShadingCase{"withBlending", 0.0f, 26.565051f, true, true},
                      // Turned about Y first, then tipped about X.
                      ShadingCase{"turnedAndTipped", 35.0f, -30.0f, false, false}),
    [](const ::testing::TestParamInfo<ShadingCase>& info) { return std::string(info.param.name); });

// The texture scales ambient + diffuse; the highlight is added after it, so
// the channels the texture removes keep exactly the highlight. The image's
// top half (red) lies towards the apex.
TEST_F(SceneTest, RightConeTextureScalesAllButTheHighlight) {
    gridTexture = loadTestTexture(writeTexture("bands.bmp", 32, 32, [](int, int row) {
        return row < 16 ? std::uint32_t{0xFF0000} : std::uint32_t{0x0000FF};
    }));
    ASSERT_NE(gridTexture, 0u);
    const Frame frame = renderFrame();

    struct BandCase {
        double a;
        int channel; // the one the texture keeps
    };
    for (const BandCase& c :
         {BandCase{0.8, 0}, BandCase{0.65, 0}, BandCase{0.35, 2}, BandCase{0.2, 2}}) {
        SCOPED_TRACE(c.a);
        const Lighting light = lightingAt(2, sidePoint(c.a));
        const std::uint8_t* pixel = probe(frame, 2, sidePoint(c.a));
        for (int channel = 0; channel < 3; ++channel) {
            const double expected = (channel == c.channel ? light.diffuse : 0.0) + light.specular;
            EXPECT_NEAR(pixel[channel], toByte(expected), 3) << "channel " << channel;
        }
    }
}

// Across a horizontal line, the right cone shows the stripes of the image
// and the untextured middle cone shows none.
TEST_F(SceneTest, RightConeShowsTheStripes) {
    gridTexture = loadTestTexture(writeTexture("stripes.bmp", 64, 8, [](int column, int) {
        return (column / 8) % 2 == 0 ? std::uint32_t{0xFF0000} : std::uint32_t{0x00FF00};
    }));
    ASSERT_NE(gridTexture, 0u);
    const Frame frame = renderFrame();

    // One row through all three cones; the middle and right cones share it.
    const int y = pixelIndex(project(2, sidePoint(0.3).position).y);
    const int rightStart = pixelIndex(project(2, {-1.2, -1.0, 0.0}).x);
    int changes = 0;
    int previous = -1;
    for (int x = 0; x < WIDTH; ++x) {
        const std::uint8_t* p = frame.at(x, y);
        if (x < rightStart) {
            // Untextured cones are gray.
            ASSERT_EQ(p[0], p[1]) << x;
            ASSERT_EQ(p[1], p[2]) << x;
            continue;
        }
        if (std::abs(p[0] - p[1]) < 40) {
            continue; // background, or the blend across a stripe's edge
        }
        const int redder = p[0] > p[1] ? 1 : 0;
        if (previous >= 0 && redder != previous) {
            ++changes;
        }
        previous = redder;
    }
    // The visible half of the cone spans four of the eight stripes.
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 5);
}

// Without a texture the right cone samples black: only the highlight stays.
// Tilted towards the eye, the side facing the middle of the window carries
// a visible highlight.
TEST_F(SceneTest, MissingTextureLeavesOnlyTheHighlight) {
    gridTexture = 0;
    orbitPitch = 26.565051f;
    const Frame frame = renderFrame();
    double brightest = 0.0;
    for (double a : {0.3, 0.6}) {
        for (double azimuth : {-40.0, -30.0, -20.0, -10.0, 0.0}) {
            SCOPED_TRACE(::testing::Message() << "a " << a << ", azimuth " << azimuth);
            const SurfacePoint point = sidePoint(a, azimuth);
            const Lighting light = lightingAt(2, point);
            brightest = std::max(brightest, light.specular);
            const std::uint8_t* pixel = probe(frame, 2, point);
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(pixel[channel], toByte(light.specular), 3) << "channel " << channel;
            }
            const Lighting middle = lightingAt(1, point);
            EXPECT_NEAR(probe(frame, 1, point)[0], toByte(middle.diffuse + middle.specular), 3);
        }
    }
    // The probes include a visible highlight, not only black.
    EXPECT_GT(toByte(brightest), 40);
}

TEST_F(SceneTest, LinesAndPointsDrawFarFewerPixels) {
    const std::size_t filled = renderFrame().litCount();
    onKey(gltest::window(), GLFW_KEY_D, 0, GLFW_PRESS, 0);
    ASSERT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    const std::size_t lines = renderFrame().litCount();
    onKey(gltest::window(), GLFW_KEY_D, 0, GLFW_PRESS, 0);
    const std::size_t points = renderFrame().litCount();
    onKey(gltest::window(), GLFW_KEY_D, 0, GLFW_PRESS, 0);
    const std::size_t filledAgain = renderFrame().litCount();

    EXPECT_GT(filled, 100000u);
    // About a third and under one percent of the filled count on llvmpipe.
    EXPECT_LT(lines, filled / 2);
    EXPECT_GT(lines, points);
    EXPECT_LT(points, filled / 50);
    EXPECT_GT(points, 0u);
    EXPECT_EQ(filledAgain, filled);
}

// Turning about Y spins each cone about its own axis: every silhouette
// keeps its place on the screen.
TEST_F(SceneTest, YawTurnsEachConeAboutItsOwnCentre) {
    struct Box {
        int minX = WIDTH, maxX = -1, minY = HEIGHT, maxY = -1;
    };
    auto boxes = [](const Frame& frame) {
        std::vector<Box> result(3);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (!frame.lit(x, y)) {
                    continue;
                }
                Box& b = result[static_cast<std::size_t>(x * 3 / WIDTH)];
                b.minX = std::min(b.minX, x);
                b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y);
                b.maxY = std::max(b.maxY, y);
            }
        }
        return result;
    };
    const std::vector<Box> start = boxes(renderFrame());
    for (float yaw : {90.0f, 180.0f, -45.0f, 17.0f}) {
        SCOPED_TRACE(yaw);
        orbitYaw = yaw;
        const std::vector<Box> turned = boxes(renderFrame());
        for (std::size_t cone = 0; cone < 3; ++cone) {
            SCOPED_TRACE(cone);
            EXPECT_NEAR((turned[cone].minX + turned[cone].maxX) * 0.5,
                        (start[cone].minX + start[cone].maxX) * 0.5, 1.5);
            EXPECT_NEAR(turned[cone].minY, start[cone].minY, 2);
            EXPECT_NEAR(turned[cone].maxY, start[cone].maxY, 2);
        }
    }
}

} // namespace
