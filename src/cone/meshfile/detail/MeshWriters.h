// The formats' writers behind exportCone, one file each: ObjFile.cpp,
// PlyFile.cpp, StlFile.cpp, GltfFile.cpp, ThreeMfFile.cpp. Each takes options that
// checkExportOptions() accepted, does what can fail before the file is
// opened, opens it through `out` and writes the whole file; false with the
// reason, and on success `summary` tells what was written. Running out of
// memory throws std::bad_alloc.
#pragma once

#include <cone/meshfile/ConeExport.h>
#include <cone/meshfile/Export.h>

#include <array>
#include <string>

namespace cone {
namespace detail {

class BufferedOutput;

bool writeObj(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
              ExportSummary& summary, std::string& reason);
bool writePly(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
              ExportSummary& summary, std::string& reason);
bool writeStl(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
              ExportSummary& summary, std::string& reason);
// glb and gltf.
bool writeGltf(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
               ExportSummary& summary, std::string& reason);
bool writeThreeMf(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
                  ExportSummary& summary, std::string& reason);

// Unit normal of the triangle (a, b, c): the generator's faceNormal
// (geometry/detail/FaceNormal.h), compiled with this module's flags. (0, 0,
// 0) for a triangle without area, as STL readers expect, and for a sliver
// whose edges are parallel to within about 1e-6 radians. What STL writes
// for each facet.
CONE_MESHFILE_EXPORT std::array<float, 3> facetNormal(const float* a, const float* b,
                                                      const float* c);

} // namespace detail
} // namespace cone
