// The atlas samples as white with the glyph's coverage in alpha, so
// multiplying by the text colour gives that colour with coverage as alpha.
#include <cone/font/FontShaders.h>

namespace cone {

const char* const fontVertexShaderSource =
    R"(// Bitmap font: places a glyph quad, passes its atlas coordinate on.
#version 330
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;

uniform mat4 matrixModelViewProjection;

out vec2 texCoord0;

void main()
{
    texCoord0 = vertexTexCoord;
    gl_Position = matrixModelViewProjection * vec4(vertexPosition, 1.0);
}
)";

const char* const fontFragmentShaderSource =
    R"(// Bitmap font: the text colour with the atlas coverage as alpha.
#version 330
uniform vec4 materialDiffuse;
uniform sampler2D map0;

in vec2 texCoord0;

out vec4 fragColor;

void main()
{
    fragColor = texture(map0, texCoord0) * materialDiffuse;
}
)";

const std::vector<ShaderEdit> fontFragmentShaderEsEdits = {
    {"texture(map0, texCoord0) * materialDiffuse",
     "vec4(1.0, 1.0, 1.0, texture(map0, texCoord0).r) * materialDiffuse"},
};

} // namespace cone
