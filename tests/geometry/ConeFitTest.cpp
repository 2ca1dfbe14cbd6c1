// The fit of each ring's polygon against its circle (ConeShape::fit) on
// whole meshes of cones, frustums, wedges and hollow shells: inside, every
// point off the axis on its circle; outside, every point 1 / cos(a) beyond
// it (a half a sector's angle) and every polygon edge's midpoint on it, the
// wall's thickness held between the flat faces, the normals those of the
// circular surface, the texture coordinates unchanged, and the measures
// following the positions.
#include <cone/geometry/ConeMeasure.h>

#include "ConeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cone {

namespace {

constexpr double PI = 3.14159265358979323846;

struct Vec {
    double x, y, z;
};

Vec vecOf(const float* p) {
    return {p[0], p[1], p[2]};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}
Vec unit(Vec a) {
    const double l = length(a);
    return {a.x / l, a.y / l, a.z / l};
}
double fromAxis(Vec a) {
    return std::hypot(a.x, a.y);
}

struct FitCase {
    const char* name;
    float radius;
    float height;
    int sectors;
    int stacks;
    float topRadius;
    float sweep;
    float start;
    float wall;
    const char* caps; // "all", or "base" for a cup open at the top
};

// Along +Z, the origin halfway: a ring at z lies (z + h/2) / h of the way up.
const FitCase CASES[] = {
    {"cone", 1.0f, 2.0f, 7, 3, 0.0f, 360.0f, 0.0f, 0.0f, "all"},
    {"frustum", 1.5f, 1.0f, 9, 2, 0.6f, 360.0f, 0.0f, 0.0f, "all"},
    {"wedge", 1.0f, 2.0f, 5, 2, 0.4f, 100.0f, 30.0f, 0.0f, "all"},
    {"wider_top_wedge", 0.5f, 1.0f, 6, 2, 1.5f, 120.0f, -20.0f, 0.0f, "all"},
    {"three_sectors", 2.0f, 1.0f, 3, 1, 0.0f, 360.0f, 0.0f, 0.0f, "all"},
    {"sealed_frustum_wedge_wall", 1.5f, 1.0f, 7, 3, 0.6f, 100.0f, 30.0f, 0.1f, "all"},
    {"hollow_cone", 1.0f, 2.0f, 10, 4, 0.0f, 360.0f, 0.0f, 0.15f, "all"},
    {"cup", 1.0f, 2.0f, 12, 3, 1.3f, 360.0f, 0.0f, 0.1f, "base"},
};

ConeShape shapeOf(const FitCase& c, ConeFit fit) {
    ConeShape s;
    s.topRadius = c.topRadius;
    s.sweepDegrees = c.sweep;
    s.startDegrees = c.start;
    s.wallThickness = c.wall;
    s.topCap = std::string(c.caps) == "all";
    s.tangents = true;
    s.fit = fit;
    return s;
}

Cone build(const FitCase& c, bool smooth, ConeFit fit) {
    return Cone(c.radius, c.height, c.sectors, c.stacks, smooth, 3, shapeOf(c, fit));
}

std::string nameOf(const FitCase& c, bool smooth, ConeFit fit) {
    return std::string(c.name) + (smooth ? " smooth" : " flat") +
           (fit == ConeFit::Outside ? " outside" : " inside");
}

// Half a sector's angle.
double halfSector(const FitCase& c) {
    return c.sweep * PI / 180.0 / c.sectors / 2.0;
}

// The circles the rings are meant on at height z: the outer surface's and,
// with a wall, the inner one's, w inside it (Cone.h), or none below 0.
struct Circles {
    double outer;
    double inner;
};

Circles circlesAt(const FitCase& c, double z) {
    const double r = c.radius, top = c.topRadius, h = c.height;
    const double outer = r + (top - r) * (z + h / 2.0) / h;
    const double w = c.wall * std::sqrt(h * h + (r - top) * (r - top)) / h;
    return {outer, c.wall > 0.0f ? outer - w : -1.0};
}

bool near(double value, double expected) {
    return std::abs(value - expected) <= 1e-6 * std::max(1.0, expected);
}

// Every point off the axis at its circle's radius times `scale`, and every
// polygon edge (two such points a sector apart on one ring: the side's,
// the discs', the rings', the floor's and the lid's) with its
// midpoint at that times cos(a): inside, scale 1 and the midpoints within
// the circle; outside, scale 1 / cos(a) and the midpoints on it.
TEST(ConeFit, EveryRingsPointsAndEdgesAgainstItsCircle) {
    for (const FitCase& c : CASES) {
        for (const ConeFit fit : {ConeFit::Inside, ConeFit::Outside}) {
            for (const bool smooth : {true, false}) {
                SCOPED_TRACE(nameOf(c, smooth, fit));
                const Cone cone = build(c, smooth, fit);
                const double a = halfSector(c);
                const double scale = fit == ConeFit::Outside ? 1.0 / std::cos(a) : 1.0;
                const auto onCircle = [&](Vec p, double factor) {
                    const Circles circles = circlesAt(c, p.z);
                    const double d = fromAxis(p);
                    return near(d, factor * circles.outer) || near(d, factor * circles.inner);
                };
                const float* positions = cone.getVertices();
                int offAxis = 0, strayPoints = 0;
                for (unsigned int v = 0; v < cone.getVertexCount(); ++v) {
                    const Vec p = vecOf(positions + 3 * v);
                    if (fromAxis(p) < 1e-6)
                        continue;
                    ++offAxis;
                    strayPoints += !onCircle(p, scale);
                }
                EXPECT_GT(offAxis, 0);
                EXPECT_EQ(strayPoints, 0);
                int edges = 0, strayEdges = 0;
                const unsigned int* t = cone.getIndices();
                for (unsigned int k = 0; k < cone.getIndexCount(); k += 3) {
                    for (int e = 0; e < 3; ++e) {
                        const Vec p = vecOf(positions + 3 * t[k + e]);
                        const Vec q = vecOf(positions + 3 * t[k + (e + 1) % 3]);
                        // One ring's: a ring between two walls joins two.
                        if (p.z != q.z || fromAxis(p) < 1e-6 || !near(fromAxis(p), fromAxis(q)))
                            continue;
                        const double span = std::acos(std::clamp(
                            (p.x * q.x + p.y * q.y) / fromAxis(p) / fromAxis(q), -1.0, 1.0));
                        if (std::abs(span - 2.0 * a) > 1e-5)
                            continue;
                        ++edges;
                        const Vec middle{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0, p.z};
                        strayEdges += !onCircle(middle, scale * std::cos(a));
                    }
                }
                EXPECT_GT(edges, 0);
                EXPECT_EQ(strayEdges, 0);
            }
        }
    }
}

// Outside moves the points and nothing else: the same layout and indices,
// the texture coordinates to the bit, each point straight out from the
// axis, the smooth normals (and every tangent) those of the circular
// surface as inside; the flat faces' normals follow the faces, which touch
// that surface along their midlines, so each is its normal half a sector on.
TEST(ConeFit, OutsideMovesOnlyThePositions) {
    for (const FitCase& c : CASES) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(nameOf(c, smooth, ConeFit::Outside));
            const Cone inside = build(c, smooth, ConeFit::Inside);
            const Cone outside = build(c, smooth, ConeFit::Outside);
            const conetest::MeshSnapshot a = conetest::MeshSnapshot::of(inside);
            const conetest::MeshSnapshot b = conetest::MeshSnapshot::of(outside);
            ASSERT_EQ(a.vertices.size(), b.vertices.size());
            EXPECT_TRUE(conetest::sameBits(a.indices, b.indices));
            EXPECT_TRUE(conetest::sameBits(a.lineIndices, b.lineIndices));
            EXPECT_TRUE(conetest::sameBits(a.texCoords, b.texCoords));
            const double scale = 1.0 / std::cos(halfSector(c));
            int moved = 0, turned = 0;
            const unsigned int count = inside.getVertexCount();
            for (unsigned int v = 0; v < count; ++v) {
                const Vec p = vecOf(inside.getVertices() + 3 * v);
                const Vec q = vecOf(outside.getVertices() + 3 * v);
                moved += !(p.z == q.z && near(q.x, scale * p.x) && near(q.y, scale * p.y));
                const Vec tp = vecOf(inside.getTangents() + 4 * v);
                const Vec tq = vecOf(outside.getTangents() + 4 * v);
                turned += length(tp - tq) > 1e-6;
                if (smooth)
                    turned += length(vecOf(inside.getNormals() + 3 * v) -
                                     vecOf(outside.getNormals() + 3 * v)) > 1e-6;
            }
            EXPECT_EQ(moved, 0);
            EXPECT_EQ(turned, 0);
            // The side's flat quads, sector j's normal at the angle start +
            // (j + 1/2) sweep / n, tilted up by the slope.
            const int n = c.sectors;
            for (int q = 0; !smooth && q < n * c.stacks; ++q) {
                const double angle = (c.start + (q % n + 0.5) * c.sweep / n) * PI / 180.0;
                const Vec expected = unit({c.height * std::cos(angle), c.height * std::sin(angle),
                                           double(c.radius) - c.topRadius});
                EXPECT_LT(length(vecOf(outside.getNormals() + 3 * 4 * q) - expected), 2e-6) << q;
            }
        }
    }
}

// A flat wall fitted outside is T thick between each inner face and the
// outer face it faces: the faces' midlines are on circular surfaces T apart.
TEST(ConeFit, AWallKeepsItsThicknessBetweenTheFlatFaces) {
    for (const FitCase& c : CASES) {
        if (c.wall == 0.0f)
            continue;
        SCOPED_TRACE(nameOf(c, false, ConeFit::Outside));
        const Cone cone = build(c, false, ConeFit::Outside);
        const float* p = cone.getVertices();
        const float* normals = cone.getNormals();
        const unsigned int* t = cone.getIndices();
        const ConeIndexRange side = cone.getPartRange(ConePart::Side);
        const ConeIndexRange inner = cone.getPartRange(ConePart::Inner);
        int faces = 0, off = 0;
        for (unsigned int k = inner.first; k < inner.first + inner.count; k += 3) {
            const Vec normal = vecOf(normals + 3 * t[k]);
            // The floor and the lid face along the axis.
            if (std::abs(normal.z) > 0.999999)
                continue;
            // The outer face looking the other way.
            unsigned int facing = side.first;
            for (unsigned int s = side.first; s < side.first + side.count; s += 3) {
                if (dot(vecOf(normals + 3 * t[s]), normal) <
                    dot(vecOf(normals + 3 * t[facing]), normal))
                    facing = s;
            }
            const Vec outward = vecOf(normals + 3 * t[facing]);
            ASSERT_LT(dot(outward, normal), -1.0 + 1e-6);
            ++faces;
            for (int corner = 0; corner < 3; ++corner) {
                const Vec gap = vecOf(p + 3 * t[facing]) - vecOf(p + 3 * t[k + corner]);
                off += std::abs(dot(gap, outward) - c.wall) > 1e-6;
            }
        }
        EXPECT_GT(faces, 0);
        EXPECT_EQ(off, 0);
    }
}

// Every position off the axis is 1 / cos(a) as far from it and none moves
// along it: the bounds across the axis and the volume (a closed shape's)
// grow by that and its square.
TEST(ConeFit, TheMeasuresFollowThePositions) {
    for (const FitCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const ConeMeasure inside = measureCone(build(c, true, ConeFit::Inside));
        const ConeMeasure outside = measureCone(build(c, true, ConeFit::Outside));
        const double scale = 1.0 / std::cos(halfSector(c));
        ASSERT_TRUE(outside.closed);
        EXPECT_NEAR(outside.volume, scale * scale * inside.volume, 1e-6 * outside.volume);
        EXPECT_GT(outside.area, inside.area);
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_NEAR(outside.minimum[axis], scale * inside.minimum[axis], 1e-6);
            EXPECT_NEAR(outside.maximum[axis], scale * inside.maximum[axis], 1e-6);
        }
        EXPECT_EQ(outside.minimum[2], inside.minimum[2]);
        EXPECT_EQ(outside.maximum[2], inside.maximum[2]);
    }
}

TEST(ConeFit, TheShapeComparesItsFit) {
    ConeShape outside;
    outside.fit = ConeFit::Outside;
    EXPECT_TRUE(outside != ConeShape());
    EXPECT_TRUE(Cone(1.0f, 2.0f, 8, 2, true, 3, outside).getShape() == outside);
}

} // namespace

} // namespace cone
