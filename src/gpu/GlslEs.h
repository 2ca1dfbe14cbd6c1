// What WebGL 2 lacks of desktop OpenGL 3.3, bridged in plain C++ so that it
// is tested without a context and in every build: the GLSL ES 3.00 forms of
// the desktop shader texts, and the line list that stands in for the line
// polygon mode. gpu/GlDialect.h uses them in the browser build.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One change that a shader's ES form needs beyond the header, kept beside
// the desktop text it applies to.
struct ShaderEdit {
    const char* from;
    const char* to;
};

// The GLSL ES 3.00 form of a GLSL 3.30 text: "#version 300 es" on the first
// line, as ES requires, and high float precision (the desktop's single
// precision) on the next, in place of the "#version 330" line wherever that
// was (the font's texts open with a comment); then the text as it is, but
// for `edits`, each of which must match exactly once. A text without that
// line or with an edit that does not match once yields an ES text whose
// #error says so, which the compile log then shows.
std::string glslEsText(const char* glsl330, const std::vector<ShaderEdit>& edits = {});

// The lines that a line polygon mode draws for a triangle list: the three
// edges (a, b), (b, c), (c, a) of every whole triangle, in order, so an
// edge that two triangles share is there twice, as that mode draws it.
std::vector<unsigned int> triangleEdges(const unsigned int* indices, std::size_t count);
