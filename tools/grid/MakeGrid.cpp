// Draws the grid texture of the right-hand cone and writes it as a 512 x 512
// 24-bit BMP file with Bmp::write.
//
// Regenerate the committed file from the repository root with
//   cmake --build <build dir> --target make-grid512
//   <build dir>/bin/make-grid512 data/grid512.bmp
// Exit status: 0 written, 1 the file could not be written, 2 a usage error
// (one line naming the bad argument, then the usage; nothing written).
//
// The picture: 8 x 8 light cells in a soft checker of two tones, parted by
// dark lines 4 pixels wide. Lines sit on the cell borders and the outer
// edges carry half a line each, so the pattern repeats seamlessly where the
// texture wraps around the cone. The bottom-left cell is red: the top row of
// the picture lands at t = 0, the apex, and s runs around the cone, so on a
// correctly oriented cone the red cell touches the base just after the seam.
// Seen at the apex instead, the rows were flipped; seen before the seam, the
// columns were.
#include <cone/image/Bmp.h>
#include <cone/io/SignalCleanup.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const USAGE = "Usage: make-grid512 [FILE]\n"
                          "Try 'make-grid512 --help' for more information.\n";

const char* const HELP =
    "Usage: make-grid512 [FILE]\n"
    "Draws the grid texture of cone-demo's right-hand cone and writes it as a\n"
    "512 x 512 24-bit BMP file: FILE, or grid512.bmp in the current folder.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "\"--\" ends the options, so that FILE may start with '-'.\n"
    "\n"
    "Exit status: 0 written, 1 the file could not be written, 2 a usage error\n"
    "(nothing written).\n";

constexpr int SIZE = 512;
constexpr int CELL = 64;
constexpr int HALF_LINE = 2;

struct Colour {
    unsigned char r, g, b;
};

constexpr Colour LINE = {40, 44, 64};
constexpr Colour CELL_LIGHT = {240, 238, 228};
constexpr Colour CELL_TINTED = {206, 218, 238};
constexpr Colour MARKED = {214, 40, 40};

bool onLine(int coordinate) {
    const int inCell = coordinate % CELL;
    return inCell < HALF_LINE || inCell >= CELL - HALF_LINE;
}

// x from the left, y from the top of the picture.
Colour colourAt(int x, int y) {
    if (onLine(x) || onLine(y))
        return LINE;
    const int column = x / CELL;
    const int row = y / CELL;
    if (column == 0 && row == SIZE / CELL - 1)
        return MARKED;
    return (column + row) % 2 == 0 ? CELL_LIGHT : CELL_TINTED;
}

} // namespace

int main(int argc, char** argv) {
    // A stop in the middle of the write leaves no half-written file behind.
    cone::cleanUpOnSignals();
    // Every argument is looked at before anything is written: a mistyped
    // option must not become the name of a new file.
    const char* fileName = nullptr;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string usageError;
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            std::fputs(HELP, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        } else if (!optionsEnded && !arg.empty() && arg[0] == '-') {
            usageError = "unknown option '" + arg + "'";
        } else if (fileName != nullptr) {
            usageError = "more than one FILE: '" + std::string(fileName) + "' and '" + arg + "'";
        } else {
            fileName = argv[i];
        }
        if (!usageError.empty()) {
            std::fprintf(stderr, "make-grid512: %s\n%s", usageError.c_str(), USAGE);
            return 2;
        }
    }
    if (fileName == nullptr)
        fileName = "grid512.bmp";

    // A positive height stores the bottom row first, the usual BMP order.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(SIZE) * SIZE * 3);
    for (int stored = 0; stored < SIZE; ++stored) {
        const int y = SIZE - 1 - stored;
        for (int x = 0; x < SIZE; ++x) {
            const Colour c = colourAt(x, y);
            unsigned char* pixel = &rgb[(static_cast<std::size_t>(stored) * SIZE + x) * 3];
            pixel[0] = c.r;
            pixel[1] = c.g;
            pixel[2] = c.b;
        }
    }

    cone::Bmp bmp;
    if (!bmp.write(fileName, SIZE, SIZE, 3, rgb.data())) {
        std::fprintf(stderr, "make-grid512: %s: %s\n", fileName, bmp.errorMessage().c_str());
        return 1;
    }
    std::printf("Wrote %s (%d x %d, 24 bits)\n", fileName, SIZE, SIZE);
    return 0;
}
