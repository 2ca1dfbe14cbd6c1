// A BMP image as a glTF file's texture, as the demo makes its own texture
// of one: cone-mesh's --texture and the mesh page's textured downloads both
// go through it, so that both take the same images and refuse the others
// in the same words.
#pragma once

#include <cone/image/Bmp.h>
#include <cone/meshfile/ExportOptions.h>

#include <string>

// The texture of `bmp`, read from `fileName`: its rows as the reader gives
// them, top row first, and 8-bit images as their palette indices, shown in
// gray (one channel). The texture points into `bmp`'s pixels, which must
// outlive it. False for any bit count but 8, 24 and 32, with the refusal,
// naming `fileName`, in `message`, which is otherwise left alone.
bool textureOfBmp(const cone::Bmp& bmp, const std::string& fileName, cone::TextureImage& texture,
                  std::string& message);
