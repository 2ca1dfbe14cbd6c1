// GPU copies of the two global cones: one vertex array per cone, holding a
// vertex buffer with the cone's interleaved records (position, normal,
// texture coordinate; 32 bytes each) and an index buffer with its triangle
// list. The names live in the application state; 0 means none.
#pragma once

#include "gpu/GlDialect.h"

namespace cone {
class Cone;
}

// Creates whichever of the three objects is 0 and (re)fills them from the
// cone's current arrays: the vertex array left bound, recording the vertex
// buffer's attributes and the index buffer. Needs the lighting program's
// attribute locations. The mesh page draws its one cone with it, with
// `lineEdges` only while it draws lines (uploadTriangleIndices).
void fillConeBuffers(const cone::Cone& cone, GLuint& vao, GLuint& vbo, GLuint& ibo,
                     bool lineEdges = true);

// Creates the vertex arrays and buffers that do not exist yet and (re)fills
// all of them from the cones' current arrays. Needs the lighting program's
// attribute locations. Calling it again after a cone changed reuses the same
// six objects and re-specifies their data at the new sizes.
void buildConeBuffers();

// Deletes the cones' vertex arrays and buffers and the grid texture and sets
// their names back to 0. Safe to call again: deleting name 0 does nothing.
void releaseGpuObjects();
