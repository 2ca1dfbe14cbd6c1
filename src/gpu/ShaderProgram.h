// Compiling and linking a vertex + fragment shader pair, with the program's
// log conventions: nothing is printed on success (warnings included); a
// failed stage prints its header and info log, a failed link the program log.
// Shared by the lighting program and the font's own program.
#pragma once

#include "gpu/GlDialect.h"

#include <functional>

// Creates both shaders and the program (storing the program's name in
// `program` at once, so a caller keeps it even when the build fails),
// compiles, links, and then calls `whileCurrent` with the program made
// current: uniform look-ups and one-off uniform values belong there. The
// shader objects are deleted afterwards. Returns the link status.
bool buildShaderProgram(const char* vertexSource, const char* fragmentSource, GLuint& program,
                        const std::function<void(GLuint program)>& whileCurrent = {});
