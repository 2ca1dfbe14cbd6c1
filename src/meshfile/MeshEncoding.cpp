/*
 * Float text comes straight from std::to_chars, whose end pointer is returned.
 */
#include "meshfile/MeshEncoding.h"

#include <charconv>

char* writeFloat(char* out, float value) {
    return std::to_chars(out, out + MAX_FLOAT_TEXT, value).ptr;
}
