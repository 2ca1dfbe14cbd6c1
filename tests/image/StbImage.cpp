// The stb_image implementation that the corpus test compares against. BMP
// only; it lives in its own file so that no test file sees its internals.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>
