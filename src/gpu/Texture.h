// Mipmapped 2D textures made from BMP files. The image's top row lands at
// texture coordinate t = 0. 24-bit images become RGB, 32-bit RGBA, and 8-bit
// images a one-channel texture that samples a byte v as (v, v, v, 1).
#pragma once

#include "gpu/GlDialect.h"

#include <string>

// Reads the file and uploads it to a new texture, left bound to GL_TEXTURE_2D
// on the active unit. `repeat` selects GL_REPEAT wrapping, otherwise
// GL_CLAMP_TO_EDGE. Returns 0, and makes no texture, when the file cannot be
// read, holds no pixels or has a bit count other than 8, 24 or 32. Prints
// nothing.
GLuint loadTextureFromBmp(const char* fileName, bool repeat);

// The same, and on a result of 0 `errorMessage` says why: the BMP reader's
// own message, or why a picture it read cannot be a texture. Left alone on
// success.
GLuint loadTextureFromBmp(const char* fileName, bool repeat, std::string& errorMessage);
