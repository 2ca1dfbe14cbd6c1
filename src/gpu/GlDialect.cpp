/*
 * Holds two versions of the same functions, and CONE_GL_ES picks which one is compiled. In the ES
 * version the polygon mode is a variable here: setPolygonMode stores it and drawTriangles reads it
 * to choose the primitive. Its line mode relies on the buffer layout made by
 * uploadTriangleIndices, with edges straight after the triangles. The desktop version leaves the
 * mode to OpenGL's own state, so its draws need neither edges nor the list's length.
 */
#include "gpu/GlDialect.h"

#include <algorithm>
#include <memory>

#ifdef CONE_GL_ES

namespace {
// Starts as Fill, which is also OpenGL's initial polygon mode.
PolygonMode polygonMode = PolygonMode::Fill;
} // namespace

const char* glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

void clearDepth(double depth) {
    glClearDepthf(static_cast<GLfloat>(depth));
}

std::string shaderText(const char* glsl330, const std::vector<ShaderEdit>& esEdits) {
    return glslEsText(glsl330, esEdits);
}

void setPolygonMode(PolygonMode mode) {
    polygonMode = mode;
}

void uploadTriangleIndices(const unsigned int* indices, std::size_t count, bool lineEdges) {
    // A null list counts as empty, so the copy and the edge writing below read nothing through it.
    const std::size_t triangleCount = indices ? count : 0;
    if (!lineEdges) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(triangleCount * sizeof(unsigned int)), indices,
                     GL_STATIC_DRAW);
        return;
    }
    // One array written in place, the triangles and then their edges: a
    // large cone's buffer is made without a vector growing or a second copy.
    const std::size_t total = triangleCount + 6 * (triangleCount / 3);
    // The elements start uninitialised; the next two steps fill them. For 12 indices, 4 triangles,
    // total is 12 + 6 * 4 = 36.
    const std::unique_ptr<unsigned int[]> all(new unsigned int[total == 0 ? 1 : total]);
    std::copy(indices, indices + triangleCount, all.get());
    writeTriangleEdges(indices, triangleCount, all.get() + triangleCount);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(unsigned int)),
                 all.get(), GL_STATIC_DRAW);
}

void drawTriangles(GLsizei count) {
    drawTriangles(count, count);
}

void drawTriangles(GLsizei count, GLsizei listCount) {
    switch (polygonMode) {
    case PolygonMode::Fill:
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        break;
    case PolygonMode::Line: {
        // Two edge indices for each triangle index, after the triangles.
        const GLsizei triangles = count / 3;
        // In bytes, as glDrawElements takes it. Drawing 6 indices of a list of 12 starts at byte
        // 48 and reads 12 edge indices; an offset taken from count would land among the triangles.
        const std::size_t offset = static_cast<std::size_t>(listCount) * sizeof(unsigned int);
        glDrawElements(GL_LINES, 6 * triangles, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(offset));
        break;
    }
    case PolygonMode::Point:
        glDrawElements(GL_POINTS, count, GL_UNSIGNED_INT, nullptr);
        break;
    }
}

void setGraySwizzle() {}

void setCoverageSwizzle() {}

#else

const char* glString(GLenum name) {
    // glad's entry points are pointers, null until loaded, so the pointer is tested before the
    // call.
    const GLubyte* text = glad_glGetString ? glGetString(name) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

void clearDepth(double depth) {
    glClearDepth(depth);
}

std::string shaderText(const char* glsl330, const std::vector<ShaderEdit>& /*esEdits*/) {
    // Building a std::string from a null pointer is undefined, so null becomes an empty text.
    return glsl330 ? glsl330 : "";
}

void setPolygonMode(PolygonMode mode) {
    const GLenum glMode = mode == PolygonMode::Fill   ? GL_FILL
                          : mode == PolygonMode::Line ? GL_LINE
                                                      : GL_POINT;
    // The core profile accepts no other face argument.
    glPolygonMode(GL_FRONT_AND_BACK, glMode);
}

void uploadTriangleIndices(const unsigned int* indices, std::size_t count, bool /*lineEdges*/) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(unsigned int)),
                 indices, GL_STATIC_DRAW);
}

void drawTriangles(GLsizei count) {
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
}

void drawTriangles(GLsizei count, GLsizei /*listCount*/) {
    drawTriangles(count);
}

void setGraySwizzle() {
    // Without this, one red channel would sample as (v, 0, 0, 1).
    const GLint gray[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gray);
}

void setCoverageSwizzle() {
    // White everywhere with the coverage byte as alpha.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

#endif
