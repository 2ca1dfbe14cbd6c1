// Lighting program: shader texts, creation, location look-ups and the light
// and material values, which are set once here and never change, so the
// light stays fixed relative to the eye however the cones turn.
#include "gpu/LightingProgram.h"

#include "gpu/ShaderProgram.h"

// 0 means no program has been created. After a failed link it still holds the name of the unusable
// program, so test the result of createLightingProgram rather than this value.
GLuint lightingProgram = 0;

// These are refreshed on every build, because locations belong to one linked program. Copies kept
// elsewhere go stale when the program is rebuilt.
GLint uniformMatrixModelView = -1;
GLint uniformMatrixModelViewProjection = -1;
GLint uniformMatrixNormal = -1;
GLint uniformLightPosition = -1;
GLint uniformLightAmbient = -1;
GLint uniformLightDiffuse = -1;
GLint uniformLightSpecular = -1;
GLint uniformMaterialAmbient = -1;
GLint uniformMaterialDiffuse = -1;
GLint uniformMaterialSpecular = -1;
GLint uniformMaterialShininess = -1;
GLint uniformMap0 = -1;
GLint uniformTextureUsed = -1;

// The cone buffers read these while they set up their vertex arrays, so the program has to be
// built first. At -1 the attributes are skipped and the arrays stay without them.
GLint attribVertexPosition = -1;
GLint attribVertexNormal = -1;
GLint attribVertexTexCoord = -1;

// matrixNormal is applied without an inverse transpose, so normals stay perpendicular to the
// surface only while the model-view matrix holds nothing but rotation, translation and uniform
// scale. The uniform names are looked up as strings below and must be changed in both places.
const char* const lightingVertexShaderSource = R"(#version 330
// Carries each vertex into eye space, where the fragment stage lights it.

uniform mat4 matrixModelView;
uniform mat4 matrixNormal;              // model-view with its translation removed
uniform mat4 matrixModelViewProjection;

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;

out vec3 esVertex;   // eye-space position
out vec3 esNormal;   // eye-space normal, normalised per fragment
out vec2 texCoord0;

void main()
{
    esVertex = vec3(matrixModelView * vec4(vertexPosition, 1.0));
    // w = 1 is harmless: the normal matrix has no translation to pick up.
    esNormal = vec3(matrixNormal * vec4(vertexNormal, 1.0));
    texCoord0 = vertexTexCoord;
    gl_Position = matrixModelViewProjection * vec4(vertexPosition, 1.0);
}
)";

// The order of the sums matters: the texture multiplies what has been added so far, so the
// highlight has to come after it. Diffuse and specular cosines are clamped at 0, which keeps
// surfaces turned away from the light from subtracting colour and keeps pow off negative bases.
const char* const lightingFragmentShaderSource = R"(#version 330
// One light, evaluated per fragment in eye space, where the eye is the origin.

uniform vec4 lightPosition;   // w = 0: direction towards the light, else a point light
uniform vec4 lightAmbient;
uniform vec4 lightDiffuse;
uniform vec4 lightSpecular;
uniform vec4 materialAmbient;
uniform vec4 materialDiffuse; // its alpha is the fragment's alpha
uniform vec4 materialSpecular;
uniform float materialShininess;
uniform sampler2D map0;
uniform bool textureUsed;

in vec3 esVertex;
in vec3 esNormal;
in vec2 texCoord0;

out vec4 fragColor;

void main()
{
    // Interpolation shortens the normal between vertices.
    vec3 normal = normalize(esNormal);
    vec3 light;
    if (lightPosition.w == 0.0) {
        light = normalize(lightPosition.xyz);
    } else {
        light = normalize(lightPosition.xyz - esVertex);
    }
    vec3 view = normalize(-esVertex);
    vec3 reflected = reflect(-light, normal);

    vec3 color = lightAmbient.rgb * materialAmbient.rgb;
    color += lightDiffuse.rgb * materialDiffuse.rgb * max(dot(normal, light), 0.0);

    // The texture tints the surface colour; the highlight stays the light's colour.
    if (textureUsed) {
        color *= texture(map0, texCoord0).rgb;
    }

    color += pow(max(dot(view, reflected), 0.0), materialShininess) * lightSpecular.rgb
             * materialSpecular.rgb;

    fragColor = vec4(color, materialDiffuse.a);
}
)";

// The first string must equal the gl_Position line of the vertex source character for character,
// spaces included. If that line is changed only there, the ES text becomes an #error and the
// browser build has no lighting program.
const std::vector<ShaderEdit> lightingVertexShaderEsEdits = {
    {"    gl_Position = matrixModelViewProjection * vec4(vertexPosition, 1.0);\n",
     "    gl_Position = matrixModelViewProjection * vec4(vertexPosition, 1.0);\n"
     "    gl_PointSize = 1.0;\n"},
};

namespace {

// With w = 0 this is a direction: the light shines from the eye's side along the view axis, so
// surfaces facing the viewer are brightest.
const GLfloat LIGHT_POSITION[4] = {0.0f, 0.0f, 1.0f, 0.0f};
// Light and material multiply per channel. Ambient gives 0.3 * 0.5 = 0.15 and full diffuse 0.7 *
// 0.7 = 0.49, so an untextured surface facing the light reaches 0.64 before the highlight adds up
// to 0.4.
const GLfloat LIGHT_AMBIENT[4] = {0.3f, 0.3f, 0.3f, 1.0f};
const GLfloat LIGHT_DIFFUSE[4] = {0.7f, 0.7f, 0.7f, 1.0f};
const GLfloat LIGHT_SPECULAR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat MATERIAL_AMBIENT[4] = {0.5f, 0.5f, 0.5f, 1.0f};
// The fourth component becomes the fragment's alpha, so 1 draws the cones opaque.
const GLfloat MATERIAL_DIFFUSE[4] = {0.7f, 0.7f, 0.7f, 1.0f};
const GLfloat MATERIAL_SPECULAR[4] = {0.4f, 0.4f, 0.4f, 1.0f};
// A higher exponent narrows the highlight. At a cosine of 0.9, 16 leaves about 0.19 of its
// strength.
const GLfloat MATERIAL_SHININESS = 16.0f;

// Must run while the program is current, since glUniform calls act on the current program.
// buildShaderProgram calls it between its two glUseProgram calls.
void lookUpLocationsAndSetLight(GLuint program) {
    uniformMatrixModelView = glGetUniformLocation(program, "matrixModelView");
    uniformMatrixModelViewProjection = glGetUniformLocation(program, "matrixModelViewProjection");
    uniformMatrixNormal = glGetUniformLocation(program, "matrixNormal");
    uniformLightPosition = glGetUniformLocation(program, "lightPosition");
    uniformLightAmbient = glGetUniformLocation(program, "lightAmbient");
    uniformLightDiffuse = glGetUniformLocation(program, "lightDiffuse");
    uniformLightSpecular = glGetUniformLocation(program, "lightSpecular");
    uniformMaterialAmbient = glGetUniformLocation(program, "materialAmbient");
    uniformMaterialDiffuse = glGetUniformLocation(program, "materialDiffuse");
    uniformMaterialSpecular = glGetUniformLocation(program, "materialSpecular");
    uniformMaterialShininess = glGetUniformLocation(program, "materialShininess");
    uniformMap0 = glGetUniformLocation(program, "map0");
    uniformTextureUsed = glGetUniformLocation(program, "textureUsed");

    attribVertexPosition = glGetAttribLocation(program, "vertexPosition");
    attribVertexNormal = glGetAttribLocation(program, "vertexNormal");
    attribVertexTexCoord = glGetAttribLocation(program, "vertexTexCoord");

    // Uniform calls with location -1 are ignored, so a program that did not
    // link passes through here without harm.
    glUniform4fv(uniformLightPosition, 1, LIGHT_POSITION);
    glUniform4fv(uniformLightAmbient, 1, LIGHT_AMBIENT);
    glUniform4fv(uniformLightDiffuse, 1, LIGHT_DIFFUSE);
    glUniform4fv(uniformLightSpecular, 1, LIGHT_SPECULAR);
    glUniform4fv(uniformMaterialAmbient, 1, MATERIAL_AMBIENT);
    glUniform4fv(uniformMaterialDiffuse, 1, MATERIAL_DIFFUSE);
    glUniform4fv(uniformMaterialSpecular, 1, MATERIAL_SPECULAR);
    glUniform1f(uniformMaterialShininess, MATERIAL_SHININESS);
    // This is a texture unit, not a texture name: the texture to sample must be bound to
    // GL_TEXTURE0.
    glUniform1i(uniformMap0, 0);
    // Only a starting value, which the scene can change through the same location.
    glUniform1i(uniformTextureUsed, 1);
}

} // namespace

bool createLightingProgram() {
    // The strings are temporaries that live until the end of this full expression, so their
    // pointers stay valid throughout the call.
    return createLightingProgram(
        shaderText(lightingVertexShaderSource, lightingVertexShaderEsEdits).c_str(),
        shaderText(lightingFragmentShaderSource).c_str());
}

bool createLightingProgram(const char* vertexSource, const char* fragmentSource) {
    // Also removes the program left by a failed build, so repeated attempts do not pile up
    // programs.
    if (lightingProgram != 0) {
        glDeleteProgram(lightingProgram);
        lightingProgram = 0;
    }
    // lightingProgram is passed by reference and set before the callback runs. Afterwards no
    // program is current, so drawing code has to bind one again.
    return buildShaderProgram(vertexSource, fragmentSource, lightingProgram,
                              lookUpLocationsAndSetLight);
}
