// Cone mesh generation: the mesh as Cone.h defines it, the arrays' storage,
// the up-axis turn and the report. No OpenGL here (see ConeDraw.cpp).
//
// One path, top to bottom as the mesh is defined: the rings, the side
// vertices ring by ring, the side triangles and lines quad by quad, the base
// centre, ring and fan. Each vertex is turned onto the up axis and written to
// its separate arrays and its interleaved record as it is made (a smooth
// ring as the unit ring scaled, row by row), so that no pass runs over a
// finished array again. A turn only moves values and flips signs, so the
// floats are bit for bit those of appending vertex by vertex, interleaving
// and then turning the finished arrays (the reference test holds the
// generator to that transcription); every float expression keeps the order
// written here, and the module is built without fused multiply-add. A
// regeneration allocates everything it needs before it changes anything, so
// running out of memory leaves the cone as it was.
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

// Element counts of a mesh of n sectors and m stacks (Cone.h).
struct MeshCounts {
    std::size_t sideVertices;
    std::size_t vertices;
    std::size_t triangleIndices;
    std::size_t lineIndices;
};

MeshCounts meshCounts(int sectors, int stacks, bool smooth) {
    const std::size_t n = static_cast<std::size_t>(sectors);
    const std::size_t m = static_cast<std::size_t>(stacks);
    const std::size_t side = smooth ? (m + 1) * (n + 1) : 4 * n * m;
    return {side, side + n + 1, 6 * n * m + 3 * n, 4 * n * m + 2 * n};
}

// What a mesh is made from.
struct Shape {
    int n;
    int m;
    float radius;
    float height;
    const double* circle;
};

// Where it goes: each array sized for the whole mesh.
struct MeshArrays {
    float* positions;
    float* normals;
    float* texCoords;
    float* records;
    unsigned int* triangles;
    unsigned int* lines;
};

// The arrays in the cone's two blocks, laid out as Cone.h's getters read
// them: the four vertex arrays one after the other, the triangles before
// the lines.
MeshArrays arraysIn(float* vertexData, std::size_t vertexCount, unsigned int* indexData,
                    std::size_t triangleIndexCount) {
    return {vertexData,
            vertexData + 3 * vertexCount,
            vertexData + 6 * vertexCount,
            vertexData + 8 * vertexCount,
            indexData,
            indexData + triangleIndexCount};
}

// Ring i of m, from the base ring (i = 0) to the apex (i = m).
struct Ring {
    float z;
    float radius;
    float t;
};

Ring ringAt(int i, const Shape& shape) {
    const float a = static_cast<float>(i) / static_cast<float>(shape.m);
    return {a * shape.height - 0.5f * shape.height, (1.0f - a) * shape.radius, 1.0f - a};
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
void writeSmoothSide(const Shape& shape, const MeshArrays& out) {
    // The side leans inwards towards the apex, so its outward normal tilts
    // up from the horizontal by the slope angle.
    const float slope = static_cast<float>(
        std::atan2(static_cast<double>(shape.radius), static_cast<double>(shape.height)));
    // Its cosine is kept as a float and then scales the circle's doubles.
    const double cosSlope = static_cast<float>(std::cos(static_cast<double>(slope)));
    const float sinSlope = static_cast<float>(std::sin(static_cast<double>(slope)));
    const int n = shape.n;
    const std::size_t ringSize = static_cast<std::size_t>(n) + 1;
    const std::size_t unit = static_cast<std::size_t>(shape.m) * ringSize;
    for (int j = 0; j <= n; ++j) {
        const double cosine = shape.circle[2 * j];
        const double sine = shape.circle[2 * j + 1];
        const Vec3 position{static_cast<float>(cosine), static_cast<float>(sine), 1.0f};
        const Vec3 normal{static_cast<float>(cosSlope * cosine),
                          static_cast<float>(cosSlope * sine), sinSlope};
        putVertex<AXIS>(out, unit + static_cast<std::size_t>(j), position, normal,
                        static_cast<float>(j) / static_cast<float>(n), 1.0f);
    }
    for (int i = 0; i <= shape.m; ++i) {
        const RingFactors f = ringFactors<AXIS>(ringAt(i, shape));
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
void writeFlatSide(const Shape& shape, const MeshArrays& out) {
    const int n = shape.n;
    const auto corner = [&](const Ring& ring, int j) {
        return Vec3{static_cast<float>(shape.circle[2 * j]) * ring.radius,
                    static_cast<float>(shape.circle[2 * j + 1]) * ring.radius, ring.z};
    };
    std::size_t k = 0;
    Vec3 normals[FLAT_BLOCK];
    for (int i = 0; i < shape.m; ++i) {
        const Ring lower = ringAt(i, shape);
        const Ring upper = ringAt(i + 1, shape);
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
// (four). In the flat top stack the triangle (upper left, lower right, upper
// right) has no area; it stays, so that every stack has the same index
// layout. Every stack's indices are then those of the stack below moved up
// by one stack's vertices, which is how the higher stacks are written.
void writeSideIndices(const Shape& shape, bool smooth, const MeshArrays& out) {
    const unsigned int n = static_cast<unsigned int>(shape.n);
    const std::size_t quads = n;
    const unsigned int stackVertices = smooth ? n + 1 : 4 * n;
    unsigned int* triangle = out.triangles;
    unsigned int* line = out.lines;
    for (unsigned int j = 0; j < n; ++j, triangle += 6, line += 6) {
        const Quad q = quadAt(0, j, n, smooth);
        triangle[0] = q.lowerLeft, triangle[1] = q.lowerRight, triangle[2] = q.upperLeft;
        triangle[3] = q.upperLeft, triangle[4] = q.lowerRight, triangle[5] = q.upperRight;
        line[0] = q.lowerLeft, line[1] = q.upperLeft, line[2] = q.upperLeft;
        line[3] = q.upperRight, line[4] = q.lowerLeft, line[5] = q.lowerRight;
    }
    for (int i = 1; i < shape.m; ++i, triangle += 6 * quads) {
        repeatShifted(triangle - 6 * quads, 6 * quads, stackVertices, triangle);
    }
    if (shape.m == 1) {
        return;
    }
    for (unsigned int j = 0; j < n; ++j, line += 4) {
        const Quad q = quadAt(1, j, n, smooth);
        line[0] = q.lowerLeft, line[1] = q.upperLeft, line[2] = q.upperLeft;
        line[3] = q.upperRight;
    }
    for (int i = 2; i < shape.m; ++i, line += 4 * quads) {
        repeatShifted(line - 4 * quads, 4 * quads, stackVertices, line);
    }
}

// Base disc, after the side, shared by both shadings: the centre, one ring
// vertex per sector (the fan closes on the first one, so no seam copy is
// needed), and the fan wound to face -Z.
template <int AXIS>
void writeBase(const Shape& shape, std::size_t centre, const MeshArrays& out, unsigned int* fan) {
    const float z = -0.5f * shape.height;
    const Vec3 down{0.0f, 0.0f, -1.0f};
    putVertex<AXIS>(out, centre, {0.0f, 0.0f, z}, down, 0.5f, 0.5f);
    for (int j = 0; j < shape.n; ++j) {
        const float x = static_cast<float>(shape.circle[2 * j]);
        const float y = static_cast<float>(shape.circle[2 * j + 1]);
        putVertex<AXIS>(out, centre + 1 + static_cast<std::size_t>(j),
                        {x * shape.radius, y * shape.radius, z}, down, 0.5f - 0.5f * x,
                        0.5f - 0.5f * y);
    }
    const unsigned int c = static_cast<unsigned int>(centre);
    const unsigned int n = static_cast<unsigned int>(shape.n);
    for (unsigned int j = 0; j < n; ++j, fan += 3) {
        fan[0] = c;
        fan[1] = j + 1 < n ? c + j + 2 : c + 1;
        fan[2] = c + j + 1;
    }
}

template <int AXIS>
void writeMesh(const Shape& shape, bool smooth, const MeshCounts& counts, const MeshArrays& out) {
    if (smooth) {
        writeSmoothSide<AXIS>(shape, out);
    } else {
        writeFlatSide<AXIS>(shape, out);
    }
    writeSideIndices(shape, smooth, out);
    writeBase<AXIS>(shape, counts.sideVertices, out,
                    out.triangles + counts.triangleIndices - 3 * static_cast<std::size_t>(shape.n));
}

// (cos, sin) of the n + 1 sector angles: the last closes the circle, so the
// seam has its own boundary values instead of wrapping around to entry 0.
void writeCircle(int n, double* out) {
    const float sectorStep = TWO_PI / static_cast<float>(n);
    for (int j = 0; j <= n; ++j) {
        const double angle = static_cast<double>(j) * static_cast<double>(sectorStep);
        out[2 * j] = std::cos(angle);
        out[2 * j + 1] = std::sin(angle);
    }
}

template <int FROM, int TO>
void turnAll(const MeshArrays& arrays, std::size_t count) {
    for (std::size_t v = 0; v < count; ++v) {
        float* p = arrays.positions + 3 * v;
        float* q = arrays.normals + 3 * v;
        const Vec3 position = turn<FROM, TO>({p[0], p[1], p[2]});
        const Vec3 normal = turn<FROM, TO>({q[0], q[1], q[2]});
        float* record = arrays.records + 8 * v;
        p[0] = record[0] = position.x, p[1] = record[1] = position.y;
        p[2] = record[2] = position.z;
        q[0] = record[3] = normal.x, q[1] = record[4] = normal.y, q[2] = record[5] = normal.z;
    }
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

} // namespace

bool operator==(const ConeShape& a, const ConeShape& b) {
    return a.topRadius == b.topRadius && a.sweepDegrees == b.sweepDegrees &&
           a.startDegrees == b.startDegrees && a.baseCap == b.baseCap && a.topCap == b.topCap &&
           a.cutCaps == b.cutCaps && a.origin == b.origin && a.direction[0] == b.direction[0] &&
           a.direction[1] == b.direction[1] && a.direction[2] == b.direction[2] &&
           a.tangents == b.tangents && a.dropZeroArea == b.dropZeroArea;
}

bool operator!=(const ConeShape& a, const ConeShape& b) {
    return !(a == b);
}

int Cone::maxStackCount(int sectorCount, const ConeShape&) {
    return maxStackCount(sectorCount);
}

Cone::Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
           int upAxis, const ConeShape& shape)
    : Cone(baseRadius, height, sectorCount, stackCount, smoothShading, upAxis) {
    setShape(shape);
}

void Cone::setShape(const ConeShape& next) {
    shape = next;
    regenerate(parameters());
}

int Cone::maxStackCount(int sectorCount) {
    const long long n = sectorCount;
    // Flat cones are the larger shading: 4nm + n + 1 vertices.
    const long long stacks = (static_cast<long long>(MAX_VERTEX_COUNT) - 1 - n) / (4 * n);
    return static_cast<int>(std::max(stacks, 1LL));
}

Cone::Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
           int upAxis) {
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
      cutIndex(other.cutIndex), smoothShading(other.smoothShading), upAxis(other.upAxis),
      shape(other.shape),
      circle(copyOf(other.circle.get(),
                    other.circleSectors == 0 ? 0 : 2 * std::size_t(other.circleSectors + 1))),
      circleSectors(other.circleSectors),
      vertexData(copyOf(other.vertexData.get(), 16 * other.vertexCount)),
      vertexCount(other.vertexCount), vertexCapacity(other.vertexCount),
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
    shape = other.shape;
    circle = std::move(other.circle);
    circleSectors = std::exchange(other.circleSectors, 0);
    vertexData = std::move(other.vertexData);
    vertexCount = std::exchange(other.vertexCount, 0);
    vertexCapacity = std::exchange(other.vertexCapacity, 0);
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
    next.sectorCount = std::clamp(sectorCount, MIN_SECTOR_COUNT, MAX_SECTOR_COUNT);
    next.stackCount = std::clamp(stackCount, MIN_STACK_COUNT, maxStackCount(next.sectorCount));
    next.smoothShading = smoothShading;
    next.upAxis = (upAxis >= 1 && upAxis <= 3) ? upAxis : 3;
    regenerate(next);
}

Cone::Parameters Cone::parameters() const {
    return {baseRadius, height, sectorCount, stackCount, smoothShading, upAxis};
}

void Cone::store(const Parameters& p) {
    baseRadius = p.baseRadius;
    height = p.height;
    sectorCount = p.sectorCount;
    stackCount = p.stackCount;
    smoothShading = p.smoothShading;
    upAxis = p.upAxis;
}

// Everything is allocated before anything of the cone changes; after that
// nothing can fail. The storage in place is most often reused, still in the
// cache from the previous generation. The circle depends on the sector count
// alone: a stack or radius change (every Space press) keeps it instead of
// recomputing the same sines and cosines.
bool Cone::regenerate(const Parameters& next) noexcept {
    const MeshCounts counts = meshCounts(next.sectorCount, next.stackCount, next.smoothShading);
    const std::size_t indices = counts.triangleIndices + counts.lineIndices;
    const bool newCircle = next.sectorCount != circleSectors;
    std::unique_ptr<double[]> nextCircle;
    std::unique_ptr<float[]> nextVertices;
    std::unique_ptr<unsigned int[]> nextIndices;
    try {
        if (newCircle) {
            nextCircle.reset(new double[2 * (static_cast<std::size_t>(next.sectorCount) + 1)]);
        }
        nextVertices = storageFor<float>(16 * counts.vertices, 16 * vertexCapacity);
        nextIndices = storageFor<unsigned int>(indices, indexCapacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (newCircle) {
        writeCircle(next.sectorCount, nextCircle.get());
        circle = std::move(nextCircle);
        circleSectors = next.sectorCount;
    }
    if (nextVertices) {
        vertexData = std::move(nextVertices);
        vertexCapacity = counts.vertices;
    }
    if (nextIndices) {
        indexData = std::move(nextIndices);
        indexCapacity = indices;
    }
    store(next);
    vertexCount = counts.vertices;
    indexCount = counts.triangleIndices;
    lineIndexCount = counts.lineIndices;
    baseIndex =
        static_cast<int>(counts.triangleIndices - 3 * static_cast<std::size_t>(sectorCount));
    topIndex = static_cast<int>(counts.triangleIndices);
    cutIndex = topIndex;
    generate();
    return true;
}

void Cone::generate() {
    const MeshCounts counts = meshCounts(sectorCount, stackCount, smoothShading);
    const Shape shape{sectorCount, stackCount, baseRadius, height, circle.get()};
    const MeshArrays out = arraysIn(vertexData.get(), vertexCount, indexData.get(), indexCount);
    switch (upAxis) {
    case 1:
        writeMesh<1>(shape, smoothShading, counts, out);
        break;
    case 2:
        writeMesh<2>(shape, smoothShading, counts, out);
        break;
    default:
        writeMesh<3>(shape, smoothShading, counts, out);
        break;
    }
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
    if (axis == upAxis || axis < 1 || axis > 3) {
        return;
    }
    const MeshArrays arrays = arraysIn(vertexData.get(), vertexCount, indexData.get(), indexCount);
    switch (upAxis * 4 + axis) {
    case 1 * 4 + 2:
        turnAll<1, 2>(arrays, vertexCount);
        break;
    case 1 * 4 + 3:
        turnAll<1, 3>(arrays, vertexCount);
        break;
    case 2 * 4 + 1:
        turnAll<2, 1>(arrays, vertexCount);
        break;
    case 2 * 4 + 3:
        turnAll<2, 3>(arrays, vertexCount);
        break;
    case 3 * 4 + 1:
        turnAll<3, 1>(arrays, vertexCount);
        break;
    default:
        turnAll<3, 2>(arrays, vertexCount);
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
    return text;
}

} // namespace cone
