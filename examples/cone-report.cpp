// Builds a cone in both shadings and prints each one's report and counts.
//   cone-report [SECTORS [STACKS]]
// Counts outside the generator's bounds are clamped by the cone itself, as
// the report then shows.
#include <cone/geometry/Cone.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int sectors = argc > 1 ? std::atoi(argv[1]) : 36;
    const int stacks = argc > 2 ? std::atoi(argv[2]) : 18;

    for (const bool smooth : {true, false}) {
        const cone::Cone cone(1.0f, 2.0f, sectors, stacks, smooth, 2);
        cone.printReport();
        std::printf("%s: %u vertices, %u triangles, %u line indices\n", smooth ? "smooth" : "flat",
                    cone.getVertexCount(), cone.getTriangleCount(), cone.getLineIndexCount());
    }
    return 0;
}
