// Sources of the font's shader program. Attribute locations are fixed in the
// sources (0 position, 1 texture coordinate) to match the quad's vertex array.
#pragma once

#include <vector>

#include "gpu/GlslEs.h"

namespace cone {

extern const char* const fontVertexShaderSource;
extern const char* const fontFragmentShaderSource;

// What the fragment stage's GLSL ES form (gpu/GlslEs.h) changes: WebGL 2
// has no texture swizzle, so there the atlas is plain GL_R8 and the
// coverage is read from its red channel, giving the same white with the
// coverage as alpha.
extern const std::vector<ShaderEdit> fontFragmentShaderEsEdits;

} // namespace cone
