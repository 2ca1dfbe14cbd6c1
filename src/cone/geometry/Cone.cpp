// Cone mesh generation: parameters, the arrays' storage, the base disc, the
// up-axis turn and the report. The side, nearly all of the mesh, is written
// by detail/ConeRows.cpp. No OpenGL here (see ConeDraw.cpp).
//
// Generation is the CPU hot path: every Space press regenerates both cones.
// Each array is therefore sized at its closed-form length once and written
// through pointers, every vertex already turned onto the up axis and
// interleaved, so that no pass runs over a finished array again. Every float
// expression keeps the order written here and in ConeRows.cpp, so the result
// is bit for bit what appending vertex by vertex, interleaving and then
// turning the finished arrays gives. A regeneration allocates everything it
// needs before it changes anything (prepare, regenerate), so running out of
// memory leaves the cone as it was.
#include <cone/geometry/Cone.h>

#include <cone/geometry/detail/ConeRows.h>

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

// Element counts of a mesh of n sectors and m stacks (Cone.h).
struct MeshCounts {
    std::size_t sideVertices;
    std::size_t vertices;
    std::size_t triangleIndices;
    std::size_t lineIndices;

    std::size_t bytes() const {
        return sizeof(float) * 16 * vertices +
               sizeof(unsigned int) * (triangleIndices + lineIndices);
    }
};

MeshCounts meshCounts(int sectors, int stacks, bool smooth) {
    const std::size_t n = static_cast<std::size_t>(sectors);
    const std::size_t m = static_cast<std::size_t>(stacks);
    const std::size_t side = smooth ? (m + 1) * (n + 1) : 4 * n * m;
    return {side, side + n + 1, 6 * n * m + 3 * n, 4 * n * m + 2 * n};
}

} // namespace

// Everything a generation may allocate is allocated here, before anything of
// the cone changes: storage for the arrays that are too small, the new
// circle and the side writer's scratch.
void Cone::prepare(const Parameters& next, Scratch& scratch) const {
    const MeshCounts counts = meshCounts(next.sectorCount, next.stackCount, next.smoothShading);
    prepareStorage(vertices, 3 * counts.vertices, scratch.storage.vertices);
    prepareStorage(normals, 3 * counts.vertices, scratch.storage.normals);
    prepareStorage(texCoords, 2 * counts.vertices, scratch.storage.texCoords);
    prepareStorage(indices, counts.triangleIndices, scratch.storage.indices);
    prepareStorage(lineIndices, counts.lineIndices, scratch.storage.lineIndices);
    prepareStorage(interleavedVertices, 8 * counts.vertices, scratch.storage.interleavedVertices);
    rebuildCircle(next.sectorCount, scratch.circle);
    scratch.streaming = conedetail::streamsMesh(counts.bytes());
    const conedetail::ScratchSize size =
        conedetail::sideScratchSize(next.sectorCount, next.smoothShading, scratch.streaming);
    scratch.sideFloats.resize(size.floats);
    scratch.sideIndices.resize(size.indices);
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
    if (!scratch.circle.empty()) {
        circle.swap(scratch.circle);
    }
    store(next);
    generate(scratch);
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

void Cone::rebuildCircle(int n, Array<double>& next) const {
    // The circle depends on the sector count alone, and its length tells
    // which count it was built for: a stack or radius change (every Space
    // press) keeps it instead of recomputing the same sines and cosines.
    if (circle.size() == 2 * (static_cast<std::size_t>(n) + 1)) {
        return;
    }
    const float sectorStep = TWO_PI / static_cast<float>(n);
    next.resize(2 * (static_cast<std::size_t>(n) + 1));
    double* out = next.data();
    // n + 1 entries: the last closes the circle, so the seam has its own
    // boundary values instead of wrapping around to entry 0.
    for (int j = 0; j <= n; ++j) {
        const double angle = static_cast<double>(j) * static_cast<double>(sectorStep);
        out[0] = std::cos(angle);
        out[1] = std::sin(angle);
        out += 2;
    }
}

// Sizes every array at its final length (nothing is allocated: prepare()
// made room, and the arrays' allocator leaves new elements uninitialised),
// has the side written and appends the base.
void Cone::generate(Scratch& scratch) {
    const MeshCounts counts = meshCounts(sectorCount, stackCount, smoothShading);
    vertices.resize(3 * counts.vertices);
    normals.resize(3 * counts.vertices);
    texCoords.resize(2 * counts.vertices);
    indices.resize(counts.triangleIndices);
    lineIndices.resize(counts.lineIndices);
    interleavedVertices.resize(8 * counts.vertices);

    const conedetail::SideShape shape{sectorCount, stackCount, smoothShading, upAxis,
                                      baseRadius,  height,     circle.data()};
    const conedetail::SideArrays arrays{vertices.data(),  normals.data(),
                                        texCoords.data(), interleavedVertices.data(),
                                        indices.data(),   lineIndices.data()};
    conedetail::writeSide(shape, arrays, {scratch.sideFloats.data(), scratch.sideIndices.data()},
                          scratch.streaming);
    baseIndex =
        static_cast<int>(counts.triangleIndices - 3 * static_cast<std::size_t>(sectorCount));

    switch (upAxis) {
    case 1:
        writeBase<1>(counts.sideVertices);
        break;
    case 2:
        writeBase<2>(counts.sideVertices);
        break;
    default:
        writeBase<3>(counts.sideVertices);
        break;
    }
}

Cone::VertexCursor Cone::cursorAt(std::size_t vertex) {
    return {vertices.data() + 3 * vertex, normals.data() + 3 * vertex,
            texCoords.data() + 2 * vertex, interleavedVertices.data() + 8 * vertex};
}

// Base disc shared by both shadings, after the side: the centre, one ring
// vertex per sector (the fan closes on the first one, so no seam copy is
// needed), and the fan wound to face -Z.
template <int AXIS>
void Cone::writeBase(std::size_t firstVertex) {
    const float baseZ = -0.5f * height;
    VertexCursor out = cursorAt(firstVertex);
    putVertex<AXIS>(out, 0.0f, 0.0f, baseZ, 0.0f, 0.0f, -1.0f, 0.5f, 0.5f);
    const int n = sectorCount;
    const double* unit = circle.data();
    for (int j = 0; j < n; ++j) {
        const float ux = static_cast<float>(unit[2 * j]);
        const float uy = static_cast<float>(unit[2 * j + 1]);
        putVertex<AXIS>(out, ux * baseRadius, uy * baseRadius, baseZ, 0.0f, 0.0f, -1.0f,
                        0.5f - 0.5f * ux, 0.5f - 0.5f * uy);
    }

    const unsigned int centre = static_cast<unsigned int>(firstVertex);
    const unsigned int sectors = static_cast<unsigned int>(n);
    unsigned int* triangle = indices.data() + baseIndex;
    for (unsigned int j = 0; j + 1 < sectors; ++j, triangle += 3) {
        triangle[0] = centre;
        triangle[1] = centre + j + 2;
        triangle[2] = centre + j + 1;
    }
    triangle[0] = centre;
    triangle[1] = centre + 1;
    triangle[2] = centre + sectors;
}

void Cone::convertUpAxis(int from, int to) {
    float* position = vertices.data();
    float* normal = normals.data();
    float* record = interleavedVertices.data();
    const std::size_t count = vertices.size() / 3;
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
