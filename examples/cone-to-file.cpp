// Writes a cone as a mesh file of the format its name's extension names:
//   cone-to-file FILE.(obj|ply|stl|glb|gltf|3mf)
#include <cone/geometry/Cone.h>
#include <cone/meshfile/ConeExport.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: cone-to-file FILE.obj|FILE.ply|FILE.stl|FILE.glb|FILE.gltf|FILE.3mf\n",
                   stderr);
        return 2;
    }
    const std::string path = argv[1];
    // A name that names no format is a usage error, said before the cone is
    // made.
    cone::MeshFormat format = cone::MeshFormat::Ply;
    std::string error;
    if (!cone::meshFormatFromPath(path, format, error)) {
        std::fprintf(stderr, "cone-to-file: %s\n", error.c_str());
        return 2;
    }

    // Base radius 1, height 2, 36 sectors, 18 stacks, smooth, up axis Y (2).
    const cone::Cone cone(1.0f, 2.0f, 36, 18, true, 2);
    // Options that name no format: exportCone writes the one the path names.
    if (!cone::exportCone(cone, path.c_str(), cone::ExportOptions{}, error)) {
        std::fprintf(stderr, "cone-to-file: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %u vertices, %u triangles\n", path.c_str(), cone.getVertexCount(),
                cone.getTriangleCount());
    return 0;
}
