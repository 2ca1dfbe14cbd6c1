// Cone mesh generation: the mesh as Cone.h defines it, the arrays' storage,
// the up-axis turn and the report. No OpenGL here (see ConeDraw.cpp).
//
// One path, top to bottom as the mesh is defined: the rings, the side
// vertices ring by ring, the side triangles and lines quad by quad, the base
// centre, ring and fan, then the parts a shape adds (the top disc, the cut
// faces, the tangents). Each vertex is turned onto the up axis and written to
// its separate arrays and its interleaved record as it is made (a smooth
// ring as the unit ring scaled, row by row), so that for the right cone no
// pass runs over a finished array again; other shapes take one more, for a
// general direction's rotation and +0 for -0. A turn only moves values and
// flips signs, so the floats are bit for bit those of appending vertex by
// vertex, interleaving and then turning the finished arrays (the reference
// test holds the generator to that transcription); every float expression
// keeps the order written here, and the module is built without fused
// multiply-add. A regeneration allocates everything it needs before it
// changes anything, so running out of memory leaves the cone as it was.
#include <cone/geometry/Cone.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <utility>

namespace cone {

namespace {

// A length as the report prints it: a stream's default format for a double
// (six significant digits, "%g"), with a point whatever locale the program
// has set; through C stdio, so that the report needs no iostreams.
std::string decimal(float value) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    std::string result(text, length > 0 ? std::min<std::size_t>(length, sizeof text - 1) : 0);
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0) {
        const std::size_t at = result.find(point);
        if (at != std::string::npos)
            result.replace(at, std::strlen(point), ".");
    }
    return result;
}

// 2 pi in single precision.
constexpr float TWO_PI = 6.2831855f;
constexpr double PI = 3.14159265358979323846;

// Which parts a shape gives the mesh (Cone.h): the side always, the rest as
// its fields say.
struct Parts {
    bool fullTurn;  // a sweep of 360 degrees: the side closes on itself, no cut faces
    bool apex;      // top radius 0: the side ends in the apex, no top disc
    bool base;      // the base disc
    bool top;       // the top disc
    bool cuts;      // the two cut faces
    bool dropEmpty; // the apex's triangles without area are left out
};

Parts partsOf(const ConeShape& shape) {
    const bool fullTurn = shape.sweepDegrees == 360.0f;
    const bool apex = shape.topRadius == 0.0f;
    return {fullTurn,
            apex,
            shape.baseCap,
            !apex && shape.topCap,
            !fullTurn && shape.cutCaps,
            apex && shape.dropZeroArea};
}

// Element counts of a mesh of n sectors and m stacks (Cone.h), part by part
// in the order of the arrays.
struct MeshCounts {
    std::size_t sideVertices;
    std::size_t baseVertices;
    std::size_t topVertices;
    std::size_t cutVertices;
    std::size_t vertices;
    std::size_t sideIndices;
    std::size_t baseIndices;
    std::size_t topIndices;
    std::size_t cutIndices;
    std::size_t triangleIndices;
    std::size_t sideLineIndices;
    std::size_t endLineIndices;
    std::size_t lineIndices;
};

MeshCounts meshCounts(int sectors, int stacks, bool smooth, const Parts& parts) {
    const std::size_t n = static_cast<std::size_t>(sectors);
    const std::size_t m = static_cast<std::size_t>(stacks);
    const std::size_t rim = parts.fullTurn ? n : n + 1;
    MeshCounts c{};
    c.sideVertices = smooth ? (m + 1) * (n + 1) : 4 * n * m;
    c.baseVertices = parts.base ? rim + 1 : 0;
    c.topVertices = parts.top ? rim + 1 : 0;
    c.cutVertices = parts.cuts ? 4 * (m + 1) : 0;
    c.vertices = c.sideVertices + c.baseVertices + c.topVertices + c.cutVertices;
    c.sideIndices = 6 * n * m - (parts.dropEmpty ? 3 * n : 0);
    c.baseIndices = parts.base ? 3 * n : 0;
    c.topIndices = parts.top ? 3 * n : 0;
    c.cutIndices = parts.cuts ? 2 * (6 * m - (parts.dropEmpty ? 3 : 0)) : 0;
    c.triangleIndices = c.sideIndices + c.baseIndices + c.topIndices + c.cutIndices;
    c.sideLineIndices = 4 * n * m + 2 * n;
    c.endLineIndices = parts.fullTurn ? 0 : 2 * m;
    const std::size_t cutLines = parts.cuts ? 4 * (parts.apex ? m : m + 1) + 2 * m : 0;
    c.lineIndices = c.sideLineIndices + c.endLineIndices + cutLines;
    return c;
}

// What a mesh is made from.
struct MeshInput {
    int n;
    int m;
    float radius;
    float topRadius;
    float height;
    // Ring z is a h - zOffset: the origin's place on the axis.
    float zOffset;
    const double* circle;
    Parts parts;
};

// Where it goes: each array sized for the whole mesh; tangents null when
// the shape has none.
struct MeshArrays {
    float* positions;
    float* normals;
    float* texCoords;
    float* records;
    float* tangents;
    unsigned int* triangles;
    unsigned int* lines;
};

// The arrays in the cone's two blocks, laid out as Cone.h's getters read
// them: the four vertex arrays one after the other (the tangents after
// them), the triangles before the lines.
MeshArrays arraysIn(float* vertexData, std::size_t vertexCount, bool tangents,
                    unsigned int* indexData, std::size_t triangleIndexCount) {
    return {vertexData,
            vertexData + 3 * vertexCount,
            vertexData + 6 * vertexCount,
            vertexData + 8 * vertexCount,
            tangents ? vertexData + 16 * vertexCount : nullptr,
            indexData,
            indexData + triangleIndexCount};
}

// Ring i of m, from the base ring (i = 0) to the apex or top ring (i = m).
// The radius goes linearly from the base radius to the top radius; with a
// top radius of 0 the added term is +0, which leaves every bit of the
// right cone's radius as it was.
struct Ring {
    float z;
    float radius;
    float t;
};

Ring ringAt(int i, const MeshInput& in) {
    const float a = static_cast<float>(i) / static_cast<float>(in.m);
    return {a * in.height - in.zOffset, (1.0f - a) * in.radius + a * in.topRadius, 1.0f - a};
}

struct Vec3 {
    float x;
    float y;
    float z;
};

// The six quarter turns between axes; (a, b) is the inverse of (b, a), and
// (3, 3) leaves a vector built along +Z as it is.
template <int FROM, int TO>
Vec3 turn(Vec3 v) {
    if constexpr (FROM == 1 && TO == 2) {
        return {-v.y, v.x, v.z};
    } else if constexpr (FROM == 1 && TO == 3) {
        return {-v.z, v.y, v.x};
    } else if constexpr (FROM == 2 && TO == 1) {
        return {v.y, -v.x, v.z};
    } else if constexpr (FROM == 2 && TO == 3) {
        return {v.x, -v.z, v.y};
    } else if constexpr (FROM == 3 && TO == 1) {
        return {v.z, v.y, -v.x};
    } else if constexpr (FROM == 3 && TO == 2) {
        return {v.x, v.z, -v.y};
    } else {
        static_assert(FROM == 3 && TO == 3, "no turn between equal axes but Z's own");
        return v;
    }
}

// Adding +0 keeps every float but -0, which becomes +0: shapes beyond the
// right cone have no negative zeros, so equal corners have equal bits.
inline Vec3 withoutNegativeZero(Vec3 v) {
    return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
}

// One vertex into its separate arrays and its interleaved record. The four
// never overlap: saying so lets the compiler merge each array's stores.
inline void storeVertex(float* __restrict position, float* __restrict normal,
                        float* __restrict texCoord, float* __restrict record, Vec3 p, Vec3 n,
                        float s, float t) {
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
    normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
    texCoord[0] = s, texCoord[1] = t;
    const float values[8] = {p.x, p.y, p.z, n.x, n.y, n.z, s, t};
    std::memcpy(record, values, sizeof values);
}

// Vertex k, built along +Z, turned onto AXIS into its separate arrays and its
// interleaved record.
template <int AXIS>
inline void putVertex(const MeshArrays& out, std::size_t k, Vec3 position, Vec3 normal, float s,
                      float t) {
    storeVertex(out.positions + 3 * k, out.normals + 3 * k, out.texCoords + 2 * k,
                out.records + 8 * k, turn<3, AXIS>(position), turn<3, AXIS>(normal), s, t);
}

// Every part lays its texture coordinates out alike seen from outside (s to
// the right, t downwards), so the bitangent along increasing t is
// -cross(normal, tangent) everywhere.
constexpr float HANDEDNESS = -1.0f;

template <int AXIS>
inline void putTangent(const MeshArrays& out, std::size_t k, Vec3 tangent) {
    const Vec3 turned = withoutNegativeZero(turn<3, AXIS>(tangent));
    float* t = out.tangents + 4 * k;
    t[0] = turned.x, t[1] = turned.y, t[2] = turned.z, t[3] = HANDEDNESS;
}

// The factors that take a vertex of the unit ring (the circle at height 1,
// t = 1) to ring `ring`: (radius, radius, z) for the position, arranged the
// way turn<3, AXIS> arranges a vector but without its signs, 1 for the
// normal and s, t for t. Multiplying by 1 keeps a float's bits, and -(a * b)
// is (-a) * b, so a turned unit vertex times these is bit for bit the ring's
// vertex computed and turned on its own.
struct RingFactors {
    float record[8];
    float position[3];
    float texCoord[2];
};

template <int AXIS>
RingFactors ringFactors(const Ring& ring) {
    float x = ring.radius, y = ring.radius, z = ring.z;
    if constexpr (AXIS == 1) {
        std::swap(x, z);
    } else if constexpr (AXIS == 2) {
        std::swap(y, z);
    }
    return {{x, y, z, 1.0f, 1.0f, 1.0f, 1.0f, ring.t}, {x, y, z}, {1.0f, ring.t}};
}

// out[k] = in[k] * factors[k % PERIOD] for `count` periods. The factors are
// repeated over eight periods first, so that the compiler meets whole
// vectors of the row with whole vectors of factors: written period by
// period it takes the row apart lane by lane instead, several times slower.
template <int PERIOD>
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
            out[k + c] = in[k + c] * repeated[c];
        }
    }
    for (int c = 0; k < total; ++k, ++c) {
        out[k] = in[k] * repeated[c];
    }
}

// Smooth side: vertex (i, j) = i(n + 1) + j, shared by the quads around it.
// Every ring, the apex ring too, repeats the sector's normal: the apex gets
// one vertex per sector so that each keeps its own normal and s. Each ring is
// the unit ring scaled (ringFactors); the unit ring is written where the
// apex ring goes, and scaled into it last.
template <int AXIS>
void writeSmoothSide(const MeshInput& in, const MeshArrays& out) {
    // The side leans inwards by r - R over the height h, so its outward
    // normal tilts up from the horizontal by the slope angle (down where the
    // top is the wider end).
    const float slope = static_cast<float>(
        std::atan2(static_cast<double>(in.radius - in.topRadius), static_cast<double>(in.height)));
    // Its cosine is kept as a float and then scales the circle's doubles.
    const double cosSlope = static_cast<float>(std::cos(static_cast<double>(slope)));
    const float sinSlope = static_cast<float>(std::sin(static_cast<double>(slope)));
    const int n = in.n;
    const std::size_t ringSize = static_cast<std::size_t>(n) + 1;
    const std::size_t unit = static_cast<std::size_t>(in.m) * ringSize;
    for (int j = 0; j <= n; ++j) {
        const double cosine = in.circle[2 * j];
        const double sine = in.circle[2 * j + 1];
        const Vec3 position{static_cast<float>(cosine), static_cast<float>(sine), 1.0f};
        const Vec3 normal{static_cast<float>(cosSlope * cosine),
                          static_cast<float>(cosSlope * sine), sinSlope};
        putVertex<AXIS>(out, unit + static_cast<std::size_t>(j), position, normal,
                        static_cast<float>(j) / static_cast<float>(n), 1.0f);
    }
    for (int i = 0; i <= in.m; ++i) {
        const RingFactors f = ringFactors<AXIS>(ringAt(i, in));
        const std::size_t first = static_cast<std::size_t>(i) * ringSize;
        scaleRow<8>(out.records + 8 * unit, f.record, ringSize, out.records + 8 * first);
        scaleRow<3>(out.positions + 3 * unit, f.position, ringSize, out.positions + 3 * first);
        scaleRow<2>(out.texCoords + 2 * unit, f.texCoord, ringSize, out.texCoords + 2 * first);
        if (first != unit) {
            std::copy(out.normals + 3 * unit, out.normals + 3 * (unit + ringSize),
                      out.normals + 3 * first);
        }
    }
}

// The unit normal of the triangle (p1, p2, p3) in double, so that neither a
// tiny nor a huge cone loses it to underflow or overflow; zero when its
// edges are parallel to within about 1e-6 radians (an absolute area
// threshold would also zero the small but sound quads near the apex of a
// finely divided or small cone). Chosen rather than branched to, so that a
// loop of them vectorises.
inline Vec3 faceNormal(Vec3 p1, Vec3 p2, Vec3 p3) {
    const double e1x = static_cast<double>(p2.x) - p1.x;
    const double e1y = static_cast<double>(p2.y) - p1.y;
    const double e1z = static_cast<double>(p2.z) - p1.z;
    const double e2x = static_cast<double>(p3.x) - p1.x;
    const double e2y = static_cast<double>(p3.y) - p1.y;
    const double e2z = static_cast<double>(p3.z) - p1.z;
    const double cx = e1y * e2z - e1z * e2y;
    const double cy = e1z * e2x - e1x * e2z;
    const double cz = e1x * e2y - e1y * e2x;
    const double crossSquared = cx * cx + cy * cy + cz * cz;
    const double edgeProduct =
        (e1x * e1x + e1y * e1y + e1z * e1z) * (e2x * e2x + e2y * e2y + e2z * e2z);
    const bool sound = crossSquared > 1e-12 * edgeProduct;
    const double inverseLength = 1.0 / std::sqrt(crossSquared);
    return {sound ? static_cast<float>(cx * inverseLength) : 0.0f,
            sound ? static_cast<float>(cy * inverseLength) : 0.0f,
            sound ? static_cast<float>(cz * inverseLength) : 0.0f};
}

// Flat side: quad (i, j) owns vertices 4(i n + j) ... + 3, its corners lower
// j, upper j, lower j + 1, upper j + 1, all with the quad's face normal.
// The normal comes from the lower edge and the left edge, which never
// collapse, unlike the upper edge of the top stack at the apex. A stack goes
// in blocks of quads, their normals first in a loop of their own: there the
// square roots and divisions of several quads overlap, where one quad's
// vertices would otherwise wait for its own.
constexpr int FLAT_BLOCK = 64;

template <int AXIS>
void writeFlatSide(const MeshInput& in, const MeshArrays& out) {
    const int n = in.n;
    const auto corner = [&](const Ring& ring, int j) {
        return Vec3{static_cast<float>(in.circle[2 * j]) * ring.radius,
                    static_cast<float>(in.circle[2 * j + 1]) * ring.radius, ring.z};
    };
    std::size_t k = 0;
    Vec3 normals[FLAT_BLOCK];
    for (int i = 0; i < in.m; ++i) {
        const Ring lower = ringAt(i, in);
        const Ring upper = ringAt(i + 1, in);
        for (int first = 0; first < n; first += FLAT_BLOCK) {
            const int last = std::min(n, first + FLAT_BLOCK);
            for (int j = first; j < last; ++j) {
                normals[j - first] =
                    faceNormal(corner(lower, j), corner(lower, j + 1), corner(upper, j));
            }
            for (int j = first; j < last; ++j, k += 4) {
                const Vec3 normal = normals[j - first];
                const float sLeft = static_cast<float>(j) / static_cast<float>(n);
                const float sRight = static_cast<float>(j + 1) / static_cast<float>(n);
                putVertex<AXIS>(out, k, corner(lower, j), normal, sLeft, lower.t);
                putVertex<AXIS>(out, k + 1, corner(upper, j), normal, sLeft, upper.t);
                putVertex<AXIS>(out, k + 2, corner(lower, j + 1), normal, sRight, lower.t);
                putVertex<AXIS>(out, k + 3, corner(upper, j + 1), normal, sRight, upper.t);
            }
        }
    }
}

// The vertex numbers of side quad (i, j)'s corners.
struct Quad {
    unsigned int lowerLeft;
    unsigned int lowerRight;
    unsigned int upperLeft;
    unsigned int upperRight;
};

Quad quadAt(unsigned int i, unsigned int j, unsigned int n, bool smooth) {
    if (smooth) {
        const unsigned int k = i * (n + 1) + j;
        return {k, k + 1, k + n + 1, k + n + 2};
    }
    const unsigned int k = 4 * (i * n + j);
    return {k, k + 2, k + 1, k + 3};
}

// `count` indices of the stack below, moved up by `offset` vertices.
void repeatShifted(const unsigned int* below, std::size_t count, unsigned int offset,
                   unsigned int* out) {
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = below[k] + offset;
    }
}

// Two triangles and the lines of each side quad, quad by quad from the base
// up. Only the bottom stack draws a quad's lower edge (six line indices a
// quad); higher stacks share it with the upper edge of the stack below
// (four). In the top stack at the apex the triangle (upper left, lower
// right, upper right) has no area; it stays unless the shape drops such
// triangles, so that every stack has the same index layout. Every stack's
// indices are then those of the stack below moved up by one stack's
// vertices, which is how the higher stacks are written.
void writeSideIndices(const MeshInput& in, bool smooth, const MeshArrays& out) {
    const unsigned int n = static_cast<unsigned int>(in.n);
    const std::size_t quads = n;
    const unsigned int stackVertices = smooth ? n + 1 : 4 * n;
    // The stacks with both triangles of every quad: all, or all but the top.
    const int whole = in.parts.dropEmpty ? in.m - 1 : in.m;
    unsigned int* triangle = out.triangles;
    unsigned int* line = out.lines;
    for (unsigned int j = 0; j < n; ++j, line += 6) {
        const Quad q = quadAt(0, j, n, smooth);
        if (whole > 0) {
            triangle[0] = q.lowerLeft, triangle[1] = q.lowerRight, triangle[2] = q.upperLeft;
            triangle[3] = q.upperLeft, triangle[4] = q.lowerRight, triangle[5] = q.upperRight;
            triangle += 6;
        }
        line[0] = q.lowerLeft, line[1] = q.upperLeft, line[2] = q.upperLeft;
        line[3] = q.upperRight, line[4] = q.lowerLeft, line[5] = q.lowerRight;
    }
    for (int i = 1; i < whole; ++i, triangle += 6 * quads) {
        repeatShifted(triangle - 6 * quads, 6 * quads, stackVertices, triangle);
    }
    if (whole < in.m) {
        const unsigned int top = static_cast<unsigned int>(in.m) - 1;
        for (unsigned int j = 0; j < n; ++j, triangle += 3) {
            const Quad q = quadAt(top, j, n, smooth);
            triangle[0] = q.lowerLeft, triangle[1] = q.lowerRight, triangle[2] = q.upperLeft;
        }
    }
    if (in.m == 1) {
        return;
    }
    for (unsigned int j = 0; j < n; ++j, line += 4) {
        const Quad q = quadAt(1, j, n, smooth);
        line[0] = q.lowerLeft, line[1] = q.upperLeft, line[2] = q.upperLeft;
        line[3] = q.upperRight;
    }
    for (int i = 2; i < in.m; ++i, line += 4 * quads) {
        repeatShifted(line - 4 * quads, 4 * quads, stackVertices, line);
    }
}

// A partial sweep's side ends in an edge of its own: sector n's column,
// which no quad's left edge draws.
void writeEndLines(const MeshInput& in, bool smooth, unsigned int* line) {
    const unsigned int n = static_cast<unsigned int>(in.n);
    for (unsigned int i = 0; i < static_cast<unsigned int>(in.m); ++i, line += 2) {
        const Quad q = quadAt(i, n - 1, n, smooth);
        line[0] = q.lowerRight, line[1] = q.upperRight;
    }
}

// A disc after the side, shared by both shadings: the centre and the rim,
// one vertex per sector angle (a full turn's fan closes on the first one, so
// no seam copy is needed; a partial sweep's rim ends at the end angle). The
// base faces -Z, the top +Z; seen from outside both have s to the right and
// t downwards, so the top's s runs the other way along x.
template <int AXIS, bool TOP>
void writeDisc(const MeshInput& in, std::size_t centre, const MeshArrays& out, unsigned int* fan) {
    const Ring ring = ringAt(TOP ? in.m : 0, in);
    const Vec3 normal{0.0f, 0.0f, TOP ? 1.0f : -1.0f};
    const float sAlongX = TOP ? 0.5f : -0.5f;
    const int rim = in.parts.fullTurn ? in.n : in.n + 1;
    putVertex<AXIS>(out, centre, {0.0f, 0.0f, ring.z}, normal, 0.5f, 0.5f);
    for (int j = 0; j < rim; ++j) {
        const float x = static_cast<float>(in.circle[2 * j]);
        const float y = static_cast<float>(in.circle[2 * j + 1]);
        putVertex<AXIS>(out, centre + 1 + static_cast<std::size_t>(j),
                        {x * ring.radius, y * ring.radius, ring.z}, normal, 0.5f + sAlongX * x,
                        0.5f - 0.5f * y);
    }
    const unsigned int c = static_cast<unsigned int>(centre);
    const unsigned int n = static_cast<unsigned int>(in.n);
    // Triangle j runs from rim j to rim j + 1; only the last one's far end
    // depends on whether the rim closes, so it is written on its own and the
    // others make a loop without a choice in it.
    const auto triangle = [&](unsigned int j, unsigned int next) {
        fan[3 * j] = c;
        fan[3 * j + 1] = TOP ? c + j + 1 : next;
        fan[3 * j + 2] = TOP ? next : c + j + 1;
    };
    for (unsigned int j = 0; j + 1 < n; ++j) {
        triangle(j, c + j + 2);
    }
    triangle(n - 1, in.parts.fullTurn ? c + 1 : c + n + 1);
}

// The two cut faces of a partial sweep, after the discs: each the strip
// between the axis and the side's first (cut 0) or last (cut 1) column,
// divided at the rings' heights so that its edges are the side's and the
// discs' bit for bit. Vertex 2i of a face is on the axis at ring i, 2i + 1
// on the rim. Each face looks away from the wedge; seen from outside its s
// runs from the far rim (cut 1) or the axis (cut 0) to the right, as the
// section through both cuts of a half turn would have it.
template <int AXIS>
void writeCutFaces(const MeshInput& in, std::size_t first, const MeshArrays& out,
                   unsigned int* triangle, unsigned int* line) {
    const float widest = std::max(in.radius, in.topRadius);
    const unsigned int m = static_cast<unsigned int>(in.m);
    for (int face = 0; face < 2; ++face) {
        const int column = face == 0 ? 0 : in.n;
        const float x = static_cast<float>(in.circle[2 * column]);
        const float y = static_cast<float>(in.circle[2 * column + 1]);
        const float outwards = face == 0 ? 1.0f : -1.0f;
        const Vec3 normal{outwards * y, -outwards * x, 0.0f};
        const std::size_t k = first + static_cast<std::size_t>(face) * 2 * (m + 1);
        for (int i = 0; i <= in.m; ++i) {
            const Ring ring = ringAt(i, in);
            const std::size_t axis = k + 2 * static_cast<std::size_t>(i);
            putVertex<AXIS>(out, axis, {0.0f, 0.0f, ring.z}, normal, 0.5f, ring.t);
            putVertex<AXIS>(out, axis + 1, {x * ring.radius, y * ring.radius, ring.z}, normal,
                            0.5f + 0.5f * outwards * (ring.radius / widest), ring.t);
        }
        const unsigned int base = static_cast<unsigned int>(k);
        // Cut 1 faces the other way: its triangles are cut 0's wound back.
        const auto put = [&triangle, face](unsigned int a, unsigned int b, unsigned int c) {
            triangle[0] = a, triangle[1] = face == 0 ? b : c, triangle[2] = face == 0 ? c : b;
            triangle += 3;
        };
        for (unsigned int i = 0; i < m; ++i) {
            const unsigned int a = base + 2 * i, r = a + 1, a2 = a + 2, r2 = a + 3;
            put(a, r, a2);
            // At the apex the upper axis and rim points coincide.
            if (i + 1 < m || !in.parts.dropEmpty) {
                put(a2, r, r2);
            }
        }
        // The rim column is the side's own edge; the axis is drawn once.
        const unsigned int rungs = in.parts.apex ? m : m + 1;
        for (unsigned int i = 0; i < rungs; ++i, line += 2) {
            line[0] = base + 2 * i, line[1] = base + 2 * i + 1;
        }
        if (face == 0) {
            for (unsigned int i = 0; i < m; ++i, line += 2) {
                line[0] = base + 2 * i, line[1] = base + 2 * i + 2;
            }
        }
    }
}

// The direction around the axis at sector j: a smooth side's tangent.
inline Vec3 aroundAxis(const double* circle, int j) {
    return {static_cast<float>(-circle[2 * j + 1]), static_cast<float>(circle[2 * j]), 0.0f};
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
    return aroundAxis(circle, j);
}

// Tangents along increasing s: around the axis on the side (flat quads along
// their lower edge, in their plane), along the discs' and cut faces' s.
template <int AXIS>
void writeTangents(const MeshInput& in, bool smooth, const MeshCounts& counts,
                   const MeshArrays& out) {
    const int n = in.n;
    std::size_t k = 0;
    if (smooth) {
        for (int i = 0; i <= in.m; ++i) {
            for (int j = 0; j <= n; ++j) {
                putTangent<AXIS>(out, k++, aroundAxis(in.circle, j));
            }
        }
    } else {
        for (int i = 0; i < in.m; ++i) {
            const float r = ringAt(i, in).radius;
            for (int j = 0; j < n; ++j) {
                const Vec3 edge = lowerEdge(in.circle, r, j);
                for (int corner = 0; corner < 4; ++corner) {
                    putTangent<AXIS>(out, k++, edge);
                }
            }
        }
    }
    for (std::size_t v = 0; v < counts.baseVertices; ++v) {
        putTangent<AXIS>(out, k++, {-1.0f, 0.0f, 0.0f});
    }
    for (std::size_t v = 0; v < counts.topVertices; ++v) {
        putTangent<AXIS>(out, k++, {1.0f, 0.0f, 0.0f});
    }
    for (std::size_t v = 0; v < counts.cutVertices; ++v) {
        const bool last = v >= counts.cutVertices / 2;
        const int column = last ? n : 0;
        const float sign = last ? -1.0f : 1.0f;
        putTangent<AXIS>(out, k++,
                         {sign * static_cast<float>(in.circle[2 * column]),
                          sign * static_cast<float>(in.circle[2 * column + 1]), 0.0f});
    }
}

template <int AXIS>
void writeMesh(const MeshInput& in, bool smooth, const MeshCounts& counts, const MeshArrays& out) {
    if (smooth) {
        writeSmoothSide<AXIS>(in, out);
    } else {
        writeFlatSide<AXIS>(in, out);
    }
    writeSideIndices(in, smooth, out);
    std::size_t vertex = counts.sideVertices;
    unsigned int* triangles = out.triangles + counts.sideIndices;
    if (in.parts.base) {
        writeDisc<AXIS, false>(in, vertex, out, triangles);
        vertex += counts.baseVertices;
        triangles += counts.baseIndices;
    }
    if (in.parts.top) {
        writeDisc<AXIS, true>(in, vertex, out, triangles);
        vertex += counts.topVertices;
        triangles += counts.topIndices;
    }
    if (!in.parts.fullTurn) {
        writeEndLines(in, smooth, out.lines + counts.sideLineIndices);
    }
    if (in.parts.cuts) {
        writeCutFaces<AXIS>(in, vertex, out, triangles,
                            out.lines + counts.sideLineIndices + counts.endLineIndices);
    }
    if (out.tangents) {
        writeTangents<AXIS>(in, smooth, counts, out);
    }
}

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
void mapVertices(const MeshArrays& arrays, std::size_t count, bool keepNegativeZero, Map map) {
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

template <int FROM, int TO>
void turnAll(const MeshArrays& arrays, std::size_t count, bool keepNegativeZero) {
    mapVertices(arrays, count, keepNegativeZero, [](Vec3 v) { return turn<FROM, TO>(v); });
}

// The rotation (row-major, double) that takes +Z onto the unit vector d by
// the shortest way: about the axis z x d, or a half turn about X for -Z.
// 1 / (1 + d.z) is written as (1 - d.z) / (d.x^2 + d.y^2) where d points
// down, where 1 + d.z would lose its digits.
struct Rotation {
    double m[9];
};

Rotation rotationOnto(const double d[3]) {
    const double x = d[0], y = d[1], z = d[2];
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
        return std::unique_ptr<T[]>(new T[count]);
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
ConeShape validShape(const ConeShape& shape) {
    const ConeShape defaults;
    ConeShape valid = shape;
    valid.topRadius = shape.topRadius >= 0.0f && std::isfinite(shape.topRadius)
                          ? shape.topRadius + 0.0f
                          : defaults.topRadius;
    if (!(shape.sweepDegrees > 0.0f && shape.sweepDegrees <= 360.0f)) {
        valid.sweepDegrees = defaults.sweepDegrees;
    }
    valid.startDegrees =
        std::isfinite(shape.startDegrees) ? shape.startDegrees + 0.0f : defaults.startDegrees;
    if (shape.origin != ConeOrigin::Base && shape.origin != ConeOrigin::Top) {
        valid.origin = ConeOrigin::Center;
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
           meshAxis(shape, upAxis) != 0;
}

// Both bounds come from the counts themselves, which grow linearly in the
// stack and the sector count; flat cones are the larger shading.
int stackLimit(int sectorCount, const Parts& parts) {
    const long long one = static_cast<long long>(meshCounts(sectorCount, 1, false, parts).vertices);
    const long long two = static_cast<long long>(meshCounts(sectorCount, 2, false, parts).vertices);
    const long long perStack = two - one;
    const long long stacks =
        (static_cast<long long>(Cone::MAX_VERTEX_COUNT) - (one - perStack)) / perStack;
    return static_cast<int>(std::max(stacks, 1LL));
}

int sectorLimit(const Parts& parts) {
    constexpr int FEWEST = Cone::MIN_SECTOR_COUNT;
    const long long three = static_cast<long long>(meshCounts(FEWEST, 1, false, parts).vertices);
    const long long four = static_cast<long long>(meshCounts(FEWEST + 1, 1, false, parts).vertices);
    const long long perSector = four - three;
    const long long sectors =
        (static_cast<long long>(Cone::MAX_VERTEX_COUNT) - (three - FEWEST * perSector)) / perSector;
    return static_cast<int>(std::min<long long>(sectors, Cone::MAX_SECTOR_COUNT));
}

std::size_t floatsPerVertex(const ConeShape& shape) {
    return shape.tangents ? 20 : 16;
}

} // namespace

bool operator==(const ConeShape& a, const ConeShape& b) {
    return a.topRadius == b.topRadius && a.sweepDegrees == b.sweepDegrees &&
           a.startDegrees == b.startDegrees && a.baseCap == b.baseCap && a.topCap == b.topCap &&
           a.cutCaps == b.cutCaps && a.origin == b.origin && a.direction[0] == b.direction[0] &&
           a.direction[1] == b.direction[1] && a.direction[2] == b.direction[2] &&
           a.tangents == b.tangents && a.dropZeroArea == b.dropZeroArea &&
           a.wallThickness == b.wallThickness;
}

const char* conePartName(ConePart part) {
    static const char* const NAMES[CONE_PART_COUNT] = {"side", "base", "top", "cuts", "inner"};
    return NAMES[static_cast<int>(part)];
}

ConeIndexRange Cone::getPartRange(ConePart part) const {
    const int starts[CONE_PART_COUNT + 1] = {0, baseIndex, topIndex, cutIndex, innerIndex,
                                             static_cast<int>(indexCount)};
    const int p = static_cast<int>(part);
    return {static_cast<unsigned int>(starts[p]),
            static_cast<unsigned int>(starts[p + 1] - starts[p])};
}

bool operator!=(const ConeShape& a, const ConeShape& b) {
    return !(a == b);
}

int Cone::maxStackCount(int sectorCount, const ConeShape& shape) {
    return stackLimit(sectorCount, partsOf(validShape(shape)));
}

int Cone::maxStackCount(int sectorCount) {
    return stackLimit(sectorCount, partsOf(ConeShape()));
}

int Cone::maxSectorCount(const ConeShape& shape) {
    return sectorLimit(partsOf(validShape(shape)));
}

Cone::Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
           int upAxis)
    : Cone(baseRadius, height, sectorCount, stackCount, smoothShading, upAxis, ConeShape()) {}

Cone::Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
           int upAxis, const ConeShape& initialShape)
    : shape(validShape(initialShape)) {
    setParameters(baseRadius, height, sectorCount, stackCount, smoothShading, upAxis);
    // Out of memory for the requested mesh: the start values' mesh, a few
    // hundred bytes, still gives a whole cone.
    if (vertexCount == 0) {
        regenerate(parameters());
    }
}

Cone::Cone(const Cone& other)
    : baseRadius(other.baseRadius), height(other.height), sectorCount(other.sectorCount),
      stackCount(other.stackCount), baseIndex(other.baseIndex), topIndex(other.topIndex),
      cutIndex(other.cutIndex), innerIndex(other.innerIndex), smoothShading(other.smoothShading), upAxis(other.upAxis),
      shape(other.shape),
      circle(copyOf(other.circle.get(), other.circleKey.sectors == 0
                                            ? 0
                                            : 2 * std::size_t(other.circleKey.sectors + 1))),
      circleKey(other.circleKey),
      vertexData(copyOf(other.vertexData.get(), floatsPerVertex(other.shape) * other.vertexCount)),
      vertexCount(other.vertexCount),
      vertexFloatCapacity(floatsPerVertex(other.shape) * other.vertexCount),
      indexData(copyOf(other.indexData.get(), other.indexCount + other.lineIndexCount)),
      indexCount(other.indexCount), lineIndexCount(other.lineIndexCount),
      indexCapacity(other.indexCount + other.lineIndexCount) {}

Cone::Cone(Cone&& other) noexcept {
    *this = std::move(other);
}

Cone& Cone::operator=(const Cone& other) {
    if (this != &other) {
        *this = Cone(other);
    }
    return *this;
}

Cone& Cone::operator=(Cone&& other) noexcept {
    store(other.parameters());
    baseIndex = std::exchange(other.baseIndex, 0);
    topIndex = std::exchange(other.topIndex, 0);
    cutIndex = std::exchange(other.cutIndex, 0);
    innerIndex = std::exchange(other.innerIndex, 0);
    circle = std::move(other.circle);
    circleKey = std::exchange(other.circleKey, CircleKey());
    vertexData = std::move(other.vertexData);
    vertexCount = std::exchange(other.vertexCount, 0);
    vertexFloatCapacity = std::exchange(other.vertexFloatCapacity, 0);
    indexData = std::move(other.indexData);
    indexCount = std::exchange(other.indexCount, 0);
    lineIndexCount = std::exchange(other.lineIndexCount, 0);
    indexCapacity = std::exchange(other.indexCapacity, 0);
    return *this;
}

Cone::~Cone() = default;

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
    regenerate(clamped(next));
}

void Cone::setShape(const ConeShape& nextShape) {
    Parameters next = parameters();
    next.shape = validShape(nextShape);
    regenerate(clamped(next));
}

Cone::Parameters Cone::clamped(Parameters p) {
    const Parts parts = partsOf(p.shape);
    p.sectorCount = std::clamp(p.sectorCount, MIN_SECTOR_COUNT, sectorLimit(parts));
    p.stackCount = std::clamp(p.stackCount, MIN_STACK_COUNT, stackLimit(p.sectorCount, parts));
    return p;
}

Cone::Parameters Cone::parameters() const {
    return {baseRadius, height, sectorCount, stackCount, smoothShading, upAxis, shape};
}

void Cone::store(const Parameters& p) {
    baseRadius = p.baseRadius;
    height = p.height;
    sectorCount = p.sectorCount;
    stackCount = p.stackCount;
    smoothShading = p.smoothShading;
    upAxis = p.upAxis;
    shape = p.shape;
}

// Everything is allocated before anything of the cone changes; after that
// nothing can fail. The storage in place is most often reused, still in the
// cache from the previous generation. The circle depends on the sector count
// and the sweep alone: a stack or radius change (every Space press) keeps it
// instead of recomputing the same sines and cosines.
bool Cone::regenerate(const Parameters& next) noexcept {
    const MeshCounts counts =
        meshCounts(next.sectorCount, next.stackCount, next.smoothShading, partsOf(next.shape));
    const std::size_t indices = counts.triangleIndices + counts.lineIndices;
    const std::size_t floats = floatsPerVertex(next.shape) * counts.vertices;
    const CircleKey key{next.sectorCount, next.shape.sweepDegrees, next.shape.startDegrees,
                        next.shape.sweepDegrees == 360.0f &&
                            !keepsRightConeBits(next.shape, next.upAxis)};
    const bool newCircle = !(key == circleKey);
    std::unique_ptr<double[]> nextCircle;
    std::unique_ptr<float[]> nextVertices;
    std::unique_ptr<unsigned int[]> nextIndices;
    try {
        if (newCircle && key.sectors != circleKey.sectors) {
            nextCircle.reset(new double[2 * (static_cast<std::size_t>(next.sectorCount) + 1)]);
        }
        nextVertices = storageFor<float>(floats, vertexFloatCapacity);
        nextIndices = storageFor<unsigned int>(indices, indexCapacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (nextCircle) {
        circle = std::move(nextCircle);
    }
    if (newCircle) {
        writeCircle(key.sectors, key.sweepDegrees, key.startDegrees, key.exactSeam, circle.get());
        circleKey = key;
    }
    if (nextVertices) {
        vertexData = std::move(nextVertices);
        vertexFloatCapacity = floats;
    }
    if (nextIndices) {
        indexData = std::move(nextIndices);
        indexCapacity = indices;
    }
    store(next);
    vertexCount = counts.vertices;
    indexCount = counts.triangleIndices;
    lineIndexCount = counts.lineIndices;
    baseIndex = static_cast<int>(counts.sideIndices);
    topIndex = static_cast<int>(counts.sideIndices + counts.baseIndices);
    cutIndex = static_cast<int>(counts.sideIndices + counts.baseIndices + counts.topIndices);
    innerIndex = static_cast<int>(counts.triangleIndices);
    generate();
    return true;
}

void Cone::generate() {
    const Parts parts = partsOf(shape);
    const MeshCounts counts = meshCounts(sectorCount, stackCount, smoothShading, parts);
    const float zOffset = shape.origin == ConeOrigin::Base
                              ? 0.0f
                              : (shape.origin == ConeOrigin::Top ? height : 0.5f * height);
    const MeshInput in{sectorCount, stackCount, baseRadius,   shape.topRadius,
                       height,      zOffset,    circle.get(), parts};
    const MeshArrays out =
        arraysIn(vertexData.get(), vertexCount, shape.tangents, indexData.get(), indexCount);
    const int axis = meshAxis(shape, upAxis);
    switch (axis) {
    case 1:
        writeMesh<1>(in, smoothShading, counts, out);
        break;
    case 2:
        writeMesh<2>(in, smoothShading, counts, out);
        break;
    default:
        writeMesh<3>(in, smoothShading, counts, out);
        break;
    }
    if (keepsRightConeBits(shape, upAxis)) {
        return;
    }
    // The last pass of a shape beyond the right cone: no negative zeros, and
    // the turn onto a general direction.
    if (axis != 0) {
        // The tangents were written without negative zeros already.
        MeshArrays withoutTangents = out;
        withoutTangents.tangents = nullptr;
        mapVertices(withoutTangents, vertexCount, false, [](Vec3 v) { return v; });
        return;
    }
    const double length = std::sqrt(static_cast<double>(shape.direction[0]) * shape.direction[0] +
                                    static_cast<double>(shape.direction[1]) * shape.direction[1] +
                                    static_cast<double>(shape.direction[2]) * shape.direction[2]);
    const double unit[3] = {shape.direction[0] / length, shape.direction[1] / length,
                            shape.direction[2] / length};
    const Rotation rotation = rotationOnto(unit);
    mapVertices(out, vertexCount, false, [&rotation](Vec3 v) { return rotated(rotation, v); });
}

void Cone::setBaseRadius(float radius) {
    if (radius == baseRadius) {
        return;
    }
    setParameters(radius, height, sectorCount, stackCount, smoothShading, upAxis);
}

void Cone::setHeight(float newHeight) {
    if (newHeight == height) {
        return;
    }
    setParameters(baseRadius, newHeight, sectorCount, stackCount, smoothShading, upAxis);
}

void Cone::setSectorCount(int sectors) {
    if (sectors == sectorCount) {
        return;
    }
    setParameters(baseRadius, height, sectors, stackCount, smoothShading, upAxis);
}

void Cone::setStackCount(int stacks) {
    if (stacks == stackCount) {
        return;
    }
    setParameters(baseRadius, height, sectorCount, stacks, smoothShading, upAxis);
}

void Cone::setSmoothShading(bool smooth) {
    if (smooth == smoothShading) {
        return;
    }
    // The sector count is unchanged, so the unit circle still holds.
    Parameters next = parameters();
    next.smoothShading = smooth;
    regenerate(next);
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
    const MeshArrays arrays =
        arraysIn(vertexData.get(), vertexCount, shape.tangents, indexData.get(), indexCount);
    const bool keepNegativeZero = keepsRightConeBits(shape, upAxis);
    switch (upAxis * 4 + axis) {
    case 1 * 4 + 2:
        turnAll<1, 2>(arrays, vertexCount, keepNegativeZero);
        break;
    case 1 * 4 + 3:
        turnAll<1, 3>(arrays, vertexCount, keepNegativeZero);
        break;
    case 2 * 4 + 1:
        turnAll<2, 1>(arrays, vertexCount, keepNegativeZero);
        break;
    case 2 * 4 + 3:
        turnAll<2, 3>(arrays, vertexCount, keepNegativeZero);
        break;
    case 3 * 4 + 1:
        turnAll<3, 1>(arrays, vertexCount, keepNegativeZero);
        break;
    default:
        turnAll<3, 2>(arrays, vertexCount, keepNegativeZero);
        break;
    }
    upAxis = axis;
}

void Cone::printReport() const {
    try {
        writeReport();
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

void Cone::writeReport() const {
    std::cout << report() << std::flush;
}

std::string Cone::report() const {
    const char* axisName = upAxis == 1 ? "X" : (upAxis == 2 ? "Y" : "Z");
    std::string text = "===== Cone =====\n   Base Radius: " + decimal(baseRadius) +
                       "\n        Height: " + decimal(height) +
                       "\n  Sector Count: " + std::to_string(sectorCount) +
                       "\n   Stack Count: " + std::to_string(stackCount) +
                       "\nSmooth Shading: " + (smoothShading ? "true" : "false") +
                       "\n       Up Axis: " + axisName +
                       "\nTriangle Count: " + std::to_string(getTriangleCount()) +
                       "\n   Index Count: " + std::to_string(getIndexCount()) +
                       "\n  Vertex Count: " + std::to_string(getVertexCount()) +
                       "\n  Normal Count: " + std::to_string(getNormalCount()) +
                       "\nTexCoord Count: " + std::to_string(getTexCoordCount()) + "\n";
    // Then one line for each field of the shape that is not its default, so
    // that a right cone's report stays as it has always been.
    const ConeShape defaults;
    const auto line = [&text](const char* label, const std::string& value) {
        text += label;
        text += ": " + value + "\n";
    };
    const auto number = [&](const char* label, float ConeShape::*field) {
        if (shape.*field != defaults.*field) {
            line(label, decimal(shape.*field));
        }
    };
    const auto flag = [&](const char* label, bool ConeShape::*field) {
        if (shape.*field != defaults.*field) {
            line(label, shape.*field ? "true" : "false");
        }
    };
    number("    Top Radius", &ConeShape::topRadius);
    number(" Sweep Degrees", &ConeShape::sweepDegrees);
    number(" Start Degrees", &ConeShape::startDegrees);
    flag("      Base Cap", &ConeShape::baseCap);
    flag("       Top Cap", &ConeShape::topCap);
    flag("      Cut Caps", &ConeShape::cutCaps);
    if (shape.origin != defaults.origin) {
        line("        Origin", shape.origin == ConeOrigin::Base ? "Base" : "Top");
    }
    const float* d = shape.direction;
    if (d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f) {
        line("     Direction", decimal(d[0]) + ", " + decimal(d[1]) + ", " + decimal(d[2]));
    }
    flag("      Tangents", &ConeShape::tangents);
    flag("Drop Zero Area", &ConeShape::dropZeroArea);
    return text;
}

} // namespace cone
