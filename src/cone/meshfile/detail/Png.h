// A texture as a PNG file, for glTF's embedded images: 8 bits per channel,
// gray, gray and alpha, RGB or RGBA as the image has 1 to 4 channels, rows
// top first. Lossless: a PNG decoder gives back exactly the image's bytes.
//
// The encoder is stb_image_write's (Debian's libstb-dev), compiled into this
// module: plain integer code whose output depends on the pixels alone, so
// every platform and compiler writes the same bytes for the same image.
#pragma once

#include <cone/meshfile/ConeExport.h>
#include <cone/meshfile/Export.h>

#include <cstddef>
#include <string>
#include <vector>

namespace cone {
namespace detail {

// The largest image, in bytes of PNG scanlines (each row's pixels and its
// filter byte): stb_image_write counts in int, and its compressed stream
// may grow to about twice this while it is written.
constexpr std::size_t PNG_MAX_SCANLINE_BYTES = std::size_t(1) << 29;

// Replaces `png` with the file. False, with the reason, for an image that
// has no pixels, a channel count outside 1 ... 4 or more scanline bytes than
// PNG_MAX_SCANLINE_BYTES. Running out of memory throws std::bad_alloc and
// leaves nothing allocated behind.
CONE_MESHFILE_EXPORT bool encodePng(const TextureImage& image, std::vector<unsigned char>& png,
                                    std::string& reason);

} // namespace detail
} // namespace cone
