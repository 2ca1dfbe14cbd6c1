/*
 * Implements the dialect calls twice, and CONE_GL_ES selects which half is compiled. On the
 * desktop they pass almost straight through to OpenGL. In ES the polygon mode is a variable that
 * drawTriangles reads, and line mode relies on the edge indices that uploadTriangleIndices placed
 * behind the triangles. Upload and draw must therefore agree on the index count.
 */
#include "gpu/GlDialect.h"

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

// Makes no GL call, so the mode takes effect at the next drawTriangles.
void setPolygonMode(PolygonMode mode) {
    polygonMode = mode;
}

void uploadTriangleIndices(const unsigned int* indices, std::size_t count) {
    // Null indices give an empty list whatever the count, matching triangleEdges.
    std::vector<unsigned int> all(indices, indices + (indices ? count : 0));
    const std::vector<unsigned int> edges = triangleEdges(indices, count);
    all.insert(all.end(), edges.begin(), edges.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(all.size() * sizeof(unsigned int)), all.data(),
                 GL_STATIC_DRAW);
}

void drawTriangles(GLsizei count) {
    switch (polygonMode) {
    case PolygonMode::Fill:
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        break;
    case PolygonMode::Line: {
        // Two edge indices for each triangle index, after the triangles.
        const GLsizei triangles = count / 3;
        // The edges begin right after all the triangle indices, so count must be the count
        // uploaded. For 12 indices, 4 triangles, the offset is 48 bytes and 24 edge indices are
        // drawn.
        const std::size_t offset = static_cast<std::size_t>(count) * sizeof(unsigned int);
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
    // glad calls through a function pointer that is null until its loader has run, so the pointer
    // is tested first.
    const GLubyte* text = glad_glGetString ? glGetString(name) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

void clearDepth(double depth) {
    glClearDepth(depth);
}

std::string shaderText(const char* glsl330, const std::vector<ShaderEdit>& /*esEdits*/) {
    // A std::string must not be built from a null pointer, so null becomes empty text.
    return glsl330 ? glsl330 : "";
}

void setPolygonMode(PolygonMode mode) {
    const GLenum glMode = mode == PolygonMode::Fill   ? GL_FILL
                          : mode == PolygonMode::Line ? GL_LINE
                                                      : GL_POINT;
    // The core profile accepts no face argument but GL_FRONT_AND_BACK.
    glPolygonMode(GL_FRONT_AND_BACK, glMode);
}

void uploadTriangleIndices(const unsigned int* indices, std::size_t count) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(unsigned int)),
                 indices, GL_STATIC_DRAW);
}

void drawTriangles(GLsizei count) {
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
}

// The swizzle is stored in the bound texture, not in the context, so each gray texture needs its
// own call.
void setGraySwizzle() {
    const GLint gray[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gray);
}

void setCoverageSwizzle() {
    // White everywhere with the coverage byte as alpha.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

#endif
