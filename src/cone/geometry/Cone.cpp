// Cone mesh generation: the mesh as Cone.h defines it, the arrays' storage,
// the up-axis turn and the report. No OpenGL here (see ConeDraw.cpp).
//
// A plan is made once from the parameters: which parts the mesh has, their
// closed-form counts and where each begins, the lengths every part is built
// from. Then one writer per part (the outer side, the base, the top, the cut
// faces, the inner side with its floor and lid) writes each of its vertices
// whole: position and normal turned onto the up axis, texture coordinate,
// interleaved record and, when asked, tangent. Every float expression keeps
// the order written here (the module is built without fused multiply-add),
// so the right cone's arrays are bit for bit the plain transcription that
// the reference test holds them to. docs/PERFORMANCE.md says why the sides
// are written the way they are.
#include <cone/geometry/Cone.h>

#include <cone/cpu/Cpu.h>
#include <cone/geometry/ConeFields.h>
#include <cone/geometry/detail/Cavity.h>
#include <cone/geometry/detail/FaceNormal.h>
#include <cone/geometry/detail/Fit.h>
#include <cone/math/detail/FloatText.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <utility>

namespace cone {

namespace {

// 2 pi in single precision.
constexpr float TWO_PI = 6.2831855f;
constexpr double PI = 3.14159265358979323846;

struct Vec3 {
    float x;
    float y;
    float z;
};

// --- Turns between the axes --------------------------------------------------

// A quarter turn: component k of the result is sign[k] times component
// from[k] of the vector. Multiplying by 1 or -1 keeps every bit but the
// sign, so a turn only moves values and flips signs.
struct Turn {
    int from[3];
    float sign[3];
};

constexpr Turn IDENTITY{{0, 1, 2}, {1.0f, 1.0f, 1.0f}};
// TURNS[a - 1][b - 1] takes axis a onto axis b; (a, b) is the inverse of
// (b, a).
constexpr Turn TURNS[3][3] = {
    {IDENTITY, {{1, 0, 2}, {-1.0f, 1.0f, 1.0f}}, {{2, 1, 0}, {-1.0f, 1.0f, 1.0f}}},
    {{{1, 0, 2}, {1.0f, -1.0f, 1.0f}}, IDENTITY, {{0, 2, 1}, {1.0f, -1.0f, 1.0f}}},
    {{{2, 1, 0}, {1.0f, 1.0f, -1.0f}}, {{0, 2, 1}, {1.0f, 1.0f, -1.0f}}, IDENTITY},
};

inline Vec3 turned(const Turn& turn, Vec3 v) {
    const float c[3] = {v.x, v.y, v.z};
    return {turn.sign[0] * c[turn.from[0]], turn.sign[1] * c[turn.from[1]],
            turn.sign[2] * c[turn.from[2]]};
}

// Adding +0 keeps every float but -0, which becomes +0: shapes beyond the
// right cone have no negative zeros, so equal corners have equal bits.
inline Vec3 withoutNegativeZero(Vec3 v) {
    return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
}

// --- The plan ----------------------------------------------------------------

// One part's place in the arrays: its first vertex, triangle index and line
// index, and how many of each.
struct Span {
    std::size_t vertex = 0, vertices = 0;
    std::size_t index = 0, indices = 0;
    std::size_t line = 0, lines = 0;
};

// Which parts a mesh has: everything about it but its lengths, except that
// a wall's inner surface may end in an apex of its own, which the lengths
// decide (innerApex).
struct Layout {
    bool fullTurn;  // a sweep of 360 degrees: the side closes on itself, no cut faces
    bool apex;      // top radius 0: the side ends in the apex
    bool base;      // the base: a disc, or with a wall and no cap a ring
    bool top;       // the top: likewise, on a frustum
    bool cuts;      // the two cut faces of a partial sweep
    bool dropOuter; // the apex's triangles without area are left out
    bool wall;
    bool innerApex; // the wall's inner surface ends in its own apex
    bool floor;     // a capped base's floor over the cavity
    bool lid;       // a capped top's lid under it
    bool baseRing;  // the base is a ring between the walls (no cap)
    bool topRing;
    bool dropInner;
    int cutAxisPoints; // a wall's cut face's points on the axis
};

Layout layoutOf(const ConeShape& shape, bool innerApex) {
    Layout l{};
    l.fullTurn = shape.sweepDegrees == 360.0f;
    l.apex = shape.topRadius == 0.0f;
    l.wall = shape.wallThickness > 0.0f;
    l.innerApex = l.wall && innerApex;
    l.floor = l.wall && shape.baseCap;
    l.lid = l.wall && !l.apex && shape.topCap && !l.innerApex;
    l.baseRing = l.wall && !shape.baseCap;
    l.topRing = l.wall && !l.apex && !shape.topCap && !l.innerApex;
    // With a wall an end is always closed: by its disc, by a ring round
    // the cavity, or (a frustum whose cavity closes below it) by the solid
    // tip's disc.
    l.base = shape.baseCap || l.wall;
    l.top = !l.apex && (shape.topCap || l.wall);
    l.cuts = !l.fullTurn && shape.cutCaps;
    l.dropOuter = l.apex && shape.dropZeroArea;
    l.dropInner = l.innerApex && shape.dropZeroArea;
    l.cutAxisPoints = (l.floor ? 2 : 0) + (l.apex ? 0 : (l.innerApex ? 1 : (l.lid ? 2 : 0)));
    return l;
}

// Element counts of a mesh of n sectors and m stacks (Cone.h), part by part
// in the order of the arrays.
struct Counts {
    Span side, base, top, cuts, inner, floor, lid;
    std::size_t vertices = 0, indices = 0, lines = 0;

    void add(Span& span, std::size_t v, std::size_t i, std::size_t l) {
        span = {vertices, v, indices, i, lines, l};
        vertices += v, indices += i, lines += l;
    }
};

// A disc's vertices and triangle indices, or a ring's, or none.
Span endSpan(bool present, bool ring, std::size_t rim, std::size_t n) {
    Span s;
    s.vertices = !present ? 0 : (ring ? 2 * rim : rim + 1);
    s.indices = !present ? 0 : (ring ? 6 * n : 3 * n);
    return s;
}

Span cutSpan(const Layout& l, std::size_t m) {
    const std::size_t a = static_cast<std::size_t>(l.cutAxisPoints);
    Span s;
    if (l.cuts && l.wall) {
        s.vertices = 2 * (2 * (m + 1) + a), s.indices = 6 * (2 * m + a), s.lines = 4 * (a + 2);
    } else if (l.cuts) {
        s.vertices = 4 * (m + 1), s.indices = 2 * (6 * m - (l.dropOuter ? 3 : 0));
        s.lines = 4 * (l.apex ? m : m + 1) + 2 * m;
    }
    return s;
}

Counts countsOf(int sectors, int stacks, bool smooth, const Layout& l) {
    const std::size_t n = static_cast<std::size_t>(sectors);
    const std::size_t m = static_cast<std::size_t>(stacks);
    const std::size_t rim = l.fullTurn ? n : n + 1;
    Span side;
    side.vertices = smooth ? (m + 1) * (n + 1) : 4 * n * m;
    side.indices = 6 * n * m;
    side.lines = 4 * n * m + 2 * n + (l.fullTurn ? 0 : 2 * m);
    Span inner = l.wall ? side : Span();
    side.indices -= l.dropOuter ? 3 * n : 0;
    inner.indices -= l.dropInner ? 3 * n : 0;
    Counts c;
    const Span parts[] = {side,
                          endSpan(l.base, l.baseRing, rim, n),
                          endSpan(l.top, l.topRing, rim, n),
                          cutSpan(l, m),
                          inner,
                          endSpan(l.floor, false, rim, n),
                          endSpan(l.lid, false, rim, n)};
    Span* const places[] = {&c.side, &c.base, &c.top, &c.cuts, &c.inner, &c.floor, &c.lid};
    for (int k = 0; k < 7; ++k) {
        c.add(*places[k], parts[k].vertices, parts[k].indices, parts[k].lines);
    }
    return c;
}

// Ring i of m, from the base end (i = 0) to the top end (i = m) of a side:
// its height from the base plane, its place on the axis, its circle's
// radius, t, and its points' distance from the axis: the radius, or beyond
// it with the Outside fit. The texture coordinates go by the circle, the
// positions by the points.
struct Ring {
    float height;
    float z;
    float radius;
    float t;
    float reach;
};

// What a mesh is made from, once for every part.
struct Plan {
    int n;
    int m;
    bool smooth;
    float radius;
    float topRadius;
    float height;
    // A ring's z is its height less zOffset: the origin's place on the axis.
    float zOffset;
    // The wall: how far inside the outer rings the inner ones are, and
    // the heights the inner surface runs between.
    float offset;
    float innerBottom;
    float innerTop;
    // A ring's reach over its radius: exactly 1 for the Inside fit, whose
    // products keep every bit.
    float fitScale;
    const double* circle;
    Layout layout;
    Counts counts;
    // The axis word the mesh is turned onto, 0 for a general direction.
    int axis;
    bool keepBits;
};

Ring outerRing(const Plan& p, int i) {
    const float a = static_cast<float>(i) / static_cast<float>(p.m);
    const float height = a * p.height;
    const float radius = (1.0f - a) * p.radius + a * p.topRadius;
    return {height, height - p.zOffset, radius, 1.0f - a, radius * p.fitScale};
}

// The inner surface's rings divide its own height into m stacks; each lies
// `offset` inside the outer surface at its height.
Ring innerRing(const Plan& p, int i) {
    const float a = static_cast<float>(i) / static_cast<float>(p.m);
    const float height = p.innerBottom + a * (p.innerTop - p.innerBottom);
    const float b = height / p.height;
    const float radius = (1.0f - b) * p.radius + b * p.topRadius - p.offset;
    const bool apex = i == p.m && p.layout.innerApex;
    const float kept = apex ? 0.0f : std::max(radius, 0.0f);
    return {height, height - p.zOffset, kept, 1.0f - a, kept * p.fitScale};
}

// --- Writing vertices ----------------------------------------------------------

// Where a mesh goes: each array sized for the whole mesh; tangents null
// when the shape has none.
struct Out {
    float* positions;
    float* normals;
    float* texCoords;
    float* records;
    float* tangents;
    unsigned int* triangles;
    unsigned int* lines;
};

Out arraysIn(float* vertexData, std::size_t vertexCount, bool tangents, unsigned int* indexData,
             std::size_t triangleIndexCount) {
    return {vertexData,
            vertexData + 3 * vertexCount,
            vertexData + 6 * vertexCount,
            vertexData + 8 * vertexCount,
            tangents ? vertexData + 16 * vertexCount : nullptr,
            indexData,
            indexData + triangleIndexCount};
}

// Every part lays its texture coordinates out alike seen from where its
// normal points (s to the right, t downwards), so the bitangent along
// increasing t is -cross(normal, tangent) everywhere.
constexpr float HANDEDNESS = -1.0f;

// One vertex into its separate arrays and its interleaved record, which
// never overlap (docs/PERFORMANCE.md).
inline void storeVertex(float* __restrict position, float* __restrict normal,
                        float* __restrict texCoord, float* __restrict record, Vec3 p, Vec3 n,
                        float s, float t) {
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
    normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
    texCoord[0] = s, texCoord[1] = t;
    const float values[8] = {p.x, p.y, p.z, n.x, n.y, n.z, s, t};
    std::memcpy(record, values, sizeof values);
}

// A vertex built along +Z, turned onto AXIS into its separate arrays and
// its interleaved record; with FIX its negative zeros become +0.
template <int AXIS, bool FIX>
struct Emit {
    static constexpr Turn TURN = TURNS[2][AXIS - 1];

    static Vec3 place(Vec3 v) {
        const Vec3 t = turned(TURN, v);
        return FIX ? withoutNegativeZero(t) : t;
    }
    static void vertex(const Out& out, std::size_t k, Vec3 position, Vec3 normal, float s,
                       float t) {
        storeVertex(out.positions + 3 * k, out.normals + 3 * k, out.texCoords + 2 * k,
                    out.records + 8 * k, place(position), place(normal), s, t);
    }
    static void tangent(const Out& out, std::size_t k, Vec3 direction) {
        if (out.tangents == nullptr)
            return;
        const Vec3 d = withoutNegativeZero(turned(TURN, direction));
        float* t = out.tangents + 4 * k;
        t[0] = d.x, t[1] = d.y, t[2] = d.z, t[3] = HANDEDNESS;
    }
};

// A point of the unit circle at sector j, rounded to float, out to the ring.
inline Vec3 rimPoint(const double* circle, int j, const Ring& ring) {
    return {static_cast<float>(circle[2 * j]) * ring.reach,
            static_cast<float>(circle[2 * j + 1]) * ring.reach, ring.z};
}

// --- The sides ---------------------------------------------------------------

// One side surface: the outer, facing away from the axis, or the wall's
// inner, facing into the cavity. The inner one is the outer seen from the
// other side: its normals and tangents turned round, s running the other
// way (so that its texture is not mirrored from inside), its triangles
// wound back.
struct Side {
    const Span* span;
    Ring (*ring)(const Plan&, int);
    bool dropEmpty;
};

template <bool INNER>
inline float sideS(int j, int n) {
    return static_cast<float>(INNER ? n - j : j) / static_cast<float>(n);
}

// The factors that take a vertex of the unit ring (the circle at height 1,
// t = 1) to ring `ring`: (reach, reach, z) for the position, arranged the
// way the turn arranges a vector but without its signs, 1 for the normal and
// s, t for t. Multiplying by 1 keeps a float's bits, and -(a * b) is (-a) *
// b, so a turned unit vertex times these is bit for bit the ring's vertex
// computed and turned on its own.
struct RingFactors {
    float record[8];
    float position[3];
    float texCoord[2];
};

template <int AXIS>
RingFactors ringFactors(const Ring& ring) {
    constexpr Turn TURN = TURNS[2][AXIS - 1];
    const float plain[3] = {ring.reach, ring.reach, ring.z};
    const float x = plain[TURN.from[0]], y = plain[TURN.from[1]], z = plain[TURN.from[2]];
    return {{x, y, z, 1.0f, 1.0f, 1.0f, 1.0f, ring.t}, {x, y, z}, {1.0f, ring.t}};
}

// out[k] = in[k] * factors[k % PERIOD] for `count` periods (+0 with FIX).
template <int PERIOD, bool FIX>
void scaleRow(const float* in, const float* factors, std::size_t count, float* out) {
    constexpr int SPAN = 8 * PERIOD;
    float repeated[SPAN];
    for (int c = 0; c < SPAN; ++c) {
        repeated[c] = factors[c % PERIOD];
    }
    const std::size_t total = PERIOD * count;
    std::size_t k = 0;
    for (; k + SPAN <= total; k += SPAN) {
        for (int c = 0; c < SPAN; ++c) {
            out[k + c] = FIX ? in[k + c] * repeated[c] + 0.0f : in[k + c] * repeated[c];
        }
    }
    for (int c = 0; k < total; ++k, ++c) {
        out[k] = FIX ? in[k] * repeated[c] + 0.0f : in[k] * repeated[c];
    }
}

// Row `from` of `width`-wide elements copied to row `to` (the rows `count`
// elements long), where the array exists.
template <typename T>
void copyRow(T* base, std::size_t from, std::size_t to, std::size_t width, std::size_t count) {
    if (base != nullptr && from != to) {
        std::copy(base + width * from, base + width * (from + count), base + width * to);
    }
}

// Smooth side: vertex (i, j) = first + i(n + 1) + j, shared by the quads
// around it. Every ring, the apex ring too, repeats the sector's normal: an
// apex gets one vertex per sector so that each keeps its own normal and s.
// Each ring is the unit ring scaled; the unit ring is written where the top
// ring goes, and scaled into it last.
template <int AXIS, bool FIX, bool INNER>
void writeSmoothSide(const Plan& p, const Out& out, const Side& side) {
    using E = Emit<AXIS, FIX>;
    // The side leans inwards by r - R over the height h, so its outward
    // normal tilts up from the horizontal by the slope angle; the inner
    // surface is parallel to it. The normals are the circular surface's
    // whatever the fit: Outside's flat faces touch it along their midlines,
    // where their own normal is the surface's.
    const float slope = static_cast<float>(
        std::atan2(static_cast<double>(p.radius - p.topRadius), static_cast<double>(p.height)));
    // Its cosine is kept as a float and then scales the circle's doubles.
    const double cosSlope = static_cast<float>(std::cos(static_cast<double>(slope)));
    const float sinSlope = static_cast<float>(std::sin(static_cast<double>(slope)));
    const float facing = INNER ? -1.0f : 1.0f;
    const std::size_t ringSize = static_cast<std::size_t>(p.n) + 1;
    const std::size_t first = side.span->vertex;
    const std::size_t unit = first + static_cast<std::size_t>(p.m) * ringSize;
    for (int j = 0; j <= p.n; ++j) {
        const double cosine = p.circle[2 * j];
        const double sine = p.circle[2 * j + 1];
        const Vec3 normal{facing * static_cast<float>(cosSlope * cosine),
                          facing * static_cast<float>(cosSlope * sine), facing * sinSlope};
        const std::size_t k = unit + static_cast<std::size_t>(j);
        E::vertex(out, k, {static_cast<float>(cosine), static_cast<float>(sine), 1.0f}, normal,
                  sideS<INNER>(j, p.n), 1.0f);
        E::tangent(out, k,
                   {facing * static_cast<float>(-sine), facing * static_cast<float>(cosine), 0.0f});
    }
    for (int i = 0; i <= p.m; ++i) {
        const RingFactors f = ringFactors<AXIS>(side.ring(p, i));
        const std::size_t row = first + static_cast<std::size_t>(i) * ringSize;
        scaleRow<8, FIX>(out.records + 8 * unit, f.record, ringSize, out.records + 8 * row);
        scaleRow<3, FIX>(out.positions + 3 * unit, f.position, ringSize, out.positions + 3 * row);
        scaleRow<2, false>(out.texCoords + 2 * unit, f.texCoord, ringSize, out.texCoords + 2 * row);
        copyRow(out.normals, unit, row, 3, ringSize);
        copyRow(out.tangents, unit, row, 4, ringSize);
    }
}

// The flat faces' normal, which STL's facets share (detail/FaceNormal.h).
inline Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
    const std::array<float, 3> n =
        detail::faceNormal({a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z});
    return {n[0], n[1], n[2]};
}

// A flat quad's tangent: its lower edge on the ring of radius r, from the
// corners the face normal was made from, so that the two are as orthogonal
// as a float allows.
inline Vec3 lowerEdge(const double* circle, float r, int j) {
    const double dx = static_cast<double>(static_cast<float>(circle[2 * j + 2]) * r) -
                      static_cast<float>(circle[2 * j]) * r;
    const double dy = static_cast<double>(static_cast<float>(circle[2 * j + 3]) * r) -
                      static_cast<float>(circle[2 * j + 1]) * r;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0) {
        return {static_cast<float>(dx / length), static_cast<float>(dy / length), 0.0f};
    }
    // A sliver of a sweep can round its corners together: the direction
    // around the axis then stands in for the edge's.
    return {static_cast<float>(-circle[2 * j + 1]), static_cast<float>(circle[2 * j]), 0.0f};
}

inline Vec3 negated(Vec3 v) {
    return {-v.x, -v.y, -v.z};
}

// Flat side: quad (i, j) owns vertices first + 4(i n + j) ... + 3, its
// corners lower j, upper j, lower j + 1, upper j + 1, all with the quad's
// face normal, from the lower edge and the left edge, which never collapse,
// unlike the upper edge of the top stack at an apex. A stack goes in blocks
// of quads, their normals first (docs/PERFORMANCE.md).
constexpr int FLAT_BLOCK = 64;

template <int AXIS, bool FIX, bool INNER>
void writeFlatStack(const Plan& p, const Out& out, const Side& side, int i, std::size_t start) {
    using E = Emit<AXIS, FIX>;
    // Local copies, which the records' stores cannot change.
    const int n = p.n;
    const double* const circle = p.circle;
    const Out o = out;
    const Ring lower = side.ring(p, i);
    const Ring upper = side.ring(p, i + 1);
    std::size_t k = start;
    Vec3 normals[FLAT_BLOCK];
    for (int first = 0; first < n; first += FLAT_BLOCK) {
        const int last = std::min(n, first + FLAT_BLOCK);
        for (int j = first; j < last; ++j) {
            const Vec3 ll = rimPoint(circle, j, lower), lr = rimPoint(circle, j + 1, lower);
            const Vec3 ul = rimPoint(circle, j, upper);
            normals[j - first] = INNER ? faceNormal(ll, ul, lr) : faceNormal(ll, lr, ul);
        }
        for (int j = first; j < last; ++j, k += 4) {
            const Vec3 normal = normals[j - first];
            const float sLeft = sideS<INNER>(j, n), sRight = sideS<INNER>(j + 1, n);
            E::vertex(o, k, rimPoint(circle, j, lower), normal, sLeft, lower.t);
            E::vertex(o, k + 1, rimPoint(circle, j, upper), normal, sLeft, upper.t);
            E::vertex(o, k + 2, rimPoint(circle, j + 1, lower), normal, sRight, lower.t);
            E::vertex(o, k + 3, rimPoint(circle, j + 1, upper), normal, sRight, upper.t);
        }
    }
    for (int j = 0; o.tangents != nullptr && j < n; ++j, start += 4) {
        const Vec3 edge = lowerEdge(circle, lower.reach, j);
        for (std::size_t corner = 0; corner < 4; ++corner)
            E::tangent(o, start + corner, INNER ? negated(edge) : edge);
    }
}

template <int AXIS, bool FIX, bool INNER>
void writeFlatSide(const Plan& p, const Out& out, const Side& side) {
    for (int i = 0; i < p.m; ++i) {
        writeFlatStack<AXIS, FIX, INNER>(p, out, side, i,
                                         side.span->vertex + 4 * static_cast<std::size_t>(i) * p.n);
    }
}

// The vertex numbers of side quad (i, j)'s corners.
struct Quad {
    unsigned int lowerLeft;
    unsigned int lowerRight;
    unsigned int upperLeft;
    unsigned int upperRight;
};

Quad quadAt(unsigned int first, unsigned int i, unsigned int j, unsigned int n, bool smooth) {
    if (smooth) {
        const unsigned int k = first + i * (n + 1) + j;
        return {k, k + 1, k + n + 1, k + n + 2};
    }
    const unsigned int k = first + 4 * (i * n + j);
    return {k, k + 2, k + 1, k + 3};
}

// `count` indices of the stack below, moved up by `offset` vertices.
void repeatShifted(const unsigned int* below, std::size_t count, unsigned int offset,
                   unsigned int* out) {
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = below[k] + offset;
    }
}

// Triangles appended counter-clockwise, or wound back (the second and third
// corners swapped): one writer for both faces of a pair.
struct Triangles {
    unsigned int* at;
    bool back;
    void put(unsigned int a, unsigned int b, unsigned int c) {
        at[0] = a, at[1] = back ? c : b, at[2] = back ? b : c;
        at += 3;
    }
};

// Two triangles and the lines of each side quad, quad by quad from the base
// up. Only the bottom stack draws a quad's lower edge (six line indices a
// quad); higher stacks share it with the upper edge of the stack below
// (four). In the top stack at an apex the triangle (upper left, lower
// right, upper right) has no area; it stays unless the shape drops such
// triangles, so that every stack has the same index layout. Every stack's
// indices are then those of the stack below moved up by one stack's
// vertices, which is how the higher stacks are written. A partial sweep's
// side ends in sector n's column, which no quad's left edge draws.
void writeSideIndices(const Plan& p, const Out& out, const Side& side, bool inner) {
    const unsigned int n = static_cast<unsigned int>(p.n), m = static_cast<unsigned int>(p.m);
    const unsigned int first = static_cast<unsigned int>(side.span->vertex);
    const std::size_t quads = n;
    const unsigned int stackVertices = p.smooth ? n + 1 : 4 * n;
    // The stacks with both triangles of every quad: all, or all but the top.
    const unsigned int whole = side.dropEmpty ? m - 1 : m;
    Triangles triangle{out.triangles + side.span->index, inner};
    unsigned int* line = out.lines + side.span->line;
    for (unsigned int j = 0; j < n; ++j, line += 6) {
        const Quad q = quadAt(first, 0, j, n, p.smooth);
        if (whole > 0) {
            triangle.put(q.lowerLeft, q.lowerRight, q.upperLeft);
            triangle.put(q.upperLeft, q.lowerRight, q.upperRight);
        }
        line[0] = q.lowerLeft, line[1] = q.upperLeft, line[2] = q.upperLeft;
        line[3] = q.upperRight, line[4] = q.lowerLeft, line[5] = q.lowerRight;
    }
    for (unsigned int i = 1; i < whole; ++i, triangle.at += 6 * quads) {
        repeatShifted(triangle.at - 6 * quads, 6 * quads, stackVertices, triangle.at);
    }
    for (unsigned int j = 0; whole < m && j < n; ++j) {
        const Quad q = quadAt(first, m - 1, j, n, p.smooth);
        triangle.put(q.lowerLeft, q.lowerRight, q.upperLeft);
    }
    if (m > 1) {
        for (unsigned int j = 0; j < n; ++j, line += 4) {
            const Quad q = quadAt(first, 1, j, n, p.smooth);
            line[0] = q.lowerLeft, line[1] = q.upperLeft, line[2] = q.upperLeft;
            line[3] = q.upperRight;
        }
        for (unsigned int i = 2; i < m; ++i, line += 4 * quads) {
            repeatShifted(line - 4 * quads, 4 * quads, stackVertices, line);
        }
    }
    for (unsigned int i = 0; !p.layout.fullTurn && i < m; ++i, line += 2) {
        const Quad q = quadAt(first, i, n - 1, n, p.smooth);
        line[0] = q.lowerRight, line[1] = q.upperRight;
    }
}

// +0 for -0 in `count` floats.
void addZero(float* values, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        values[k] += 0.0f;
    }
}

template <int AXIS, bool FIX, bool INNER>
void writeSide(const Plan& p, const Out& out, const Side& side) {
    if (p.smooth) {
        writeSmoothSide<AXIS, FIX, INNER>(p, out, side);
    } else {
        // Its +0 for -0 after the side (docs/PERFORMANCE.md).
        writeFlatSide<AXIS, false, INNER>(p, out, side);
        const std::size_t first = side.span->vertex, count = side.span->vertices;
        if (FIX) {
            addZero(out.positions + 3 * first, 3 * count);
            addZero(out.normals + 3 * first, 3 * count);
            addZero(out.records + 8 * first, 8 * count);
        }
    }
    writeSideIndices(p, out, side, INNER);
}

// --- The ends ----------------------------------------------------------------

// A rim of a disc or ring: one vertex per sector angle (a full turn's fan
// closes on the first one, so no seam copy is needed; a partial sweep's rim
// ends at the end angle). Facing up (+Z) or down; seen from where it faces
// s runs to the right and t downwards, so s runs the other way along x
// facing up. `scale` is the rim's share of the texture's radius.
template <int AXIS, bool FIX>
void writeRim(const Plan& p, const Out& out, std::size_t first, const Ring& ring, bool up,
              float scale) {
    using E = Emit<AXIS, FIX>;
    const Vec3 normal{0.0f, 0.0f, up ? 1.0f : -1.0f};
    const float sAlongX = up ? 0.5f : -0.5f;
    const int rim = p.layout.fullTurn ? p.n : p.n + 1;
    for (int j = 0; j < rim; ++j) {
        const float x = static_cast<float>(p.circle[2 * j]);
        const float y = static_cast<float>(p.circle[2 * j + 1]);
        const std::size_t k = first + static_cast<std::size_t>(j);
        E::vertex(out, k, {x * ring.reach, y * ring.reach, ring.z}, normal,
                  0.5f + sAlongX * (x * scale), 0.5f - 0.5f * (y * scale));
        E::tangent(out, k, {up ? 1.0f : -1.0f, 0.0f, 0.0f});
    }
}

// A disc: the centre, then the rim; its fan's triangle j runs from rim j to
// rim j + 1, the last one's far end the first rim vertex on a full turn.
template <int AXIS, bool FIX>
void writeDisc(const Plan& p, const Out& out, const Span& span, const Ring& ring, bool up) {
    using E = Emit<AXIS, FIX>;
    E::vertex(out, span.vertex, {0.0f, 0.0f, ring.z}, {0.0f, 0.0f, up ? 1.0f : -1.0f}, 0.5f, 0.5f);
    E::tangent(out, span.vertex, {up ? 1.0f : -1.0f, 0.0f, 0.0f});
    writeRim<AXIS, FIX>(p, out, span.vertex + 1, ring, up, 1.0f);
    const unsigned int c = static_cast<unsigned int>(span.vertex);
    const unsigned int n = static_cast<unsigned int>(p.n);
    Triangles fan{out.triangles + span.index, !up};
    for (unsigned int j = 0; j + 1 < n; ++j) {
        fan.put(c, c + j + 1, c + j + 2);
    }
    fan.put(c, c + n, p.layout.fullTurn ? c + 1 : c + n + 1);
}

// An end without its cap on a hollow shell: the ring between the outer and
// the inner rim, the outer rim's vertices first.
template <int AXIS, bool FIX>
void writeRing(const Plan& p, const Out& out, const Span& span, const Ring& outer,
               const Ring& inner, bool up) {
    const std::size_t rim = p.layout.fullTurn ? p.n : p.n + 1;
    writeRim<AXIS, FIX>(p, out, span.vertex, outer, up, 1.0f);
    writeRim<AXIS, FIX>(p, out, span.vertex + rim, inner, up, inner.radius / outer.radius);
    const unsigned int o = static_cast<unsigned int>(span.vertex);
    const unsigned int i = o + static_cast<unsigned int>(rim);
    Triangles t{out.triangles + span.index, !up};
    for (unsigned int j = 0; j < static_cast<unsigned int>(p.n); ++j) {
        const unsigned int next = j + 1 < rim ? j + 1 : 0;
        t.put(i + j, o + j, o + next);
        t.put(i + j, o + next, i + next);
    }
}

// --- The cut faces -------------------------------------------------------------

// A cut face's half-plane: the side's first column (cut 0) or last (cut 1),
// the face looking away from the wedge; seen from outside its s runs from
// the far rim (cut 1) or the axis (cut 0) to the right, as the section
// through both cuts of a half turn would have it.
struct Cut {
    float x, y;
    float outwards;
    Vec3 normal;
    float widest;
};

Cut cutAt(const Plan& p, int face) {
    const int column = face == 0 ? 0 : p.n;
    const float x = static_cast<float>(p.circle[2 * column]);
    const float y = static_cast<float>(p.circle[2 * column + 1]);
    const float outwards = face == 0 ? 1.0f : -1.0f;
    return {x, y, outwards, {outwards * y, -outwards * x, 0.0f}, std::max(p.radius, p.topRadius)};
}

// A cut face's point on ring `ring`'s column, or with `onAxis` on the axis at
// its height, with its own t.
template <int AXIS, bool FIX>
void cutVertex(const Out& out, std::size_t k, const Cut& cut, const Ring& ring, bool onAxis,
               float t) {
    using E = Emit<AXIS, FIX>;
    const float radius = onAxis ? 0.0f : ring.radius, reach = onAxis ? 0.0f : ring.reach;
    E::vertex(out, k, {cut.x * reach, cut.y * reach, ring.z}, cut.normal,
              0.5f + 0.5f * cut.outwards * (radius / cut.widest), t);
    E::tangent(out, k, {cut.outwards * cut.x, cut.outwards * cut.y, 0.0f});
}

// A solid cut face: the strip between the axis and the side's column,
// divided at the rings' heights so that its edges are the side's and the
// discs' bit for bit. Vertex 2i is on the axis at ring i, 2i + 1 on the rim.
template <int AXIS, bool FIX>
void writeSolidCut(const Plan& p, const Out& out, const Cut& cut, unsigned int first,
                   Triangles& triangle, unsigned int*& line) {
    const unsigned int m = static_cast<unsigned int>(p.m);
    for (int i = 0; i <= p.m; ++i) {
        const Ring ring = outerRing(p, i);
        const std::size_t axis = first + 2 * static_cast<std::size_t>(i);
        cutVertex<AXIS, FIX>(out, axis, cut, ring, true, ring.t);
        cutVertex<AXIS, FIX>(out, axis + 1, cut, ring, false, ring.t);
    }
    for (unsigned int i = 0; i < m; ++i) {
        const unsigned int a = first + 2 * i, r = a + 1;
        triangle.put(a, r, a + 2);
        // At an apex the upper axis and rim points coincide.
        if (i + 1 < m || !p.layout.dropOuter) {
            triangle.put(a + 2, r, a + 3);
        }
    }
    // The rim column is the side's own edge; the axis is drawn once.
    const unsigned int rungs = p.layout.apex ? m : m + 1;
    for (unsigned int i = 0; i < rungs; ++i, line += 2) {
        line[0] = first + 2 * i, line[1] = first + 2 * i + 1;
    }
    for (unsigned int i = 0; !triangle.back && i < m; ++i, line += 2) {
        line[0] = first + 2 * i, line[1] = first + 2 * i + 2;
    }
}

// A hollow shell's cut face: its section between the outer and the inner
// surface, the floor below the cavity, the lid or solid tip above it. The
// outer column's m + 1 points come first, then the inner column's, then the
// points on the axis: the base's and the floor's centres, the top's and the
// lid's. The section is triangulated in three convex pieces (a fan over the
// floor, a strip between the two parallel columns, a fan over the top),
// whose seams end at the columns' own points, so the face meets the sides
// and the ends edge for edge.
struct WallCut {
    unsigned int outer, inner;      // the columns' first points
    unsigned int base, floor;       // on the axis, with a floor
    unsigned int top, lid;          // on the axis, above the cavity
    unsigned int bottomRow, topRow; // the outer rows where the strip starts and ends
};

template <int AXIS, bool FIX>
WallCut writeWallCutVertices(const Plan& p, const Out& out, const Cut& cut, unsigned int first) {
    const Layout& l = p.layout;
    const unsigned int m = static_cast<unsigned int>(p.m);
    WallCut w{first, first + m + 1, 0, 0, 0, 0, 0, m};
    const float h = p.height;
    for (int i = 0; i <= p.m; ++i) {
        const Ring o = outerRing(p, i), in = innerRing(p, i);
        cutVertex<AXIS, FIX>(out, w.outer + i, cut, o, false, o.t);
        cutVertex<AXIS, FIX>(out, w.inner + i, cut, in, false, 1.0f - in.height / h);
        w.bottomRow = o.height <= p.innerBottom ? static_cast<unsigned int>(i) : w.bottomRow;
    }
    const float innerTop = innerRing(p, p.m).height;
    for (int i = p.m; i >= 0 && (l.innerApex || l.lid); --i) {
        w.topRow = outerRing(p, i).height >= innerTop ? static_cast<unsigned int>(i) : w.topRow;
    }
    unsigned int k = first + 2 * (m + 1);
    const auto axisPoint = [&](const Ring& ring, float height) {
        cutVertex<AXIS, FIX>(out, k, cut, ring, true, 1.0f - height / h);
        return k++;
    };
    if (l.floor) {
        w.base = axisPoint(outerRing(p, 0), 0.0f);
        w.floor = axisPoint(innerRing(p, 0), p.innerBottom);
    }
    if (!l.apex && (l.innerApex || l.lid)) {
        w.top = axisPoint(outerRing(p, p.m), p.height);
    }
    if (l.lid) {
        w.lid = axisPoint(innerRing(p, p.m), p.innerTop);
    }
    return w;
}

void putSegment(unsigned int*& line, unsigned int a, unsigned int b) {
    line[0] = a, line[1] = b;
    line += 2;
}

void writeWallCutIndices(const Plan& p, const WallCut& w, Triangles& triangle,
                         unsigned int*& line) {
    const Layout& l = p.layout;
    const unsigned int m = static_cast<unsigned int>(p.m);
    unsigned int a = 0, b = 0;
    if (l.floor) {
        for (; b < w.bottomRow; ++b)
            triangle.put(w.base, w.outer + b, w.outer + b + 1);
        triangle.put(w.base, w.outer + b, w.inner);
        triangle.put(w.base, w.inner, w.floor);
        putSegment(line, w.base, w.outer);
        putSegment(line, w.inner, w.floor);
        putSegment(line, w.floor, w.base);
    } else {
        putSegment(line, w.inner, w.outer);
    }
    // Between two parallel columns any order of steps up either one gives
    // triangles with area; going by height keeps them the shortest.
    while (a < m || b < w.topRow) {
        const bool innerStep =
            b == w.topRow || (a < m && innerRing(p, static_cast<int>(a + 1)).height <
                                           outerRing(p, static_cast<int>(b + 1)).height);
        if (innerStep) {
            triangle.put(w.inner + a, w.outer + b, w.inner + a + 1), ++a;
        } else {
            triangle.put(w.inner + a, w.outer + b, w.outer + b + 1), ++b;
        }
    }
    const unsigned int innerTop = w.inner + m, outerTop = w.outer + m;
    // The fan's centre is on the axis and off the outer column's line.
    const unsigned int centre = l.apex ? innerTop : w.top;
    if (l.lid) {
        triangle.put(w.top, w.lid, innerTop);
    }
    if (!l.apex && (l.innerApex || l.lid)) {
        triangle.put(w.top, innerTop, w.outer + b);
    }
    for (; b < m; ++b)
        triangle.put(centre, w.outer + b, w.outer + b + 1);
    if (l.lid) {
        putSegment(line, outerTop, w.top);
        putSegment(line, w.top, w.lid);
        putSegment(line, w.lid, innerTop);
    } else if (!l.apex && l.innerApex) {
        putSegment(line, outerTop, w.top);
        putSegment(line, w.top, innerTop);
    } else {
        putSegment(line, outerTop, innerTop);
    }
}

template <int AXIS, bool FIX>
void writeCuts(const Plan& p, const Out& out) {
    const Span& span = p.counts.cuts;
    unsigned int* line = out.lines + span.line;
    const unsigned int perFace = static_cast<unsigned int>(span.vertices / 2);
    for (int face = 0; face < 2; ++face) {
        const Cut cut = cutAt(p, face);
        const unsigned int first = static_cast<unsigned int>(span.vertex) + face * perFace;
        // Cut 1 faces the other way: its triangles are cut 0's wound back.
        Triangles triangle{out.triangles + span.index + face * (span.indices / 2), face == 1};
        if (p.layout.wall) {
            const WallCut w = writeWallCutVertices<AXIS, FIX>(p, out, cut, first);
            writeWallCutIndices(p, w, triangle, line);
        } else {
            writeSolidCut<AXIS, FIX>(p, out, cut, first, triangle, line);
        }
    }
}

// --- The whole mesh ----------------------------------------------------------

template <int AXIS, bool FIX>
void writeMesh(const Plan& p, const Out& out) {
    const Layout& l = p.layout;
    const Counts& c = p.counts;
    writeSide<AXIS, FIX, false>(p, out, {&c.side, outerRing, l.dropOuter});
    const Ring base = outerRing(p, 0), top = outerRing(p, p.m);
    if (l.baseRing) {
        writeRing<AXIS, FIX>(p, out, c.base, base, innerRing(p, 0), false);
    } else if (l.base) {
        writeDisc<AXIS, FIX>(p, out, c.base, base, false);
    }
    if (l.topRing) {
        writeRing<AXIS, FIX>(p, out, c.top, top, innerRing(p, p.m), true);
    } else if (l.top) {
        writeDisc<AXIS, FIX>(p, out, c.top, top, true);
    }
    if (l.cuts) {
        writeCuts<AXIS, FIX>(p, out);
    }
    if (l.wall) {
        writeSide<AXIS, FIX, true>(p, out, {&c.inner, innerRing, l.dropInner});
    }
    if (l.floor) {
        writeDisc<AXIS, FIX>(p, out, c.floor, innerRing(p, 0), true);
    }
    if (l.lid) {
        writeDisc<AXIS, FIX>(p, out, c.lid, innerRing(p, p.m), false);
    }
}

// One writer a turn: the right cone's bits keep their negative zeros, every
// other shape's lose them; a general direction is built along +Z and turned
// last.
using MeshWriter = void (*)(const Plan&, const Out&);
constexpr MeshWriter WRITERS[2][3] = {
    {writeMesh<1, false>, writeMesh<2, false>, writeMesh<3, false>},
    {writeMesh<1, true>, writeMesh<2, true>, writeMesh<3, true>},
};

// (cos, sin) of the n + 1 sector angles start + j sweep / n: the last is the
// end angle, so the seam or the end column has its own boundary values
// instead of wrapping around to entry 0. A full turn's end angle misses the
// start by the rounding of 2 pi to a float; where the seam is to close
// exactly, the last entry repeats the first. The step is a float and the
// start a double reduced to one turn, so that the right cone's angles keep
// the values they have always had.
void writeCircle(int n, float sweepDegrees, float startDegrees, bool exactSeam, double* out) {
    const float sweep = TWO_PI * (sweepDegrees / 360.0f);
    const float sectorStep = sweep / static_cast<float>(n);
    const double start = std::fmod(static_cast<double>(startDegrees), 360.0) * (PI / 180.0);
    for (int j = 0; j <= n; ++j) {
        const double angle = start + static_cast<double>(j) * static_cast<double>(sectorStep);
        out[2 * j] = std::cos(angle);
        out[2 * j + 1] = std::sin(angle);
    }
    if (exactSeam) {
        out[2 * n] = out[0];
        out[2 * n + 1] = out[1];
    }
}

// Every vertex of the finished arrays through `map`: its position and normal,
// written back to the separate arrays and the interleaved record, and its
// tangent (w stays). Negative zeros become +0 unless the right cone's bits
// are kept; a tangent never keeps one.
template <typename Map>
void mapVertices(const Out& arrays, std::size_t count, bool keepNegativeZero, Map map) {
    for (std::size_t v = 0; v < count; ++v) {
        float* p = arrays.positions + 3 * v;
        float* q = arrays.normals + 3 * v;
        Vec3 position = map(Vec3{p[0], p[1], p[2]});
        Vec3 normal = map(Vec3{q[0], q[1], q[2]});
        if (!keepNegativeZero) {
            position = withoutNegativeZero(position);
            normal = withoutNegativeZero(normal);
        }
        float* record = arrays.records + 8 * v;
        p[0] = record[0] = position.x, p[1] = record[1] = position.y;
        p[2] = record[2] = position.z;
        q[0] = record[3] = normal.x, q[1] = record[4] = normal.y, q[2] = record[5] = normal.z;
        if (arrays.tangents) {
            float* t = arrays.tangents + 4 * v;
            const Vec3 tangent = withoutNegativeZero(map(Vec3{t[0], t[1], t[2]}));
            t[0] = tangent.x, t[1] = tangent.y, t[2] = tangent.z;
        }
    }
}

// The rotation (row-major, double) that takes +Z onto the unit vector d by
// the shortest way: about the axis z x d, or a half turn about X for -Z.
// 1 / (1 + d.z) is written as (1 - d.z) / (d.x^2 + d.y^2) where d points
// down, where 1 + d.z would lose its digits.
struct Rotation {
    double m[9];
};

Rotation rotationOnto(const float direction[3]) {
    const double length = std::sqrt(static_cast<double>(direction[0]) * direction[0] +
                                    static_cast<double>(direction[1]) * direction[1] +
                                    static_cast<double>(direction[2]) * direction[2]);
    const double x = direction[0] / length, y = direction[1] / length, z = direction[2] / length;
    const double across = x * x + y * y;
    if (across == 0.0) {
        return {{1.0, 0.0, 0.0, 0.0, z < 0.0 ? -1.0 : 1.0, 0.0, 0.0, 0.0, z < 0.0 ? -1.0 : 1.0}};
    }
    const double k = z >= 0.0 ? 1.0 / (1.0 + z) : (1.0 - z) / across;
    return {{1.0 - k * x * x, -k * x * y, x, -k * x * y, 1.0 - k * y * y, y, -x, -y, z}};
}

inline Vec3 rotated(const Rotation& r, Vec3 v) {
    const double x = v.x, y = v.y, z = v.z;
    return {static_cast<float>(r.m[0] * x + r.m[1] * y + r.m[2] * z),
            static_cast<float>(r.m[3] * x + r.m[4] * y + r.m[5] * z),
            static_cast<float>(r.m[6] * x + r.m[7] * y + r.m[8] * z)};
}

// --- Storage and the shape's rules -------------------------------------------

// Storage for `count` elements, where `capacity` cannot hold them or holds
// more than twice as many (so that a cone that shrinks gives memory back).
// Null when the storage in place is to be reused, also when a shrinking
// allocation fails. new[] of floats and integers leaves them uninitialised:
// the generator writes every element.
template <typename T>
std::unique_ptr<T[]> storageFor(std::size_t count, std::size_t capacity) {
    if (capacity >= count && capacity / 2 <= count) {
        return nullptr;
    }
    try {
        std::unique_ptr<T[]> storage(new T[count]);
        // Its pages come as the generator first writes them (Cpu.h).
        detail::adviseHugePages(storage.get(), count * sizeof(T));
        return storage;
    } catch (const std::bad_alloc&) {
        if (capacity < count) {
            throw;
        }
        return nullptr;
    }
}

template <typename T>
std::unique_ptr<T[]> copyOf(const T* data, std::size_t count) {
    if (count == 0) {
        return nullptr;
    }
    std::unique_ptr<T[]> copy(new T[count]);
    std::copy(data, data + count, copy.get());
    return copy;
}

// Each field of `shape` that Cone.h calls invalid back at its default; a
// negative zero as +0, so that it neither reports as "-0" nor leaves a
// sign in the mesh.
float validLength(float value, float fallback) {
    return value >= 0.0f && std::isfinite(value) ? value + 0.0f : fallback;
}

ConeShape validShape(const ConeShape& shape) {
    const ConeShape defaults;
    ConeShape valid = shape;
    valid.topRadius = validLength(shape.topRadius, defaults.topRadius);
    valid.wallThickness = validLength(shape.wallThickness, defaults.wallThickness);
    if (!(shape.sweepDegrees > 0.0f && shape.sweepDegrees <= 360.0f)) {
        valid.sweepDegrees = defaults.sweepDegrees;
    }
    valid.startDegrees =
        std::isfinite(shape.startDegrees) ? shape.startDegrees + 0.0f : defaults.startDegrees;
    if (shape.origin != ConeOrigin::Base && shape.origin != ConeOrigin::Top) {
        valid.origin = ConeOrigin::Center;
    }
    if (shape.fit != ConeFit::Outside) {
        valid.fit = ConeFit::Inside;
    }
    const float* d = shape.direction;
    const bool finite = std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]);
    const bool zero = d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f;
    for (int c = 0; c < 3; ++c) {
        valid.direction[c] = finite && !zero ? d[c] + 0.0f : 0.0f;
    }
    return valid;
}

// The axis word the mesh is turned onto (1, 2, 3), or 0 for a general
// direction: no direction is the up axis word, and one exactly along +X, +Y
// or +Z is that word.
int meshAxis(const ConeShape& shape, int upAxis) {
    const float* d = shape.direction;
    for (int c = 0; c < 3; ++c) {
        if (d[c] > 0.0f && d[(c + 1) % 3] == 0.0f && d[(c + 2) % 3] == 0.0f) {
            return c + 1;
        }
    }
    return d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f ? upAxis : 0;
}

// A shape whose geometry is the right cone's (its caps, tangents and empty
// triangles aside) keeps the bits the cone has always had: the seam at the
// float end angle and the apex zeros with the sign of their sector's
// cosine. Every other shape closes exactly and has no negative zeros.
bool keepsRightConeBits(const ConeShape& shape, int upAxis) {
    const ConeShape defaults;
    return shape.topRadius == defaults.topRadius && shape.sweepDegrees == defaults.sweepDegrees &&
           shape.startDegrees == defaults.startDegrees && shape.origin == defaults.origin &&
           shape.wallThickness == defaults.wallThickness && shape.fit == defaults.fit &&
           meshAxis(shape, upAxis) != 0;
}

// Both bounds come from the counts themselves, which grow linearly in the
// stack and the sector count; flat cones are the larger shading. A wall's
// counts differ a little with where its cavity ends: the larger of the two
// counts bounds both.
std::size_t flatVertices(int sectors, int stacks, const ConeShape& shape) {
    const std::size_t solid = countsOf(sectors, stacks, false, layoutOf(shape, false)).vertices;
    return shape.wallThickness > 0.0f
               ? std::max(solid, countsOf(sectors, stacks, false, layoutOf(shape, true)).vertices)
               : solid;
}

int stackLimit(int sectorCount, const ConeShape& shape) {
    const long long one = static_cast<long long>(flatVertices(sectorCount, 1, shape));
    const long long two = static_cast<long long>(flatVertices(sectorCount, 2, shape));
    const long long perStack = two - one;
    const long long stacks =
        (static_cast<long long>(Cone::MAX_VERTEX_COUNT) - (one - perStack)) / perStack;
    return static_cast<int>(std::max(stacks, 1LL));
}

int sectorLimit(const ConeShape& shape) {
    constexpr int FEWEST = Cone::MIN_SECTOR_COUNT;
    const long long three = static_cast<long long>(flatVertices(FEWEST, 1, shape));
    const long long four = static_cast<long long>(flatVertices(FEWEST + 1, 1, shape));
    const long long perSector = four - three;
    const long long sectors =
        (static_cast<long long>(Cone::MAX_VERTEX_COUNT) - (three - FEWEST * perSector)) / perSector;
    return static_cast<int>(std::min<long long>(sectors, Cone::MAX_SECTOR_COUNT));
}

Plan planOf(float radius, float height, int n, int m, bool smooth, int upAxis,
            const ConeShape& shape) {
    Plan p{};
    p.n = n, p.m = m, p.smooth = smooth;
    p.radius = radius, p.topRadius = shape.topRadius, p.height = height;
    p.zOffset = shape.origin == ConeOrigin::Base
                    ? 0.0f
                    : (shape.origin == ConeOrigin::Top ? height : 0.5f * height);
    detail::Cavity cavity;
    if (shape.wallThickness > 0.0f) {
        cavity = detail::cavityOf(radius, height, shape);
    }
    p.offset = static_cast<float>(cavity.offset);
    p.innerBottom = static_cast<float>(cavity.bottom);
    p.innerTop = static_cast<float>(cavity.top);
    p.fitScale =
        static_cast<float>(detail::fitScale(shape.fit, detail::halfSector(n, shape.sweepDegrees)));
    p.layout = layoutOf(shape, cavity.apex);
    p.counts = countsOf(n, m, smooth, p.layout);
    p.axis = meshAxis(shape, upAxis);
    p.keepBits = keepsRightConeBits(shape, upAxis);
    return p;
}

} // namespace

bool operator==(const ConeShape& a, const ConeShape& b) {
    return a.topRadius == b.topRadius && a.sweepDegrees == b.sweepDegrees &&
           a.startDegrees == b.startDegrees && a.baseCap == b.baseCap && a.topCap == b.topCap &&
           a.cutCaps == b.cutCaps && a.origin == b.origin && a.direction[0] == b.direction[0] &&
           a.direction[1] == b.direction[1] && a.direction[2] == b.direction[2] &&
           a.tangents == b.tangents && a.dropZeroArea == b.dropZeroArea &&
           a.wallThickness == b.wallThickness && a.fit == b.fit;
}

bool operator!=(const ConeShape& a, const ConeShape& b) {
    return !(a == b);
}

bool isClosedShape(const ConeShape& shape) {
    // Where the wall's cavity ends changes which disc or ring closes an end,
    // never whether one does.
    const Layout l = layoutOf(validShape(shape), false);
    return l.base && (l.apex || l.top) && (l.fullTurn || l.cuts);
}

const char* conePartName(ConePart part) {
    static const char* const NAMES[CONE_PART_COUNT] = {"side", "base", "top", "cuts", "inner"};
    return NAMES[static_cast<int>(part)];
}

ConeIndexRange Cone::getPartRange(ConePart part) const {
    const int p = static_cast<int>(part);
    const unsigned int end =
        p + 1 < CONE_PART_COUNT ? mesh.partStart[p + 1] : count(mesh.indexCount);
    return {mesh.partStart[p], end - mesh.partStart[p]};
}

int Cone::maxStackCount(int sectorCount, const ConeShape& shape) {
    return stackLimit(sectorCount, validShape(shape));
}

int Cone::maxStackCount(int sectorCount) {
    return stackLimit(sectorCount, ConeShape());
}

int Cone::maxSectorCount(const ConeShape& shape) {
    return sectorLimit(validShape(shape));
}

Cone::Mesh::Mesh(const Mesh& other)
    : vertexData(copyOf(other.vertexData.get(), other.floatsPerVertex * other.vertexCount)),
      vertexFloatCapacity(other.floatsPerVertex * other.vertexCount),
      indexData(copyOf(other.indexData.get(), other.indexCount + other.lineIndexCount)),
      indexCapacity(other.indexCount + other.lineIndexCount), vertexCount(other.vertexCount),
      indexCount(other.indexCount), lineIndexCount(other.lineIndexCount),
      floatsPerVertex(other.floatsPerVertex),
      circle(copyOf(other.circle.get(), other.circleCapacity)),
      circleCapacity(other.circleCapacity), circleSweep(other.circleSweep),
      circleStart(other.circleStart), circleSectors(other.circleSectors),
      circleExactSeam(other.circleExactSeam) {
    std::copy(other.partStart, other.partStart + CONE_PART_COUNT, partStart);
}

Cone::Mesh::Mesh(Mesh&& other) noexcept {
    *this = std::move(other);
}

Cone::Mesh& Cone::Mesh::operator=(const Mesh& other) {
    if (this != &other) {
        *this = Mesh(other);
    }
    return *this;
}

Cone::Mesh& Cone::Mesh::operator=(Mesh&& other) noexcept {
    if (this != &other) {
        Mesh& o = other;
        vertexData = std::move(o.vertexData);
        indexData = std::move(o.indexData);
        circle = std::move(o.circle);
        vertexFloatCapacity = std::exchange(o.vertexFloatCapacity, 0);
        indexCapacity = std::exchange(o.indexCapacity, 0);
        vertexCount = std::exchange(o.vertexCount, 0);
        indexCount = std::exchange(o.indexCount, 0);
        lineIndexCount = std::exchange(o.lineIndexCount, 0);
        floatsPerVertex = o.floatsPerVertex;
        circleCapacity = std::exchange(o.circleCapacity, 0);
        circleSweep = o.circleSweep, circleStart = o.circleStart;
        circleSectors = std::exchange(o.circleSectors, 0);
        circleExactSeam = o.circleExactSeam;
        std::copy(o.partStart, o.partStart + CONE_PART_COUNT, partStart);
        std::fill(o.partStart, o.partStart + CONE_PART_COUNT, 0u);
    }
    return *this;
}

Cone::Mesh::~Mesh() = default;

Cone::Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
           int upAxis)
    : Cone(baseRadius, height, sectorCount, stackCount, smoothShading, upAxis, ConeShape()) {}

Cone::Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
           int upAxis, const ConeShape& initialShape)
    : shape(validShape(initialShape)) {
    setParameters(baseRadius, height, sectorCount, stackCount, smoothShading, upAxis);
    // Out of memory for the requested mesh: the start values' mesh, a few
    // hundred bytes, still gives a whole cone.
    if (mesh.vertexCount == 0) {
        regenerate(settled(parameters()));
    }
}

void Cone::setParameters(float baseRadius, float height, int sectorCount, int stackCount,
                         bool smoothShading, int upAxis) {
    Parameters next = parameters();
    // Rejecting infinity as well as zero, negatives and NaN: an infinite
    // length would turn the apex ring (radius 0 x infinity) into NaN.
    if (baseRadius > 0.0f && std::isfinite(baseRadius)) {
        next.baseRadius = baseRadius;
    }
    if (height > 0.0f && std::isfinite(height)) {
        next.height = height;
    }
    next.sectorCount = sectorCount;
    next.stackCount = stackCount;
    next.smoothShading = smoothShading;
    next.upAxis = (upAxis >= 1 && upAxis <= 3) ? upAxis : 3;
    regenerate(settled(next));
}

void Cone::setShape(const ConeShape& nextShape) {
    Parameters next = parameters();
    next.shape = validShape(nextShape);
    regenerate(settled(next));
}

Cone::Parameters Cone::settled(Parameters p) {
    if (p.shape.wallThickness > 0.0f &&
        detail::cavityOf(p.baseRadius, p.height, p.shape).fault != detail::Cavity::Fault::None) {
        p.shape.wallThickness = 0.0f;
    }
    p.sectorCount = std::clamp(p.sectorCount, MIN_SECTOR_COUNT, sectorLimit(p.shape));
    p.stackCount = std::clamp(p.stackCount, MIN_STACK_COUNT, stackLimit(p.sectorCount, p.shape));
    return p;
}

Cone::Parameters Cone::parameters() const {
    return {baseRadius, height, sectorCount, stackCount, smoothShading, upAxis, shape};
}

// Everything is allocated before anything of the cone changes; after that
// nothing can fail. The storage in place is most often reused, still in the
// cache from the previous generation. The circle depends on the sector count
// and the sweep alone: a stack or radius change keeps it instead of
// recomputing the same sines and cosines.
bool Cone::regenerate(const Parameters& next) noexcept {
    Plan plan = planOf(next.baseRadius, next.height, next.sectorCount, next.stackCount,
                       next.smoothShading, next.upAxis, next.shape);
    const Counts& counts = plan.counts;
    const std::size_t floatsPerVertex = next.shape.tangents ? 20 : 16;
    const std::size_t floats = floatsPerVertex * counts.vertices;
    const std::size_t indices = counts.indices + counts.lines;
    const bool exactSeam = plan.layout.fullTurn && !plan.keepBits;
    const bool newCircle =
        next.sectorCount != mesh.circleSectors || next.shape.sweepDegrees != mesh.circleSweep ||
        next.shape.startDegrees != mesh.circleStart || exactSeam != mesh.circleExactSeam;
    const std::size_t circleSize = 2 * (static_cast<std::size_t>(next.sectorCount) + 1);
    std::unique_ptr<double[]> nextCircle;
    std::unique_ptr<float[]> nextVertices;
    std::unique_ptr<unsigned int[]> nextIndices;
    try {
        nextCircle = newCircle ? storageFor<double>(circleSize, mesh.circleCapacity) : nullptr;
        nextVertices = storageFor<float>(floats, mesh.vertexFloatCapacity);
        nextIndices = storageFor<unsigned int>(indices, mesh.indexCapacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (nextCircle) {
        mesh.circle = std::move(nextCircle);
        mesh.circleCapacity = circleSize;
    }
    if (newCircle) {
        writeCircle(next.sectorCount, next.shape.sweepDegrees, next.shape.startDegrees, exactSeam,
                    mesh.circle.get());
        mesh.circleSectors = next.sectorCount;
        mesh.circleSweep = next.shape.sweepDegrees;
        mesh.circleStart = next.shape.startDegrees;
        mesh.circleExactSeam = exactSeam;
    }
    if (nextVertices) {
        mesh.vertexData = std::move(nextVertices);
        mesh.vertexFloatCapacity = floats;
    }
    if (nextIndices) {
        mesh.indexData = std::move(nextIndices);
        mesh.indexCapacity = indices;
    }
    baseRadius = next.baseRadius, height = next.height;
    sectorCount = next.sectorCount, stackCount = next.stackCount;
    smoothShading = next.smoothShading, upAxis = next.upAxis, shape = next.shape;
    mesh.vertexCount = counts.vertices;
    mesh.indexCount = counts.indices;
    mesh.lineIndexCount = counts.lines;
    mesh.floatsPerVertex = floatsPerVertex;
    const Span* parts[CONE_PART_COUNT] = {&counts.side, &counts.base, &counts.top, &counts.cuts,
                                          &counts.inner};
    for (int k = 0; k < CONE_PART_COUNT; ++k) {
        mesh.partStart[k] = count(parts[k]->index);
    }

    plan.circle = mesh.circle.get();
    const Out out = arraysIn(mesh.vertexData.get(), mesh.vertexCount, shape.tangents,
                             mesh.indexData.get(), mesh.indexCount);
    WRITERS[plan.keepBits ? 0 : 1][(plan.axis == 0 ? 3 : plan.axis) - 1](plan, out);
    if (plan.axis == 0) {
        const Rotation rotation = rotationOnto(shape.direction);
        mapVertices(out, mesh.vertexCount, false,
                    [&rotation](Vec3 v) { return rotated(rotation, v); });
    }
    return true;
}

void Cone::setBaseRadius(float radius) {
    if (radius != baseRadius) {
        setParameters(radius, height, sectorCount, stackCount, smoothShading, upAxis);
    }
}

void Cone::setHeight(float newHeight) {
    if (newHeight != height) {
        setParameters(baseRadius, newHeight, sectorCount, stackCount, smoothShading, upAxis);
    }
}

void Cone::setSectorCount(int sectors) {
    if (sectors != sectorCount) {
        setParameters(baseRadius, height, sectors, stackCount, smoothShading, upAxis);
    }
}

void Cone::setStackCount(int stacks) {
    if (stacks != stackCount) {
        setParameters(baseRadius, height, sectorCount, stacks, smoothShading, upAxis);
    }
}

void Cone::setSmoothShading(bool smooth) {
    if (smooth != smoothShading) {
        setParameters(baseRadius, height, sectorCount, stackCount, smooth, upAxis);
    }
}

void Cone::setUpAxis(int axis) {
    if (axis < 1 || axis > 3) {
        return;
    }
    const float* d = shape.direction;
    if (d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f) {
        // The arrays point along the direction, which no quarter turn takes
        // onto the word: the cone is made anew along the word instead.
        Parameters next = parameters();
        next.shape.direction[0] = next.shape.direction[1] = next.shape.direction[2] = 0.0f;
        next.upAxis = axis;
        regenerate(next);
        return;
    }
    if (axis == upAxis) {
        return;
    }
    const Out arrays = arraysIn(mesh.vertexData.get(), mesh.vertexCount, shape.tangents,
                                mesh.indexData.get(), mesh.indexCount);
    const Turn& turn = TURNS[upAxis - 1][axis - 1];
    mapVertices(arrays, mesh.vertexCount, keepsRightConeBits(shape, upAxis),
                [&turn](Vec3 v) { return turned(turn, v); });
    upAxis = axis;
}

void Cone::printReport() const {
    try {
        std::cout << report() << std::flush;
    } catch (const std::bad_alloc&) {
        // Out of memory for a few lines of text: the report is skipped.
    }
}

void Cone::printReport(std::FILE* stream) const {
    try {
        const std::string text = report();
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

std::string Cone::report() const {
    const ConeParameters p = coneParameters(*this);
    const auto number = [](float value) { return detail::printfNumber("%.*g", 6, value); };
    const float* d = shape.direction;
    const bool direction = d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f;
    // The right cone's twelve lines, then one a shape field off its default.
    return "===== Cone =====\n   Base Radius: " + number(baseRadius) +
           "\n        Height: " + number(height) +
           "\n  Sector Count: " + std::to_string(sectorCount) +
           "\n   Stack Count: " + std::to_string(stackCount) +
           "\nSmooth Shading: " + (smoothShading ? "true" : "false") + "\n       Up Axis: " +
           (direction ? number(d[0]) + ", " + number(d[1]) + ", " + number(d[2])
                      : std::string(1, "XYZ"[upAxis - 1])) +
           "\nTriangle Count: " + std::to_string(getTriangleCount()) +
           "\n   Index Count: " + std::to_string(getIndexCount()) +
           "\n  Vertex Count: " + std::to_string(getVertexCount()) +
           "\n  Normal Count: " + std::to_string(getNormalCount()) +
           "\nTexCoord Count: " + std::to_string(getTexCoordCount()) + "\n" + coneShapeReport(p);
}

} // namespace cone
