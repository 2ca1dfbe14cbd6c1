// Base64 as data: URIs carry it (RFC 4648: the standard alphabet, '='
// padding, no line breaks), for the buffer of a .gltf file.
#pragma once

#include <cone/meshfile/Export.h>

#include <cstddef>
#include <vector>

namespace cone {
namespace detail {

// Characters for `bytes` bytes, padding included.
constexpr std::size_t base64Size(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// Encodes `groups` whole groups of 3 bytes into 4 * groups characters (no
// terminator); returns the end of the text.
using Base64Encoder = char* (*)(const unsigned char* in, std::size_t groups, char* out);

struct Base64Variant {
    const char* name;
    Base64Encoder encode;
};

// The encoders this processor runs, the portable one first; the last is the
// one encodeBase64Groups uses.
CONE_MESHFILE_EXPORT std::vector<Base64Variant> base64Variants();

CONE_MESHFILE_EXPORT char* encodeBase64Groups(const unsigned char* in, std::size_t groups,
                                              char* out);

// Encodes the last 1 or 2 bytes of a stream as 4 characters ending in '='
// (nothing for 0); returns the end.
CONE_MESHFILE_EXPORT char* encodeBase64Tail(const unsigned char* in, std::size_t size, char* out);

} // namespace detail
} // namespace cone
