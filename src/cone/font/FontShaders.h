// Sources of the font's shader program. Attribute locations are fixed in the
// sources (0 position, 1 texture coordinate) to match the quad's vertex array.
#pragma once

namespace cone {

extern const char* const fontVertexShaderSource;
extern const char* const fontFragmentShaderSource;

} // namespace cone
