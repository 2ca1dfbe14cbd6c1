// The consumer's shared library: it links cone's geometry module into itself.
#pragma once

#include "math/Vectors.h"

// The apex of the package's default cone (base radius 1, height 2, up Y), in
// the consumer's own vector type.
Vec3 defaultConeApex();
unsigned defaultConeVertexCount();
