// Cone: a right circular cone mesh generated on the CPU, centred on the
// origin, in flat or smooth shading; with a ConeShape also a frustum, a
// partial sweep (a wedge), open parts, another origin or any direction.
//
// Conventions
// - The mesh is always built with base-to-top along +Z (base plane at
//   z = -h/2, apex or top disc at z = +h/2; origin Base puts the base plane
//   at z = 0, origin Top the apex or top disc) and then turned onto the up
//   axis (1 = X, 2 = Y, 3 = Z) by a quarter-turn rotation, or onto the
//   shape's direction by the shortest rotation taking +Z onto it (a half
//   turn about X for -Z); a direction exactly along +X, +Y or +Z is that
//   axis's quarter turn.
// - Triangles are counter-clockwise seen from outside (the base from below).
// - Indices are unsigned 32-bit. The triangle list is the side
//   [0, baseIndex), the base [baseIndex, topIndex), the top
//   [topIndex, cutIndex), the cut faces [cutIndex, innerIndex) and a hollow
//   shell's inner part [innerIndex, end) (ConePart, getPartRange); a part
//   that is off or absent has an empty range.
// - Interleaved record: 8 floats, 32 bytes per vertex: position at byte 0,
//   normal at byte 12, texture coordinate (s, t) at byte 24. Tangents, when
//   the shape asks for them, are an array of their own (x, y, z, w).
//
// Layout before the turn, n sectors, m stacks, ring i of radius
// r + (R - r) i/m (ring 0 = base ring, ring m = apex or top ring; R the top
// radius), sector j at the angle start + j sweep / n (sector 0 on +X for the
// default start of 0, angles growing towards +Y). With the Outside fit every
// point off the axis lies at its ring's radius / cos(a) instead, a being
// half a sector's angle, the texture coordinates as they are for Inside.
// One side quad seen from outside, stack i, sector j:
//
//        ring i+1   k2 -------- k2+1    t = 1 - (i+1)/m
//                   |  \        |
//                   |     \     |       triangles (k1, k1+1, k2) and
//                   |        \  |       (k2, k1+1, k2+1), both
//                   |          \|       counter-clockwise
//        ring i     k1 -------- k1+1    t = 1 - i/m
//                 s = j/n     s = (j+1)/n
//
//   Ring m holds n+1 points at the apex (or the top ring's n+1); sector n
//   is the end angle with s = 1: for a full turn it repeats sector 0's
//   position (the seam), for a partial sweep it is the far edge.
//
//   smooth: side vertex (i, j) = i(n+1) + j, shared between quads;
//           S = (m+1)(n+1) side vertices
//   flat:   quad (i, j) owns k = 4(i n + j) ... k+3 = lower j, upper j,
//           lower j+1, upper j+1, all with the quad's face normal;
//           S = 4nm side vertices
//   both, after the side, each part only when present (P = n points a rim
//   for a full turn, whose fan closes on its first; n + 1 for a sweep):
//     base disc  centre c = S, rim c+1 ... c+P, normal -Z, fan
//                (c, rim j+1, rim j); s = 0.5 - 0.5 cos, t = 0.5 - 0.5 sin
//     top disc   (R > 0 and topCap) centre c after the base, rim c+1 ...
//                c+P, normal +Z, fan (c, rim j, rim j+1); s = 0.5 + 0.5
//                cos, t = 0.5 - 0.5 sin: seen from outside, as the base
//     cut faces  (sweep < 360 and cutCaps) after the discs, 2(m+1) vertices
//                each, cut 0 at sector 0 then cut 1 at sector n: vertex 2i
//                on the axis at ring i, 2i+1 on the rim at ring i, normal
//                facing away from the wedge; quad i is (2i, 2i+1, 2i+2) and
//                (2i+2, 2i+1, 2i+3) on cut 0, wound the other way on cut 1;
//                t as the side's, s = 0.5 +- 0.5 rho / max(r, R) (rho the
//                distance from the axis; + on cut 0, - on cut 1)
//   V = S + (base ? P+1 : 0) + (top ? P+1 : 0) + (cuts ? 4(m+1) : 0)
//   triangle indices: side 6nm, base 3n, top 3n, cuts 2 x 6m;
//     baseIndex = 6nm. With dropZeroArea and an apex the top stack keeps
//     only (k1, k1+1, k2) (6nm - 3n) and each cut face drops its apex
//     triangle (6m - 3); the vertices stay (the cut faces' rim points at
//     the apex are then unused).
//   line indices: the side's 4nm + 2n (each quad's left and upper edge, the
//     bottom stack's lower edge too); then for a partial sweep the side's
//     far column, m segments (2m); then, with cut faces, each face's rungs
//     (axis i to rim i; m+1 of them, m at an apex) and cut 0's m axis
//     segments: 4(m+1) + 2m indices (4m + 2m at an apex).
//
// Hollow shell (wallThickness T > 0; detail/Cavity.h): the inner surface
// lies T inside the outer one, perpendicular to the side, so its rings are
// w = T sqrt(h^2 + (r - R)^2) / h inside the outer ones at the same height.
// It runs from the floor (T above the base with the base cap, else the
// base) to the lid (T below a frustum's capped top, else the top) in m
// stacks of its own, or to its own apex where its radius reaches 0 first.
// The parts change so that the shell is one closed solid with its cuts:
//     base       with its cap the disc above; without, the ring between the
//                outer and inner rims: outer rim P, inner rim P vertices,
//                2 triangles a sector
//     top        a frustum's disc, with its cap or where the cavity closes
//                below it; else the ring
//     cut faces  each the section between the surfaces: the outer column's
//                m+1 points, the inner column's m+1, then those on the axis
//                (a of them: the base's and floor's centres with a floor,
//                the top's and lid's with a lid, the top's alone where the
//                cavity closes below a frustum's top): 2(m+1) + a vertices,
//                2m + a triangles, a + 2 line segments (the edges that are
//                not the sides' columns)
//     inner      after the cut faces: the inner side laid out as the outer
//                one (normals and tangents facing the axis, s = 1 - j/n,
//                triangles wound back; its apex's empty triangles dropped
//                with dropZeroArea), then the floor disc (normal +Z) and
//                the lid disc (-Z); its lines as the outer side's
//
// Bits: a shape whose geometry is the right cone's (top radius 0, a full
// turn from 0, origin Center, no wall, the Inside fit, no direction but an
// axis word; its caps, tangents and dropZeroArea aside) has the bits the
// six-value constructor has always given: the seam at the float end angle
// 2 pi, a hair from sector 0, and the apex's zeros signed as their sector's
// cosine. Every other shape closes its seam exactly and has no -0 in its
// positions, normals and tangents, so that with every part on its edges
// pair up by their corners' exact bits (with dropZeroArea where it has an
// apex).
//
// Tangents: unit, along increasing s (around the axis on the side, in a
// flat quad's plane along its lower edge; the discs' and cut faces' s), w =
// -1 on every part: w cross(normal, tangent) runs along increasing t.
//
// Size bound: every mesh stays within MAX_VERTEX_COUNT (2^24) vertices in
// either shading, so vertex numbers fit in 32 bits and the arrays stay near
// 1 GiB (64 bytes of vertex data per vertex, 80 with tangents, plus
// indices). The sector count is capped at maxSectorCount(shape) (at most
// MAX_SECTOR_COUNT, for which a one-stack flat right cone still fits) and
// the stack count at maxStackCount(sectorCount, shape), the largest m for
// which the flat count fits (flat is the larger shading; with a wall, the
// larger of its two layouts, with and without the cavity's own apex). Larger requests
// are clamped silently, like the lower bounds. Changing the sector count or
// the shape re-clamps the current counts against the new limits.
//
// Running out of memory: a regeneration allocates every array it needs
// first and swaps the new storage in only once every allocation has
// succeeded. When one fails, the call changes nothing - parameters, shape,
// counts and every array (its bytes and its address) stay as they were -
// and no exception leaves the class; a caller that needs to know compares
// the getters with what it asked for. A constructor that cannot build its
// mesh gives the start values' cone (radius 1, height 1, 3 sectors, 1 stack,
// smooth, axis Z) with its shape, or one with no vertices if even that does
// not fit. Regenerations refill the arrays' storage in place when it is
// large enough (and not more than twice too large); while an array grows,
// its old and new storage exist at once.
#pragma once

#include <cone/geometry/Export.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace cone {

// Where the origin sits on the axis.
enum class ConeOrigin { Center, Base, Top };

// How each ring's polygon of n sectors lies against its circle: Inside, its
// vertices on the circle (the polygon within it, as the right cone always
// was); Outside, the midpoints of its edges on it (the vertices at
// R / cos(a), a being half a sector's angle: pi / n for a full turn), so
// that a printed hole or peg is not smaller than the circle meant.
enum class ConeFit { Inside, Outside };

// The shape beyond the right cone. Every default gives the six-value cone's mesh bit for bit.
struct ConeShape {
    float topRadius = 0.0f;      // finite, >= 0; 0 is the apex, > 0 a frustum with a top disc
    float sweepDegrees = 360.0f; // 0 < sweep <= 360: the side spans [start, start + sweep] degrees
    float startDegrees = 0.0f;   // finite
    bool baseCap = true;         // the base disc
    bool topCap = true;          // the top disc (a frustum only)
    bool cutCaps = true;         // the two cut faces of a partial sweep (sweep < 360 only)
    ConeOrigin origin = ConeOrigin::Center; // Base: base centre at the origin; Top: apex / top
                                            // disc centre at the origin
    // Base-to-top direction (normalised by the generator); all zero, the default, means "the up
    // axis word" (upAxis 1/2/3). A direction exactly along +X, +Y or +Z gives the same bits as
    // that word.
    float direction[3] = {0.0f, 0.0f, 0.0f};
    bool tangents = false; // also fill the tangent array (4 floats a vertex: x y z w)
    // Leave every triangle without area out of the triangle list: those an apex
    // makes (one a sector, one a cut face). A shape so thin that its corners
    // round to the same floats (a sweep of a millionth of a degree, a top radius
    // of 1e-30) can still have others; the counts stay the layout's above.
    bool dropZeroArea = false;
    // A hollow shell T thick, measured perpendicular to the side; 0, the
    // default, is a solid cone. Finite, >= 0, and leaving a cavity (see
    // checkConeParameters in ConeFields.h): one that does not is ignored.
    float wallThickness = 0.0f;
    // Every ring's, outer and inner: the side's, the discs', the rings', the
    // cut faces' columns. Outside scales each ring's distance from the axis
    // by 1 / cos(a); smooth normals stay the circular surface's, flat ones
    // follow the faces, and the texture coordinates stay as Inside's.
    ConeFit fit = ConeFit::Inside;
};
CONE_GEOMETRY_EXPORT bool operator==(const ConeShape& a, const ConeShape& b);
CONE_GEOMETRY_EXPORT bool operator!=(const ConeShape& a, const ConeShape& b);
// Whether the shape leaves no part open: a base (its cap, or a wall's
// ring), a frustum's top (likewise), a partial sweep's cut faces. A closed
// shape's mesh encloses its volume.
CONE_GEOMETRY_EXPORT bool isClosedShape(const ConeShape& shape);

// The parts of the triangle list, in its order; a part the shape leaves out
// has no triangles.
enum class ConePart { Side, Base, Top, Cuts, Inner };
constexpr int CONE_PART_COUNT = 5;
// "side", "base", "top", "cuts", "inner": the parts' names in files (glTF
// materials, OBJ groups) and in every binding.
CONE_GEOMETRY_EXPORT const char* conePartName(ConePart part);

// A run of the triangle index list: `count` indices from `first`.
struct ConeIndexRange {
    unsigned int first = 0;
    unsigned int count = 0;
};

class CONE_GEOMETRY_EXPORT Cone {
public:
    static constexpr int MAX_VERTEX_COUNT = 1 << 24;
    // 5n + 1 vertices for a flat cone of one stack must fit.
    static constexpr int MAX_SECTOR_COUNT = (MAX_VERTEX_COUNT - 1) / 5;
    static constexpr int MIN_SECTOR_COUNT = 3;
    static constexpr int MIN_STACK_COUNT = 1;

    // Largest stack count allowed with `sectorCount` sectors (already within
    // MIN_SECTOR_COUNT ... MAX_SECTOR_COUNT); at least 1.
    static int maxStackCount(int sectorCount);
    // The same for a cone of `shape`, with `sectorCount` within
    // MIN_SECTOR_COUNT ... maxSectorCount(shape).
    static int maxStackCount(int sectorCount, const ConeShape& shape);
    // Largest sector count for which a one-stack cone of `shape` fits:
    // MAX_SECTOR_COUNT for the default shape, less where the shape adds parts.
    static int maxSectorCount(const ConeShape& shape);

    // A non-positive or non-finite radius or height leaves the unit default.
    Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
         int upAxis);
    Cone(float baseRadius, float height, int sectorCount, int stackCount, bool smoothShading,
         int upAxis, const ConeShape& shape);
    // A copy holds its own arrays (std::bad_alloc when there is no memory for
    // them); a moved-from cone keeps its parameters and has no vertices.
    Cone(const Cone& other) = default;
    Cone(Cone&& other) noexcept = default;
    Cone& operator=(const Cone& other) = default;
    Cone& operator=(Cone&& other) noexcept = default;
    ~Cone() = default;

    // Stores the values (clamped or ignored as described above) and
    // regenerates every array, even when nothing changed.
    void setParameters(float baseRadius, float height, int sectorCount, int stackCount,
                       bool smoothShading, int upAxis);
    // Each setter does nothing when the argument equals the current value
    // (compared before clamping); otherwise it regenerates: through
    // setParameters, or for the shading straight from the kept unit circle.
    // Without memory for the new mesh, setParameters and these setters
    // leave the cone as it was (see above).
    void setBaseRadius(float radius);
    void setHeight(float height);
    void setSectorCount(int sectorCount);
    void setStackCount(int stackCount);
    void setSmoothShading(bool smooth);
    // Turns the existing arrays (tangents too) from the current axis onto
    // `axis` without regenerating them, so the result depends on the path
    // taken; an unchanged axis or one outside 1 ... 3 is ignored. With a
    // direction in the shape no quarter turn leads to the word: the
    // direction is dropped and the cone regenerated along `axis` (an
    // unchanged axis word too), as setShape would.
    void setUpAxis(int axis);
    // Stores the shape and regenerates, even when nothing changed. A field
    // that is invalid (non-finite, a negative top radius, a sweep outside
    // (0, 360], an all-zero or non-finite direction, an unknown origin or
    // fit, a negative wall or one without a cavity for the radius and height) keeps
    // its default, as the other setters ignore bad values; -0 is
    // stored as +0. Out of memory it leaves the cone as it was.
    void setShape(const ConeShape& shape);
    const ConeShape& getShape() const { return shape; }

    float getBaseRadius() const { return baseRadius; }
    float getHeight() const { return height; }
    int getSectorCount() const { return sectorCount; }
    int getStackCount() const { return stackCount; }
    bool getSmoothShading() const { return smoothShading; }
    int getUpAxis() const { return upAxis; }

    unsigned int getVertexCount() const { return count(mesh.vertexCount); }
    unsigned int getNormalCount() const { return count(mesh.vertexCount); }
    unsigned int getTexCoordCount() const { return count(mesh.vertexCount); }
    unsigned int getIndexCount() const { return count(mesh.indexCount); }
    unsigned int getTriangleCount() const { return count(mesh.indexCount / 3); }
    unsigned int getLineIndexCount() const { return count(mesh.lineIndexCount); }
    // Position in the index list where the base triangles begin.
    unsigned int getBaseIndex() const { return mesh.partStart[1]; }
    // Where the top disc's, the cut faces' and the inner part's triangles
    // begin (the layout above).
    unsigned int getTopIndex() const { return mesh.partStart[2]; }
    unsigned int getCutIndex() const { return mesh.partStart[3]; }
    unsigned int getInnerIndex() const { return mesh.partStart[4]; }
    // One part's triangle indices.
    ConeIndexRange getPartRange(ConePart part) const;

    // Separate arrays: 3 floats per vertex (positions, normals), 2 per vertex
    // (texture coordinates), 2 indices per line segment.
    const float* getVertices() const { return mesh.vertexData.get(); }
    const float* getNormals() const { return getVertices() + 3 * mesh.vertexCount; }
    const float* getTexCoords() const { return getNormals() + 3 * mesh.vertexCount; }
    const unsigned int* getLineIndices() const { return getIndices() + mesh.indexCount; }
    unsigned int getLineIndexSize() const {
        return count(mesh.lineIndexCount * sizeof(unsigned int));
    }

    const unsigned int* getIndices() const { return mesh.indexData.get(); }
    unsigned int getIndexSize() const { return count(mesh.indexCount * sizeof(unsigned int)); }
    const float* getInterleavedVertices() const { return getTexCoords() + 2 * mesh.vertexCount; }
    unsigned int getInterleavedVertexSize() const {
        return count(8 * mesh.vertexCount * sizeof(float));
    }
    int getInterleavedStride() const { return interleavedStride; }
    // 4 floats a vertex (x, y, z, w); null unless getShape().tangents.
    const float* getTangents() const {
        return shape.tangents ? getInterleavedVertices() + 8 * mesh.vertexCount : nullptr;
    }

    // Parameters and counts on standard output (std::cout), flushed.
    void printReport() const;
    // The same on a C stream, flushed: for programs that write their output
    // through C stdio and link no iostreams (the browser build of the demo,
    // where they would be the larger part of the download).
    void printReport(std::FILE* stream) const;
    // The report's text, the lines that both print, whatever locale or flags
    // the program has set.
    std::string report() const;

#ifdef CONE_GEOMETRY_GL
    // Fixed-function drawing from the client-side arrays (needs a current
    // compatibility-profile context; defined in ConeDraw.cpp, library
    // cone::geometry_gl, which defines CONE_GEOMETRY_GL for its users). They
    // use whatever lighting, material and texture state the caller has set.
    // draw() is every part; the others one part each, nothing for a part
    // the shape leaves out.
    void draw() const;
    void drawSide() const;
    void drawBase() const;
    void drawTop() const;
    void drawCuts() const;
    void drawInner() const;
    // `lineColor` is RGBA; leaves lighting and 2D texturing enabled and the
    // colour and front diffuse material set to it.
    void drawLines(const float* lineColor) const;
    // Filled cone pushed back by polygon offset, its lines on top.
    void drawFilledWithLines(const float* lineColor) const;
#else
    // Without cone::geometry_gl (it needs OpenGL and exists in the cone-demo
    // build tree only, never in the installed package) the drawing members
    // are templates whose body refuses to compile: a call is an error at
    // compile time that says why, not an undefined reference at link time.
    template <typename Unavailable = void>
    void draw() const {
        fixedFunctionUnavailable<Unavailable>();
    }
    template <typename Unavailable = void>
    void drawSide() const {
        fixedFunctionUnavailable<Unavailable>();
    }
    template <typename Unavailable = void>
    void drawBase() const {
        fixedFunctionUnavailable<Unavailable>();
    }
    template <typename Unavailable = void>
    void drawTop() const {
        fixedFunctionUnavailable<Unavailable>();
    }
    template <typename Unavailable = void>
    void drawCuts() const {
        fixedFunctionUnavailable<Unavailable>();
    }
    template <typename Unavailable = void>
    void drawInner() const {
        fixedFunctionUnavailable<Unavailable>();
    }
    template <typename Unavailable = void>
    void drawLines(const float*) const {
        fixedFunctionUnavailable<Unavailable>();
    }
    template <typename Unavailable = void>
    void drawFilledWithLines(const float*) const {
        fixedFunctionUnavailable<Unavailable>();
    }
#endif

private:
    // The storage a regeneration fills, and the layout of what it holds: a
    // copy holds exactly the arrays (std::bad_alloc when there is no memory
    // for them), a moved-from block is empty. First among the members, so
    // that a copy assignment that throws changes nothing.
    struct Mesh {
        // The four vertex arrays one after the other, each vertexCount long:
        // positions, normals, texture coordinates, interleaved records (16
        // floats a vertex in all), then the tangents when the shape has
        // them (4 more), in room for vertexFloatCapacity floats. Plain new[]
        // storage: sizing it costs no zero-fill pass, as the generator
        // writes every float.
        std::unique_ptr<float[]> vertexData;
        std::size_t vertexFloatCapacity = 0;
        // The triangle indices, then the line indices, in room for
        // indexCapacity.
        std::unique_ptr<unsigned int[]> indexData;
        std::size_t indexCapacity = 0;
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        std::size_t lineIndexCount = 0;
        std::size_t floatsPerVertex = 16;
        // Where each part's triangles begin (ConePart's order).
        unsigned int partStart[CONE_PART_COUNT] = {};
        // (cos, sin) of each sector angle start + j sweep / n, j = 0 ... n,
        // for circleKey, in double: the positions round them to float, the
        // smooth normals scale them first. Kept while the sectors and the
        // sweep stay, as they do for every Space press.
        std::unique_ptr<double[]> circle;
        std::size_t circleCapacity = 0;
        float circleSweep = 0.0f;
        float circleStart = 0.0f;
        int circleSectors = 0;
        bool circleExactSeam = false;

        Mesh() = default;
        Mesh(const Mesh& other);
        Mesh(Mesh&& other) noexcept;
        Mesh& operator=(const Mesh& other);
        Mesh& operator=(Mesh&& other) noexcept;
        ~Mesh();
    };
    // The values a mesh is generated from.
    struct Parameters {
        float baseRadius;
        float height;
        int sectorCount;
        int stackCount;
        bool smoothShading;
        int upAxis;
        ConeShape shape;
    };

    static unsigned int count(std::size_t n) {
        return static_cast<unsigned int>(n);
    }
    // `p` as it will be stored: its counts clamped to the bounds of its
    // shape, a wall without a cavity dropped.
    static Parameters settled(Parameters p);
    Parameters parameters() const;
    // Generates the mesh of `next`, the one path of every setter. False
    // when memory ran out; the cone is then exactly as before the call.
    bool regenerate(const Parameters& next) noexcept;
#ifdef CONE_GEOMETRY_GL
    void drawTriangles(std::size_t first, std::size_t count) const;
#else
    template <typename Unavailable>
    static void fixedFunctionUnavailable() {
        static_assert(sizeof(Unavailable*) == 0,
                      "Cone's fixed-function drawing needs OpenGL: it is in cone::geometry_gl, "
                      "which only the cone-demo build tree has; link that target (in the tree) "
                      "or draw the cone's arrays with your own GL code");
    }
#endif

    Mesh mesh;
    // Start values for the constructor's setParameters: a rejected first
    // radius or height keeps these, so the cone is still usable.
    float baseRadius = 1.0f;
    float height = 1.0f;
    int sectorCount = MIN_SECTOR_COUNT;
    int stackCount = MIN_STACK_COUNT;
    bool smoothShading = true;
    int upAxis = 3;
    ConeShape shape;
    int interleavedStride = 32;
};

} // namespace cone
