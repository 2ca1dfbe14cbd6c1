// What the inspector draws over the preview, unlit, each in one colour: the
// vertices' normal and tangent lines (one buffer, in VertexOrder's order, so
// that a step draws those of its first vertices), and the marks of a
// triangle or a vertex, made anew for each frame (a handful of points).
// Over the cone, in its own flat-colour program, from the preview's matrix.
#pragma once

#include "gpu/GlDialect.h"

#include <cone/math/Matrices.h>

#include <cstddef>
#include <vector>

struct MarkColor {
    float r, g, b, a;
};

// The program and buffers in the preview's context. A restored context
// starts from none (forgetTriangleStepsGl: the names of the lost one are not
// deleted, they belong to it). True when the program linked.
bool createTriangleStepsGl();
void forgetTriangleStepsGl();

// The normal lines' points, then the tangents' (either may be empty); false
// when the GL had no memory for them.
bool fillVertexLines(const std::vector<float>& normals, const std::vector<float>& tangents);
// The first `vertices` of each kind asked for, in the depth state the
// caller has set.
void drawVertexLines(const cone::Mat4& modelViewProjection, std::size_t vertices, bool normals,
                     bool tangents);

// Points (x, y, z each) drawn as `mode` (GL_TRIANGLES, GL_LINES, GL_POINTS)
// of `pointSize` pixels, over whatever is drawn, blended by the colour's
// alpha.
void drawMark(const cone::Mat4& modelViewProjection, GLenum mode, const std::vector<float>& points,
              MarkColor color, float pointSize = 1.0f);
