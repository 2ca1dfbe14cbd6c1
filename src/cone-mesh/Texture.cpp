/*
 * Checks a BMP's bit count before filling in the texture, so a refused image leaves the caller's
 * texture untouched.
 */
#include "cone-mesh/Texture.h"

bool textureOfBmp(const cone::Bmp& bmp, const std::string& fileName, cone::TextureImage& texture,
                  std::string& message) {
    const int bits = bmp.bitCount();
    if (bits != 8 && bits != 24 && bits != 32) {
        message = "cannot use texture '" + fileName + "': it has " + std::to_string(bits) +
                  " bits per pixel; only 8, 24 and 32 bits per pixel make a texture";
        return false;
    }
    // Whole bytes per pixel give the channel count: 8 bits make 1, 24 make 3, 32 make 4.
    texture = {bmp.width(), bmp.height(), bits / 8, bmp.rgbPixels()};
    return true;
}
