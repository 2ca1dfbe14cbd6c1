// Texture upload from a decoded BMP. The reader hands over rows packed back
// to back, so the upload switches to byte alignment and restores the
// caller's alignment afterwards.
#include "gpu/Texture.h"

#include <cone/image/Bmp.h>

using cone::Bmp;

namespace {

const char* const MSG_UNSUPPORTED_BIT_COUNT = "Only 8, 24 and 32 bits per pixel make a texture.";
const char* const MSG_NO_PIXELS = "Image has no pixels.";

struct PixelFormat {
    GLint internalFormat;
    GLenum format;
};

bool pixelFormatFor(int bitCount, PixelFormat& result) {
    switch (bitCount) {
    case 8:
        // The core profile has no luminance format: one red channel, spread
        // over red, green and blue by the swizzle set below (gpu/GlDialect.h).
        result = {GRAY_INTERNAL_FORMAT, GRAY_FORMAT};
        return true;
    case 24:
        result = {GL_RGB, GL_RGB};
        return true;
    case 32:
        result = {GL_RGBA, GL_RGBA};
        return true;
    default:
        return false;
    }
}

} // namespace

GLuint loadTextureFromBmp(const char* fileName, bool repeat) {
    std::string ignored;
    return loadTextureFromBmp(fileName, repeat, ignored);
}

GLuint loadTextureFromBmp(const char* fileName, bool repeat, std::string& errorMessage) {
    Bmp bmp;
    if (!bmp.read(fileName)) {
        errorMessage = bmp.errorMessage();
        return 0;
    }
    PixelFormat pixelFormat{};
    if (!pixelFormatFor(bmp.bitCount(), pixelFormat)) {
        errorMessage = MSG_UNSUPPORTED_BIT_COUNT;
        return 0;
    }
    // An image with no pixels would give a texture that can never be complete.
    if (bmp.width() <= 0 || bmp.height() <= 0 || bmp.rgbPixels() == nullptr) {
        errorMessage = MSG_NO_PIXELS;
        return 0;
    }

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLfloat>(GL_LINEAR_MIPMAP_LINEAR));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
    const GLfloat wrap = static_cast<GLfloat>(repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    if (pixelFormat.format == GRAY_FORMAT) {
        setGraySwizzle();
    }

    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, pixelFormat.internalFormat, bmp.width(), bmp.height(), 0,
                 pixelFormat.format, GL_UNSIGNED_BYTE, bmp.rgbPixels());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);

    glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}
