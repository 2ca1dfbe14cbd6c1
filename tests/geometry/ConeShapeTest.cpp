// Shapes beyond the right cone, checked on whole meshes: closed and outward
// where every part is on (edges matched by the corners' exact bits), the
// polygonal volume, the boundary of open shapes, the swept angles, origin
// and direction, slope-correct normals, tangents against the texture
// coordinates, no triangle without area when asked, and the defaults' bits;
// each solid and shell fitted inside its circles and outside them.
#include "ConeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cone {

namespace {

using conetest::MeshSnapshot;
using conetest::sameBits;

constexpr double PI = 3.14159265358979323846;

struct ShapeCase {
    const char* name;
    float radius;
    float height;
    int sectors;
    int stacks;
    ConeShape shape;
};

ConeShape shapeOf(float topRadius, float sweep, float start) {
    ConeShape s;
    s.topRadius = topRadius;
    s.sweepDegrees = sweep;
    s.startDegrees = start;
    s.tangents = true;
    // An apex's empty triangles would use its edges more than twice.
    s.dropZeroArea = true;
    return s;
}

ConeShape withOrigin(ConeShape s, ConeOrigin origin) {
    s.origin = origin;
    return s;
}

ConeShape withDirection(ConeShape s, float x, float y, float z) {
    s.direction[0] = x, s.direction[1] = y, s.direction[2] = z;
    return s;
}

// Solids with every part on. None keeps the right cone's geometry, whose
// seam sits at the float end angle and so is not closed bit for bit.
const ShapeCase SOLIDS[] = {
    {"frustum", 1.0f, 2.0f, 12, 3, shapeOf(0.4f, 360.0f, 0.0f)},
    {"frustum_wedge", 1.5f, 1.0f, 7, 2, shapeOf(0.4f, 100.0f, 30.0f)},
    {"apex_wedge", 1.0f, 2.0f, 9, 4, shapeOf(0.0f, 250.0f, -45.0f)},
    {"apex_one_stack_wedge", 0.7f, 3.0f, 5, 1, shapeOf(0.0f, 33.0f, 200.0f)},
    {"apex_on_base", 1.0f, 2.0f, 16, 2, withOrigin(shapeOf(0.0f, 360.0f, 0.0f), ConeOrigin::Base)},
    {"wider_top_on_top", 1.0f, 2.0f, 10, 3,
     withOrigin(shapeOf(1.6f, 360.0f, 10.0f), ConeOrigin::Top)},
    {"half_turn_tilted", 2.0f, 1.5f, 8, 2,
     withDirection(shapeOf(0.3f, 180.0f, 0.0f), 1.0f, 2.0f, -2.0f)},
    {"reflex_wedge_down", 1.0f, 2.0f, 11, 3,
     withDirection(shapeOf(0.0f, 300.0f, 0.0f), 0.0f, 0.0f, -1.0f)},
    {"quarter_along_y", 1.0f, 2.0f, 6, 5,
     withDirection(shapeOf(0.5f, 90.0f, 0.0f), 0.0f, 3.0f, 0.0f)},
    {"sliver", 1.0f, 1.0f, 3, 2, shapeOf(0.2f, 1.0f, 0.0f)},
    {"start_beyond_a_turn", 1.0f, 2.0f, 4, 3,
     withOrigin(shapeOf(0.0f, 45.0f, 725.0f), ConeOrigin::Top)},
    {"cylinder_nearly_down", 1.0f, 1.0f, 20, 1,
     withDirection(shapeOf(1.0f, 360.0f, 0.0f), 1e-3f, 0.0f, -1.0f)},
    // Its flat faces' normals are horizontal: products of zeros whose sign
    // a turn onto an axis word would otherwise keep.
    {"cylinder", 1.2f, 0.8f, 9, 2, shapeOf(1.2f, 360.0f, 0.0f)},
    // The cut faces' s must reach the wider end, not the base.
    {"wider_top_wedge", 0.5f, 1.0f, 6, 2, shapeOf(1.5f, 120.0f, 0.0f)},
};

using Key = std::array<std::uint32_t, 3>;

Key bitsOf(const float* p) {
    Key k;
    std::memcpy(k.data(), p, sizeof k);
    return k;
}

struct Vec {
    double x, y, z;
};

Vec vecOf(const float* p) {
    return {p[0], p[1], p[2]};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}
Vec unit(Vec a) {
    return (1.0 / length(a)) * a;
}

// The base-to-top axis the cone should have.
Vec axisOf(const ConeShape& s, int upAxis) {
    const Vec d{s.direction[0], s.direction[1], s.direction[2]};
    if (length(d) > 0.0) {
        return unit(d);
    }
    return upAxis == 1 ? Vec{1, 0, 0} : (upAxis == 2 ? Vec{0, 1, 0} : Vec{0, 0, 1});
}

Cone build(const ShapeCase& c, bool smooth, int axis = 3) {
    return Cone(c.radius, c.height, c.sectors, c.stacks, smooth, axis, c.shape);
}

std::string nameOf(const ShapeCase& c, bool smooth) {
    return std::string(c.name) + (smooth ? " smooth" : " flat") +
           (c.shape.fit == ConeFit::Outside ? " outside" : "");
}

// The cases as given, fitted inside, then each fitted outside.
std::vector<ShapeCase> bothFits(std::vector<ShapeCase> cases) {
    const std::size_t given = cases.size();
    for (std::size_t k = 0; k < given; ++k) {
        cases.push_back(cases[k]);
        cases.back().shape.fit = ConeFit::Outside;
    }
    return cases;
}

template <std::size_t N>
std::vector<ShapeCase> bothFits(const ShapeCase (&cases)[N]) {
    return bothFits(std::vector<ShapeCase>(std::begin(cases), std::end(cases)));
}

// Directed edges of the triangle list by their corners' bits.
std::map<std::pair<Key, Key>, int> directedEdges(const Cone& cone) {
    std::map<std::pair<Key, Key>, int> edges;
    const unsigned int* t = cone.getIndices();
    for (unsigned int k = 0; k < cone.getIndexCount(); k += 3) {
        for (int e = 0; e < 3; ++e) {
            const Key a = bitsOf(cone.getVertices() + 3 * t[k + e]);
            const Key b = bitsOf(cone.getVertices() + 3 * t[k + (e + 1) % 3]);
            ++edges[{a, b}];
        }
    }
    return edges;
}

// Undirected edges used by one triangle only.
int boundaryEdgeCount(const Cone& cone) {
    const auto edges = directedEdges(cone);
    int boundary = 0;
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        boundary += count + (back == edges.end() ? 0 : back->second) == 1 ? 1 : 0;
    }
    return boundary;
}

double signedVolume(const Cone& cone) {
    double volume = 0.0;
    const unsigned int* t = cone.getIndices();
    const float* p = cone.getVertices();
    for (unsigned int k = 0; k < cone.getIndexCount(); k += 3) {
        volume += dot(vecOf(p + 3 * t[k]), cross(vecOf(p + 3 * t[k + 1]), vecOf(p + 3 * t[k + 2])));
    }
    return volume / 6.0;
}

// The volume of the polygonal frustum the mesh is: n sectors over the sweep,
// their corners on the circles or, fitted outside, 1 / cos(half a sector)
// times as far from the axis.
double polygonalVolume(const ShapeCase& c) {
    const double n = c.sectors;
    const double angle = c.shape.sweepDegrees * PI / 180.0 / n;
    const double fit = c.shape.fit == ConeFit::Outside ? 1.0 / std::cos(angle / 2.0) : 1.0;
    const double r = fit * c.radius, top = fit * c.shape.topRadius;
    const double a1 = n / 2.0 * r * r * std::sin(angle);
    const double a2 = n / 2.0 * top * top * std::sin(angle);
    return c.height / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
}

bool hasNegativeZero(const float* values, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        if (values[k] == 0.0f && std::signbit(values[k])) {
            return true;
        }
    }
    return false;
}

// Closed and consistently wound (each directed edge once, and its reverse
// once), of `volume`, and every triangle has area and faces where its
// vertices' normals do: outwards, or into a cavity.
void expectClosedSolid(const Cone& cone, double volume) {
    const auto edges = directedEdges(cone);
    int unmatched = 0;
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        unmatched += count != 1 || back == edges.end() || back->second != 1;
    }
    EXPECT_EQ(unmatched, 0);
    EXPECT_NEAR(signedVolume(cone), volume, 1e-5 * volume);
    const unsigned int* t = cone.getIndices();
    const float* p = cone.getVertices();
    const float* nor = cone.getNormals();
    int against = 0, empty = 0;
    for (unsigned int k = 0; k < cone.getIndexCount(); k += 3) {
        const Vec g = cross(vecOf(p + 3 * t[k + 1]) - vecOf(p + 3 * t[k]),
                            vecOf(p + 3 * t[k + 2]) - vecOf(p + 3 * t[k]));
        empty += length(g) == 0.0;
        for (int v = 0; v < 3; ++v) {
            against += dot(g, vecOf(nor + 3 * t[k + v])) <= 0.0;
        }
    }
    EXPECT_EQ(against, 0);
    EXPECT_EQ(empty, 0);
}

TEST(ConeShapeSolid, ClosedOutwardWithThePolygonalVolume) {
    for (const ShapeCase& c : bothFits(SOLIDS)) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(nameOf(c, smooth));
            const Cone cone = build(c, smooth);
            expectClosedSolid(cone, polygonalVolume(c));
            const float* uv = cone.getTexCoords();
            int outside = 0;
            for (unsigned int k = 0; k < 2 * cone.getVertexCount(); ++k) {
                outside += !(uv[k] >= 0.0f && uv[k] <= 1.0f);
            }
            EXPECT_EQ(outside, 0);
        }
    }
}

// The right cone's own geometry leaves its seam a hair open
// (ConeShapeDefaults); fitted outside it is another shape, closed bit for
// bit on every axis, without a negative zero.
TEST(ConeShapeSolid, TheRightConeFittedOutsideIsClosed) {
    ShapeCase c{"right_cone", 1.0f, 2.0f, 12, 3, shapeOf(0.0f, 360.0f, 0.0f)};
    c.shape.fit = ConeFit::Outside;
    for (int axis = 1; axis <= 3; ++axis) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(nameOf(c, smooth) + " axis " + std::to_string(axis));
            const Cone cone = build(c, smooth, axis);
            expectClosedSolid(cone, polygonalVolume(c));
            EXPECT_FALSE(hasNegativeZero(cone.getVertices(), 3 * cone.getVertexCount()));
            EXPECT_FALSE(hasNegativeZero(cone.getNormals(), 3 * cone.getVertexCount()));
        }
    }
}

ConeShape withWall(ConeShape s, float thickness, bool base = true, bool top = true,
                   bool cuts = true) {
    s.wallThickness = thickness;
    s.baseCap = base, s.topCap = top, s.cutCaps = cuts;
    return s;
}

// Hollow shells: a cup (floor, open top), a tube (both ends open), a hollow
// cone (its cavity closing in an apex below the tip), a sealed wedge of a
// frustum, a wedge whose cavity closes below its lid, a funnel wider at the
// top, a cylinder down -Z.
const ShapeCase WALLS[] = {
    {"cup", 1.0f, 2.0f, 12, 3, withWall(shapeOf(1.3f, 360.0f, 0.0f), 0.1f, true, false)},
    {"tube", 1.0f, 3.0f, 16, 2, withWall(shapeOf(1.0f, 360.0f, 0.0f), 0.2f, false, false)},
    {"hollow_cone", 1.0f, 2.0f, 10, 5, withWall(shapeOf(0.0f, 360.0f, 0.0f), 0.15f)},
    {"hollow_cone_wedge", 1.0f, 2.0f, 9, 4, withWall(shapeOf(0.0f, 250.0f, -45.0f), 0.15f)},
    {"sealed_frustum_wedge", 1.5f, 1.0f, 7, 3, withWall(shapeOf(0.6f, 100.0f, 30.0f), 0.1f)},
    {"closing_below_the_lid", 1.0f, 2.0f, 8, 4, withWall(shapeOf(0.2f, 200.0f, 0.0f), 0.3f)},
    {"open_top_closing_below", 1.0f, 2.0f, 8, 2,
     withWall(shapeOf(0.1f, 120.0f, 0.0f), 0.3f, true, false)},
    {"funnel_wedge_open", 0.5f, 2.0f, 6, 5,
     withWall(shapeOf(1.5f, 300.0f, 10.0f), 0.05f, false, false)},
    {"cylinder_down", 1.0f, 1.0f, 20, 1,
     withDirection(withWall(shapeOf(1.0f, 360.0f, 0.0f), 0.25f), 0.0f, 0.0f, -1.0f)},
    {"one_stack_wedge_cup", 1.0f, 1.0f, 5, 1,
     withWall(shapeOf(0.8f, 90.0f, 0.0f), 0.2f, true, false)},
};

// The polygonal volume of the cavity a wall leaves: a frustum (or cone)
// between the floor and the lid or its own apex, radius `offset` inside
// the outer surface.
double cavityVolume(const ShapeCase& c) {
    const double r = c.radius, R = c.shape.topRadius, h = c.height, t = c.shape.wallThickness;
    const double w = t * std::sqrt(h * h + (r - R) * (r - R)) / h;
    const double bottom = c.shape.baseCap ? t : 0.0;
    double top = R > 0.0 && c.shape.topCap ? h - t : h;
    const auto inner = [&](double z) { return r + (R - r) * z / h - w; };
    if (inner(top) <= 0.0)
        top = h * (r - w) / (r - R);
    ShapeCase cavity = c;
    cavity.radius = static_cast<float>(inner(bottom));
    cavity.shape.topRadius = static_cast<float>(std::max(inner(top), 0.0));
    cavity.height = static_cast<float>(top - bottom);
    return polygonalVolume(cavity);
}

// Closed (with their cut faces), consistently wound, outward where the
// outside is and into the cavity on the inside: the outer solid's volume
// less the cavity's.
TEST(ConeShapeWall, ClosedShellsHoldTheirCavity) {
    for (const ShapeCase& c : bothFits(WALLS)) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(nameOf(c, smooth));
            const Cone cone = build(c, smooth);
            ASSERT_EQ(cone.getShape().wallThickness, c.shape.wallThickness);
            expectClosedSolid(cone, polygonalVolume(c) - cavityVolume(c));
            // The inner part's normals point at the axis or along it.
            const ConeIndexRange inner = cone.getPartRange(ConePart::Inner);
            EXPECT_GT(inner.count, 0u);
            EXPECT_EQ(inner.first + inner.count, cone.getIndexCount());
            EXPECT_FALSE(hasNegativeZero(cone.getVertices(), 3 * cone.getVertexCount()));
            EXPECT_FALSE(hasNegativeZero(cone.getNormals(), 3 * cone.getVertexCount()));
        }
    }
}

// A wedge with its cut faces left out is open there, and only there: each
// cut leaves both sides' columns and the radii of the base, floor, lid and
// top (the axis between them is the cut faces' alone).
TEST(ConeShapeWall, OpenCutsLeaveTheSectionsOutline) {
    ShapeCase c = WALLS[4];
    c.shape.cutCaps = false;
    const Cone open = build(c, true);
    ShapeCase sealed = WALLS[4];
    const Cone closed = build(sealed, true);
    const int outline = 2 * c.stacks + 4;
    EXPECT_EQ(boundaryEdgeCount(open), 2 * outline);
    EXPECT_EQ(boundaryEdgeCount(closed), 0);
}

// A wall that leaves no cavity is ignored, as every invalid field.
TEST(ConeShapeWall, WithoutACavityTheConeIsSolid) {
    const Cone solid(1.0f, 2.0f, 12, 3, true, 3, shapeOf(0.5f, 360.0f, 0.0f));
    for (const float thickness : {1.0f, 5.0f, -0.1f}) {
        SCOPED_TRACE(thickness);
        const Cone walled(1.0f, 2.0f, 12, 3, true, 3,
                          withWall(shapeOf(0.5f, 360.0f, 0.0f), thickness));
        EXPECT_EQ(walled.getShape().wallThickness, 0.0f);
        EXPECT_TRUE(conetest::sameMesh(MeshSnapshot::of(walled), MeshSnapshot::of(solid)));
    }
}

// Closed-form counts of the layout in Cone.h.
struct Counts {
    unsigned int vertices, indices, lines, base, top, cuts;
};

Counts countsOf(const ShapeCase& c, bool smooth) {
    const unsigned int n = c.sectors, m = c.stacks;
    const bool full = c.shape.sweepDegrees == 360.0f, apex = c.shape.topRadius == 0.0f;
    const bool base = c.shape.baseCap, top = !apex && c.shape.topCap,
               cuts = !full && c.shape.cutCaps;
    const bool drop = apex && c.shape.dropZeroArea;
    const unsigned int rim = full ? n : n + 1;
    const unsigned int side = smooth ? (m + 1) * (n + 1) : 4 * n * m;
    const unsigned int sideIndices = 6 * n * m - (drop ? 3 * n : 0);
    const unsigned int cutIndices = cuts ? 2 * (6 * m - (drop ? 3 : 0)) : 0;
    return {side + (base ? rim + 1 : 0) + (top ? rim + 1 : 0) + (cuts ? 4 * (m + 1) : 0),
            sideIndices + (base ? 3 * n : 0) + (top ? 3 * n : 0) + cutIndices,
            4 * n * m + 2 * n + (full ? 0 : 2 * m) + (cuts ? 4 * (apex ? m : m + 1) + 2 * m : 0),
            sideIndices,
            sideIndices + (base ? 3 * n : 0),
            sideIndices + (base ? 3 * n : 0) + (top ? 3 * n : 0)};
}

void expectCounts(const Cone& cone, const ShapeCase& c, bool smooth) {
    const Counts expected = countsOf(c, smooth);
    EXPECT_EQ(cone.getVertexCount(), expected.vertices);
    EXPECT_EQ(cone.getIndexCount(), expected.indices);
    EXPECT_EQ(cone.getLineIndexCount(), expected.lines);
    EXPECT_EQ(cone.getBaseIndex(), expected.base);
    EXPECT_EQ(cone.getTopIndex(), expected.top);
    EXPECT_EQ(cone.getCutIndex(), expected.cuts);
    unsigned int largest = 0;
    for (unsigned int k = 0; k < cone.getIndexCount() + cone.getLineIndexCount(); ++k) {
        largest = std::max(largest, cone.getIndices()[k]);
    }
    // Every vertex used, but the cut faces' rim points at an apex once its
    // empty triangles are gone.
    const bool unusedLast = c.shape.dropZeroArea && c.shape.topRadius == 0.0f &&
                            c.shape.sweepDegrees < 360.0f && c.shape.cutCaps;
    EXPECT_EQ(largest + (unusedLast ? 2 : 1), cone.getVertexCount());
}

// Base triangles face down the axis, the top's up, the cuts' across: each
// range holds its own part.
void expectRangesFaceTheirWay(const Cone& cone, const Vec& axis) {
    const float* nor = cone.getNormals();
    int wrong = 0;
    for (unsigned int k = cone.getBaseIndex(); k < cone.getIndexCount(); ++k) {
        const double along = dot(vecOf(nor + 3 * cone.getIndices()[k]), axis);
        const double want = k < cone.getTopIndex() ? -1.0 : (k < cone.getCutIndex() ? 1.0 : 0.0);
        wrong += std::abs(along - want) > 1e-6;
    }
    EXPECT_EQ(wrong, 0);
}

// An open disc leaves its rim open and the cut faces' edges along it; open
// cuts leave the side's columns and the discs' radii along them.
int expectedBoundary(const ShapeCase& c) {
    const bool full = c.shape.sweepDegrees == 360.0f;
    const bool frustum = c.shape.topRadius > 0.0f;
    const bool top = frustum && c.shape.topCap;
    const bool cuts = !full && c.shape.cutCaps;
    const int openRim = c.sectors + (cuts ? 2 : 0);
    const int openCuts = full || cuts ? 0 : 2 * (c.stacks + c.shape.baseCap + top);
    return (c.shape.baseCap ? 0 : openRim) + (frustum && !top ? openRim : 0) + openCuts;
}

// Every part off in turn: the counts, the index ranges and the rims left
// open.
TEST(ConeShapeParts, CountsRangesAndOpenRims) {
    const ShapeCase bases[] = {SOLIDS[1], SOLIDS[2], SOLIDS[0], SOLIDS[4]};
    for (const ShapeCase& solid : bases) {
        for (int off = 0; off < 8; ++off) {
            ShapeCase c = solid;
            c.shape.baseCap = (off & 1) == 0;
            c.shape.topCap = (off & 2) == 0;
            c.shape.cutCaps = (off & 4) == 0;
            for (const bool smooth : {true, false}) {
                SCOPED_TRACE(nameOf(c, smooth) + " parts off " + std::to_string(off));
                const Cone cone = build(c, smooth);
                expectCounts(cone, c, smooth);
                expectRangesFaceTheirWay(cone, axisOf(c.shape, 3));
                EXPECT_EQ(boundaryEdgeCount(cone), expectedBoundary(c));
            }
        }
    }
}

// The smallest wedge index by index: where the cut faces go and how they
// are wound and drawn.
TEST(ConeShapeParts, SmallestWedgeLayout) {
    ConeShape shape;
    shape.sweepDegrees = 90.0f;
    const Cone cone(1.0f, 1.0f, 3, 1, true, 3, shape);
    // Side 2 x 4, base centre 8 and rim 9 ... 12, cut faces 13 ... 16 and 17 ... 20.
    ASSERT_EQ(cone.getVertexCount(), 21u);
    const std::vector<unsigned int> cuts(cone.getIndices() + cone.getCutIndex(),
                                         cone.getIndices() + cone.getIndexCount());
    EXPECT_EQ(cuts, (std::vector<unsigned int>{13, 14, 15, 15, 14, 16, 17, 19, 18, 19, 20, 18}));
    const std::vector<unsigned int> base(cone.getIndices() + cone.getBaseIndex(),
                                         cone.getIndices() + cone.getTopIndex());
    EXPECT_EQ(base, (std::vector<unsigned int>{8, 10, 9, 8, 11, 10, 8, 12, 11}));
    // After the side's 18 line indices: the end column, the cut faces' rungs, the axis.
    const std::vector<unsigned int> lines(cone.getLineIndices() + 18,
                                          cone.getLineIndices() + cone.getLineIndexCount());
    EXPECT_EQ(lines, (std::vector<unsigned int>{3, 7, 13, 14, 13, 15, 17, 18}));
}

TEST(ConeShapeAngles, PositionsStayWithinTheSweep) {
    for (const ShapeCase& c : SOLIDS) {
        if (length(Vec{c.shape.direction[0], c.shape.direction[1], c.shape.direction[2]}) > 0.0) {
            continue;
        }
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(nameOf(c, smooth));
            const Cone cone = build(c, smooth);
            const float* p = cone.getVertices();
            for (unsigned int v = 0; v < cone.getVertexCount(); ++v) {
                if (std::hypot(p[3 * v], p[3 * v + 1]) < 1e-6) {
                    continue;
                }
                const double angle = std::atan2(p[3 * v + 1], p[3 * v]) * 180.0 / PI;
                const double from = std::fmod(angle - c.shape.startDegrees, 360.0);
                const double rel = from < 0.0 ? from + 360.0 : from;
                ASSERT_TRUE(rel <= c.shape.sweepDegrees + 1e-3 || rel >= 360.0 - 1e-3)
                    << "vertex " << v << " at " << angle << " degrees";
            }
        }
    }
}

// How far the positions reach along the axis and away from it.
struct Extent {
    double lowest = 1e30;
    double highest = -1e30;
    double widest = 0.0;
};

Extent extentOf(const Cone& cone, const Vec& axis) {
    Extent e;
    for (unsigned int v = 0; v < cone.getVertexCount(); ++v) {
        const Vec q = vecOf(cone.getVertices() + 3 * v);
        const double along = dot(q, axis);
        e.lowest = std::min(e.lowest, along);
        e.highest = std::max(e.highest, along);
        e.widest = std::max(e.widest, length(q - along * axis));
    }
    return e;
}

// The right cone's geometry keeps its bits, signed zeros and all; every
// other shape has none, and tangents, new anyway, never do.
void expectNoNegativeZero(const Cone& cone, bool rightCone) {
    const std::size_t v = cone.getVertexCount();
    EXPECT_TRUE(rightCone || !hasNegativeZero(cone.getVertices(), 3 * v));
    EXPECT_TRUE(rightCone || !hasNegativeZero(cone.getNormals(), 3 * v));
    EXPECT_TRUE(rightCone || !hasNegativeZero(cone.getInterleavedVertices(), 8 * v));
    EXPECT_FALSE(hasNegativeZero(cone.getTangents(), 4 * v));
}

// The cone of `c` along axis word 1 spans [low, low + h] along its axis,
// reaches the wider radius, and has its base centre at low.
void expectAlongTheAxis(const ShapeCase& c, double low) {
    const Cone cone = build(c, true, 1);
    const Vec axis = axisOf(c.shape, 1);
    const Extent extent = extentOf(cone, axis);
    const double tolerance = 1e-6 * (c.height + c.radius);
    EXPECT_NEAR(extent.lowest, low, tolerance);
    EXPECT_NEAR(extent.highest, low + c.height, tolerance);
    EXPECT_NEAR(extent.widest, std::max(c.radius, c.shape.topRadius), tolerance);
    // The base centre: the first vertex of the base fan.
    const Vec centre = vecOf(cone.getVertices() + 3 * cone.getIndices()[cone.getBaseIndex()]);
    EXPECT_NEAR(length(centre - low * axis), 0.0, tolerance);
    // (The apex on the centre is the right cone's geometry.)
    expectNoNegativeZero(cone, c.shape.topRadius == 0.0f && c.shape.sweepDegrees == 360.0f &&
                                   c.shape.startDegrees == 0.0f &&
                                   c.shape.origin == ConeOrigin::Center);
}

TEST(ConeShapeOrigin, TheAxisRunsFromBaseToTopAroundTheOrigin) {
    // Where the base sits along the axis, in heights.
    const struct {
        const char* name;
        ConeOrigin origin;
        double low;
    } origins[] = {{"centre", ConeOrigin::Center, -0.5},
                   {"base", ConeOrigin::Base, 0.0},
                   {"top", ConeOrigin::Top, -1.0}};
    for (const ShapeCase& solid : SOLIDS) {
        for (const auto& o : origins) {
            SCOPED_TRACE(std::string(solid.name) + " origin " + o.name);
            ShapeCase c = solid;
            c.shape.origin = o.origin;
            expectAlongTheAxis(c, o.low * solid.height);
        }
    }
}

// The shortest rotation taking +Z onto d, by axis and angle (Rodrigues).
Vec rotate(Vec v, Vec d) {
    const Vec z{0, 0, 1};
    const Vec k = cross(z, d);
    if (length(k) < 1e-12) {
        return d.z > 0 ? v : Vec{v.x, -v.y, -v.z};
    }
    const Vec u = unit(k);
    const double angle = std::atan2(length(k), dot(z, d));
    return std::cos(angle) * v + std::sin(angle) * cross(u, v) +
           (1 - std::cos(angle)) * dot(u, v) * u;
}

// Vertices of `turned` that are not `upright`'s rotated onto `d`: position,
// normal, tangent and its sign.
int verticesNotRotated(const Cone& turned, const Cone& upright, const Vec& d, double scale) {
    int wrong = 0;
    for (unsigned int v = 0; v < turned.getVertexCount(); ++v) {
        const Vec p = rotate(vecOf(upright.getVertices() + 3 * v), d);
        const Vec n = rotate(vecOf(upright.getNormals() + 3 * v), d);
        const Vec t = rotate(vecOf(upright.getTangents() + 4 * v), d);
        wrong += length(vecOf(turned.getVertices() + 3 * v) - p) > 1e-6 * scale ||
                 length(vecOf(turned.getNormals() + 3 * v) - n) > 1e-6 ||
                 length(vecOf(turned.getTangents() + 4 * v) - t) > 1e-6 ||
                 turned.getTangents()[4 * v + 3] != upright.getTangents()[4 * v + 3];
    }
    return wrong;
}

TEST(ConeShapeDirection, PositionsNormalsAndTangentsTurnWithTheShortestRotation) {
    const Vec directions[] = {{1, 2, -2},       {0, 0, -1},    {-1, 0, 0},
                              {0.3, -0.4, 0.5}, {1e-3, 0, -1}, {0, 1e-20, 1}};
    for (const ShapeCase& solid : {SOLIDS[1], SOLIDS[2], SOLIDS[5]}) {
        for (const Vec& d : directions) {
            for (const bool smooth : {true, false}) {
                ShapeCase c = solid;
                c.shape = withDirection(c.shape, float(d.x), float(d.y), float(d.z));
                SCOPED_TRACE(nameOf(c, smooth) + " towards " + std::to_string(d.x) + " " +
                             std::to_string(d.y) + " " + std::to_string(d.z));
                const Cone turned = build(c, smooth, 2);
                const Cone upright = build(solid, smooth, 3);
                ASSERT_EQ(turned.getVertexCount(), upright.getVertexCount());
                EXPECT_EQ(verticesNotRotated(turned, upright, unit(d),
                                             c.radius + c.height + c.shape.topRadius),
                          0);
                EXPECT_TRUE(
                    sameBits(MeshSnapshot::of(turned).indices, MeshSnapshot::of(upright).indices));
            }
        }
    }
}

std::vector<float> tangentsOf(const Cone& cone) {
    return cone.getTangents() ? std::vector<float>(cone.getTangents(),
                                                   cone.getTangents() + 4 * cone.getVertexCount())
                              : std::vector<float>();
}

// Whether `down`'s positions are `up`'s (x, -y, -z), bit for bit, with +0
// for -0.
bool isHalfTurnAboutX(const Cone& up, const Cone& down) {
    for (unsigned int v = 0; v < up.getVertexCount(); ++v) {
        const float* p = up.getVertices() + 3 * v;
        const float expected[3] = {p[0] + 0.0f, -p[1] + 0.0f, -p[2] + 0.0f};
        if (std::memcmp(expected, down.getVertices() + 3 * v, sizeof expected) != 0) {
            return false;
        }
    }
    return up.getVertexCount() == down.getVertexCount();
}

// A direction exactly along an axis is that axis word, bit for bit; -Z is
// the half turn about X, exactly.
TEST(ConeShapeDirection, AxisDirectionsGiveTheWordsBits) {
    const ShapeCase cases[] = {
        SOLIDS[0], SOLIDS[2], {"right cone", 1.0f, 2.0f, 12, 3, ConeShape()}};
    for (const ShapeCase& c : cases) {
        for (const bool smooth : {true, false}) {
            for (int word = 1; word <= 3; ++word) {
                SCOPED_TRACE(nameOf(c, smooth) + " axis " + std::to_string(word));
                ConeShape along = c.shape;
                along.direction[word - 1] = 2.5f;
                const Cone byWord =
                    Cone(c.radius, c.height, c.sectors, c.stacks, smooth, word, c.shape);
                const Cone byDirection =
                    Cone(c.radius, c.height, c.sectors, c.stacks, smooth, word % 3 + 1, along);
                EXPECT_TRUE(
                    conetest::sameMesh(MeshSnapshot::of(byWord), MeshSnapshot::of(byDirection)));
                EXPECT_TRUE(sameBits(tangentsOf(byWord), tangentsOf(byDirection)));
            }
            // (The right cone's geometry keeps its own seam, which a turned
            // one, a shape beyond it, closes.)
            if (c.shape == ConeShape()) {
                continue;
            }
            ConeShape downwards = c.shape;
            downwards.direction[2] = -1.0f;
            const Cone down = Cone(c.radius, c.height, c.sectors, c.stacks, smooth, 3, downwards);
            const Cone up = Cone(c.radius, c.height, c.sectors, c.stacks, smooth, 3, c.shape);
            EXPECT_TRUE(isHalfTurnAboutX(up, down));
        }
    }
}

TEST(ConeShapeNormals, SmoothSideNormalsFollowTheSlope) {
    for (const float top : {0.0f, 0.4f, 1.0f, 2.5f}) {
        for (const ConeOrigin origin : {ConeOrigin::Center, ConeOrigin::Top}) {
            ConeShape shape = shapeOf(top, 120.0f, 15.0f);
            shape.origin = origin;
            const float r = 1.3f, h = 0.7f;
            const int n = 6, m = 3;
            const Cone cone(r, h, n, m, true, 3, shape);
            SCOPED_TRACE("top radius " + std::to_string(top));
            for (int i = 0; i <= m; ++i) {
                for (int j = 0; j <= n; ++j) {
                    const double a = (15.0 + 120.0 * j / n) * PI / 180.0;
                    const Vec expected = unit({h * std::cos(a), h * std::sin(a), double(r) - top});
                    const float* normal = cone.getNormals() + 3 * (i * (n + 1) + j);
                    ASSERT_LT(length(vecOf(normal) - expected), 2e-6) << i << " " << j;
                }
            }
        }
    }
}

TEST(ConeShapeNormals, FlatSideNormalsAreTheQuadsPlanes) {
    for (const float top : {0.0f, 0.4f, 1.3f, 2.5f}) {
        const Cone cone(1.3f, 0.7f, 5, 3, false, 3, shapeOf(top, 200.0f, 0.0f));
        SCOPED_TRACE("top radius " + std::to_string(top));
        const float* p = cone.getVertices();
        const float* nor = cone.getNormals();
        for (unsigned int q = 0; q < 5 * 3; ++q) {
            const unsigned int k = 4 * q;
            const Vec normal = vecOf(nor + 3 * k);
            EXPECT_NEAR(length(normal), 1.0, 1e-6);
            for (unsigned int c = 1; c < 4; ++c) {
                EXPECT_NEAR(dot(vecOf(p + 3 * (k + c)) - vecOf(p + 3 * k), normal), 0.0, 1e-6);
            }
            // Outwards: away from the axis, whichever end is wider.
            const Vec middle = 0.5 * (vecOf(p + 3 * k) + vecOf(p + 3 * (k + 2)));
            EXPECT_GT(dot(Vec{middle.x, middle.y, 0.0}, normal), 0.0);
        }
    }
}

// dP/ds and dP/dt of a triangle from its corners and texture coordinates;
// false where its texture coordinates have no area.
bool textureDerivatives(const Cone& cone, const unsigned int* t, Vec& ds, Vec& dt) {
    const float* p = cone.getVertices();
    const float* uv = cone.getTexCoords();
    const Vec e1 = vecOf(p + 3 * t[1]) - vecOf(p + 3 * t[0]);
    const Vec e2 = vecOf(p + 3 * t[2]) - vecOf(p + 3 * t[0]);
    const double s1 = double(uv[2 * t[1]]) - uv[2 * t[0]],
                 t1 = double(uv[2 * t[1] + 1]) - uv[2 * t[0] + 1];
    const double s2 = double(uv[2 * t[2]]) - uv[2 * t[0]],
                 t2 = double(uv[2 * t[2] + 1]) - uv[2 * t[0] + 1];
    const double det = s1 * t2 - s2 * t1;
    if (std::abs(det) < 1e-12) {
        return false;
    }
    ds = (1.0 / det) * (t2 * e1 + (-t1) * e2);
    dt = (1.0 / det) * (s1 * e2 + (-s2) * e1);
    return true;
}

// Tangents along increasing s, and w cross(normal, tangent) along increasing
// t, on every part: a part whose texture is mirrored fails the second.
// Vertices whose tangent is not unit, orthogonal to the normal, with w = +-1.
int badTangentFrames(const Cone& cone) {
    const float* tan = cone.getTangents();
    int bad = 0;
    for (unsigned int v = 0; v < cone.getVertexCount(); ++v) {
        const Vec t = vecOf(tan + 4 * v);
        bad += std::abs(length(t) - 1.0) > 1e-6 ||
               std::abs(dot(t, vecOf(cone.getNormals() + 3 * v))) > 1e-6 ||
               (tan[4 * v + 3] != 1.0f && tan[4 * v + 3] != -1.0f);
    }
    return bad;
}

// Triangle corners whose tangent does not run along the triangle's
// increasing s, or whose w cross(normal, tangent) not along its t.
int cornersAgainstTheTexture(const Cone& cone) {
    const float* tan = cone.getTangents();
    int against = 0;
    for (unsigned int k = 0; k < cone.getIndexCount(); k += 3) {
        const unsigned int* tri = cone.getIndices() + k;
        Vec ds{}, dt{};
        if (!textureDerivatives(cone, tri, ds, dt)) {
            continue;
        }
        for (int corner = 0; corner < 3; ++corner) {
            const Vec t = vecOf(tan + 4 * tri[corner]);
            const Vec bitangent = double(tan[4 * tri[corner] + 3]) *
                                  cross(vecOf(cone.getNormals() + 3 * tri[corner]), t);
            against += dot(t, unit(ds)) <= 0.3;
            against += dot(bitangent, unit(dt)) <= 0.3;
        }
    }
    return against;
}

// On every part: a part whose texture is mirrored fails the bitangent.
TEST(ConeShapeTangents, UnitOrthogonalAndAlongTheTextureCoordinates) {
    std::vector<ShapeCase> cases(std::begin(SOLIDS), std::end(SOLIDS));
    cases.insert(cases.end(), std::begin(WALLS), std::end(WALLS));
    for (const ShapeCase& c : bothFits(cases)) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(nameOf(c, smooth));
            const Cone cone = build(c, smooth, 1);
            ASSERT_NE(cone.getTangents(), nullptr);
            EXPECT_EQ(badTangentFrames(cone), 0);
            EXPECT_EQ(cornersAgainstTheTexture(cone), 0);
        }
    }
}

// A sweep so thin that neighbouring corners round to the same floats: the
// quads have no edge to follow, and the tangents stay finite and unit.
TEST(ConeShapeTangents, FiniteWhereCornersCoincide) {
    ConeShape shape = shapeOf(0.5f, 1e-4f, 45.0f);
    for (const bool smooth : {true, false}) {
        const Cone cone(1.0f, 1.0f, 1000, 2, smooth, 3, shape);
        for (unsigned int v = 0; v < cone.getVertexCount(); ++v) {
            ASSERT_NEAR(length(vecOf(cone.getTangents() + 4 * v)), 1.0, 1e-6) << v;
        }
    }
}

TEST(ConeShapeTangents, OnlyWhenAskedAndTurnedWithTheAxis) {
    ConeShape shape = shapeOf(0.5f, 270.0f, 0.0f);
    shape.tangents = false;
    Cone cone(1.0f, 2.0f, 8, 2, true, 3, shape);
    EXPECT_EQ(cone.getTangents(), nullptr);
    shape.tangents = true;
    cone.setShape(shape);
    ASSERT_NE(cone.getTangents(), nullptr);
    // setUpAxis turns the tangents with the other arrays.
    cone.setUpAxis(1);
    const Cone fresh(1.0f, 2.0f, 8, 2, true, 1, shape);
    EXPECT_TRUE(sameBits(tangentsOf(cone), tangentsOf(fresh)));
    EXPECT_TRUE(conetest::sameMesh(MeshSnapshot::of(cone), MeshSnapshot::of(fresh)));
}

TEST(ConeShapeEmptyTriangles, DroppedFromTheTrianglesOnly) {
    for (const ShapeCase& c : SOLIDS) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(nameOf(c, smooth));
            const Cone dropped = build(c, smooth);
            ShapeCase kept = c;
            kept.shape.dropZeroArea = false;
            const Cone full = build(kept, smooth);
            const MeshSnapshot a = MeshSnapshot::of(dropped), b = MeshSnapshot::of(full);
            EXPECT_TRUE(sameBits(a.interleaved, b.interleaved));
            EXPECT_TRUE(sameBits(a.lineIndices, b.lineIndices));
            const float* p = dropped.getVertices();
            const unsigned int* t = dropped.getIndices();
            int empty = 0;
            for (unsigned int k = 0; k < dropped.getIndexCount(); k += 3) {
                const Vec g = cross(vecOf(p + 3 * t[k + 1]) - vecOf(p + 3 * t[k]),
                                    vecOf(p + 3 * t[k + 2]) - vecOf(p + 3 * t[k]));
                empty += length(g) == 0.0;
            }
            EXPECT_EQ(empty, 0);
            // An apex has one empty triangle a sector and one a cut face.
            const bool apex = c.shape.topRadius == 0.0f;
            const bool cuts = c.shape.sweepDegrees < 360.0f;
            EXPECT_EQ(full.getIndexCount() - dropped.getIndexCount(),
                      apex ? 3u * (c.sectors + (cuts ? 2 : 0)) : 0u);
        }
    }
}

// The right cone's bits whatever way its default shape arrives, and with the
// fields that add no geometry.
TEST(ConeShapeDefaults, TheSixValueConesBits) {
    for (const bool smooth : {true, false}) {
        for (int axis = 1; axis <= 3; ++axis) {
            const Cone six(1.3f, 2.1f, 17, 5, smooth, axis);
            const MeshSnapshot expected = MeshSnapshot::of(six);
            EXPECT_TRUE(conetest::sameMesh(
                MeshSnapshot::of(Cone(1.3f, 2.1f, 17, 5, smooth, axis, ConeShape())), expected));
            Cone changed(1.3f, 2.1f, 17, 5, smooth, axis, shapeOf(0.5f, 90.0f, 10.0f));
            changed.setShape(ConeShape());
            EXPECT_TRUE(conetest::sameMesh(MeshSnapshot::of(changed), expected));
            EXPECT_EQ(changed.report(), six.report());

            ConeShape extras;
            extras.tangents = true;
            extras.dropZeroArea = true;
            const Cone withExtras(1.3f, 2.1f, 17, 5, smooth, axis, extras);
            EXPECT_TRUE(sameBits(MeshSnapshot::of(withExtras).interleaved, expected.interleaved));
        }
    }
}

TEST(ConeShapeValues, InvalidFieldsKeepTheirDefaults) {
    struct Bad {
        const char* name;
        void (*spoil)(ConeShape&);
    };
    const Bad bads[] = {
        {"negative top radius", [](ConeShape& s) { s.topRadius = -1.0f; }},
        {"NaN top radius",
         [](ConeShape& s) { s.topRadius = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite top radius",
         [](ConeShape& s) { s.topRadius = std::numeric_limits<float>::infinity(); }},
        {"zero sweep", [](ConeShape& s) { s.sweepDegrees = 0.0f; }},
        {"sweep above a turn", [](ConeShape& s) { s.sweepDegrees = 360.5f; }},
        {"negative sweep", [](ConeShape& s) { s.sweepDegrees = -90.0f; }},
        {"NaN sweep",
         [](ConeShape& s) { s.sweepDegrees = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite start",
         [](ConeShape& s) { s.startDegrees = -std::numeric_limits<float>::infinity(); }},
        {"NaN direction",
         [](ConeShape& s) { s.direction[1] = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite direction",
         [](ConeShape& s) { s.direction[0] = std::numeric_limits<float>::infinity(); }},
        {"negative zero direction",
         [](ConeShape& s) { s.direction[0] = s.direction[1] = s.direction[2] = -0.0f; }},
        {"unknown origin", [](ConeShape& s) { s.origin = static_cast<ConeOrigin>(7); }},
        {"unknown fit", [](ConeShape& s) { s.fit = static_cast<ConeFit>(2); }},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.name);
        ConeShape shape;
        bad.spoil(shape);
        Cone cone(1.0f, 2.0f, 8, 2, true, 3);
        cone.setShape(shape);
        EXPECT_TRUE(cone.getShape() == ConeShape());
        EXPECT_FALSE(std::signbit(cone.getShape().direction[0]));
        EXPECT_TRUE(conetest::sameMesh(MeshSnapshot::of(cone),
                                       MeshSnapshot::of(Cone(1.0f, 2.0f, 8, 2, true, 3))));
    }
    // A bad field leaves the good ones as given.
    ConeShape mixed = shapeOf(0.5f, 400.0f, 20.0f);
    mixed.topRadius = -0.0f;
    const Cone cone(1.0f, 2.0f, 8, 2, true, 3, mixed);
    EXPECT_EQ(cone.getShape().sweepDegrees, 360.0f);
    EXPECT_EQ(cone.getShape().startDegrees, 20.0f);
    EXPECT_FALSE(std::signbit(cone.getShape().topRadius));
    EXPECT_TRUE(cone.getShape().tangents);
}

TEST(ConeShapeValues, CopiesAndMovesCarryTheShape) {
    const ConeShape shape = shapeOf(0.5f, 120.0f, 5.0f);
    Cone original(1.0f, 2.0f, 9, 3, false, 2, shape);
    const MeshSnapshot mesh = MeshSnapshot::of(original);
    const Cone copy(original);
    EXPECT_TRUE(copy.getShape() == shape);
    EXPECT_TRUE(conetest::sameMesh(MeshSnapshot::of(copy), mesh));
    EXPECT_TRUE(sameBits(tangentsOf(copy), tangentsOf(original)));
    EXPECT_EQ(copy.getCutIndex(), original.getCutIndex());
    Cone assigned(1.0f, 1.0f, 3, 1, true, 3);
    assigned = original;
    EXPECT_TRUE(sameBits(tangentsOf(assigned), tangentsOf(original)));
    const Cone moved(std::move(original));
    EXPECT_TRUE(moved.getShape() == shape);
    EXPECT_TRUE(conetest::sameMesh(MeshSnapshot::of(moved), mesh));
    EXPECT_EQ(moved.getTopIndex(), copy.getTopIndex());
}

// With a direction set, setUpAxis makes the cone anew along the word.
TEST(ConeShapeValues, UpAxisWordReplacesADirection) {
    const ConeShape tilted = withDirection(shapeOf(0.5f, 120.0f, 5.0f), 1.0f, 1.0f, 0.0f);
    for (int axis = 1; axis <= 3; ++axis) {
        Cone cone(1.0f, 2.0f, 9, 3, true, axis, tilted);
        cone.setUpAxis(axis);
        ConeShape upright = tilted;
        upright.direction[0] = upright.direction[1] = 0.0f;
        EXPECT_TRUE(cone.getShape() == upright);
        const Cone fresh(1.0f, 2.0f, 9, 3, true, axis, upright);
        EXPECT_TRUE(conetest::sameMesh(MeshSnapshot::of(cone), MeshSnapshot::of(fresh)));
        EXPECT_TRUE(sameBits(tangentsOf(cone), tangentsOf(fresh)));
    }
}

TEST(ConeShapeReport, OneLinePerFieldThatIsNotTheDefault) {
    const Cone plain(1.0f, 2.0f, 8, 2, true, 3);
    ConeShape shape;
    shape.topRadius = 0.25f;
    shape.sweepDegrees = 90.0f;
    shape.startDegrees = -30.5f;
    shape.baseCap = false;
    shape.topCap = false;
    shape.cutCaps = false;
    shape.origin = ConeOrigin::Top;
    shape.direction[0] = 1.0f;
    shape.direction[2] = -2.0f;
    shape.tangents = true;
    shape.dropZeroArea = true;
    const Cone everything(1.0f, 2.0f, 8, 2, true, 3, shape);
    // The up axis line names the direction, the axis it replaces.
    const std::string head =
        everything.report().substr(0, everything.report().find("Triangle Count"));
    std::string plainHead = plain.report().substr(0, plain.report().find("Triangle Count"));
    plainHead.replace(plainHead.find("Up Axis: Z"), 10, "Up Axis: 1, 0, -2");
    EXPECT_EQ(head, plainHead);
    const std::string tail = everything.report().substr(everything.report().find("TexCoord Count"));
    EXPECT_EQ(tail, "TexCoord Count: " + std::to_string(everything.getVertexCount()) +
                        "\n"
                        "    Top Radius: 0.25\n"
                        " Sweep Degrees: 90\n"
                        " Start Degrees: -30.5\n"
                        "      Base Cap: false\n"
                        "       Top Cap: false\n"
                        "      Cut Caps: false\n"
                        "        Origin: Top\n"
                        "      Tangents: true\n"
                        "Drop Zero Area: true\n");
    ConeShape one;
    one.origin = ConeOrigin::Base;
    EXPECT_EQ(Cone(1.0f, 2.0f, 8, 2, true, 3, one).report(),
              plain.report() + "        Origin: Base\n");
}

// The flat mesh, the larger shading, at the limits of `solid`'s shape: within
// the bound, and one more stack or sector would not be.
void expectLimitsFitExactly(const ShapeCase& solid) {
    for (const int n : {3, 36, 1000, 99999}) {
        SCOPED_TRACE(std::string(solid.name) + " " + std::to_string(n));
        ShapeCase c = solid;
        c.sectors = n;
        c.stacks = Cone::maxStackCount(n, c.shape);
        EXPECT_LE(countsOf(c, false).vertices, unsigned(Cone::MAX_VERTEX_COUNT));
        ++c.stacks;
        EXPECT_GT(countsOf(c, false).vertices, unsigned(Cone::MAX_VERTEX_COUNT));
    }
    ShapeCase c = solid;
    c.sectors = Cone::maxSectorCount(c.shape);
    c.stacks = 1;
    EXPECT_EQ(Cone::maxStackCount(c.sectors, c.shape), 1);
    EXPECT_LE(countsOf(c, false).vertices, unsigned(Cone::MAX_VERTEX_COUNT));
    if (c.sectors < Cone::MAX_SECTOR_COUNT) {
        ++c.sectors;
        EXPECT_GT(countsOf(c, false).vertices, unsigned(Cone::MAX_VERTEX_COUNT));
    }
}

// Counted by the closed form, not built (ConeBoundTest builds one at the
// bound).
TEST(ConeShapeBound, StackAndSectorLimitsFitExactly) {
    ConeShape open = shapeOf(0.5f, 90.0f, 0.0f);
    open.baseCap = open.topCap = open.cutCaps = false;
    const ShapeCase cases[] = {SOLIDS[0],
                               SOLIDS[1],
                               SOLIDS[2],
                               SOLIDS[4],
                               {"open", 1.0f, 2.0f, 3, 1, open},
                               {"right cone", 1.0f, 2.0f, 3, 1, ConeShape()}};
    for (const ShapeCase& c : cases) {
        expectLimitsFitExactly(c);
    }
    EXPECT_EQ(Cone::maxSectorCount(ConeShape()), Cone::MAX_SECTOR_COUNT);
    for (const int n : {3, 36, 5000}) {
        EXPECT_EQ(Cone::maxStackCount(n), Cone::maxStackCount(n, ConeShape()));
    }
}

} // namespace

} // namespace cone
