// Reading speed of the BMP reader against stb_image on the same files.
//
// The files are 24-bit, bottom-up (the usual BMP row order, so the reader
// flips), written once per run with Bmp::write into a fresh temporary folder
// that is removed at exit. Throughput counts the decoded image bytes
// (width * height * 3) per iteration, the same for both readers.
//
// BM_SwapCopy/<variant>/<side> times each build of the reader's red/blue copy
// on one picture's pixels, the plain one first, so that a special build shows
// beside the plain one in the same run what it earns (docs/PERFORMANCE.md).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <cone/image/Bmp.h>
#include <cone/image/detail/SwapCopy.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cone {

namespace {

class BenchFiles {
public:
    ~BenchFiles() {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

    // The path of a side x side picture, written on first use; empty on failure.
    const std::string& path(int side) {
        auto found = paths.find(side);
        if (found != paths.end())
            return found->second;
        std::string& path = paths[side];
        if (folder.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "bmp-bench-XXXXXX");
            if (mkdtemp(pattern.data()) == nullptr)
                return path;
            folder = pattern;
        }
        std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * side * 3);
        std::uint32_t state = 12345u;
        for (unsigned char& byte : rgb) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(state >> 24);
        }
        const std::string file = folder + "/rgb" + std::to_string(side) + ".bmp";
        Bmp writer;
        if (writer.write(file.c_str(), side, side, 3, rgb.data()))
            path = file;
        return path;
    }

private:
    std::string folder;
    std::map<int, std::string> paths;
};

BenchFiles& files() {
    static BenchFiles instance;
    return instance;
}

void setThroughput(benchmark::State& state, int side) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 3);
}

void BM_BmpRead(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string& path = files().path(side);
    if (path.empty()) {
        state.SkipWithError("could not write the input file");
        return;
    }
    for (auto _ : state) {
        Bmp bmp;
        if (!bmp.read(path.c_str())) {
            state.SkipWithError(bmp.errorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(bmp.rgbPixels());
    }
    setThroughput(state, side);
}

void BM_StbLoad(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string& path = files().path(side);
    if (path.empty()) {
        state.SkipWithError("could not write the input file");
        return;
    }
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
        if (pixels == nullptr) {
            state.SkipWithError("stbi_load failed");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    setThroughput(state, side);
}

// The span decoder over a file already in memory: the reader's cost without
// the file system.
void BM_BmpDecodeFromMemory(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string& path = files().path(side);
    std::vector<unsigned char> bytes;
    if (std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        bytes.resize(static_cast<std::size_t>(std::filesystem::file_size(path)));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    for (auto _ : state) {
        Bmp bmp;
        if (!bmp.decode(bytes.data(), bytes.size())) {
            state.SkipWithError(bmp.errorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(bmp.rgbPixels());
    }
    setThroughput(state, side);
}

void BM_SwapCopy(benchmark::State& state, detail::SwapCopy copy) {
    const int side = static_cast<int>(state.range(0));
    const std::size_t pixelCount = static_cast<std::size_t>(side) * side;
    const std::vector<unsigned char> src(pixelCount * 3, 0x5A);
    std::vector<unsigned char> dst(pixelCount * 3);
    for (auto _ : state) {
        copy(dst.data(), src.data(), pixelCount);
        benchmark::ClobberMemory();
    }
    setThroughput(state, side);
}

const bool SWAP_COPIES_REGISTERED = [] {
    for (const detail::SwapCopyVariant& variant : detail::swapCopyVariants()) {
        benchmark::RegisterBenchmark((std::string("BM_SwapCopy/") + variant.name).c_str(),
                                     BM_SwapCopy, variant.copy3)
            ->Arg(512)
            ->Arg(4096)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

BENCHMARK(BM_BmpRead)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StbLoad)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BmpDecodeFromMemory)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace cone
