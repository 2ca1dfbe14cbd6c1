/*
 * Draws lists of points in one flat colour through a single small shader program, from buffers it
 * keeps in one file-wide set of GL names. The program has to be created before anything is drawn.
 * Vertex lines are uploaded once by fillVertexLines and then drawn in part by drawVertexLines,
 * while drawMark uploads its points again on each call. All of it needs the context that owns the
 * names to be current.
 */
#include "studio/TriangleStepsGl.h"

#include "gpu/ShaderProgram.h"

#include <algorithm>

namespace {

// Attribute 0 is the one bindPositions sets up, and the uniform names are looked up as strings in
// createTriangleStepsGl, so a change here has to be made there too.
const char* const VERTEX_SHADER = R"(#version 330
// The inspector's lines and points: positions only, in one colour.

uniform mat4 matrixModelViewProjection;
uniform float pointSize;

layout(location = 0) in vec3 vertexPosition;

void main()
{
    gl_Position = matrixModelViewProjection * vec4(vertexPosition, 1.0);
    gl_PointSize = pointSize;
}
)";

const char* const FRAGMENT_SHADER = R"(#version 330
uniform vec4 color;

out vec4 fragColor;

void main()
{
    fragColor = color;
}
)";

// A name of 0 means not made yet, and GL ignores a uniform set at location -1.
struct MarkObjects {
    GLuint program = 0;
    GLint uniformMatrix = -1;
    GLint uniformColor = -1;
    GLint uniformPointSize = -1;
    GLuint linesVao = 0;
    GLuint linesVbo = 0;
    // Counted in points, two to a line. normalPoints is also where the tangents begin in the
    // shared buffer.
    std::size_t normalPoints = 0;
    std::size_t tangentPoints = 0;
    GLuint markVao = 0;
    GLuint markVbo = 0;
};
MarkObjects objects;

// A vertex array of one buffer of positions at attribute 0, made while its
// names are 0; left bound.
void bindPositions(GLuint& vao, GLuint& vbo) {
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
    }
    if (vbo == 0) {
        glGenBuffers(1, &vbo);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so both binds have to come before
    // it.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
}

void useProgram(const cone::Mat4& modelViewProjection, MarkColor color, float pointSize) {
    // glUniform calls act on the program in use, so this has to come first.
    glUseProgram(objects.program);
    glUniformMatrix4fv(objects.uniformMatrix, 1, GL_FALSE, modelViewProjection.data());
    glUniform4f(objects.uniformColor, color.r, color.g, color.b, color.a);
    glUniform1f(objects.uniformPointSize, pointSize);
}

} // namespace

bool createTriangleStepsGl() {
    return buildShaderProgram(
        shaderText(VERTEX_SHADER).c_str(), shaderText(FRAGMENT_SHADER).c_str(), objects.program,
        [](GLuint program) {
            objects.uniformMatrix = glGetUniformLocation(program, "matrixModelViewProjection");
            objects.uniformColor = glGetUniformLocation(program, "color");
            objects.uniformPointSize = glGetUniformLocation(program, "pointSize");
        });
}

void forgetTriangleStepsGl() {
    // With the names back at 0, bindPositions makes new ones on its next call, and drawVertexLines
    // draws nothing until fillVertexLines has run again.
    objects = MarkObjects();
}

bool fillVertexLines(const std::vector<float>& normals, const std::vector<float>& tangents) {
    bindPositions(objects.linesVao, objects.linesVbo);
    const std::size_t normalBytes = normals.size() * sizeof(float);
    const std::size_t tangentBytes = tangents.size() * sizeof(float);
    // Allocates room for both lists in one store, replacing the earlier one; the two writes below
    // fill it, tangents straight after normals.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(normalBytes + tangentBytes), nullptr,
                 GL_STATIC_DRAW);
    if (normalBytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(normalBytes), normals.data());
    }
    if (tangentBytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(normalBytes),
                        static_cast<GLsizeiptr>(tangentBytes), tangents.data());
    }
    glBindVertexArray(0);
    const bool fitted = glGetError() != GL_OUT_OF_MEMORY;
    // When memory ran out both counts become 0, so drawVertexLines skips both kinds instead of
    // reading a store that was not made.
    objects.normalPoints = fitted ? normals.size() / 3 : 0;
    objects.tangentPoints = fitted ? tangents.size() / 3 : 0;
    return fitted;
}

void drawVertexLines(const cone::Mat4& modelViewProjection, std::size_t vertices, bool normals,
                     bool tangents) {
    if (objects.linesVao == 0) {
        return;
    }
    glBindVertexArray(objects.linesVao);
    if (normals && objects.normalPoints > 0) {
        useProgram(modelViewProjection, {0.35f, 0.8f, 1.0f, 1.0f}, 1.0f);
        // Two points a vertex: 10 vertices draw 20 points. The cap keeps a larger count from
        // reading into the tangents.
        const std::size_t points = std::min(2 * vertices, objects.normalPoints);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(points));
    }
    if (tangents && objects.tangentPoints > 0) {
        useProgram(modelViewProjection, {1.0f, 0.55f, 0.2f, 1.0f}, 1.0f);
        const std::size_t points = std::min(2 * vertices, objects.tangentPoints);
        // Starts where the normals end: with normals for 100 vertices, the tangents begin at point
        // 200. If no normals were filled in, they begin at 0.
        glDrawArrays(GL_LINES, static_cast<GLint>(objects.normalPoints),
                     static_cast<GLsizei>(points));
    }
    glBindVertexArray(0);
}

void drawMark(const cone::Mat4& modelViewProjection, GLenum mode, const std::vector<float>& points,
              MarkColor color, float pointSize) {
    if (points.empty()) {
        return;
    }
    bindPositions(objects.markVao, objects.markVbo);
    // Each call replaces the whole store, so marks of any length can follow one another in the
    // same buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(float)),
                 points.data(), GL_STREAM_DRAW);
    useProgram(modelViewProjection, color, pointSize);
    // Marks show wherever their triangle is, in front or behind, and
    // whichever way it faces.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(mode, 0, static_cast<GLsizei>(points.size() / 3));
    // Only blending is switched off again; depth test and face culling are still off on return, so
    // drawing that needs them has to enable them itself.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
