// The generator against a plain, unoptimised transcription of the mesh
// layout: element-by-element appends, one whole-mesh pass for the
// interleaved array and one for the axis turn. Both must agree bit for bit,
// so that no speed-up can change a single output value.
#include "ConeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace cone {

namespace {

using conetest::MeshSnapshot;

// Builds the whole mesh with the cone's axis along z: first the side in one of two layouts, then
// the base cap, then the interleaved copy. The turn to another axis comes last, so everything
// before it can ignore `axis`. The order of float and double operations is part of the result,
// since the callers compare bits.
MeshSnapshot referenceMesh(float radius, float height, int n, int m, bool smooth, int axis) {
    MeshSnapshot out;
    std::vector<float>& vertices = out.vertices;
    std::vector<float>& normals = out.normals;
    std::vector<float>& texCoords = out.texCoords;
    std::vector<unsigned int>& indices = out.indices;
    std::vector<unsigned int>& lines = out.lineIndices;

    // The step is rounded to float once and each angle is then multiplied out in double. Adding up
    // steps, or keeping a double step, would change the last bits.
    const float step = 6.2831855f / static_cast<float>(n);
    std::vector<float> circle;
    // Runs to n inclusive: the closing column repeats the first position but needs its own texture
    // coordinate, 1 instead of 0. It is computed from n * step, not copied from column 0.
    for (int j = 0; j <= n; ++j) {
        const double angle = double(j) * double(step);
        circle.push_back(float(std::cos(angle)));
        circle.push_back(float(std::sin(angle)));
        circle.push_back(0.0f);
    }
    // Ring 0 is the base and ring m the tip. With height 2 and m = 4, ring 1 lies at 0.25 * 2 - 1
    // = -0.5 and has 0.75 of the radius; ring m has radius 0.
    auto ringZ = [&](int i) {
        const float a = float(i) / float(m);
        return a * height - 0.5f * height;
    };
    auto ringR = [&](int i) { return (1.0f - float(i) / float(m)) * radius; };
    auto ringT = [&](int i) { return 1.0f - float(i) / float(m); };
    auto push3 = [](std::vector<float>& v, float a, float b, float c) {
        v.push_back(a);
        v.push_back(b);
        v.push_back(c);
    };

    if (smooth) {
        // The side normal leans up by the angle whose tangent is radius / height, and is the same
        // on every ring. With radius and height both 1, cs and ss are about 0.7071. Each result is
        // narrowed to float before the next step uses it.
        const float slope = float(std::atan2(double(radius), double(height)));
        const float cs = float(std::cos(double(slope)));
        const float ss = float(std::sin(double(slope)));
        for (int i = 0; i <= m; ++i) {
            for (int j = 0; j <= n; ++j) {
                const double angle = double(j) * double(step);
                push3(vertices, circle[3 * j] * ringR(i), circle[3 * j + 1] * ringR(i), ringZ(i));
                // Takes the cosine and sine in double again instead of reading `circle`, whose
                // entries are already rounded to float; using them would round twice.
                push3(normals, float(double(cs) * std::cos(angle)),
                      float(double(cs) * std::sin(angle)), ss);
                texCoords.push_back(float(j) / float(n));
                texCoords.push_back(ringT(i));
            }
        }
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) {
                // k1 is the lower corner and k2 the one above it, a row being n + 1 vertices long.
                // With n = 3, i = 1 and j = 2 they are 6 and 10, giving triangles 6, 7, 10 and 10,
                // 7, 11, counterclockwise seen from outside.
                const unsigned int k1 = i * (n + 1) + j;
                const unsigned int k2 = k1 + n + 1;
                indices.insert(indices.end(), {k1, k1 + 1, k2, k2, k1 + 1, k2 + 1});
                lines.insert(lines.end(), {k1, k2, k2, k2 + 1});
                // Each quad draws its left and its top edge, so a quad's bottom edge already came
                // from the row below. Only the first row has to add its own.
                if (i == 0) {
                    lines.insert(lines.end(), {k1, k1 + 1});
                }
            }
        }
    } else {
        auto point = [&](int i, int j, int c) {
            return c == 0 ? circle[3 * j] * ringR(i)
                          : (c == 1 ? circle[3 * j + 1] * ringR(i) : ringZ(i));
        };
        unsigned int k = 0;
        for (int i = 0; i < m; ++i) {
            // Flat quads share no vertices, because each corner carries its own face's normal; k
            // is the first of the quad's four.
            for (int j = 0; j < n; ++j, k += 4) {
                // Corner order is lower left, upper left, lower right, upper right.
                const int ring[4] = {i, i + 1, i, i + 1};
                const int sector[4] = {j, j, j + 1, j + 1};
                double p[3][3]; // P00, P01, P10
                // Takes corners 0, 2 and 1, so e1 runs along the ring and e2 up the side, and e1 x
                // e2 points outward. Two of the three lie on the lower ring, which is never the
                // tip; in the top row corners 1 and 3 coincide.
                const int order[3] = {0, 2, 1};
                for (int q = 0; q < 3; ++q) {
                    for (int c = 0; c < 3; ++c) {
                        p[q][c] = point(ring[order[q]], sector[order[q]], c);
                    }
                }
                const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
                const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
                const double c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                     e1[0] * e2[1] - e1[1] * e2[0]};
                const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
                const double ee = (e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]) *
                                  (e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
                float normal[3] = {0.0f, 0.0f, 0.0f};
                // cc / ee is the squared sine of the angle between the edges, so the test does not
                // depend on the cone's size. If an edge has zero length both sides are 0, the test
                // fails and the normal stays zero instead of dividing by zero.
                if (cc > 1e-12 * ee) {
                    const double inv = 1.0 / std::sqrt(cc);
                    for (int a = 0; a < 3; ++a) {
                        normal[a] = float(c[a] * inv);
                    }
                }
                for (int q = 0; q < 4; ++q) {
                    push3(vertices, point(ring[q], sector[q], 0), point(ring[q], sector[q], 1),
                          point(ring[q], sector[q], 2));
                    texCoords.push_back(float(sector[q]) / float(n));
                    texCoords.push_back(ringT(ring[q]));
                    push3(normals, normal[0], normal[1], normal[2]);
                }
                indices.insert(indices.end(), {k, k + 2, k + 1, k + 1, k + 2, k + 3});
                lines.insert(lines.end(), {k, k + 1, k + 1, k + 3});
                if (i == 0) {
                    lines.insert(lines.end(), {k, k + 2});
                }
            }
        }
    }
    // Has to be read before the cap is appended: it is the position in `indices` where the base
    // triangles begin, for example 18 with n = 3 and m = 1.
    out.baseIndex = static_cast<unsigned int>(indices.size());

    // The centre vertex; the rim follows as c + 1 to c + n. The rim needs no repeated closing
    // vertex, as its texture coordinates come from the position and meet without a seam.
    const unsigned int c = static_cast<unsigned int>(vertices.size() / 3);
    push3(vertices, 0.0f, 0.0f, -0.5f * height);
    push3(normals, 0.0f, 0.0f, -1.0f);
    texCoords.insert(texCoords.end(), {0.5f, 0.5f});
    for (int j = 0; j < n; ++j) {
        push3(vertices, circle[3 * j] * radius, circle[3 * j + 1] * radius, -0.5f * height);
        push3(normals, 0.0f, 0.0f, -1.0f);
        // Maps the unit circle into 0 to 1, mirrored in both directions: the rim point at angle 0
        // gets (0, 0.5).
        texCoords.push_back(0.5f - 0.5f * circle[3 * j]);
        texCoords.push_back(0.5f - 0.5f * circle[3 * j + 1]);
    }
    for (unsigned int j = 0; j < unsigned(n); ++j) {
        // The rim is walked backwards so that the cap faces down. With n = 3 the triangles are (c,
        // c+2, c+1), (c, c+3, c+2) and, wrapping round, (c, c+1, c+3).
        if (j + 1 < unsigned(n)) {
            indices.insert(indices.end(), {c, c + j + 2, c + j + 1});
        } else {
            indices.insert(indices.end(), {c, c + 1, c + n});
        }
    }

    // Eight floats per vertex: position, normal, texture coordinates.
    for (std::size_t v = 0; 3 * v < vertices.size(); ++v) {
        out.interleaved.insert(out.interleaved.end(), vertices.begin() + 3 * v,
                               vertices.begin() + 3 * v + 3);
        out.interleaved.insert(out.interleaved.end(), normals.begin() + 3 * v,
                               normals.begin() + 3 * v + 3);
        out.interleaved.insert(out.interleaved.end(), texCoords.begin() + 2 * v,
                               texCoords.begin() + 2 * v + 2);
    }
    if (axis != 3) {
        for (std::size_t v = 0; 3 * v < vertices.size(); ++v) {
            for (std::vector<float>* array : {&vertices, &normals}) {
                float* p = array->data() + 3 * v;
                // Copies first, because p[0] is overwritten before x or y is used again. Both
                // turns are pure rotations taking +z to +x or +y, so the triangle winding stays
                // valid. Negating a 0 yields -0, which the bit comparison tells apart.
                const float x = p[0], y = p[1], z = p[2];
                if (axis == 1) {
                    p[0] = z, p[1] = y, p[2] = -x;
                } else {
                    p[0] = x, p[1] = z, p[2] = -y;
                }
            }
            // Only floats 0 to 5 of each interleaved vertex are rewritten; the texture coordinates
            // do not turn.
            std::copy(vertices.begin() + 3 * v, vertices.begin() + 3 * v + 3,
                      out.interleaved.begin() + 8 * v);
            std::copy(normals.begin() + 3 * v, normals.begin() + 3 * v + 3,
                      out.interleaved.begin() + 8 * v + 3);
        }
    }
    return out;
}

using ReferenceCase = std::tuple<std::tuple<int, int, float>, bool, int>;

// The parameter is ((sectors, stacks, radius), smooth, axis).
class ConeReference : public ::testing::TestWithParam<ReferenceCase> {};

// Floats are compared by their bytes, since == would accept -0 for 0; for the integer arrays plain
// equality is already exact.
TEST_P(ConeReference, GeneratorMatchesPlainTranscriptionBitForBit) {
    const auto [size, smooth, axis] = GetParam();
    const auto [n, m, radius] = size;
    const float height = 2.1f;
    const MeshSnapshot expected = referenceMesh(radius, height, n, m, smooth, axis);
    const MeshSnapshot actual = MeshSnapshot::of(Cone(radius, height, n, m, smooth, axis));
    EXPECT_TRUE(conetest::sameBits(actual.vertices, expected.vertices));
    EXPECT_TRUE(conetest::sameBits(actual.normals, expected.normals));
    EXPECT_TRUE(conetest::sameBits(actual.texCoords, expected.texCoords));
    EXPECT_TRUE(conetest::sameBits(actual.interleaved, expected.interleaved));
    EXPECT_EQ(actual.indices, expected.indices);
    EXPECT_EQ(actual.lineIndices, expected.lineIndices);
    EXPECT_EQ(actual.baseIndex, expected.baseIndex);
}

// Gives names such as 36x18_smooth_axis2. The radius is left out, so two sizes differing only in
// radius would get the same name, and test names must be unique.
std::string referenceCaseName(const ::testing::TestParamInfo<ReferenceCase>& info) {
    const auto [size, smooth, axis] = info.param;
    return std::to_string(std::get<0>(size)) + "x" + std::to_string(std::get<1>(size)) +
           (smooth ? "_smooth" : "_flat") + "_axis" + std::to_string(axis);
}

// Five sizes, two shadings and three axes make 30 cases.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ConeReference,
    ::testing::Combine(::testing::Values(std::tuple{3, 1, 1.0f}, std::tuple{36, 18, 1.0f},
                                         std::tuple{5, 7, 0.01f}, std::tuple{360, 180, 3.7f},
                                         std::tuple{2000, 3, 1.0f}),
                       ::testing::Bool(), ::testing::Values(1, 2, 3)),
    referenceCaseName);

// A regeneration into storage the other shading left behind (larger for
// flat, reused in place for smooth) writes every element, whatever that
// storage held; and a radius so small that the corners of a ring round to
// the same floats gives faces without area.
struct RefillCase {
    const char* name;
    int sectors;
    int stacks;
    float radius;
    float height;
};

const RefillCase REFILL_CASES[] = {
    {"smallest", 3, 1, 1.0f, 1.0f},
    {"default size", 36, 18, 1.0f, 2.0f},
    {"faces without area", 36, 3, 1e-44f, 1.0f},
};

TEST(ConeRefill, RegeneratingFromTheOtherShadingMatchesThePlainTranscriptionBitForBit) {
    for (const RefillCase& c : REFILL_CASES) {
        for (const bool smooth : {true, false}) {
            for (const int axis : {1, 2, 3}) {
                SCOPED_TRACE(std::string(c.name) + (smooth ? ", smooth" : ", flat") + ", axis " +
                             std::to_string(axis));
                Cone refilled(c.radius, c.height, c.sectors, c.stacks, !smooth, axis);
                refilled.setSmoothShading(smooth);
                EXPECT_TRUE(conetest::sameMesh(
                    MeshSnapshot::of(refilled),
                    referenceMesh(c.radius, c.height, c.sectors, c.stacks, smooth, axis)));
            }
        }
    }
}

// The faces of that case really have no area, so their zero normals (turned:
// -0 in one component) are what the generator was held to.
TEST(ConeRefill, TheTinyRadiusCaseHasFacesWithoutArea) {
    const Cone cone(1e-44f, 1.0f, 36, 3, false, 1);
    int zeroNormals = 0;
    for (unsigned int v = 0; v < cone.getVertexCount(); ++v) {
        const float* n = cone.getNormals() + 3 * v;
        zeroNormals += n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f;
    }
    EXPECT_GT(zeroNormals, 0);
}

} // namespace

} // namespace cone
