// measureCone: the bounds, area and volume of the polygonal solid the mesh
// is (n flat sides, not the circle), a hollow shell's volume as the solid
// less its cavity, and which shapes it calls open.
#include <cone/geometry/Cone.h>
#include <cone/geometry/ConeMeasure.h>

#include <gtest/gtest.h>

#include <cmath>

namespace cone {

namespace {

constexpr double PI = 3.14159265358979323846;

struct Solid {
    const char* name;
    float radius;
    float topRadius;
    float height;
    int sectors;
    int stacks;
    bool smooth;
    float sweep;
    float start;
    float direction[3];
};

Cone build(const Solid& s, float wall = 0.0f) {
    ConeShape shape;
    shape.topRadius = s.topRadius;
    shape.sweepDegrees = s.sweep;
    shape.startDegrees = s.start;
    shape.wallThickness = wall;
    for (int i = 0; i < 3; ++i)
        shape.direction[i] = s.direction[i];
    return Cone(s.radius, s.height, s.sectors, s.stacks, s.smooth, 2, shape);
}

// The solid between two similar polygons of n sectors over the sweep, each
// a fan of n triangles from the axis: its volume and its surface (both
// polygons, the n trapezoids of the side, the two cut faces of a wedge).
struct Polygonal {
    double volume;
    double area;
};

Polygonal polygonal(const Solid& s) {
    const double n = s.sectors, h = s.height, r = s.radius, R = s.topRadius;
    const double angle = s.sweep * PI / 180.0 / n;
    const double bottom = n / 2.0 * r * r * std::sin(angle);
    const double top = n / 2.0 * R * R * std::sin(angle);
    // A trapezoid's parallel edges are chords; its height runs between them
    // through the apothems, which differ by (r - R) cos(angle / 2).
    const double chord = 2.0 * std::sin(angle / 2.0);
    const double apothems = (r - R) * std::cos(angle / 2.0);
    const double side = n * chord * (r + R) / 2.0 * std::sqrt(h * h + apothems * apothems);
    const double cuts = s.sweep < 360.0f ? 2.0 * h * (r + R) / 2.0 : 0.0;
    return {h / 3.0 * (bottom + top + std::sqrt(bottom * top)), bottom + top + side + cuts};
}

// A unit cube: a square prism of side 1 (radius 1/sqrt 2, turned 45
// degrees) around the origin, and the same turned onto a diagonal.
const Solid SOLIDS[] = {
    {"cube", 0.70710678f, 0.70710678f, 1.0f, 4, 1, false, 360.0f, 45.0f, {0, 0, 0}},
    {"cube_on_a_diagonal", 0.70710678f, 0.70710678f, 1.0f, 4, 3, true, 360.0f, 45.0f, {1, 1, 1}},
    {"frustum", 1.0f, 0.5f, 2.0f, 8, 3, false, 360.0f, 0.0f, {0, 0, 0}},
    {"wider_top", 0.5f, 1.5f, 1.0f, 12, 2, true, 360.0f, 10.0f, {0, 0, -1}},
    {"apex", 1.0f, 0.0f, 2.0f, 36, 18, true, 360.0f, 0.0f, {0, 0, 0}},
    {"cylinder_wedge", 1.0f, 1.0f, 2.0f, 6, 2, false, 90.0f, 0.0f, {0, 0, 0}},
    {"apex_wedge", 1.0f, 0.0f, 2.0f, 9, 4, true, 250.0f, -45.0f, {1, 2, -2}},
};

TEST(ConeMeasure, PolygonalSolids) {
    for (const Solid& s : SOLIDS) {
        SCOPED_TRACE(s.name);
        const ConeMeasure m = measureCone(build(s));
        const Polygonal expected = polygonal(s);
        EXPECT_TRUE(m.closed);
        EXPECT_NEAR(m.volume, expected.volume, 1e-6 * expected.volume);
        EXPECT_NEAR(m.area, expected.area, 1e-6 * expected.area);
    }
}

TEST(ConeMeasure, BoundsAreThePositionsExtremes) {
    ConeShape onBase;
    onBase.origin = ConeOrigin::Base;
    const struct {
        const char* name;
        Cone cone;
        float minimum[3];
        float maximum[3];
    } cases[] = {
        {"cube", build(SOLIDS[0]), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        // Up X from the base: the apex at x = h, the base across y and z.
        {"base_at_the_origin_up_x",
         Cone(1.0f, 3.0f, 4, 1, true, 1, onBase),
         {0, -1, -1},
         {3, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConeMeasure m = measureCone(c.cone);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.minimum[axis], c.minimum[axis], 1e-6f) << axis;
            EXPECT_NEAR(m.maximum[axis], c.maximum[axis], 1e-6f) << axis;
        }
    }
}

// The cavity's polygonal frustum (or cone, where it closes first) between
// the floor, the wall above the base, and the lid below a frustum's top:
// its rings are the outer ones less the wall's horizontal offset.
double cavityVolume(const Solid& s, float wall) {
    const double r = s.radius, R = s.topRadius, h = s.height, t = wall;
    const double offset = t * std::sqrt(h * h + (r - R) * (r - R)) / h;
    const auto inner = [&](double z) { return r + (R - r) * z / h - offset; };
    double top = R > 0.0 ? h - t : h;
    if (inner(top) <= 0.0)
        top = h * (r - offset) / (r - R);
    Solid cavity = s;
    cavity.radius = static_cast<float>(inner(t));
    cavity.topRadius = static_cast<float>(std::max(inner(top), 0.0));
    cavity.height = static_cast<float>(top - t);
    return polygonal(cavity).volume;
}

TEST(ConeMeasure, HollowShellIsTheSolidLessItsCavity) {
    const struct {
        Solid solid;
        float wall;
    } shells[] = {
        {{"hollow_cone", 1.0f, 0.0f, 2.0f, 10, 5, true, 360.0f, 0.0f, {0, 0, 0}}, 0.15f},
        {{"sealed_frustum", 1.5f, 0.6f, 1.0f, 7, 3, false, 360.0f, 30.0f, {0, 0, 0}}, 0.1f},
        {{"hollow_wedge", 1.0f, 0.2f, 2.0f, 8, 4, true, 200.0f, 0.0f, {1, 0, 1}}, 0.3f},
    };
    for (const auto& shell : shells) {
        SCOPED_TRACE(shell.solid.name);
        const Cone hollow = build(shell.solid, shell.wall);
        ASSERT_EQ(hollow.getShape().wallThickness, shell.wall);
        const ConeMeasure m = measureCone(hollow);
        const double expected =
            measureCone(build(shell.solid)).volume - cavityVolume(shell.solid, shell.wall);
        EXPECT_TRUE(m.closed);
        EXPECT_NEAR(m.volume, expected, 1e-5 * expected);
    }
}

TEST(ConeMeasure, ClosedUnlessAPartIsLeftOpen) {
    const auto shapeOf = [](float topRadius, float sweep, bool base, bool top, bool cuts,
                            float wall) {
        ConeShape s;
        s.topRadius = topRadius;
        s.sweepDegrees = sweep;
        s.baseCap = base, s.topCap = top, s.cutCaps = cuts;
        s.wallThickness = wall;
        return s;
    };
    const struct {
        const char* name;
        ConeShape shape;
        bool closed;
    } cases[] = {
        {"apex_without_top_cap", shapeOf(0.0f, 360.0f, true, false, false, 0.0f), true},
        {"no_base", shapeOf(0.0f, 360.0f, false, true, true, 0.0f), false},
        {"frustum_without_top", shapeOf(0.5f, 360.0f, true, false, true, 0.0f), false},
        {"wedge_without_cuts", shapeOf(0.0f, 90.0f, true, true, false, 0.0f), false},
        // A wall's uncapped ends are rings; its cut faces have no stand-in.
        {"tube", shapeOf(1.0f, 360.0f, false, false, false, 0.1f), true},
        {"tube_wedge_without_cuts", shapeOf(1.0f, 180.0f, false, false, false, 0.1f), false},
        {"open_wedge_of_a_full_turn", shapeOf(0.0f, 360.0f, true, true, false, 0.0f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Cone cone(1.0f, 2.0f, 12, 2, true, 2, c.shape);
        ASSERT_EQ(cone.getShape().wallThickness, c.shape.wallThickness);
        EXPECT_EQ(measureCone(cone).closed, c.closed);
    }
}

} // namespace

} // namespace cone
