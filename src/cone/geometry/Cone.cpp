// Cone mesh generation: parameters, both generators, the interleaved array,
// the up-axis turn and the report. No OpenGL here (see ConeDraw.cpp).
//
// Generation is the CPU hot path: every Space press regenerates both cones.
// Each array is therefore reserved at its closed-form length before it is
// filled. Appending blindly would give the same values, but every push_back
// re-checks the capacity, may reallocate and copy, and keeps the compiler
// from vectorising. The side, nearly all of the mesh, is written in a single
// pass through raw pointers into the separate arrays and the interleaved
// records at once, already turned onto the up axis; the index rows of
// higher stacks are copies of the first rows moved by a vertex offset.
// Every float expression keeps the order written here, so the result is bit
// for bit what appending vertex by vertex, interleaving and then turning the
// finished arrays gives. A regeneration allocates everything it needs
// before it changes anything (prepare, regenerate), so running out of
// memory leaves the cone as it was.
#include <cone/geometry/Cone.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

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

// Values shared by every vertex of ring i of m (ring 0 = base, ring m = apex).
struct Ring {
    float z;
    float radius;
    float t;
};

inline Ring ringValues(int i, int m, float baseRadius, float height) {
    const float a = static_cast<float>(i) / static_cast<float>(m);
    return {a * height - 0.5f * height, (1.0f - a) * baseRadius, 1.0f - a};
}

// The six quarter turns between axes; (a, b) is the inverse of (b, a).
template <int FROM, int TO>
inline void turn(const float* in, float* out) {
    const float x = in[0], y = in[1], z = in[2];
    if constexpr (FROM == 1 && TO == 2) {
        out[0] = -y, out[1] = x, out[2] = z;
    } else if constexpr (FROM == 1 && TO == 3) {
        out[0] = -z, out[1] = y, out[2] = x;
    } else if constexpr (FROM == 2 && TO == 1) {
        out[0] = y, out[1] = -x, out[2] = z;
    } else if constexpr (FROM == 2 && TO == 3) {
        out[0] = x, out[1] = -z, out[2] = y;
    } else if constexpr (FROM == 3 && TO == 1) {
        out[0] = z, out[1] = y, out[2] = -x;
    } else {
        static_assert(FROM == 3 && TO == 2, "no turn between equal axes");
        out[0] = x, out[1] = z, out[2] = -y;
    }
}

template <int FROM, int TO>
void turnAll(float* vertices, float* normals, float* interleaved, std::size_t vertexCount) {
    for (std::size_t v = 0; v < vertexCount; ++v) {
        float* position = vertices + 3 * v;
        float* normal = normals + 3 * v;
        float* record = interleaved + 8 * v;
        // Turned into locals and stored to both places from registers:
        // reading back the just-stored floats stalls store forwarding.
        float p[3], q[3];
        turn<FROM, TO>(position, p);
        turn<FROM, TO>(normal, q);
        for (int k = 0; k < 3; ++k) {
            position[k] = p[k];
            record[k] = p[k];
            normal[k] = q[k];
            record[3 + k] = q[k];
        }
    }
}

// Turns a vector built along +Z onto AXIS (3: as built).
template <int AXIS>
inline void turnFromZ(float& x, float& y, float& z) {
    if constexpr (AXIS != 3) {
        const float in[3] = {x, y, z};
        float out[3];
        turn<3, AXIS>(in, out);
        x = out[0], y = out[1], z = out[2];
    }
}

// Stores one vertex built along +Z, turned onto AXIS, into the separate
// arrays and its interleaved record, and advances the cursor. Every value
// goes out from a register, element by element: staging them in a small
// array invites the compiler to spill it and read it back in wider loads,
// which stalls store forwarding.
template <int AXIS, typename Cursor>
inline void putVertex(Cursor& out, float x, float y, float z, float nx, float ny, float nz, float s,
                      float t) {
    turnFromZ<AXIS>(x, y, z);
    turnFromZ<AXIS>(nx, ny, nz);
    out.position[0] = x;
    out.position[1] = y;
    out.position[2] = z;
    out.normal[0] = nx;
    out.normal[1] = ny;
    out.normal[2] = nz;
    out.texCoord[0] = s;
    out.texCoord[1] = t;
#if defined(__GNUC__)
    // Two 16-byte stores per record instead of eight: store throughput is
    // what bounds these loops.
    typedef float Float4 __attribute__((vector_size(16)));
    const Float4 lo = {x, y, z, nx};
    const Float4 hi = {ny, nz, s, t};
    std::memcpy(out.record, &lo, sizeof lo);
    std::memcpy(out.record + 4, &hi, sizeof hi);
#else
    out.record[0] = x;
    out.record[1] = y;
    out.record[2] = z;
    out.record[3] = nx;
    out.record[4] = ny;
    out.record[5] = nz;
    out.record[6] = s;
    out.record[7] = t;
#endif
    out.position += 3;
    out.normal += 3;
    out.texCoord += 2;
    out.record += 8;
}

// Each stack's triangles and lines repeat those of the stack below with
// every vertex number moved up by one stack's worth, so only the first rows
// are built index by index; the rest are this add, which vectorises.
void repeatRows(unsigned int* rows, std::size_t rowLength, int rowCount, unsigned int offset) {
    for (int r = 1; r < rowCount; ++r) {
        const unsigned int* __restrict below = rows + static_cast<std::size_t>(r - 1) * rowLength;
        unsigned int* __restrict row = rows + static_cast<std::size_t>(r) * rowLength;
        for (std::size_t e = 0; e < rowLength; ++e) {
            row[e] = below[e] + offset;
        }
    }
}

inline unsigned int* putQuadTriangles(unsigned int* out, unsigned int a, unsigned int b,
                                      unsigned int c, unsigned int d, unsigned int e,
                                      unsigned int f) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
    out[4] = e;
    out[5] = f;
    return out + 6;
}

} // namespace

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
    if (vertices.empty()) {
        regenerate(parameters());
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

namespace {

// Storage for `count` elements of `array`, allocated into `storage` when the
// array's own cannot hold them or holds more than twice as many (so that a
// cone that shrinks gives memory back). Left empty when the array's storage
// is to be reused in place, also when a shrinking allocation fails.
template <typename T>
void prepareStorage(const Cone::Array<T>& array, std::size_t count, Cone::Array<T>& storage) {
    const std::size_t capacity = array.capacity();
    if (capacity >= count && capacity / 2 <= count) {
        return;
    }
    try {
        storage.reserve(count);
    } catch (const std::bad_alloc&) {
        if (capacity < count) {
            throw;
        }
    }
}

template <typename T>
void installStorage(Cone::Array<T>& array, Cone::Array<T>& storage) noexcept {
    if (storage.capacity() != 0) {
        array.swap(storage);
    }
}

} // namespace

// Everything a generation may allocate is allocated here, before anything of
// the cone changes: storage for the arrays that are too small, the new unit
// circle and the generators' temporary arrays.
void Cone::prepare(const Parameters& next, Scratch& scratch) const {
    const std::size_t n = static_cast<std::size_t>(next.sectorCount);
    const std::size_t m = static_cast<std::size_t>(next.stackCount);
    const std::size_t ringSize = n + 1;
    const std::size_t sideVertexCount = next.smoothShading ? (m + 1) * ringSize : 4 * n * m;
    const std::size_t vertexCount = sideVertexCount + ringSize;
    prepareStorage(vertices, 3 * vertexCount, scratch.storage.vertices);
    prepareStorage(normals, 3 * vertexCount, scratch.storage.normals);
    prepareStorage(texCoords, 2 * vertexCount, scratch.storage.texCoords);
    prepareStorage(indices, 6 * n * m + 3 * n, scratch.storage.indices);
    prepareStorage(lineIndices, 4 * n * m + 2 * n, scratch.storage.lineIndices);
    prepareStorage(interleavedVertices, 8 * vertexCount, scratch.storage.interleavedVertices);
    rebuildUnitCircle(next.sectorCount, scratch.unitCircle);
    if (next.smoothShading) {
        scratch.sideNormals.resize(3 * ringSize);
        scratch.sectorS.resize(ringSize);
    } else {
        scratch.grid.resize((m + 1) * ringSize);
    }
}

// Once prepare() has succeeded nothing can fail: the generators write into
// storage that is large enough, most often the arrays' own, reused in place
// and still in the cache from the previous generation. A cone therefore
// changes completely or, when memory runs out, not at all.
bool Cone::regenerate(const Parameters& next) noexcept {
    Scratch scratch;
    try {
        prepare(next, scratch);
    } catch (const std::bad_alloc&) {
        return false;
    }
    installStorage(vertices, scratch.storage.vertices);
    installStorage(normals, scratch.storage.normals);
    installStorage(texCoords, scratch.storage.texCoords);
    installStorage(indices, scratch.storage.indices);
    installStorage(lineIndices, scratch.storage.lineIndices);
    installStorage(interleavedVertices, scratch.storage.interleavedVertices);
    if (!scratch.unitCircle.empty()) {
        unitCircle.swap(scratch.unitCircle);
    }
    store(next);
    if (smoothShading) {
        generateSmoothMesh(scratch);
    } else {
        generateFlatMesh(scratch);
    }
    return true;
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
    convertUpAxis(upAxis, axis);
    upAxis = axis;
}

void Cone::rebuildUnitCircle(int n, Array<float>& circle) const {
    // The circle depends on the sector count alone, and its length tells
    // which count it was built for: a stack or radius change (every Space
    // press) keeps it instead of recomputing the same sines and cosines.
    if (unitCircle.size() == 3 * (static_cast<std::size_t>(n) + 1)) {
        return;
    }
    const float sectorStep = TWO_PI / static_cast<float>(n);
    circle.resize(3 * (static_cast<std::size_t>(n) + 1));
    float* out = circle.data();
    // n + 1 entries: the last closes the circle, so the seam has its own
    // boundary values instead of wrapping around to entry 0.
    for (int j = 0; j <= n; ++j) {
        const double angle = static_cast<double>(j) * static_cast<double>(sectorStep);
        out[0] = static_cast<float>(std::cos(angle));
        out[1] = static_cast<float>(std::sin(angle));
        out[2] = 0.0f;
        out += 3;
    }
}

void Cone::computeSideNormals(Array<float>& sideNormals) const {
    const int n = sectorCount;
    const float sectorStep = TWO_PI / static_cast<float>(n);
    // The side leans inwards towards the apex, so its outward normal tilts
    // up from the horizontal by the slope angle.
    const float slope = static_cast<float>(
        std::atan2(static_cast<double>(baseRadius), static_cast<double>(height)));
    const float cosSlope = static_cast<float>(std::cos(static_cast<double>(slope)));
    const float sinSlope = static_cast<float>(std::sin(static_cast<double>(slope)));

    float* out = sideNormals.data();
    for (int j = 0; j <= n; ++j) {
        const double angle = static_cast<double>(j) * static_cast<double>(sectorStep);
        out[0] = static_cast<float>(static_cast<double>(cosSlope) * std::cos(angle));
        out[1] = static_cast<float>(static_cast<double>(cosSlope) * std::sin(angle));
        out[2] = sinSlope;
        out += 3;
    }
}

inline std::array<float, 3> Cone::faceNormal(const GridPoint& p1, const GridPoint& p2,
                                             const GridPoint& p3) {
    // Evaluated in double so that neither a tiny nor a huge cone loses its
    // normals to underflow or overflow. A triangle counts as degenerate when
    // its edges are parallel to within about 1e-6 radians: an absolute area
    // threshold would also zero the small but sound quads near the apex of a
    // finely divided or small cone.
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
    if (!(crossSquared > 1e-12 * edgeProduct)) {
        return {0.0f, 0.0f, 0.0f};
    }
    const double inverseLength = 1.0 / std::sqrt(crossSquared);
    return {static_cast<float>(cx * inverseLength), static_cast<float>(cy * inverseLength),
            static_cast<float>(cz * inverseLength)};
}

// Sizes every array for a mesh of `vertexCount` vertices, `sideVertexCount`
// of them on the side: the side part is written through pointers, the base
// appended within the room prepare() reserved, so nothing here allocates.
void Cone::sizeArrays(std::size_t sideVertexCount, std::size_t vertexCount) {
    const std::size_t quadCount = static_cast<std::size_t>(sectorCount) * stackCount;
    vertices.resize(3 * sideVertexCount);
    normals.resize(3 * sideVertexCount);
    texCoords.resize(2 * sideVertexCount);
    indices.resize(6 * quadCount);
    lineIndices.resize(4 * quadCount + 2 * static_cast<std::size_t>(sectorCount));
    interleavedVertices.clear();
    interleavedVertices.resize(8 * vertexCount);
}

void Cone::generateSmoothMesh(Scratch& scratch) {
    releaseMeshArrays();
    computeSideNormals(scratch.sideNormals);

    const int n = sectorCount;
    const int m = stackCount;
    const std::size_t ringSize = static_cast<std::size_t>(n) + 1;
    const std::size_t sideVertexCount = (static_cast<std::size_t>(m) + 1) * ringSize;
    sizeArrays(sideVertexCount, sideVertexCount + ringSize);

    switch (upAxis) {
    case 1:
        writeSmoothSide<1>(scratch);
        break;
    case 2:
        writeSmoothSide<2>(scratch);
        break;
    default:
        writeSmoothSide<3>(scratch);
        break;
    }

    // Quad (i, j): k1 = i(n + 1) + j lower left, k2 = k1 + n + 1 upper left.
    const unsigned int ring = static_cast<unsigned int>(ringSize);
    unsigned int* triangle = indices.data();
    unsigned int* line = lineIndices.data();
    for (int i = 0; i < std::min(m, 2); ++i) {
        unsigned int k1 = static_cast<unsigned int>(i) * ring;
        unsigned int k2 = k1 + ring;
        for (int j = 0; j < n; ++j, ++k1, ++k2) {
            if (i == 0) {
                triangle = putQuadTriangles(triangle, k1, k1 + 1, k2, k2, k1 + 1, k2 + 1);
            }
            line[0] = k1;
            line[1] = k2;
            line[2] = k2;
            line[3] = k2 + 1;
            line += 4;
            // Only the first stack draws its lower edge; higher stacks share
            // it with the upper edge of the stack below.
            if (i == 0) {
                line[0] = k1;
                line[1] = k1 + 1;
                line += 2;
            }
        }
    }
    repeatRows(indices.data(), 6 * static_cast<std::size_t>(n), m, ring);
    if (m > 1) {
        repeatRows(lineIndices.data() + 6 * static_cast<std::size_t>(n),
                   4 * static_cast<std::size_t>(n), m - 1, ring);
    }
    baseIndex = static_cast<int>(indices.size());

    appendBase(static_cast<unsigned int>(sideVertexCount));
    finishVertices(sideVertexCount, sideVertexCount + ringSize);
}

template <int AXIS>
void Cone::writeSmoothSide(Scratch& scratch) {
    const int n = sectorCount;
    const int m = stackCount;
    // s depends on the sector only; every ring repeats the same row.
    float* sectorS = scratch.sectorS.data();
    for (int j = 0; j <= n; ++j) {
        sectorS[j] = static_cast<float>(j) / static_cast<float>(n);
    }

    // Every ring, the apex ring included, repeats the sector's side normal:
    // the apex gets one vertex per sector so that each keeps its own normal
    // and s.
    const float* circle = unitCircle.data();
    const float* sideNormal = scratch.sideNormals.data();
    VertexCursor out = cursorAt(0);
    for (int i = 0; i <= m; ++i) {
        const Ring ring = ringValues(i, m, baseRadius, height);
        for (int j = 0; j <= n; ++j) {
            putVertex<AXIS>(out, circle[3 * j] * ring.radius, circle[3 * j + 1] * ring.radius,
                            ring.z, sideNormal[3 * j], sideNormal[3 * j + 1], sideNormal[3 * j + 2],
                            sectorS[j], ring.t);
        }
    }
}

void Cone::generateFlatMesh(Scratch& scratch) {
    releaseMeshArrays();

    const int n = sectorCount;
    const int m = stackCount;
    const std::size_t ringSize = static_cast<std::size_t>(n) + 1;
    const std::size_t sideVertexCount = 4 * static_cast<std::size_t>(n) * m;

    Array<GridPoint>& grid = scratch.grid;
    const float* circle = unitCircle.data();
    GridPoint* point = grid.data();
    for (int i = 0; i <= m; ++i) {
        const Ring ring = ringValues(i, m, baseRadius, height);
        for (int j = 0; j <= n; ++j, ++point) {
            point->x = circle[3 * j] * ring.radius;
            point->y = circle[3 * j + 1] * ring.radius;
            point->z = ring.z;
            point->s = static_cast<float>(j) / static_cast<float>(n);
            point->t = ring.t;
        }
    }

    sizeArrays(sideVertexCount, sideVertexCount + ringSize);
    switch (upAxis) {
    case 1:
        writeFlatSide<1>(grid);
        break;
    case 2:
        writeFlatSide<2>(grid);
        break;
    default:
        writeFlatSide<3>(grid);
        break;
    }

    // Quad (i, j) owns k = 4(i n + j) ... k + 3: lower j, upper j, lower
    // j + 1, upper j + 1.
    unsigned int* triangle = indices.data();
    unsigned int* line = lineIndices.data();
    for (int i = 0; i < std::min(m, 2); ++i) {
        unsigned int k = 4 * static_cast<unsigned int>(i) * static_cast<unsigned int>(n);
        for (int j = 0; j < n; ++j, k += 4) {
            // In the top stack (k + 1, k + 2, k + 3) has zero area; it stays
            // so that every stack has the same index layout.
            if (i == 0) {
                triangle = putQuadTriangles(triangle, k, k + 2, k + 1, k + 1, k + 2, k + 3);
            }
            line[0] = k;
            line[1] = k + 1;
            line[2] = k + 1;
            line[3] = k + 3;
            line += 4;
            if (i == 0) {
                line[0] = k;
                line[1] = k + 2;
                line += 2;
            }
        }
    }
    const unsigned int stackVertices = 4 * static_cast<unsigned int>(n);
    repeatRows(indices.data(), 6 * static_cast<std::size_t>(n), m, stackVertices);
    if (m > 1) {
        repeatRows(lineIndices.data() + 6 * static_cast<std::size_t>(n),
                   4 * static_cast<std::size_t>(n), m - 1, stackVertices);
    }
    baseIndex = static_cast<int>(indices.size());

    appendBase(static_cast<unsigned int>(sideVertexCount));
    finishVertices(sideVertexCount, sideVertexCount + ringSize);
}

template <int AXIS>
void Cone::writeFlatSide(const Array<GridPoint>& grid) {
    const int n = sectorCount;
    const int m = stackCount;
    const std::size_t ringSize = static_cast<std::size_t>(n) + 1;
    // Each quad gets four private vertices so that all of them can carry
    // the quad's own face normal.
    VertexCursor out = cursorAt(0);
    for (int i = 0; i < m; ++i) {
        const GridPoint* lower = grid.data() + static_cast<std::size_t>(i) * ringSize;
        const GridPoint* upper = lower + ringSize;
        for (int j = 0; j < n; ++j) {
            const GridPoint& p00 = lower[j];
            const GridPoint& p10 = upper[j];
            const GridPoint& p01 = lower[j + 1];
            const GridPoint& p11 = upper[j + 1];
            // Taken from the lower edge and the left edge, which never
            // collapse, unlike the upper edge of the top stack at the apex.
            const std::array<float, 3> normal = faceNormal(p00, p01, p10);
            const float nx = normal[0], ny = normal[1], nz = normal[2];
            putVertex<AXIS>(out, p00.x, p00.y, p00.z, nx, ny, nz, p00.s, p00.t);
            putVertex<AXIS>(out, p10.x, p10.y, p10.z, nx, ny, nz, p10.s, p10.t);
            putVertex<AXIS>(out, p01.x, p01.y, p01.z, nx, ny, nz, p01.s, p01.t);
            putVertex<AXIS>(out, p11.x, p11.y, p11.z, nx, ny, nz, p11.s, p11.t);
        }
    }
}

Cone::VertexCursor Cone::cursorAt(std::size_t vertex) {
    return {vertices.data() + 3 * vertex, normals.data() + 3 * vertex,
            texCoords.data() + 2 * vertex, interleavedVertices.data() + 8 * vertex};
}

// Base disc shared by both shadings: the centre, one ring vertex per sector
// (the fan closes on the first one, so no seam copy is needed), and the fan
// wound to face -Z.
void Cone::appendBase(unsigned int centre) {
    const float baseZ = -0.5f * height;
    appendVertex(0.0f, 0.0f, baseZ);
    appendNormal(0.0f, 0.0f, -1.0f);
    appendTexCoord(0.5f, 0.5f);

    const int n = sectorCount;
    const float* circle = unitCircle.data();
    for (int j = 0; j < n; ++j) {
        const float ux = circle[3 * j];
        const float uy = circle[3 * j + 1];
        appendVertex(ux * baseRadius, uy * baseRadius, baseZ);
        appendNormal(0.0f, 0.0f, -1.0f);
        appendTexCoord(0.5f - 0.5f * ux, 0.5f - 0.5f * uy);
    }

    const unsigned int sectors = static_cast<unsigned int>(n);
    for (unsigned int j = 0; j + 1 < sectors; ++j) {
        appendTriangle(centre, centre + j + 2, centre + j + 1);
    }
    appendTriangle(centre, centre + 1, centre + sectors);
}

// Empties the arrays the generators append to but keeps their storage,
// which prepare() made large enough for the new mesh.
void Cone::releaseMeshArrays() {
    vertices.clear();
    normals.clear();
    texCoords.clear();
    indices.clear();
    lineIndices.clear();
}

void Cone::appendVertex(float x, float y, float z) {
    vertices.push_back(x);
    vertices.push_back(y);
    vertices.push_back(z);
}

void Cone::appendNormal(float x, float y, float z) {
    normals.push_back(x);
    normals.push_back(y);
    normals.push_back(z);
}

void Cone::appendTexCoord(float s, float t) {
    texCoords.push_back(s);
    texCoords.push_back(t);
}

void Cone::appendTriangle(unsigned int a, unsigned int b, unsigned int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void Cone::finishVertices(std::size_t first, std::size_t last) {
    buildInterleavedArray(first, last);
    if (upAxis != 3) {
        convertUpAxis(3, upAxis, first, last);
    }
}

void Cone::buildInterleavedArray(std::size_t first, std::size_t last) {
    const float* position = vertices.data() + 3 * first;
    const float* normal = normals.data() + 3 * first;
    const float* texCoord = texCoords.data() + 2 * first;
    float* record = interleavedVertices.data() + 8 * first;
    for (std::size_t v = first; v < last; ++v) {
        record[0] = position[0];
        record[1] = position[1];
        record[2] = position[2];
        record[3] = normal[0];
        record[4] = normal[1];
        record[5] = normal[2];
        record[6] = texCoord[0];
        record[7] = texCoord[1];
        position += 3;
        normal += 3;
        texCoord += 2;
        record += 8;
    }
}

void Cone::convertUpAxis(int from, int to) {
    convertUpAxis(from, to, 0, vertices.size() / 3);
}

void Cone::convertUpAxis(int from, int to, std::size_t first, std::size_t last) {
    float* position = vertices.data() + 3 * first;
    float* normal = normals.data() + 3 * first;
    float* record = interleavedVertices.data() + 8 * first;
    const std::size_t count = last - first;
    switch (from * 4 + to) {
    case 1 * 4 + 2:
        turnAll<1, 2>(position, normal, record, count);
        break;
    case 1 * 4 + 3:
        turnAll<1, 3>(position, normal, record, count);
        break;
    case 2 * 4 + 1:
        turnAll<2, 1>(position, normal, record, count);
        break;
    case 2 * 4 + 3:
        turnAll<2, 3>(position, normal, record, count);
        break;
    case 3 * 4 + 1:
        turnAll<3, 1>(position, normal, record, count);
        break;
    case 3 * 4 + 2:
        turnAll<3, 2>(position, normal, record, count);
        break;
    default:
        break;
    }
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
