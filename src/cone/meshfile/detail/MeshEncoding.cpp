/*
 * Turns a float into its shortest round-trip text, without a terminator.
 */
#include <cone/meshfile/detail/MeshEncoding.h>

#include <charconv>

namespace cone {

char* writeFloat(char* out, float value) {
    return std::to_chars(out, out + MAX_FLOAT_TEXT, value).ptr;
}

} // namespace cone
