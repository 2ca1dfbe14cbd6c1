// How the side reaches the speed of writing its bytes.
//
// Along a ring every vertex repeats the values of its sector (angle,
// texture s, smooth normal) combined with the values of its ring (radius,
// height, texture t). So, once per regeneration, each sector gets a template
// of what it contributes, already turned onto the up axis: (cos, sin, 1) for
// the position, its normal, (s, 1) for the texture coordinate. Each ring then
// multiplies the templates by (radius, radius, height) and (1, t), arranged
// the same way. Every product is the one a plain transcription computes -
// cos * radius, sin * radius - or a value times exactly 1, and a turn only
// moves values and flips signs, which commutes with rounding; so the results
// are the same bits, while each output vector is one load, one multiply and
// one store. The index rows are likewise one template row plus a vertex
// offset per row.
//
// Flat shading needs each quad's face normal, computed in double from the
// quad's corners exactly as the transcription does. Per row those are
// computed for a block of quads in a loop the compiler vectorises (first
// pass), then the quads' vertices are written with the normal blended into
// the records (second pass).
//
// Templates are made per block of sectors, so that they stay in the first
// level cache however many sectors there are, and the scratch stays small.
//
// A mesh larger than any cache is written block by block into the scratch
// and copied out with streaming stores, which skip reading each line from
// memory before overwriting it.
//
// Two builds: "plain" for any compiler and processor, vectorised as far as
// the compiler manages; "avx2" with explicit 32-byte vectors (one
// interleaved record is one vector) whose stores are aligned, picked at run
// time where the processor has AVX2. Neither uses fused multiply-add, which
// would round differently (and the module is built with -ffp-contract=off).
#include <cone/geometry/detail/ConeRows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define CONE_STREAMING_STORES 1
#endif

// Not on Windows: its ABI keeps the stack on 16 bytes, and GCC spills 32-byte
// vectors there with aligned moves.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32) && defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && __has_builtin(__builtin_convertvector)
#define CONE_AVX2_VARIANT 1
#include <immintrin.h>
#endif
#endif

#if defined(__GNUC__)
#define CONE_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define CONE_INLINE __forceinline
#else
#define CONE_INLINE inline
#endif

namespace cone {

namespace conedetail {

namespace {

// Vertex columns per block of a smooth side: its templates take 64 bytes a
// column, 16 KiB in all.
constexpr int SMOOTH_COLUMNS = 256;
// Quads per block of a flat side (even, for the pairs of the vector build):
// 34 floats a quad of tables, 17 KiB.
constexpr int FLAT_QUADS = 128;
// Quads per block of the index rows: 10 indices a quad of templates.
constexpr int INDEX_QUADS = 512;

// Meshes from this size on are streamed (see streamsMesh): beyond what the
// last-level cache of most machines holds.
constexpr std::size_t STREAM_FROM_BYTES = std::size_t(64) << 20;

// Values shared by every vertex of ring i of m (ring 0 = base, ring m = apex).
struct Ring {
    float z;
    float radius;
    float t;
};

CONE_INLINE Ring ringValues(int i, int m, float baseRadius, float height) {
    const float a = static_cast<float>(i) / static_cast<float>(m);
    return {a * height - 0.5f * height, (1.0f - a) * baseRadius, 1.0f - a};
}

// Turns a vector built along +Z onto AXIS (3: as built), the quarter turns
// of Cone.cpp: X gets (z, y, -x), Y gets (x, z, -y).
template <int AXIS>
CONE_INLINE void turnFromZ(float& x, float& y, float& z) {
    const float ox = x, oy = y, oz = z;
    if constexpr (AXIS == 1) {
        x = oz, y = oy, z = -ox;
    } else if constexpr (AXIS == 2) {
        x = ox, y = oz, z = -oy;
    }
}

// The same turn without its sign: where the scale factors of a template go.
// A turned template times these is the turned product, since -(a * b) and
// (-a) * b are the same float.
template <int AXIS>
CONE_INLINE void permuteFromZ(float& x, float& y, float& z) {
    const float ox = x, oy = y, oz = z;
    if constexpr (AXIS == 1) {
        x = oz, y = oy, z = ox;
    } else if constexpr (AXIS == 2) {
        x = ox, y = oz, z = oy;
    }
}

// The factors of one ring for a position template: (radius, radius, z),
// permuted like the template.
template <int AXIS>
CONE_INLINE void ringScale(const Ring& ring, float* scale) {
    float a = ring.radius, b = ring.radius, c = ring.z;
    permuteFromZ<AXIS>(a, b, c);
    scale[0] = a;
    scale[1] = b;
    scale[2] = c;
}

// --- Row kernels ----------------------------------------------------------------
//
// out[k] = in[k] * pattern[k % PERIOD], out[k] = in[k] + offset and copies:
// in plain C++, and in the vector build as whole 8-lane vectors, several per
// iteration, from the first 32-byte boundary of `out` on (the values before
// it one by one, the pattern's phase turned to match).

template <int PERIOD>
CONE_INLINE void scaleRepeatingPlain(float* __restrict out, const float* __restrict in,
                                     const float* pattern, std::size_t count) {
    std::size_t k = 0;
    // Whole periods first, which the compiler can unroll.
    for (; k + PERIOD <= count; k += PERIOD) {
        for (int q = 0; q < PERIOD; ++q) {
            out[k + q] = in[k + q] * pattern[q];
        }
    }
    for (int q = 0; k < count; ++k, ++q) {
        out[k] = in[k] * pattern[q];
    }
}

CONE_INLINE void addOffsetPlain(unsigned int* __restrict out, const unsigned int* __restrict in,
                                unsigned int offset, std::size_t count) {
    for (std::size_t e = 0; e < count; ++e) {
        out[e] = in[e] + offset;
    }
}

#ifdef CONE_AVX2_VARIANT
typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef unsigned int UInt8 __attribute__((vector_size(32)));

// Elements of `size` bytes before `out` reaches a 32-byte boundary, at most
// `count`.
template <typename T>
CONE_INLINE std::size_t headToBoundary(const T* out, std::size_t count) {
    const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(out) % 32 / sizeof(T);
    return std::min(count, misaligned == 0 ? 0 : 32 / sizeof(T) - misaligned);
}

template <int PERIOD>
CONE_INLINE void scaleRepeatingVector(float* __restrict out, const float* __restrict in,
                                      const float* pattern, std::size_t count) {
    // Floats after which the pattern and the vectors line up again, and the
    // vectors of factors in them.
    constexpr int SPAN = PERIOD % 3 == 0 ? 24 : 8;
    constexpr int FACTORS = SPAN / 8;
    constexpr int UNROLL = FACTORS == 3 ? 6 : 4;
    static_assert(SPAN % PERIOD == 0, "spans hold whole periods");
    std::size_t k = headToBoundary(out, count);
    for (std::size_t e = 0; e < k; ++e) {
        out[e] = in[e] * pattern[e % PERIOD];
    }
    float repeated[SPAN];
    for (int q = 0; q < SPAN; ++q) {
        repeated[q] = pattern[(k + static_cast<std::size_t>(q)) % PERIOD];
    }
    Float8 factors[FACTORS];
    std::memcpy(factors, repeated, sizeof factors);
    for (; k + 8 * UNROLL <= count; k += 8 * UNROLL) {
        for (int v = 0; v < UNROLL; ++v) {
            Float8 x;
            std::memcpy(&x, in + k + 8 * v, sizeof x);
            x *= factors[v % FACTORS];
            std::memcpy(out + k + 8 * v, &x, sizeof x);
        }
    }
    for (int v = 0; k + 8 <= count; k += 8, ++v) {
        Float8 x;
        std::memcpy(&x, in + k, sizeof x);
        x *= factors[v % FACTORS];
        std::memcpy(out + k, &x, sizeof x);
    }
    for (; k < count; ++k) {
        out[k] = in[k] * pattern[k % PERIOD];
    }
}

CONE_INLINE void addOffsetVector(unsigned int* __restrict out, const unsigned int* __restrict in,
                                 unsigned int offset, std::size_t count) {
    std::size_t k = headToBoundary(out, count);
    for (std::size_t e = 0; e < k; ++e) {
        out[e] = in[e] + offset;
    }
    for (; k + 32 <= count; k += 32) {
        for (int v = 0; v < 4; ++v) {
            UInt8 x;
            std::memcpy(&x, in + k + 8 * v, sizeof x);
            x += offset;
            std::memcpy(out + k + 8 * v, &x, sizeof x);
        }
    }
    for (; k < count; ++k) {
        out[k] = in[k] + offset;
    }
}

CONE_INLINE void copyVector(float* __restrict out, const float* __restrict in, std::size_t count) {
    std::size_t k = headToBoundary(out, count);
    std::memcpy(out, in, k * sizeof(float));
    for (; k + 32 <= count; k += 32) {
        for (int v = 0; v < 4; ++v) {
            Float8 x;
            std::memcpy(&x, in + k + 8 * v, sizeof x);
            std::memcpy(out + k + 8 * v, &x, sizeof x);
        }
    }
    std::memcpy(out + k, in + k, (count - k) * sizeof(float));
}
#endif

template <int PERIOD, bool VECTOR>
CONE_INLINE void scaleRepeating(float* out, const float* in, const float* pattern,
                                std::size_t count) {
#ifdef CONE_AVX2_VARIANT
    if constexpr (VECTOR) {
        scaleRepeatingVector<PERIOD>(out, in, pattern, count);
        return;
    }
#endif
    scaleRepeatingPlain<PERIOD>(out, in, pattern, count);
}

template <bool VECTOR>
CONE_INLINE void addOffset(unsigned int* out, const unsigned int* in, unsigned int offset,
                           std::size_t count) {
#ifdef CONE_AVX2_VARIANT
    if constexpr (VECTOR) {
        addOffsetVector(out, in, offset, count);
        return;
    }
#endif
    addOffsetPlain(out, in, offset, count);
}

template <bool VECTOR>
CONE_INLINE void copyFloats(float* out, const float* in, std::size_t count) {
#ifdef CONE_AVX2_VARIANT
    if constexpr (VECTOR) {
        copyVector(out, in, count);
        return;
    }
#endif
    std::memcpy(out, in, count * sizeof(float));
}

// --- Streaming ------------------------------------------------------------------

// Copies with streaming stores where the processor has them: the copy goes
// to memory without first reading the destination's lines into the cache.
void streamCopy(void* destination, const void* source, std::size_t bytes) {
#ifdef CONE_STREAMING_STORES
    auto* out = static_cast<unsigned char*>(destination);
    const auto* in = static_cast<const unsigned char*>(source);
    const std::size_t head =
        std::min(bytes, (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16);
    std::memcpy(out, in, head);
    out += head;
    in += head;
    bytes -= head;
    for (; bytes >= 16; bytes -= 16, out += 16, in += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    }
    std::memcpy(out, in, bytes);
#else
    std::memcpy(destination, source, bytes);
#endif
}

void finishStreaming() {
#ifdef CONE_STREAMING_STORES
    // Streaming stores are weakly ordered: make them visible before the
    // cone is handed back.
    _mm_sfence();
#endif
}

// Where a piece of one array is written: straight into the array, or into
// the scratch when streaming, and then copied out.
template <typename T>
struct Piece {
    T* destination;
    T* target;
    std::size_t count;

    CONE_INLINE Piece(T* destination_, T* staging, std::size_t count_, bool streaming)
        : destination(destination_), target(streaming ? staging : destination_), count(count_) {}
    CONE_INLINE void finish() const {
        if (target != destination) {
            streamCopy(destination, target, count * sizeof(T));
        }
    }
};

// --- Smooth side ----------------------------------------------------------------

struct SmoothTables {
    float* records;   // 8 a column: turned (cos, sin, 1), turned normal, s, 1
    float* positions; // 3 a column: turned (cos, sin, 1)
    float* texCoords; // 2 a column: s, 1
    float* normals;   // 3 a column: turned normal
    float* staging;   // 16 a column, when streaming
};

SmoothTables smoothTables(float* scratch, std::size_t columns) {
    return {scratch, scratch + 8 * columns, scratch + 11 * columns, scratch + 13 * columns,
            scratch + 16 * columns};
}

template <int AXIS>
CONE_INLINE void makeSmoothTables(const SideShape& shape, int first, int count, float cosSlope,
                                  float sinSlope, const SmoothTables& tables) {
    const double slopeCos = static_cast<double>(cosSlope);
    const float sectors = static_cast<float>(shape.sectors);
    for (int c = 0; c < count; ++c) {
        const int j = first + c;
        const double cosine = shape.circle[2 * j];
        const double sine = shape.circle[2 * j + 1];
        float px = static_cast<float>(cosine), py = static_cast<float>(sine), pz = 1.0f;
        turnFromZ<AXIS>(px, py, pz);
        // The side leans inwards towards the apex, so its outward normal
        // tilts up from the horizontal by the slope angle.
        float nx = static_cast<float>(slopeCos * cosine);
        float ny = static_cast<float>(slopeCos * sine);
        float nz = sinSlope;
        turnFromZ<AXIS>(nx, ny, nz);
        const float s = static_cast<float>(j) / sectors;
        float* record = tables.records + 8 * c;
        record[0] = px, record[1] = py, record[2] = pz;
        record[3] = nx, record[4] = ny, record[5] = nz;
        record[6] = s, record[7] = 1.0f;
        float* position = tables.positions + 3 * c;
        position[0] = px, position[1] = py, position[2] = pz;
        tables.texCoords[2 * c] = s;
        tables.texCoords[2 * c + 1] = 1.0f;
        float* normal = tables.normals + 3 * c;
        normal[0] = nx, normal[1] = ny, normal[2] = nz;
    }
}

// Columns [first, first + count) of ring i, at vertex `vertex`.
template <int AXIS, bool VECTOR>
CONE_INLINE void writeSmoothPiece(const SideShape& shape, const SideArrays& arrays,
                                  const SmoothTables& tables, int i, std::size_t vertex,
                                  std::size_t count, bool streaming) {
    const Ring ring = ringValues(i, shape.stacks, shape.baseRadius, shape.height);
    float scale[3];
    ringScale<AXIS>(ring, scale);
    const float recordScale[8] = {scale[0], scale[1], scale[2], 1.0f, 1.0f, 1.0f, 1.0f, ring.t};
    const float texScale[2] = {1.0f, ring.t};

    float* staging = tables.staging;
    const Piece<float> records(arrays.records + 8 * vertex, staging, 8 * count, streaming);
    const Piece<float> positions(arrays.positions + 3 * vertex, staging + 8 * count, 3 * count,
                                 streaming);
    const Piece<float> texCoords(arrays.texCoords + 2 * vertex, staging + 11 * count, 2 * count,
                                 streaming);
    const Piece<float> normals(arrays.normals + 3 * vertex, staging + 13 * count, 3 * count,
                               streaming);
    scaleRepeating<8, VECTOR>(records.target, tables.records, recordScale, 8 * count);
    scaleRepeating<3, VECTOR>(positions.target, tables.positions, scale, 3 * count);
    scaleRepeating<2, VECTOR>(texCoords.target, tables.texCoords, texScale, 2 * count);
    copyFloats<VECTOR>(normals.target, tables.normals, 3 * count);
    records.finish();
    positions.finish();
    texCoords.finish();
    normals.finish();
}

template <int AXIS, bool VECTOR>
CONE_INLINE void writeSmoothSide(const SideShape& shape, const SideArrays& arrays, float* scratch,
                                 bool streaming, float cosSlope, float sinSlope) {
    const int columns = shape.sectors + 1;
    const std::size_t ringSize = static_cast<std::size_t>(columns);
    const SmoothTables tables =
        smoothTables(scratch, static_cast<std::size_t>(std::min(columns, SMOOTH_COLUMNS)));
    for (int first = 0; first < columns; first += SMOOTH_COLUMNS) {
        const int count = std::min(SMOOTH_COLUMNS, columns - first);
        makeSmoothTables<AXIS>(shape, first, count, cosSlope, sinSlope, tables);
        // Every ring, the apex ring included, repeats the sector's side
        // normal: the apex gets one vertex per sector so that each keeps its
        // own normal and s.
        for (int i = 0; i <= shape.stacks; ++i) {
            writeSmoothPiece<AXIS, VECTOR>(shape, arrays, tables, i,
                                           static_cast<std::size_t>(i) * ringSize +
                                               static_cast<std::size_t>(first),
                                           static_cast<std::size_t>(count), streaming);
        }
    }
}

// --- Flat side ------------------------------------------------------------------

struct FlatTables {
    float* cosines;   // count + 1 columns: float cos, the unit circle's x
    float* sines;     // count + 1: float sin
    float* columns;   // 8 a column: turned (cos, sin, 1), three unused, s, 1
    float* positions; // 12 a quad: the quad's four corners' turned (cos, sin, 1)
    float* texCoords; // 8 a quad: its corners' (s, 1)
    float* faces;     // 4 a quad: the turned face normal of the current row, x
    float* staging;   // 64 a quad, when streaming
};

constexpr std::size_t flatTableFloats(std::size_t quads) {
    return 10 * (quads + 1) + 24 * quads;
}

FlatTables flatTables(float* scratch, std::size_t quads) {
    const std::size_t columns = quads + 1;
    FlatTables t{};
    float* p = scratch;
    t.cosines = p, p += columns;
    t.sines = p, p += columns;
    t.columns = p, p += 8 * columns;
    t.positions = p, p += 12 * quads;
    t.texCoords = p, p += 8 * quads;
    t.faces = p, p += 4 * quads;
    t.staging = p;
    return t;
}

template <int AXIS>
CONE_INLINE void makeFlatTables(const SideShape& shape, int first, int count,
                                const FlatTables& tables) {
    const float sectors = static_cast<float>(shape.sectors);
    for (int c = 0; c <= count; ++c) {
        const int j = first + c;
        const float x = static_cast<float>(shape.circle[2 * j]);
        const float y = static_cast<float>(shape.circle[2 * j + 1]);
        tables.cosines[c] = x;
        tables.sines[c] = y;
        float px = x, py = y, pz = 1.0f;
        turnFromZ<AXIS>(px, py, pz);
        float* column = tables.columns + 8 * c;
        column[0] = px, column[1] = py, column[2] = pz;
        column[3] = 0.0f, column[4] = 0.0f, column[5] = 0.0f;
        column[6] = static_cast<float>(j) / sectors, column[7] = 1.0f;
    }
    // Corner order in a quad: lower j, upper j, lower j + 1, upper j + 1.
    for (int q = 0; q < count; ++q) {
        const float* left = tables.columns + 8 * q;
        const float* right = left + 8;
        float* position = tables.positions + 12 * q;
        float* tex = tables.texCoords + 8 * q;
        for (int k = 0; k < 3; ++k) {
            position[k] = left[k];
            position[3 + k] = left[k];
            position[6 + k] = right[k];
            position[9 + k] = right[k];
        }
        tex[0] = left[6], tex[1] = 1.0f, tex[2] = left[6], tex[3] = 1.0f;
        tex[4] = right[6], tex[5] = 1.0f, tex[6] = right[6], tex[7] = 1.0f;
    }
}

// Face normals of quads [0, count) of the block in one stack, from the lower
// edge and the left edge, which never collapse, unlike the upper edge of the
// top stack at the apex. Evaluated in double so that neither a tiny nor a
// huge cone loses its normals to underflow or overflow. A triangle counts as
// degenerate when its edges are parallel to within about 1e-6 radians: an
// absolute area threshold would also zero the small but sound quads near the
// apex of a finely divided or small cone. Stored as (x, y, z, x), which the
// record pass loads as one vector.
template <int AXIS>
CONE_INLINE void faceNormals(const FlatTables& tables, std::size_t first, std::size_t count,
                             const Ring& lower, const Ring& upper) {
    const float* __restrict cosines = tables.cosines;
    const float* __restrict sines = tables.sines;
    float* __restrict faces = tables.faces;
    for (std::size_t q = first; q < count; ++q) {
        // p1 lower j, p2 lower j + 1, p3 upper j, as the grid holds them.
        const float x1 = cosines[q] * lower.radius, y1 = sines[q] * lower.radius;
        const float x2 = cosines[q + 1] * lower.radius, y2 = sines[q + 1] * lower.radius;
        const float x3 = cosines[q] * upper.radius, y3 = sines[q] * upper.radius;
        const float z1 = lower.z, z2 = lower.z, z3 = upper.z;
        const double e1x = static_cast<double>(x2) - x1;
        const double e1y = static_cast<double>(y2) - y1;
        const double e1z = static_cast<double>(z2) - z1;
        const double e2x = static_cast<double>(x3) - x1;
        const double e2y = static_cast<double>(y3) - y1;
        const double e2z = static_cast<double>(z3) - z1;
        const double cx = e1y * e2z - e1z * e2y;
        const double cy = e1z * e2x - e1x * e2z;
        const double cz = e1x * e2y - e1y * e2x;
        const double crossSquared = cx * cx + cy * cy + cz * cz;
        const double edgeProduct =
            (e1x * e1x + e1y * e1y + e1z * e1z) * (e2x * e2x + e2y * e2y + e2z * e2z);
        // Computed for every quad and then chosen, without a branch, so
        // that the loop vectorises.
        const double inverseLength = 1.0 / std::sqrt(crossSquared);
        const float unitX = static_cast<float>(cx * inverseLength);
        const float unitY = static_cast<float>(cy * inverseLength);
        const float unitZ = static_cast<float>(cz * inverseLength);
        const bool degenerate = !(crossSquared > 1e-12 * edgeProduct);
        float nx = degenerate ? 0.0f : unitX;
        float ny = degenerate ? 0.0f : unitY;
        float nz = degenerate ? 0.0f : unitZ;
        turnFromZ<AXIS>(nx, ny, nz);
        faces[4 * q] = nx;
        faces[4 * q + 1] = ny;
        faces[4 * q + 2] = nz;
        faces[4 * q + 3] = nx;
    }
}

struct FlatRowScales {
    float lower[8]; // a record's factors on the lower ring
    float upper[8];
    float positions[12];
    float texCoords[8];
};

template <int AXIS>
CONE_INLINE void makeFlatRowScales(const Ring& lower, const Ring& upper, FlatRowScales& s) {
    float lo[3], hi[3];
    ringScale<AXIS>(lower, lo);
    ringScale<AXIS>(upper, hi);
    for (int k = 0; k < 3; ++k) {
        s.lower[k] = lo[k];
        s.upper[k] = hi[k];
        s.positions[k] = lo[k];
        s.positions[3 + k] = hi[k];
        s.positions[6 + k] = lo[k];
        s.positions[9 + k] = hi[k];
    }
    for (int k = 3; k < 7; ++k) {
        s.lower[k] = 1.0f;
        s.upper[k] = 1.0f;
    }
    s.lower[7] = lower.t;
    s.upper[7] = upper.t;
    for (int k = 0; k < 8; k += 2) {
        s.texCoords[k] = 1.0f;
        s.texCoords[k + 1] = k % 4 == 0 ? lower.t : upper.t;
    }
}

// Output of a run of quads of one stack.
struct FlatOut {
    float* records;
    float* normals;
    float* positions;
    float* texCoords;
};

// Quads [first, first + count) of the block, one at a time: each quad's four
// records with the face normal in them, the face normal four times, the
// corners' positions and texture coordinates.
CONE_INLINE void writeFlatQuadsPlain(const FlatTables& tables, const FlatRowScales& scales,
                                     std::size_t first, std::size_t count, const FlatOut& out) {
    for (std::size_t q = first; q < first + count; ++q) {
        const float* face = tables.faces + 4 * q;
        const float* corner[4] = {tables.columns + 8 * q, tables.columns + 8 * q,
                                  tables.columns + 8 * q + 8, tables.columns + 8 * q + 8};
        const float* scale[4] = {scales.lower, scales.upper, scales.lower, scales.upper};
        for (int v = 0; v < 4; ++v) {
            float* record = out.records + 32 * q + 8 * v;
            for (int k = 0; k < 8; ++k) {
                record[k] = corner[v][k] * scale[v][k];
            }
            float* normal = out.normals + 12 * q + 3 * v;
            for (int k = 0; k < 3; ++k) {
                record[3 + k] = face[k];
                normal[k] = face[k];
            }
        }
    }
    scaleRepeatingPlain<12>(out.positions + 12 * first, tables.positions + 12 * first,
                            scales.positions, 12 * count);
    scaleRepeatingPlain<8>(out.texCoords + 8 * first, tables.texCoords + 8 * first,
                           scales.texCoords, 8 * count);
}

#ifdef CONE_AVX2_VARIANT
typedef double Double4 __attribute__((vector_size(32)));
typedef int Int4 __attribute__((vector_size(16)));

// The factors of one stack, as vectors.
struct FlatRowVectors {
    Float8 lower;
    Float8 upper;
    Float8 positions[3]; // a pair of quads' worth
    Float8 texCoords;
};

// Where one stack's run of quads reads and writes, held in locals: read
// through the structs, every pointer would be loaded again after each store
// (a store of floats might change them, as far as the compiler can tell).
struct FlatStreams {
    const float* columns;
    const float* positionTables;
    const float* texTables;
    float* records;
    float* normals;
    float* positions;
    float* texCoords;
};

// Two quads, a and b, whose face normals come as (x, y, z, x) of a, then of
// b: eight records (template times factors, the normal's three lanes
// blended in), three vectors of normals, three of positions, two of texture
// coordinates. `left` and `leftUp` are column q's record factors applied,
// and become column q + 2's. Every vector goes out on its own: gathered in a
// local array first, the compiler copies them through the stack in halves,
// and the reloads stall on the stores before them.
__attribute__((target("avx2"), always_inline)) inline void
writeQuadPair(const FlatStreams& io, const FlatRowVectors& factors, std::size_t q, Float8 faces,
              Float8& left, Float8& leftUp) {
    const Float8 normals0 = __builtin_shufflevector(faces, faces, 0, 1, 2, 0, 1, 2, 0, 1);
    const Float8 normals1 = __builtin_shufflevector(faces, faces, 2, 0, 1, 2, 4, 5, 6, 4);
    const Float8 normals2 = __builtin_shufflevector(faces, faces, 5, 6, 4, 5, 6, 4, 5, 6);
    float* normal = io.normals + 12 * q;
    std::memcpy(normal, &normals0, sizeof normals0);
    std::memcpy(normal + 8, &normals1, sizeof normals1);
    std::memcpy(normal + 16, &normals2, sizeof normals2);

    const Float8 laneA = __builtin_shufflevector(faces, faces, 0, 0, 0, 0, 1, 2, 0, 0);
    const Float8 laneB = __builtin_shufflevector(faces, faces, 4, 4, 4, 4, 5, 6, 4, 4);
    Float8 column;
    std::memcpy(&column, io.columns + 8 * q + 8, sizeof column);
    const Float8 middle = column * factors.lower, middleUp = column * factors.upper;
    std::memcpy(&column, io.columns + 8 * q + 16, sizeof column);
    const Float8 right = column * factors.lower, rightUp = column * factors.upper;
    float* record = io.records + 32 * q;
    const Float8 r0 = __builtin_shufflevector(left, laneA, 0, 1, 2, 11, 12, 13, 6, 7);
    const Float8 r1 = __builtin_shufflevector(leftUp, laneA, 0, 1, 2, 11, 12, 13, 6, 7);
    const Float8 r2 = __builtin_shufflevector(middle, laneA, 0, 1, 2, 11, 12, 13, 6, 7);
    const Float8 r3 = __builtin_shufflevector(middleUp, laneA, 0, 1, 2, 11, 12, 13, 6, 7);
    const Float8 r4 = __builtin_shufflevector(middle, laneB, 0, 1, 2, 11, 12, 13, 6, 7);
    const Float8 r5 = __builtin_shufflevector(middleUp, laneB, 0, 1, 2, 11, 12, 13, 6, 7);
    const Float8 r6 = __builtin_shufflevector(right, laneB, 0, 1, 2, 11, 12, 13, 6, 7);
    const Float8 r7 = __builtin_shufflevector(rightUp, laneB, 0, 1, 2, 11, 12, 13, 6, 7);
    std::memcpy(record, &r0, sizeof r0);
    std::memcpy(record + 8, &r1, sizeof r1);
    std::memcpy(record + 16, &r2, sizeof r2);
    std::memcpy(record + 24, &r3, sizeof r3);
    std::memcpy(record + 32, &r4, sizeof r4);
    std::memcpy(record + 40, &r5, sizeof r5);
    std::memcpy(record + 48, &r6, sizeof r6);
    std::memcpy(record + 56, &r7, sizeof r7);
    left = right;
    leftUp = rightUp;

    for (int v = 0; v < 3; ++v) {
        Float8 x;
        std::memcpy(&x, io.positionTables + 12 * q + 8 * v, sizeof x);
        x *= factors.positions[v];
        std::memcpy(io.positions + 12 * q + 8 * v, &x, sizeof x);
    }
    for (int v = 0; v < 2; ++v) {
        Float8 x;
        std::memcpy(&x, io.texTables + 8 * q + 8 * v, sizeof x);
        x *= factors.texCoords;
        std::memcpy(io.texCoords + 8 * q + 8 * v, &x, sizeof x);
    }
}

// Face normals of quads q ... q + 3, lane for lane faceNormals' arithmetic
// (same operations in the same order, in double; the square root the
// correctly rounded vsqrtpd), as (x, y, z, x) of q, q + 1 in `first` and of
// q + 2, q + 3 in `second`.
struct FaceRow {
    const float* cosines;
    const float* sines;
    __m128 lowerRadius;
    __m128 upperRadius;
    double e1z; // z2 - z1: both on the lower ring
    double e2z; // z3 - z1: the upper ring over the lower one
};

template <int AXIS>
__attribute__((target("avx2"), always_inline)) inline void
faceNormals4(const FaceRow& row, std::size_t q, Float8& first, Float8& second) {
    const __m128 cos0 = _mm_loadu_ps(row.cosines + q), cos1 = _mm_loadu_ps(row.cosines + q + 1);
    const __m128 sin0 = _mm_loadu_ps(row.sines + q), sin1 = _mm_loadu_ps(row.sines + q + 1);
    // The corners as floats, then exactly widened.
    const Double4 x1 = _mm256_cvtps_pd(_mm_mul_ps(cos0, row.lowerRadius));
    const Double4 y1 = _mm256_cvtps_pd(_mm_mul_ps(sin0, row.lowerRadius));
    const Double4 x2 = _mm256_cvtps_pd(_mm_mul_ps(cos1, row.lowerRadius));
    const Double4 y2 = _mm256_cvtps_pd(_mm_mul_ps(sin1, row.lowerRadius));
    const Double4 x3 = _mm256_cvtps_pd(_mm_mul_ps(cos0, row.upperRadius));
    const Double4 y3 = _mm256_cvtps_pd(_mm_mul_ps(sin0, row.upperRadius));
    const double e1z = row.e1z, e2z = row.e2z;
    const Double4 e1x = x2 - x1;
    const Double4 e1y = y2 - y1;
    const Double4 e2x = x3 - x1;
    const Double4 e2y = y3 - y1;
    const Double4 cx = e1y * e2z - e1z * e2y;
    const Double4 cy = e1z * e2x - e1x * e2z;
    const Double4 cz = e1x * e2y - e1y * e2x;
    const Double4 crossSquared = cx * cx + cy * cy + cz * cz;
    const Double4 edgeProduct =
        (e1x * e1x + e1y * e1y + e1z * e1z) * (e2x * e2x + e2y * e2y + e2z * e2z);
    const Double4 inverseLength = 1.0 / Double4(_mm256_sqrt_pd(crossSquared));
    // Lanes of sound faces: all ones. The zero normal of the others is +0 in
    // each component, as the plain way gives it.
    const __m128 sound =
        _mm256_cvtpd_ps(_mm256_cmp_pd(crossSquared, 1e-12 * edgeProduct, _CMP_GT_OQ));
    const __m128 soundMask = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(sound), 31));
    Float4 nx = Float4(_mm_and_ps(_mm256_cvtpd_ps(cx * inverseLength), soundMask));
    Float4 ny = Float4(_mm_and_ps(_mm256_cvtpd_ps(cy * inverseLength), soundMask));
    Float4 nz = Float4(_mm_and_ps(_mm256_cvtpd_ps(cz * inverseLength), soundMask));
    if constexpr (AXIS == 1) {
        const Float4 x = nx;
        nx = nz, nz = -x;
    } else if constexpr (AXIS == 2) {
        const Float4 y = ny;
        ny = nz, nz = -y;
    }
    // Rows x, y, z, x turned into the four quads' (x, y, z, x).
    const Float4 xy01 = __builtin_shufflevector(nx, ny, 0, 4, 1, 5);
    const Float4 xy23 = __builtin_shufflevector(nx, ny, 2, 6, 3, 7);
    const Float4 zx01 = __builtin_shufflevector(nz, nx, 0, 4, 1, 5);
    const Float4 zx23 = __builtin_shufflevector(nz, nx, 2, 6, 3, 7);
    first = __builtin_shufflevector(xy01, zx01, 0, 1, 4, 5, 2, 3, 6, 7);
    second = __builtin_shufflevector(xy23, zx23, 0, 1, 4, 5, 2, 3, 6, 7);
}

// One stack's quads of the block, four at a time. The face normals of the
// next four are computed while the current four are written: every store
// of a quad needs its normal, so computed in turn the divider (square root,
// division) and the stores would take their times one after the other,
// while this way they overlap. The last quads that do not fill a four go
// the plain way.
template <int AXIS>
__attribute__((target("avx2"))) void
writeFlatRowAvx2(const FlatTables& tables, const FlatRowScales& scales, const Ring& lower,
                 const Ring& upper, std::size_t count, const FlatOut& out) {
    FlatRowVectors factors;
    std::memcpy(&factors.lower, scales.lower, sizeof factors.lower);
    std::memcpy(&factors.upper, scales.upper, sizeof factors.upper);
    std::memcpy(&factors.texCoords, scales.texCoords, sizeof factors.texCoords);
    float positionSpan[24];
    std::memcpy(positionSpan, scales.positions, sizeof scales.positions);
    std::memcpy(positionSpan + 12, scales.positions, sizeof scales.positions);
    std::memcpy(factors.positions, positionSpan, sizeof factors.positions);
    const FlatStreams io{tables.columns, tables.positions, tables.texCoords, out.records,
                         out.normals,    out.positions,    out.texCoords};
    const FaceRow row{tables.cosines,
                      tables.sines,
                      _mm_set1_ps(lower.radius),
                      _mm_set1_ps(upper.radius),
                      static_cast<double>(lower.z) - lower.z,
                      static_cast<double>(upper.z) - lower.z};

    Float8 column;
    std::memcpy(&column, io.columns, sizeof column);
    Float8 left = column * factors.lower, leftUp = column * factors.upper;

    std::size_t q = 0;
    if (count >= 4) {
        Float8 faces01, faces23;
        faceNormals4<AXIS>(row, 0, faces01, faces23);
        for (; q + 4 <= count; q += 4) {
            Float8 next01 = faces01, next23 = faces23;
            if (q + 8 <= count) {
                faceNormals4<AXIS>(row, q + 4, next01, next23);
            }
            writeQuadPair(io, factors, q, faces01, left, leftUp);
            writeQuadPair(io, factors, q + 2, faces23, left, leftUp);
            faces01 = next01;
            faces23 = next23;
        }
    }
    if (q < count) {
        faceNormals<AXIS>(tables, q, count, lower, upper);
        writeFlatQuadsPlain(tables, scales, q, count - q, out);
    }
}
#endif

// Quads [first, first + count) of stack i.
template <int AXIS, bool VECTOR>
CONE_INLINE void writeFlatPiece(const SideShape& shape, const SideArrays& arrays,
                                const FlatTables& tables, int i, int first, std::size_t count,
                                bool streaming) {
    const Ring lower = ringValues(i, shape.stacks, shape.baseRadius, shape.height);
    const Ring upper = ringValues(i + 1, shape.stacks, shape.baseRadius, shape.height);
    FlatRowScales scales;
    makeFlatRowScales<AXIS>(lower, upper, scales);

    // Quad (i, j) owns vertices 4(i n + j) ... + 3.
    const std::size_t vertex =
        4 * (static_cast<std::size_t>(i) * static_cast<std::size_t>(shape.sectors) +
             static_cast<std::size_t>(first));
    float* staging = tables.staging;
    const Piece<float> records(arrays.records + 8 * vertex, staging, 32 * count, streaming);
    const Piece<float> normals(arrays.normals + 3 * vertex, staging + 32 * count, 12 * count,
                               streaming);
    const Piece<float> positions(arrays.positions + 3 * vertex, staging + 44 * count, 12 * count,
                                 streaming);
    const Piece<float> texCoords(arrays.texCoords + 2 * vertex, staging + 56 * count, 8 * count,
                                 streaming);
    const FlatOut out{records.target, normals.target, positions.target, texCoords.target};
#ifdef CONE_AVX2_VARIANT
    if constexpr (VECTOR) {
        writeFlatRowAvx2<AXIS>(tables, scales, lower, upper, count, out);
    } else {
        faceNormals<AXIS>(tables, 0, count, lower, upper);
        writeFlatQuadsPlain(tables, scales, 0, count, out);
    }
#else
    static_assert(!VECTOR, "no vector build here");
    faceNormals<AXIS>(tables, 0, count, lower, upper);
    writeFlatQuadsPlain(tables, scales, 0, count, out);
#endif
    records.finish();
    normals.finish();
    positions.finish();
    texCoords.finish();
}

template <int AXIS, bool VECTOR>
CONE_INLINE void writeFlatSide(const SideShape& shape, const SideArrays& arrays, float* scratch,
                               bool streaming) {
    const int n = shape.sectors;
    const FlatTables tables =
        flatTables(scratch, static_cast<std::size_t>(std::min(n, FLAT_QUADS)));
    for (int first = 0; first < n; first += FLAT_QUADS) {
        const int count = std::min(FLAT_QUADS, n - first);
        makeFlatTables<AXIS>(shape, first, count, tables);
        // Each quad gets four private vertices so that all of them can carry
        // the quad's own face normal.
        for (int i = 0; i < shape.stacks; ++i) {
            writeFlatPiece<AXIS, VECTOR>(shape, arrays, tables, i, first,
                                         static_cast<std::size_t>(count), streaming);
        }
    }
}

// --- Index rows -----------------------------------------------------------------

// Triangles and lines of every stack: each stack's repeat those of the stack
// below with every vertex number moved up by one stack's worth.
template <bool VECTOR>
CONE_INLINE void writeIndexRows(const SideShape& shape, const SideArrays& arrays,
                                unsigned int* scratch, bool streaming) {
    const int n = shape.sectors;
    const int m = shape.stacks;
    const std::size_t sectors = static_cast<std::size_t>(n);
    const std::size_t block = static_cast<std::size_t>(std::min(n, INDEX_QUADS));
    // Vertex numbers of one stack: a ring of n + 1 (smooth) or 4 per quad.
    const unsigned int stackVertices =
        shape.smooth ? static_cast<unsigned int>(n) + 1 : 4 * static_cast<unsigned int>(n);
    unsigned int* triangleRow = scratch;
    unsigned int* lineRow = scratch + 6 * block;
    unsigned int* staging = scratch + 10 * block;

    for (int first = 0; first < n; first += INDEX_QUADS) {
        const std::size_t count = static_cast<std::size_t>(std::min(INDEX_QUADS, n - first));
        // Stack 0, and the lines of stack 1: only the first stack draws its
        // lower edge; higher stacks share it with the upper edge of the
        // stack below.
        const Piece<unsigned int> firstLines(arrays.lines + 6 * static_cast<std::size_t>(first),
                                             staging, 6 * count, streaming);
        for (std::size_t q = 0; q < count; ++q) {
            const unsigned int j = static_cast<unsigned int>(first) + static_cast<unsigned int>(q);
            unsigned int* triangle = triangleRow + 6 * q;
            unsigned int* line = firstLines.target + 6 * q;
            unsigned int* nextLine = lineRow + 4 * q;
            if (shape.smooth) {
                // Quad (i, j): k1 = i(n + 1) + j lower left, k2 = k1 + n + 1
                // upper left.
                const unsigned int k1 = j, k2 = j + stackVertices;
                triangle[0] = k1, triangle[1] = k1 + 1, triangle[2] = k2;
                triangle[3] = k2, triangle[4] = k1 + 1, triangle[5] = k2 + 1;
                line[0] = k1, line[1] = k2, line[2] = k2, line[3] = k2 + 1;
                line[4] = k1, line[5] = k1 + 1;
                nextLine[0] = k2, nextLine[1] = k2 + stackVertices;
                nextLine[2] = k2 + stackVertices, nextLine[3] = k2 + stackVertices + 1;
            } else {
                // Quad (i, j) owns k = 4(i n + j) ... k + 3: lower j, upper
                // j, lower j + 1, upper j + 1. In the top stack (k + 1, k + 2,
                // k + 3) has zero area; it stays so that every stack has the
                // same index layout.
                const unsigned int k = 4 * j;
                triangle[0] = k, triangle[1] = k + 2, triangle[2] = k + 1;
                triangle[3] = k + 1, triangle[4] = k + 2, triangle[5] = k + 3;
                line[0] = k, line[1] = k + 1, line[2] = k + 1, line[3] = k + 3;
                line[4] = k, line[5] = k + 2;
                const unsigned int up = k + stackVertices;
                nextLine[0] = up, nextLine[1] = up + 1, nextLine[2] = up + 1, nextLine[3] = up + 3;
            }
        }
        firstLines.finish();

        for (int i = 0; i < m; ++i) {
            const std::size_t quad = static_cast<std::size_t>(i) * sectors + first;
            const Piece<unsigned int> triangles(arrays.triangles + 6 * quad, staging, 6 * count,
                                                streaming);
            addOffset<VECTOR>(triangles.target, triangleRow,
                              static_cast<unsigned int>(i) * stackVertices, 6 * count);
            triangles.finish();
            if (i == 0) {
                continue;
            }
            // Stack i >= 1 starts after the 6n line indices of stack 0.
            const std::size_t lineStart = 6 * sectors + 4 * (quad - sectors);
            const Piece<unsigned int> lines(arrays.lines + lineStart, staging, 4 * count,
                                            streaming);
            addOffset<VECTOR>(lines.target, lineRow,
                              static_cast<unsigned int>(i - 1) * stackVertices, 4 * count);
            lines.finish();
        }
    }
}

// --- The whole side -------------------------------------------------------------

template <int AXIS, bool VECTOR>
CONE_INLINE void writeSideOnAxis(const SideShape& shape, const SideArrays& arrays,
                                 const SideScratch& scratch, bool streaming) {
    if (shape.smooth) {
        const float slope = static_cast<float>(
            std::atan2(static_cast<double>(shape.baseRadius), static_cast<double>(shape.height)));
        const float cosSlope = static_cast<float>(std::cos(static_cast<double>(slope)));
        const float sinSlope = static_cast<float>(std::sin(static_cast<double>(slope)));
        writeSmoothSide<AXIS, VECTOR>(shape, arrays, scratch.floats, streaming, cosSlope, sinSlope);
    } else {
        writeFlatSide<AXIS, VECTOR>(shape, arrays, scratch.floats, streaming);
    }
    writeIndexRows<VECTOR>(shape, arrays, scratch.indices, streaming);
    if (streaming) {
        finishStreaming();
    }
}

template <bool VECTOR>
CONE_INLINE void writeSideWith(const SideShape& shape, const SideArrays& arrays,
                               const SideScratch& scratch, bool streaming) {
    switch (shape.upAxis) {
    case 1:
        writeSideOnAxis<1, VECTOR>(shape, arrays, scratch, streaming);
        break;
    case 2:
        writeSideOnAxis<2, VECTOR>(shape, arrays, scratch, streaming);
        break;
    default:
        writeSideOnAxis<3, VECTOR>(shape, arrays, scratch, streaming);
        break;
    }
}

void writeSidePlain(const SideShape& shape, const SideArrays& arrays, const SideScratch& scratch,
                    bool streaming) {
    writeSideWith<false>(shape, arrays, scratch, streaming);
}

const SideWriterVariant PLAIN{"plain", writeSidePlain};

#ifdef CONE_AVX2_VARIANT
__attribute__((target("avx2"))) void writeSideAvx2(const SideShape& shape, const SideArrays& arrays,
                                                   const SideScratch& scratch, bool streaming) {
    writeSideWith<true>(shape, arrays, scratch, streaming);
}

const SideWriterVariant AVX2{"avx2", writeSideAvx2};

// A static constructor may get here before libgcc's own has read the
// processor's features, hence the init.
bool runsAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

using WriteSide = void (*)(const SideShape&, const SideArrays&, const SideScratch&, bool);

WriteSide bestWriter() {
#ifdef CONE_AVX2_VARIANT
    if (runsAvx2()) {
        return AVX2.write;
    }
#endif
    return PLAIN.write;
}

// The tests' choices; null and 0 for the defaults.
std::atomic<WriteSide> chosenWriter{nullptr};
std::atomic<std::size_t> chosenStreamFrom{0};

} // namespace

ScratchSize sideScratchSize(int sectors, bool smooth, bool streaming) {
    const std::size_t n = static_cast<std::size_t>(sectors);
    std::size_t floats;
    if (smooth) {
        const std::size_t columns = std::min<std::size_t>(n + 1, SMOOTH_COLUMNS);
        floats = (streaming ? 32 : 16) * columns;
    } else {
        const std::size_t quads = std::min<std::size_t>(n, FLAT_QUADS);
        floats = flatTableFloats(quads) + (streaming ? 64 * quads : 0);
    }
    const std::size_t quads = std::min<std::size_t>(n, INDEX_QUADS);
    return {floats, (streaming ? 16 : 10) * quads};
}

bool streamsMesh(std::size_t bytes) {
    const std::size_t chosen = chosenStreamFrom.load(std::memory_order_relaxed);
    return bytes >= (chosen != 0 ? chosen : STREAM_FROM_BYTES);
}

void writeSide(const SideShape& shape, const SideArrays& arrays, const SideScratch& scratch,
               bool streaming) {
    static const WriteSide best = bestWriter();
    const WriteSide chosen = chosenWriter.load(std::memory_order_relaxed);
    (chosen != nullptr ? chosen : best)(shape, arrays, scratch, streaming);
}

std::vector<SideWriterVariant> sideWriterVariants() {
    std::vector<SideWriterVariant> variants{PLAIN};
#ifdef CONE_AVX2_VARIANT
    if (runsAvx2()) {
        variants.push_back(AVX2);
    }
#endif
    return variants;
}

void useSideWriter(const SideWriterVariant* variant, std::size_t streamFromBytes) {
    chosenWriter.store(variant != nullptr ? variant->write : nullptr, std::memory_order_relaxed);
    chosenStreamFrom.store(streamFromBytes, std::memory_order_relaxed);
}

} // namespace conedetail

} // namespace cone
