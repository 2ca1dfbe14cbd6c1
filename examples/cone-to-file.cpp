// Writes a cone as an OBJ, PLY or STL file, chosen by the name's extension.
//   cone-to-file FILE.(obj|ply|stl)
#include <cone/geometry/Cone.h>
#include <cone/meshfile/ConeExport.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: cone-to-file FILE.obj|FILE.ply|FILE.stl\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    const std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";

    cone::ExportOptions options;
    if (extension == ".obj") {
        options.format = cone::MeshFormat::Obj;
    } else if (extension == ".ply") {
        options.format = cone::MeshFormat::Ply;
    } else if (extension == ".stl") {
        options.format = cone::MeshFormat::Stl;
    } else {
        std::fprintf(stderr, "cone-to-file: %s: the name ends in neither .obj, .ply nor .stl\n",
                     path.c_str());
        return 2;
    }

    // Base radius 1, height 2, 36 sectors, 18 stacks, smooth, up axis Y (2).
    const cone::Cone cone(1.0f, 2.0f, 36, 18, true, 2);
    std::string error;
    if (!cone::exportCone(cone, path.c_str(), options, error)) {
        std::fprintf(stderr, "cone-to-file: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %u vertices, %u triangles\n", path.c_str(), cone.getVertexCount(),
                cone.getTriangleCount());
    return 0;
}
