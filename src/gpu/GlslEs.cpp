/*
 * Rewrites desktop shader text for ES and turns triangle lists into line lists, without any GL
 * call. A text that cannot be converted becomes a shader that fails to compile with the reason in
 * its log, so callers need no separate error path.
 */
#include "gpu/GlslEs.h"

#include <cstring>

namespace {

const char* const DESKTOP_VERSION = "#version 330\n";
const char* const ES_HEADER = "#version 300 es\nprecision highp float;\n";

// GLSL's character set has no quotes, so the message names no text.
std::string failed(const char* why) {
    return std::string(ES_HEADER) + "#error " + why + "\n";
}

// Where `line` starts a line of `text`, or npos.
std::size_t findLine(const std::string& text, const char* line) {
    // A match inside a line, such as one behind a comment sign, is passed over. The end needs no
    // check when the searched text carries its own newline.
    std::size_t at = text.find(line);
    while (at != std::string::npos && at != 0 && text[at - 1] != '\n')
        at = text.find(line, at + 1);
    return at;
}

} // namespace

std::string glslEsText(const char* glsl330, const std::vector<ShaderEdit>& edits) {
    std::string text = glsl330 ? glsl330 : "";
    const std::size_t version = findLine(text, DESKTOP_VERSION);
    if (version == std::string::npos)
        return failed("the desktop text has no version 330 line to make an ES text from");
    text.erase(version, std::strlen(DESKTOP_VERSION));
    for (const ShaderEdit& edit : edits) {
        const std::size_t at = text.find(edit.from);
        // Searching again from at + 1 also catches an overlapping second match. Edits apply in
        // order, so a later one is matched against the text that earlier ones left.
        if (at == std::string::npos || text.find(edit.from, at + 1) != std::string::npos)
            return failed("an ES edit does not match the desktop text exactly once");
        text.replace(at, std::strlen(edit.from), edit.to);
    }
    return ES_HEADER + text;
}

std::vector<unsigned int> triangleEdges(const unsigned int* indices, std::size_t count) {
    std::vector<unsigned int> edges;
    // Division drops one or two left-over indices.
    const std::size_t triangles = indices ? count / 3 : 0;
    edges.reserve(triangles * 6);
    for (std::size_t t = 0; t < triangles; ++t) {
        const unsigned int a = indices[3 * t];
        const unsigned int b = indices[3 * t + 1];
        const unsigned int c = indices[3 * t + 2];
        // The indices 0 1 2, 0 2 3 give 0 1 1 2 2 0, 0 2 2 3 3 0, with the shared edge twice.
        edges.insert(edges.end(), {a, b, b, c, c, a});
    }
    return edges;
}
