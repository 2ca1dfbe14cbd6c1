// Cone vertex arrays and buffers. Each vertex array records its own element
// buffer, so the scene only binds the array and draws.
#include "gpu/ConeBuffers.h"

#include "gpu/GlDialect.h"

#include <cstdint>

#include "app/AppState.h"
#include "gpu/LightingProgram.h"

using cone::Cone;

namespace {

// Byte offsets of the fields of one interleaved record.
constexpr std::uintptr_t POSITION_OFFSET = 0;
constexpr std::uintptr_t NORMAL_OFFSET = 12;
constexpr std::uintptr_t TEX_COORD_OFFSET = 24;

const void* byteOffset(std::uintptr_t offset) {
    return reinterpret_cast<const void*>(offset);
}

// A program that failed to link reports its attributes at -1; enabling or
// pointing an attribute there is an error that leaves the array without
// attributes anyway, so such an attribute is skipped.
void enableAttribute(GLint location) {
    if (location >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(location));
    }
}

void pointAttribute(GLint location, GLint components, GLsizei stride, std::uintptr_t offset) {
    if (location >= 0) {
        glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, stride,
                              byteOffset(offset));
    }
}

void fillConeObjects(const Cone& cone, GLuint& vao, GLuint& vbo, GLuint& ibo) {
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
    }
    glBindVertexArray(vao);

    if (vbo == 0) {
        glGenBuffers(1, &vbo);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cone.getInterleavedVertexSize()),
                 cone.getInterleavedVertices(), GL_STATIC_DRAW);

    if (ibo == 0) {
        glGenBuffers(1, &ibo);
    }
    // Bound while the vertex array is bound, so the array records it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    uploadTriangleIndices(cone.getIndices(), cone.getIndexCount());

    enableAttribute(attribVertexPosition);
    enableAttribute(attribVertexNormal);
    enableAttribute(attribVertexTexCoord);

    const GLsizei stride = cone.getInterleavedStride();
    pointAttribute(attribVertexPosition, 3, stride, POSITION_OFFSET);
    pointAttribute(attribVertexNormal, 3, stride, NORMAL_OFFSET);
    pointAttribute(attribVertexTexCoord, 2, stride, TEX_COORD_OFFSET);
}

} // namespace

void buildConeBuffers() {
    fillConeObjects(flatCone, flatConeVao, flatConeVbo, flatConeIbo);
    fillConeObjects(smoothCone, smoothConeVao, smoothConeVbo, smoothConeIbo);

    // The vertex array goes first: clearing the element binding while an
    // array is still bound would erase that array's index buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void releaseGpuObjects() {
    glDeleteBuffers(1, &flatConeVbo);
    glDeleteBuffers(1, &flatConeIbo);
    glDeleteBuffers(1, &smoothConeVbo);
    glDeleteBuffers(1, &smoothConeIbo);
    flatConeVbo = 0;
    flatConeIbo = 0;
    smoothConeVbo = 0;
    smoothConeIbo = 0;

    glDeleteVertexArrays(1, &flatConeVao);
    glDeleteVertexArrays(1, &smoothConeVao);
    flatConeVao = 0;
    smoothConeVao = 0;

    glDeleteTextures(1, &gridTexture);
    gridTexture = 0;
}
