// The OpenGL the build draws with, and every place where its two dialects
// differ: desktop OpenGL 3.3 core through glad, and WebGL 2 (OpenGL ES 3.0)
// through Emscripten's GLES 3 headers in the browser build. The rest of the
// program calls the common API directly; where the dialects part, it calls
// here, and the desktop side is the call the program has always made.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define CONE_GL_ES 1
#else
#include <glad/gl.h>
#endif

#include <cstddef>
#include <string>
#include <vector>

#include "gpu/GlslEs.h"

// glGetString as text; "" when there is none (on the desktop, also when the
// loader found no entry points).
const char* glString(GLenum name);

// glClearDepth; ES has only the float form.
void clearDepth(double depth);

// The shader text to compile: the GLSL 3.30 text on the desktop, its GLSL
// ES 3.00 form with `esEdits` (gpu/GlslEs.h) in the browser.
std::string shaderText(const char* glsl330, const std::vector<ShaderEdit>& esEdits = {});

// glPolygonMode for both faces. ES has none: there the mode is kept, and
// drawTriangles draws the lines or points it would give.
enum class PolygonMode { Fill, Line, Point };
void setPolygonMode(PolygonMode mode);

// Fills the element buffer bound to the bound vertex array with a triangle
// list. In ES the list's edges (triangleEdges) follow the triangles in the
// same buffer, made once here for every later frame in line mode; without
// `lineEdges` they are left out (a buffer that is not drawn in line mode
// until it is filled again), which spares two thirds of the upload.
void uploadTriangleIndices(const unsigned int* indices, std::size_t count, bool lineEdges = true);

// Draws `count` indices of such a buffer as triangles in the polygon mode
// last set: in ES the lines as GL_LINES over the edges, the points as
// GL_POINTS over the triangles' corners (one pixel: the shader's
// gl_PointSize, as the desktop's default point size).
void drawTriangles(GLsizei count);
// The first `count` indices of a buffer that holds a list of `listCount`:
// in ES its edges begin after the whole list, not after those drawn.
void drawTriangles(GLsizei count, GLsizei listCount);

// Textures of one byte per texel. A gray image samples a byte v as
// (v, v, v, 1): the desktop keeps one red channel and spreads it with a
// swizzle; WebGL 2 has no swizzle, and its luminance format samples so. The
// font's coverage samples as (1, 1, 1, v) on the desktop through its
// swizzle, and as (v, 0, 0, 1) from the sized GL_R8 that ES needs, where the
// font shader's ES form reads red (cone/font/FontShaders.h). The swizzles
// apply to the texture bound to GL_TEXTURE_2D and do nothing in ES.
#ifdef CONE_GL_ES
constexpr GLint GRAY_INTERNAL_FORMAT = GL_LUMINANCE;
constexpr GLenum GRAY_FORMAT = GL_LUMINANCE;
constexpr GLint COVERAGE_INTERNAL_FORMAT = GL_R8;
#else
constexpr GLint GRAY_INTERNAL_FORMAT = GL_R8;
constexpr GLenum GRAY_FORMAT = GL_RED;
constexpr GLint COVERAGE_INTERNAL_FORMAT = GL_RED;
#endif
void setGraySwizzle();
void setCoverageSwizzle();
