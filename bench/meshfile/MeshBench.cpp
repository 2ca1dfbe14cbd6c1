// Export speed: a 360 x 180 smooth cone written as binary PLY, binary STL,
// OBJ, .glb and .gltf into a tmpfs folder (/dev/shm when there is one), against
//  - the bound: the same number of bytes copied into the same 1 MiB buffer
//    and written through the same AtomicFile, with nothing to encode;
//  - Open3D's WriteTriangleMesh on its own cone of the same size, built
//    when libopen3d-dev is installed (CONE_BENCH_OPEN3D).
//
// BM_Base64 times the .gltf file's base64 text alone: the cone's records
// and indices (its glTF buffer) through each encoder the processor runs,
// into a 256 KiB block as the writer's buffer takes it, "portable" beside
// the special path, which stays only while it is at least 1.5 times faster
// (docs/PERFORMANCE.md).
//
// Counters: "per_vertex" and "per_triangle" are time per element of the
// mesh that was written; bytes_per_second counts the file's bytes.
#include "BenchFiles.h"
#include <cone/geometry/Cone.h>
#include <cone/io/AtomicFile.h>
#include <cone/meshfile/ConeExport.h>
#include <cone/meshfile/detail/Base64.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifdef CONE_BENCH_OPEN3D
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/TriangleMeshIO.h>
#include <open3d/utility/Logging.h>
#endif

namespace cone {

namespace {

using benchfiles::fastest;
using benchfiles::fileSize;
using benchfiles::folder;

constexpr int SECTORS = 360;
constexpr int STACKS = 180;

const Cone& cone() {
    static const Cone instance(1.0f, 2.0f, SECTORS, STACKS, true, 2);
    return instance;
}

void setCounters(benchmark::State& state, double vertices, double triangles, std::uintmax_t bytes) {
    const auto perElement =
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["per_vertex"] = benchmark::Counter(vertices, perElement);
    state.counters["per_triangle"] = benchmark::Counter(triangles, perElement);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

struct Format {
    MeshFormat format;
    const char* file;
    Welding welding = Welding::FormatDefault;
};

const Format PLY = {MeshFormat::Ply, "ours.ply"};
const Format STL = {MeshFormat::Stl, "ours.stl"}; // welded
const Format OBJ = {MeshFormat::Obj, "ours.obj"}; // exact
const Format GLB = {MeshFormat::Glb, "ours.glb"};
const Format GLTF = {MeshFormat::Gltf, "ours.gltf"};
const Format EXACT_STL = {MeshFormat::Stl, "ours-exact.stl", Welding::Exact};
const Format WELDED_OBJ = {MeshFormat::Obj, "ours-welded.obj", Welding::Welded};

void BM_Export(benchmark::State& state, Format format) {
    const std::string path = folder().path(format.file);
    ExportOptions options;
    options.format = format.format;
    options.welding = format.welding;
    std::string error;
    for (auto _ : state) {
        if (!exportCone(cone(), path.c_str(), options, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    setCounters(state, cone().getVertexCount(), cone().getTriangleCount(), fileSize(path));
}
BENCHMARK_CAPTURE(BM_Export, BinaryPly, PLY)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Export, BinaryStl, STL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Export, Obj, OBJ)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Export, Glb, GLB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Export, Gltf, GLTF)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Export, BinaryStlExact, EXACT_STL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Export, ObjWelded, WELDED_OBJ)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

// The same bytes, already made: only the copy into the buffer, the writes,
// the close and the rename are left.
void BM_PlainWrite(benchmark::State& state, Format format) {
    const std::string exported = folder().path(format.file);
    std::string error;
    ExportOptions options;
    options.format = format.format;
    options.welding = format.welding;
    if (!exportCone(cone(), exported.c_str(), options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::size_t size = fileSize(exported);
    const std::unique_ptr<char[]> source(new char[size]);
    std::memset(source.get(), 'x', size);
    constexpr std::size_t CHUNK = std::size_t(1) << 20;
    const std::unique_ptr<char[]> chunk(new char[CHUNK]);
    const std::string path = folder().path("plain.bin");
    for (auto _ : state) {
        AtomicFile file;
        file.open(path.c_str());
        for (std::size_t done = 0; done < size; done += CHUNK) {
            const std::size_t piece = size - done < CHUNK ? size - done : CHUNK;
            std::memcpy(chunk.get(), source.get() + done, piece);
            file.write(chunk.get(), piece);
        }
        if (!file.commit()) {
            state.SkipWithError(std::strerror(file.errorNumber()));
            return;
        }
    }
    setCounters(state, cone().getVertexCount(), cone().getTriangleCount(), size);
}
BENCHMARK_CAPTURE(BM_PlainWrite, BinaryPlySize, PLY)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_PlainWrite, BinaryStlSize, STL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_PlainWrite, ObjSize, OBJ)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_PlainWrite, BinaryStlExactSize, EXACT_STL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_PlainWrite, GlbSize, GLB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_PlainWrite, GltfSize, GLTF)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

void BM_Base64(benchmark::State& state, std::size_t variant) {
    const std::vector<detail::Base64Variant> variants = detail::base64Variants();
    if (variant >= variants.size()) {
        state.SkipWithError("this processor does not run this encoder");
        return;
    }
    state.SetLabel(variants[variant].name);
    std::vector<unsigned char> bytes(32 * std::size_t(cone().getVertexCount()));
    std::memcpy(bytes.data(), cone().getInterleavedVertices(), bytes.size());
    const auto* indices = reinterpret_cast<const unsigned char*>(cone().getIndices());
    bytes.insert(bytes.end(), indices, indices + 4 * std::size_t(cone().getIndexCount()));
    constexpr std::size_t BLOCK_GROUPS = (std::size_t(1) << 18) / 4;
    const std::unique_ptr<char[]> text(new char[4 * BLOCK_GROUPS]);
    const std::size_t groups = bytes.size() / 3;
    for (auto _ : state) {
        for (std::size_t done = 0; done < groups; done += BLOCK_GROUPS) {
            variants[variant].encode(bytes.data() + 3 * done, std::min(BLOCK_GROUPS, groups - done),
                                     text.get());
            benchmark::ClobberMemory();
        }
    }
    setCounters(state, cone().getVertexCount(), cone().getTriangleCount(), bytes.size());
}
BENCHMARK_CAPTURE(BM_Base64, Portable, 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Base64, Special, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

#ifdef CONE_BENCH_OPEN3D
// Open3D's cone of the same resolution and split, with vertex normals (PLY,
// OBJ), triangle normals (STL) and texture coordinates (OBJ) as ours has.
const open3d::geometry::TriangleMesh& open3dCone() {
    static const std::shared_ptr<open3d::geometry::TriangleMesh> mesh = [] {
        // Its warnings (no texture coordinates in PLY and STL, no triangle
        // normals in OBJ) would come once per iteration.
        open3d::utility::SetVerbosityLevel(open3d::utility::VerbosityLevel::Error);
        auto made = open3d::geometry::TriangleMesh::CreateCone(1.0, 2.0, SECTORS, STACKS, true);
        made->ComputeVertexNormals();
        made->ComputeTriangleNormals();
        return made;
    }();
    return *mesh;
}

void BM_Open3D(benchmark::State& state, const char* file) {
    const std::string path = folder().path(file);
    const open3d::geometry::TriangleMesh& mesh = open3dCone();
    for (auto _ : state) {
        if (!open3d::io::WriteTriangleMesh(path, mesh, false, false, true, false, true, false)) {
            state.SkipWithError("WriteTriangleMesh failed");
            return;
        }
    }
    setCounters(state, static_cast<double>(mesh.vertices_.size()),
                static_cast<double>(mesh.triangles_.size()), fileSize(path));
}
BENCHMARK_CAPTURE(BM_Open3D, BinaryPly, "open3d.ply")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Open3D, BinaryStl, "open3d.stl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Open3D, Obj, "open3d.obj")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Open3D, Glb, "open3d.glb")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
#endif

} // namespace

} // namespace cone
