// A program outside the project, built against an installed cone package
// (through find_package and through pkg-config) and run in an empty folder.
// Each step calls code of its own library, not only inline code of a header,
// so a library or header missing from the package fails the build or the run.
// The program's own Timer, Vec3 and Cone live beside the package's, which
// are all in namespace cone.
//   consumer FOLDER   writes FOLDER/cone.obj and FOLDER/tiny.bmp
#include <cone/geometry/Cone.h>
#include <cone/image/Bmp.h>
#include <cone/math/Matrices.h>
#include <cone/math/Timer.h>
#include <cone/meshfile/ConeExport.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "math/Vectors.h"
#include "shapes.h"

struct Timer {
    int ticks = 0;
};

class Cone {
public:
    explicit Cone(int sides) : sides_(sides) {}
    int sides() const { return sides_; }

private:
    int sides_;
};

namespace {

int failures = 0;

void check(bool passed, const std::string& what) {
    if (!passed) {
        std::fprintf(stderr, "consumer: %s\n", what.c_str());
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: consumer FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];

    const Timer ownTimer;
    const Cone ownCone(3);
    const Vec3 apex = defaultConeApex();
    check(ownTimer.ticks == 0 && ownCone.sides() == 3, "the program's own types are not its own");
    check(apex.east == 0.0 && apex.north == 0.0 && apex.up == 1.0,
          "the shared library gives the wrong apex");
    check(defaultConeVertexCount() == 740, "the shared library gives the wrong vertex count");

    cone::Timer timer;
    timer.start();
    timer.stop();
    check(timer.elapsedMicros() >= 0.0, "cone::Timer runs backwards");

    cone::Mat4 matrix;
    matrix.translate(1.0f, 2.0f, 3.0f).invert();
    check(matrix[12] == -1.0f && matrix[13] == -2.0f && matrix[14] == -3.0f,
          "the inverse of a translation is not the opposite translation");

    const cone::Cone cone(1.0f, 2.0f, 36, 18, true, 2);
    check(cone.getVertexCount() == 740 && cone.getTriangleCount() == 1332,
          "the default cone has the wrong counts");

    const std::string mesh = folder + "/cone.obj";
    cone::ExportOptions options;
    options.format = cone::MeshFormat::Obj;
    std::string error;
    check(cone::exportCone(cone, mesh.c_str(), options, error), "exportCone: " + error);

    // Rows in file order, the bottom row first; the reader puts the top row first.
    const unsigned char bottomUp[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const unsigned char topDown[] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    const std::string image = folder + "/tiny.bmp";
    cone::Bmp bmp;
    check(bmp.write(image.c_str(), 2, 2, 3, bottomUp), "Bmp::write: " + bmp.errorMessage());
    check(bmp.read(image.c_str()), "Bmp::read: " + bmp.errorMessage());
    check(bmp.width() == 2 && bmp.height() == 2 && bmp.bitCount() == 24 &&
              bmp.rgbPixels() != nullptr &&
              std::memcmp(bmp.rgbPixels(), topDown, sizeof topDown) == 0,
          "the BMP read back differs from the one written");

    if (failures == 0)
        std::puts("consumer: own types, shared library, matrix, cone, mesh file and BMP file as "
                  "expected");
    return failures == 0 ? 0 : 1;
}
