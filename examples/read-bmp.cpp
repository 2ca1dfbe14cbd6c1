// Reads a BMP file through the cone image library and describes it.
//   read-bmp FILE.bmp
#include <cone/image/Bmp.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: read-bmp FILE.bmp\n", stderr);
        return 2;
    }
    cone::Bmp bmp;
    if (!bmp.read(argv[1])) {
        // The reader says why (a missing file, a cut-off row, an unsupported
        // kind...) but not which file: with several in a script, that matters.
        std::fprintf(stderr, "read-bmp: cannot read '%s': %s\n", argv[1],
                     bmp.errorMessage().c_str());
        return 1;
    }
    std::printf("%s: %d x %d, %d bits per pixel\n", argv[1], bmp.width(), bmp.height(),
                bmp.bitCount());
    // Rows come out top row first, red first in rgbPixels (for 24 and 32 bits).
    if (bmp.bitCount() >= 24) {
        const unsigned char* topLeft = bmp.rgbPixels();
        std::printf("top-left pixel: red %d, green %d, blue %d\n", topLeft[0], topLeft[1],
                    topLeft[2]);
    }
    return 0;
}
