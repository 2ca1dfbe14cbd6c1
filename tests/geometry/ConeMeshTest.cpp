// Mesh layout of Cone: invariants over whole meshes of many sizes, the
// smallest cone index by index, positions and texture coordinates at the
// landmarks, and the up-axis turn.
#include "ConeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>

namespace cone {

namespace {

using conetest::MeshSnapshot;
using conetest::sameMesh;

using Vec = std::array<float, 3>;

// Copies entry v of a packed xyz array. v counts vertices, not floats, and is not checked here:
// at(array, 4) reads floats 12 to 14.
Vec at(const float* array, unsigned int v) {
    return {array[3 * v], array[3 * v + 1], array[3 * v + 2]};
}

// The inverse of the generator's final turn, back to base-to-apex along +Z.
Vec toZUp(int axis, const Vec& p) {
    // With axis 1 a Z-up point (x, y, z) is stored as (z, y, -x). An apex at (1.25, 0, 0)
    // therefore comes back as (-0, 0, 1.25), and -0 compares equal to 0.
    if (axis == 1) {
        return {-p[2], p[1], p[0]};
    }
    // With axis 2 a Z-up point (x, y, z) is stored as (x, z, -y), so the stored y becomes the
    // height again.
    if (axis == 2) {
        return {p[0], -p[2], p[1]};
    }
    return p;
}

// Widening the first factor makes each product double. The product of two floats is then exact,
// and neither squares of tiny values nor of huge ones leave the range.
double dot(const Vec& a, const Vec& b) {
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

::testing::AssertionResult interleavedRepeatsArrays(const Cone& cone) {
    const unsigned int v = cone.getVertexCount();
    // A record is three position, three normal and two texture floats: 8 floats, 32 bytes.
    if (cone.getInterleavedStride() != 32 || cone.getInterleavedVertexSize() != 32 * v) {
        return ::testing::AssertionFailure() << "stride " << cone.getInterleavedStride()
                                             << ", size " << cone.getInterleavedVertexSize();
    }
    const float* record = cone.getInterleavedVertices();
    for (unsigned int i = 0; i < v; ++i, record += 8) {
        // Bytes are compared, not float values, so 0 and -0 count as different. The normal starts
        // at float 3 and the texture pair at float 6 of the record.
        if (std::memcmp(record, cone.getVertices() + 3 * i, 12) != 0 ||
            std::memcmp(record + 3, cone.getNormals() + 3 * i, 12) != 0 ||
            std::memcmp(record + 6, cone.getTexCoords() + 2 * i, 8) != 0) {
            return ::testing::AssertionFailure() << "record " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// Invariants over whole meshes

using MeshCase = std::tuple<std::tuple<int, int>, bool, int>;

class ConeMeshInvariants : public ::testing::TestWithParam<MeshCase> {};

TEST_P(ConeMeshInvariants, HoldOverWholeMesh) {
    const auto [size, smooth, axis] = GetParam();
    // n is the sector count and m the stack count, as in the count formulas below.
    const auto [n, m] = size;
    // Both sizes and their halves are exact in binary, so the base height of -1.25 can be compared
    // with ASSERT_EQ further down.
    const float radius = 1.25f;
    const float height = 2.5f;
    const Cone cone(radius, height, n, m, smooth, axis);

    const unsigned int v = cone.getVertexCount();
    // The counts are asserted before anything else because the loops below use them to index the
    // arrays; a wrong count has to stop the test here.
    ASSERT_EQ(v, conetest::expectedVertexCount(n, m, smooth));
    ASSERT_EQ(cone.getNormalCount(), v);
    ASSERT_EQ(cone.getTexCoordCount(), v);
    // Each of the n * m side quads has two triangles, and the base adds one per sector. For 36 by
    // 18 that is 6 * 648 + 3 * 36 = 3996.
    ASSERT_EQ(cone.getIndexCount(), unsigned(6 * n * m + 3 * n));
    ASSERT_EQ(cone.getTriangleCount(), unsigned(2 * n * m + n));
    ASSERT_EQ(cone.getIndexSize(), 4 * cone.getIndexCount());
    // Each quad draws one slanted edge and its upper edge, and the bottom stack also draws its
    // lower edge. For 3 by 1 that is 12 + 6 = 18.
    ASSERT_EQ(cone.getLineIndexCount(), unsigned(4 * n * m + 2 * n));
    ASSERT_EQ(cone.getBaseIndex(), unsigned(6 * n * m));
    EXPECT_TRUE(interleavedRepeatsArrays(cone));

    // Side vertices come first, then the base centre and ring.
    const unsigned int centre = smooth ? unsigned((m + 1) * (n + 1)) : unsigned(4 * n * m);
    const unsigned int* idx = cone.getIndices();
    for (unsigned int i = 0; i < cone.getIndexCount(); ++i) {
        // Index and vertex arrays must split at the same place: entries before the base index use
        // side vertices only, entries from it on use base vertices only.
        const bool inBase = i >= cone.getBaseIndex();
        ASSERT_LT(idx[i], v);
        ASSERT_EQ(idx[i] >= centre, inBase) << "index " << i;
    }
    const unsigned int* lines = cone.getLineIndices();
    for (unsigned int i = 0; i < cone.getLineIndexCount(); ++i) {
        // Wireframe lines use side vertices alone; the bottom edge comes from the lowest side
        // ring, not from the base ring.
        ASSERT_LT(lines[i], centre) << "line index " << i;
    }

    const float* pos = cone.getVertices();
    const float* nor = cone.getNormals();
    const float* tex = cone.getTexCoords();
    for (unsigned int i = 0; i < v; ++i) {
        // Turning back to Z lets one set of checks serve all three axes.
        const Vec normal = toZUp(axis, at(nor, i));
        const Vec p = toZUp(axis, at(pos, i));
        ASSERT_NEAR(std::sqrt(dot(normal, normal)), 1.0, 1e-5) << "vertex " << i;
        ASSERT_GE(tex[2 * i], 0.0f);
        ASSERT_LE(tex[2 * i], 1.0f);
        ASSERT_GE(tex[2 * i + 1], 0.0f);
        ASSERT_LE(tex[2 * i + 1], 1.0f);
        const double radial = std::hypot(double(p[0]), double(p[1]));
        if (i >= centre) {
            ASSERT_EQ(p[2], -0.5f * height) << "base vertex " << i;
            // Float equality treats -0 as 0, so zeros negated by toZUp still match.
            ASSERT_EQ(normal, (Vec{0.0f, 0.0f, -1.0f}));
            ASSERT_NEAR(radial, i == centre ? 0.0 : radius, 1e-5);
            continue;
        }
        // On the slanted surface, with the normal pointing outwards and up.
        ASSERT_GE(p[2], -0.5f * height - 1e-6f);
        ASSERT_LE(p[2], 0.5f * height + 1e-6f);
        // The radius falls linearly from the base to nothing at the apex: at p[2] = 0 it is 1.25 *
        // 1.25 / 2.5 = 0.625.
        ASSERT_NEAR(radial, radius * (0.5 * height - p[2]) / height, 1e-5) << "vertex " << i;
        ASSERT_GT(normal[2], 0.0f);
        // Only the horizontal part of the position is used. At the apex that part is zero and so
        // is the product, hence a bound just below zero instead of a strict comparison.
        ASSERT_GE(dot(normal, {p[0], p[1], 0.0f}), -1e-6);
    }

    // Each triangle faces where its vertex normals point (a wrong winding
    // flips the geometric normal). Only the apex triangles may collapse:
    // exactly one per sector.
    int degenerate = 0;
    for (unsigned int t = 0; t < cone.getTriangleCount(); ++t) {
        // No turn back is needed here: the positions and the normals they are compared with have
        // gone through the same turn.
        const Vec a = at(pos, idx[3 * t]);
        const Vec b = at(pos, idx[3 * t + 1]);
        const Vec c = at(pos, idx[3 * t + 2]);
        const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Vec e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Vec cross{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
        const double length = std::sqrt(dot(cross, cross));
        // The cross product's length over the product of the edge lengths is the sine of the
        // corner angle, so the threshold does not depend on the cone's size. With a zero edge both
        // sides are 0; the <= catches that before the division by length below.
        if (length <= 1e-7 * std::sqrt(dot(e1, e1) * dot(e2, e2))) {
            ++degenerate;
            ASSERT_LT(3 * t, cone.getBaseIndex()) << "degenerate base triangle " << t;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Only the sign is required, because a smooth vertex normal is not perpendicular to
            // the flat triangle it belongs to.
            ASSERT_GT(dot(cross, at(nor, idx[3 * t + k])) / length, 0.0)
                << "triangle " << t << " corner " << k;
        }
    }
    // In the top stack both upper corners of a quad lie at the apex, so one of its two triangles
    // has no area. For 3 by 1 smooth, triangle 4, 1, 5 is such a case, as 4 and 5 are both apex
    // vertices.
    EXPECT_EQ(degenerate, n);

    if (!smooth) {
        // Flat quad q owns vertices 4q to 4q + 3, and they must carry the very same normal,
        // without tolerance.
        for (int q = 0; q < n * m; ++q) {
            for (int k = 1; k < 4; ++k) {
                ASSERT_EQ(at(nor, 4 * q + k), at(nor, 4 * q)) << "quad " << q;
            }
        }
    }
}

// Builds names such as 36x18_smooth_axis2. GoogleTest accepts only letters, digits and underscores
// here and needs each name to be unique.
std::string meshCaseName(const ::testing::TestParamInfo<MeshCase>& info) {
    const auto [size, smooth, axis] = info.param;
    return std::to_string(std::get<0>(size)) + "x" + std::to_string(std::get<1>(size)) +
           (smooth ? "_smooth" : "_flat") + "_axis" + std::to_string(axis);
}

// Sectors and stacks travel together as one tuple so that Combine does not cross them with each
// other: 6 sizes, 2 shadings and 3 axes give 36 cases.
INSTANTIATE_TEST_SUITE_P(Sizes, ConeMeshInvariants,
                         ::testing::Combine(::testing::Values(std::tuple{3, 1}, std::tuple{36, 18},
                                                              std::tuple{5, 7}, std::tuple{4, 2},
                                                              std::tuple{97, 3}, std::tuple{7, 40}),
                                            ::testing::Bool(), ::testing::Values(1, 2, 3)),
                         meshCaseName);

// Normals survive at scales and divisions where an absolute area threshold
// would zero the thin quads near the apex.
class ConeNormalScale : public ::testing::TestWithParam<std::tuple<float, int, int>> {};

// The height is twice the radius in each case, so the cones have the same slope and the same
// bounds on the normal fit at every scale.
TEST_P(ConeNormalScale, FlatNormalsStayUnitAndOutward) {
    const auto [radius, n, m] = GetParam();
    const Cone cone(radius, 2.0f * radius, n, m, false, 3);
    const float* nor = cone.getNormals();
    for (unsigned int i = 0; i < cone.getVertexCount(); ++i) {
        const Vec normal = at(nor, i);
        ASSERT_NEAR(std::sqrt(dot(normal, normal)), 1.0, 1e-5) << "vertex " << i;
    }
    // Top stack, sector 0: upper corner at the apex; the normal leans out
    // along +X and up.
    const unsigned int top = 4 * unsigned((m - 1) * n);
    // For 36 by 18 this is vertex 4 * 17 * 36 = 2448. The slope alone gives 2 / sqrt(5) = 0.894
    // outwards and 1 / sqrt(5) = 0.447 up; the bounds leave room for the half-sector turn of a
    // flat face.
    EXPECT_GT(nor[3 * top], 0.8f);
    EXPECT_GT(nor[3 * top + 2], 0.4f);
}

// At 1e-20 products of two coordinates fall below float's normal range, and at 1e38 they overflow
// it, while the height of 2e38 itself still fits.
INSTANTIATE_TEST_SUITE_P(Scales, ConeNormalScale,
                         ::testing::Values(std::tuple{0.01f, 36, 18}, std::tuple{1e-20f, 36, 18},
                                           std::tuple{1.0f, 400, 200}, std::tuple{1e6f, 36, 18},
                                           std::tuple{1e38f, 36, 18}));

// ---------------------------------------------------------------------------
// The smallest cone, index by index

TEST(ConeSmallest, SmoothNumbering) {
    // Vertices 0 to 3 are the lower ring and 4 to 7 the apex ring, each with a repeated seam
    // vertex; 8 is the base centre and 9 to 11 the base ring.
    const Cone cone(1.0f, 2.0f, 3, 1, true, 3);
    const MeshSnapshot s = MeshSnapshot::of(cone);
    EXPECT_EQ(cone.getVertexCount(), 12u);
    // The base ring has no seam vertex, so the last base triangle, 8, 9, 11, wraps round to 9.
    EXPECT_EQ(s.indices, (std::vector<unsigned int>{0, 1, 4, 4, 1, 5,  1, 2, 5,  5,  2, 6, 2, 3,
                                                    6, 6, 3, 7, 8, 10, 9, 8, 11, 10, 8, 9, 11}));
    EXPECT_EQ(s.lineIndices,
              (std::vector<unsigned int>{0, 4, 4, 5, 0, 1, 1, 5, 5, 6, 1, 2, 2, 6, 6, 7, 2, 3}));
    EXPECT_EQ(s.baseIndex, 18u);
}

TEST(ConeSmallest, FlatNumbering) {
    const Cone cone(1.0f, 2.0f, 3, 1, false, 3);
    const MeshSnapshot s = MeshSnapshot::of(cone);
    EXPECT_EQ(cone.getVertexCount(), 16u);
    // Quad corners run lower, upper, next lower, next upper, which gives triangles 0, 2, 1 and 1,
    // 2, 3. Vertex 12 is the base centre, after 3 quads of 4.
    EXPECT_EQ(s.indices,
              (std::vector<unsigned int>{0, 2, 1,  1,  2,  3,  4,  6,  5,  5,  6,  7,  8, 10,
                                         9, 9, 10, 11, 12, 14, 13, 12, 15, 14, 12, 13, 15}));
    EXPECT_EQ(s.lineIndices,
              (std::vector<unsigned int>{0, 1, 1, 3, 0, 2, 4, 5, 5, 7, 4, 6, 8, 9, 9, 11, 8, 10}));
    EXPECT_EQ(s.baseIndex, 18u);
}

TEST(ConeSmallest, FlatQuadCornersComeFromTheRings) {
    // Quad 1 (stack 0, sector 1): lower j, upper j, lower j+1, upper j+1.
    const Cone flat(1.0f, 2.0f, 3, 1, false, 3);
    const Cone smooth(1.0f, 2.0f, 3, 1, true, 3);
    const unsigned int ring = 4; // smooth ring size n + 1
    // These are vertices 1, 5, 2 and 6 of the smooth cone, listed in the corner order of a flat
    // quad.
    const unsigned int smoothCorners[4] = {1, 1 + ring, 2, 2 + ring};
    for (unsigned int k = 0; k < 4; ++k) {
        EXPECT_EQ(at(flat.getVertices(), 4 + k), at(smooth.getVertices(), smoothCorners[k]));
        EXPECT_EQ(flat.getTexCoords()[2 * (4 + k)], smooth.getTexCoords()[2 * smoothCorners[k]]);
        EXPECT_EQ(flat.getTexCoords()[2 * (4 + k) + 1],
                  smooth.getTexCoords()[2 * smoothCorners[k] + 1]);
    }
}

// ---------------------------------------------------------------------------
// Landmarks

class ConeLandmarks : public ::testing::TestWithParam<bool> {};

TEST_P(ConeLandmarks, PositionsWithAxisY) {
    const bool smooth = GetParam();
    // These sizes and four stacks keep the positions at angle 0 exact in binary, so they can be
    // compared with EXPECT_EQ.
    const float r = 1.5f, h = 3.0f;
    const int n = 8, m = 4;
    const Cone cone(r, h, n, m, smooth, 2);
    const float* pos = cone.getVertices();
    const float* nor = cone.getNormals();

    const unsigned int centre = smooth ? (m + 1) * (n + 1) : 4 * n * m;
    EXPECT_EQ(at(pos, centre), (Vec{0.0f, -1.5f, 0.0f}));
    EXPECT_EQ(at(nor, centre), (Vec{0.0f, -1.0f, 0.0f}));
    // The base ring starts at angle 0, at the same point as side vertex 0 but as a separate
    // vertex, since its normal points down.
    EXPECT_EQ(at(pos, centre + 1), (Vec{1.5f, -1.5f, 0.0f}));
    EXPECT_EQ(at(pos, 0), (Vec{1.5f, -1.5f, 0.0f}));

    // Every apex vertex, one per sector.
    for (int j = 0; j < n; ++j) {
        // Smooth: ring m starts at 4 * 9 = 36. Flat: corner 1 of each top quad is its upper one,
        // so sector 0 gives 4 * 24 + 1 = 97.
        const unsigned int apex = smooth ? m * (n + 1) + j : 4 * ((m - 1) * n + j) + 1;
        EXPECT_EQ(at(pos, apex), (Vec{0.0f, 1.5f, 0.0f})) << "sector " << j;
    }
    // Ring 1 of 4 at sector 0: three quarters of the radius, a quarter up.
    const unsigned int ring1 = smooth ? n + 1 : 1;
    EXPECT_EQ(at(pos, ring1), (Vec{1.125f, -0.75f, 0.0f}));

    if (smooth) {
        // Side normal: (h cos, h sin, R) / sqrt(R^2 + h^2), Z turned onto Y.
        const float len = std::sqrt(r * r + h * h);
        // The slope is the same at any height, so the lowest ring and the apex ring share the
        // normal at sector 0: about 0.894 and 0.447.
        for (unsigned int v : {0u, unsigned(m * (n + 1))}) {
            EXPECT_NEAR(nor[3 * v], h / len, 1e-6);
            EXPECT_NEAR(nor[3 * v + 1], r / len, 1e-6);
            EXPECT_NEAR(nor[3 * v + 2], 0.0f, 1e-6);
        }
    }
}

TEST_P(ConeLandmarks, TextureCoordinates) {
    const bool smooth = GetParam();
    const int n = 6, m = 3;
    const Cone cone(1.0f, 2.0f, n, m, smooth, 2);
    const float* tex = cone.getTexCoords();
    auto st = [&](unsigned int v) { return std::array<float, 2>{tex[2 * v], tex[2 * v + 1]}; };
    using St = std::array<float, 2>;

    const unsigned int centre = smooth ? (m + 1) * (n + 1) : 4 * n * m;
    EXPECT_EQ(st(centre), (St{0.5f, 0.5f}));
    EXPECT_EQ(st(centre + 1), (St{0.0f, 0.5f})); // angle 0
    // The ring starts at centre + 1, so with six sectors centre + 4 is three steps of 60 degrees
    // on. Its s of 1 against 0 at angle 0 shows that s grows as x falls.
    EXPECT_NEAR(st(centre + 4)[0], 1.0f, 1e-6);  // angle pi
    EXPECT_NEAR(st(centre + 4)[1], 0.5f, 1e-6);

    if (smooth) {
        EXPECT_EQ(st(0), (St{0.0f, 1.0f}));
        EXPECT_EQ(st(n), (St{1.0f, 1.0f})); // seam: sector 0's position, s = 1
        EXPECT_NEAR(cone.getVertices()[3 * n], 1.0f, 1e-6);
        EXPECT_NEAR(cone.getVertices()[3 * n + 2], 0.0f, 1e-6);
        EXPECT_EQ(st(m * (n + 1)), (St{0.0f, 0.0f}));
        EXPECT_EQ(st(m * (n + 1) + n), (St{1.0f, 0.0f}));
        // Ring 1, sector 2: s counts sectors and t runs from 1 at the base down to 0 at the apex.
        EXPECT_FLOAT_EQ(st((n + 1) + 2)[0], 2.0f / 6.0f);
        EXPECT_FLOAT_EQ(st((n + 1) + 2)[1], 1.0f - 1.0f / 3.0f);
    } else {
        // Quad at the seam (stack 0, last sector) and the top stack's first quad.
        const unsigned int seam = 4 * (n - 1);
        // The last quad's far edge has s = 1 and must not wrap to 0, or the texture would run
        // backwards across that sector.
        EXPECT_EQ(st(seam + 2), (St{1.0f, 1.0f}));
        EXPECT_EQ(st(seam + 3)[0], 1.0f);
        const unsigned int top = 4 * (m - 1) * n;
        EXPECT_EQ(st(top + 1), (St{0.0f, 0.0f}));
        EXPECT_EQ(st(top), (St{0.0f, 1.0f - 2.0f / 3.0f}));
    }
}

TEST(ConeLandmarks, SlopeNormalBeforeTurning) {
    const Cone smooth(1.0f, 2.0f, 36, 18, true, 3);
    // The last 37 vertices are the base centre and its 36 ring vertices, whose normals point down;
    // the 703 before them are the side.
    for (unsigned int v = 0; v < smooth.getVertexCount() - 37; ++v) {
        ASSERT_NEAR(smooth.getNormals()[3 * v + 2], 1.0 / std::sqrt(5.0), 1e-6) << v;
    }
    const Cone flat(1.0f, 2.0f, 36, 18, false, 3);
    // The first quad spans 0 to 10 degrees and faces about 5 degrees, so x, y and z are all
    // positive.
    EXPECT_GT(flat.getNormals()[0], 0.0f);
    EXPECT_GT(flat.getNormals()[1], 0.0f);
    EXPECT_GT(flat.getNormals()[2], 0.0f);
}

// The prefix registers these as Shadings/ConeLandmarks, so the plain TEST above can use the same
// suite name.
INSTANTIATE_TEST_SUITE_P(Shadings, ConeLandmarks, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "smooth" : "flat"; });

// ---------------------------------------------------------------------------
// Up axis

class ConeUpAxis : public ::testing::TestWithParam<bool> {};

TEST_P(ConeUpAxis, TurningAwayAndBackRestoresEveryArray) {
    Cone cone(1.0f, 2.0f, 12, 5, GetParam(), 2);
    const MeshSnapshot original = MeshSnapshot::of(cone);
    cone.setUpAxis(1);
    EXPECT_EQ(cone.getUpAxis(), 1);
    // Without this a setter that only stored the axis would pass the round trip.
    EXPECT_FALSE(sameMesh(MeshSnapshot::of(cone), original));
    EXPECT_TRUE(interleavedRepeatsArrays(cone));
    cone.setUpAxis(2);
    EXPECT_EQ(cone.getUpAxis(), 2);
    EXPECT_TRUE(sameMesh(MeshSnapshot::of(cone), original));
}

TEST_P(ConeUpAxis, TurnFromOrToZMatchesDirectGeneration) {
    const bool smooth = GetParam();
    // Each pair has Z at one end, where a single turn matches what the generator does. Going
    // between X and Y does not, as the next test shows.
    for (const auto& [from, to] : {std::pair{3, 1}, {3, 2}, {1, 3}, {2, 3}}) {
        Cone turned(1.0f, 2.0f, 9, 4, smooth, from);
        turned.setUpAxis(to);
        const Cone direct(1.0f, 2.0f, 9, 4, smooth, to);
        EXPECT_TRUE(sameMesh(MeshSnapshot::of(turned), MeshSnapshot::of(direct)))
            << from << " -> " << to;
    }
}

TEST_P(ConeUpAxis, TurnDependsOnThePath) {
    const bool smooth = GetParam();
    Cone viaX(1.0f, 2.0f, 9, 4, smooth, 3);
    viaX.setUpAxis(1);
    viaX.setUpAxis(2);
    const Cone direct(1.0f, 2.0f, 9, 4, smooth, 2);
    EXPECT_TRUE(interleavedRepeatsArrays(viaX));

    // A quarter turn about Y apart: (x, y, z) -> (z, y, -x).
    const MeshSnapshot a = MeshSnapshot::of(viaX);
    const MeshSnapshot d = MeshSnapshot::of(direct);
    ASSERT_EQ(a.vertices.size(), d.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); i += 3) {
        // At angle 0 on the base the direct cone has (1, -1, 0) and the cone turned by way of X
        // has (0, -1, -1).
        EXPECT_EQ(a.vertices[i], d.vertices[i + 2]);
        EXPECT_EQ(a.vertices[i + 1], d.vertices[i + 1]);
        EXPECT_EQ(a.vertices[i + 2], -d.vertices[i]);
        EXPECT_EQ(a.normals[i], d.normals[i + 2]);
        EXPECT_EQ(a.normals[i + 2], -d.normals[i]);
    }
    EXPECT_EQ(a.texCoords, d.texCoords);
    EXPECT_EQ(a.indices, d.indices);
    EXPECT_EQ(a.lineIndices, d.lineIndices);

    // Regenerating gives the direct form again.
    viaX.setStackCount(5);
    // Asking for the current 4 at once would be skipped as unchanged, so the count goes to 5 and
    // back to force a rebuild.
    viaX.setStackCount(4);
    EXPECT_TRUE(sameMesh(MeshSnapshot::of(viaX), d));
}

TEST_P(ConeUpAxis, IgnoredAxesChangeNothing) {
    Cone cone(1.0f, 2.0f, 10, 3, GetParam(), 2);
    // A rebuild would give the same values as before and go unnoticed; the poisoned arrays make it
    // visible.
    conetest::poison(cone);
    const MeshSnapshot before = MeshSnapshot::of(cone);
    const auto addresses = conetest::ArrayAddresses::of(cone);
    // 2 is the axis already set and the others lie outside 1 to 3. The setter ignores those,
    // whereas the constructor turns them into 3.
    for (int axis : {0, 4, -1, 2, 1000}) {
        cone.setUpAxis(axis);
        EXPECT_EQ(cone.getUpAxis(), 2) << axis;
    }
    EXPECT_TRUE(conetest::ArrayAddresses::of(cone) == addresses);
    EXPECT_TRUE(sameMesh(MeshSnapshot::of(cone), before));
}

INSTANTIATE_TEST_SUITE_P(Shadings, ConeUpAxis, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "smooth" : "flat"; });

} // namespace

} // namespace cone
