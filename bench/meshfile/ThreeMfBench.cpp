// 3MF export speed and size, bin/threemf_bench, into a tmpfs folder
// (/dev/shm when there is one):
//  - BM_ThreeMf: exportCone's 3MF of a 360 x 180 and a 2000 x 1000 smooth
//    cone, with the file's size against the binary STL of the same cone
//    ("of_stl", the 3MF's bytes over the STL's);
//  - BM_DeflateAndWrite: the bound, the same model part's bytes, already
//    made, deflated at the same level by the same runs on the same threads
//    into memory and written through the same AtomicFile, with nothing to
//    weld or format;
//  - BM_Lib3mf: lib3mf's own writer (lib3mf-dev, the 3MF Consortium's
//    library) of the same welded mesh, given to it beforehand: only its
//    writetofile is timed, built when lib3mf is installed
//    (CONE_BENCH_LIB3MF).
// docs/PERFORMANCE.md has the figures.
#include "BenchFiles.h"
#include <cone/geometry/Cone.h>
#include <cone/io/AtomicFile.h>
#include <cone/meshfile/ConeExport.h>
#include <cone/meshfile/detail/Deflate.h>
#include <cone/meshfile/detail/Welding.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifdef CONE_BENCH_LIB3MF
#include <Model/COM/NMR_DLLInterfaces.h>
#endif

namespace cone {

namespace {

using benchfiles::fastest;
using benchfiles::fileSize;
using benchfiles::folder;

// One cone per size, made once.
const Cone& cone(int sectors, int stacks) {
    static std::map<std::pair<int, int>, std::unique_ptr<Cone>> cones;
    std::unique_ptr<Cone>& made = cones[{sectors, stacks}];
    if (!made)
        made.reset(new Cone(1.0f, 2.0f, sectors, stacks, true, 2));
    return *made;
}

bool exportAs(const Cone& c, const std::string& path, MeshFormat format, std::string& error) {
    ExportOptions options;
    options.format = format;
    return exportCone(c, path.c_str(), options, error);
}

void BM_ThreeMf(benchmark::State& state) {
    const Cone& c = cone(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = folder().path("ours.3mf");
    const std::string stl = folder().path("ours.stl");
    std::string error;
    if (!exportAs(c, stl, MeshFormat::Stl, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!exportAs(c, path, MeshFormat::ThreeMf, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(fileSize(path));
    state.counters["of_stl"] =
        static_cast<double>(fileSize(path)) / static_cast<double>(fileSize(stl));
}
BENCHMARK(BM_ThreeMf)
    ->Args({360, 180})
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

// The model part of our 3MF of the cone, inflated back: the bytes the
// writer deflates.
std::vector<unsigned char> modelBytes(const Cone& c, std::string& error) {
    const std::string path = folder().path("model.3mf");
    if (!exportAs(c, path, MeshFormat::ThreeMf, error))
        return {};
    const std::string file = [&] {
        std::string bytes(fileSize(path), '\0');
        std::FILE* in = std::fopen(path.c_str(), "rb");
        const std::size_t read = in ? std::fread(bytes.data(), 1, bytes.size(), in) : 0;
        if (in)
            std::fclose(in);
        bytes.resize(read);
        return bytes;
    }();
    // The model is the last local entry: its header, 30 bytes and its name,
    // then its deflated bytes up to the central directory.
    const std::string name = "3D/3dmodel.model";
    const std::size_t header = file.rfind(std::string("PK\x03\x04"), file.find(name));
    const std::size_t start = file.find(name) + name.size();
    const std::size_t end = file.find("PK\x01\x02");
    if (header == std::string::npos || end == std::string::npos) {
        error = "no model part";
        return {};
    }
    std::uint32_t size = 0;
    std::memcpy(&size, file.data() + header + 22, 4);
    std::vector<unsigned char> model(size);
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + start));
    stream.avail_in = static_cast<uInt>(end - start);
    stream.next_out = model.data();
    stream.avail_out = size;
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        error = "the model part does not inflate";
        return {};
    }
    return model;
}

// Made bytes as pieces of about a mesh element's length, so that its runs
// are as long as the model's.
class MadeText : public detail::PieceText {
public:
    static constexpr std::size_t PIECE = 48;
    explicit MadeText(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    std::size_t count() const override { return (bytes_.size() + PIECE - 1) / PIECE; }
    void put(std::size_t piece, detail::TextBuffer& out) const override {
        const std::size_t start = piece * PIECE;
        out.append(reinterpret_cast<const char*>(bytes_.data()) + start,
                   std::min(PIECE, bytes_.size() - start));
    }

private:
    const std::vector<unsigned char>& bytes_;
};

void BM_DeflateAndWrite(benchmark::State& state) {
    const Cone& c = cone(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::string error;
    const std::vector<unsigned char> model = modelBytes(c, error);
    if (model.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string path = folder().path("deflated.bin");
    const MadeText text(model);
    for (auto _ : state) {
        const detail::DeflatedText deflated = detail::deflatePieces(text);
        AtomicFile file;
        file.open(path.c_str());
        for (const std::vector<unsigned char>& run : deflated.runs)
            file.write(run.data(), run.size());
        if (!file.commit()) {
            state.SkipWithError(std::strerror(file.errorNumber()));
            return;
        }
    }
    state.counters["model_bytes"] = static_cast<double>(model.size());
}
BENCHMARK(BM_DeflateAndWrite)
    ->Args({360, 180})
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

#ifdef CONE_BENCH_LIB3MF
using namespace NMR;

// lib3mf's model of the cone's welded mesh, the points and triangles our
// 3MF holds, made once per size.
struct Lib3mfModel {
    PLib3MFModel* model = nullptr;
    PLib3MFModelWriter* writer = nullptr;
    ~Lib3mfModel() {
        if (writer)
            lib3mf_release(writer);
        if (model)
            lib3mf_release(model);
    }
};

std::unique_ptr<Lib3mfModel> lib3mfModel(const Cone& c) {
    auto made = std::make_unique<Lib3mfModel>();
    const detail::SurfacePoints points(c);
    std::vector<MODELMESHVERTEX> vertices(points.count());
    for (unsigned int p = 0; p < points.count(); ++p)
        std::memcpy(vertices[p].m_fPosition, c.getVertices() + 3 * std::size_t(points.vertexAt(p)),
                    sizeof vertices[p].m_fPosition);
    std::vector<MODELMESHTRIANGLE> triangles;
    unsigned int corner[3];
    for (unsigned int t = 0; t < c.getTriangleCount(); ++t) {
        if (detail::cornerPoints(points, c.getIndices() + 3 * std::size_t(t), corner))
            triangles.push_back({{corner[0], corner[1], corner[2]}});
    }
    PLib3MFModelMeshObject* mesh = nullptr;
    PLib3MFModelBuildItem* item = nullptr;
    if (lib3mf_createmodel(&made->model) != LIB3MF_OK ||
        lib3mf_model_addmeshobject(made->model, &mesh) != LIB3MF_OK ||
        lib3mf_meshobject_setgeometry(mesh, vertices.data(), static_cast<DWORD>(vertices.size()),
                                      triangles.data(),
                                      static_cast<DWORD>(triangles.size())) != LIB3MF_OK ||
        lib3mf_model_addbuilditem(made->model, mesh, nullptr, &item) != LIB3MF_OK ||
        lib3mf_model_querywriter(made->model, "3mf", &made->writer) != LIB3MF_OK)
        return nullptr;
    lib3mf_release(item);
    lib3mf_release(mesh);
    return made;
}

void BM_Lib3mf(benchmark::State& state) {
    const Cone& c = cone(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::unique_ptr<Lib3mfModel> model = lib3mfModel(c);
    if (!model) {
        state.SkipWithError("lib3mf would not take the mesh");
        return;
    }
    const std::string path = folder().path("lib3mf.3mf");
    for (auto _ : state) {
        if (lib3mf_writer_writetofileutf8(model->writer, path.c_str()) != LIB3MF_OK) {
            state.SkipWithError("lib3mf's writer failed");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(fileSize(path));
}
BENCHMARK(BM_Lib3mf)
    ->Args({360, 180})
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);
#endif

} // namespace
} // namespace cone
