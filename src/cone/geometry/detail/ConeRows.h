// The side of a cone - every vertex but the base disc's, and every side
// triangle and line - written row by row from tables made once per
// regeneration. Internal to the geometry module and not installed; Cone.cpp
// is its one caller, and the tests reach the variants through it.
//
// Layout and values are Cone.h's (its diagram): this file only changes how
// they are stored. Every float is computed by the same expression as a plain
// vertex-by-vertex transcription would, so the results are bit for bit
// those; see ConeRows.cpp for how each value is reached.
#pragma once

#include <cone/geometry/Export.h>

#include <cstddef>
#include <vector>

namespace cone {

namespace conedetail {

// What the side is made from.
struct SideShape {
    int sectors; // n
    int stacks;  // m
    bool smooth;
    int upAxis; // 1 = X, 2 = Y, 3 = Z
    float baseRadius;
    float height;
    // n + 1 pairs (cos, sin) of the sector angles j * step, in double.
    const double* circle;
};

// Where the side goes: the start of each of the cone's arrays, each large
// enough for the whole mesh.
struct SideArrays {
    float* positions;
    float* normals;
    float* texCoords;
    float* records;
    unsigned int* triangles;
    unsigned int* lines;
};

// Room the writer works in: its per-block tables and, when it streams, the
// block it writes before copying it out.
struct SideScratch {
    float* floats;
    unsigned int* indices;
};

struct ScratchSize {
    std::size_t floats;
    std::size_t indices;
};

ScratchSize sideScratchSize(int sectors, bool smooth, bool streaming);

// True when a mesh of `bytes` bytes in all is written with streaming stores:
// one that large cannot stay in the caches anyway, and writing it through
// them reads every line from memory before overwriting it.
bool streamsMesh(std::size_t bytes);

// Writes the side into `arrays` with the variant in use. Allocates nothing
// and cannot fail.
void writeSide(const SideShape& shape, const SideArrays& arrays, const SideScratch& scratch,
               bool streaming);

// One build of the writer. "plain" is scalar C++ for any compiler; "vector"
// uses GCC's vector types for the processor's baseline; "avx2" is that again
// for AVX2.
struct SideWriterVariant {
    const char* name;
    void (*write)(const SideShape&, const SideArrays&, const SideScratch&, bool streaming);
};

// The variants this processor runs, "plain" first; the last is the default.
CONE_GEOMETRY_EXPORT std::vector<SideWriterVariant> sideWriterVariants();

// For the tests: cones generated after this call use `variant` (nullptr: the
// default) and stream meshes from `streamFromBytes` bytes on (0: the default
// bound). Not synchronised: call it while no cone is being generated.
CONE_GEOMETRY_EXPORT void useSideWriter(const SideWriterVariant* variant,
                                        std::size_t streamFromBytes);

} // namespace conedetail

} // namespace cone
