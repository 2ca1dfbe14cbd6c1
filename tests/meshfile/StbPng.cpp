// stb_image's PNG decoder, the oracle for the textures embedded in glTF
// files; in its own file so that no test file sees its internals.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
