// The lighting program that draws the cones: one directional light evaluated
// per fragment in eye space (ambient, diffuse, specular), with an optional
// texture that scales the ambient and diffuse sum but not the highlight.
//
// The program name and every location are plain globals: the scene sets the
// per-frame matrices and the texture flag through them, and the cone buffers
// point their vertex attributes at the attribute locations. A location of -1
// means the name was not found (the program did not link).
#pragma once

#include "gpu/GlDialect.h"

#include <vector>

extern GLuint lightingProgram;

// Uniform locations, one per uniform of the two shaders.
extern GLint uniformMatrixModelView;
extern GLint uniformMatrixModelViewProjection;
extern GLint uniformMatrixNormal;
extern GLint uniformLightPosition;
extern GLint uniformLightAmbient;
extern GLint uniformLightDiffuse;
extern GLint uniformLightSpecular;
extern GLint uniformMaterialAmbient;
extern GLint uniformMaterialDiffuse;
extern GLint uniformMaterialSpecular;
extern GLint uniformMaterialShininess;
extern GLint uniformMap0;
extern GLint uniformTextureUsed;

// Vertex attribute locations (the shader fixes them at 0, 1 and 2).
extern GLint attribVertexPosition;
extern GLint attribVertexNormal;
extern GLint attribVertexTexCoord;

// GLSL 3.30 sources of the two stages, null-terminated.
extern const char* const lightingVertexShaderSource;
extern const char* const lightingFragmentShaderSource;

// What the vertex stage's GLSL ES form (gpu/GlslEs.h) adds: ES has no point
// size state, so the one-pixel points of the point render mode are the
// shader's to set (the desktop's point size is 1 by default).
extern const std::vector<ShaderEdit> lightingVertexShaderEsEdits;

// Builds the program from the two built-in sources, looks up every location
// and sets the fixed light and material values. Prints the stage and link
// logs only on failure. Returns whether the program linked.
bool createLightingProgram();

// The same with other sources, so that a broken stage can be paired with a
// working one. A program made by an earlier call is deleted first.
bool createLightingProgram(const char* vertexSource, const char* fragmentSource);
