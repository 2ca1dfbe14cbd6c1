// Cone generation speed, each beside its floor in the same binary:
//  - regeneration of an existing cone (what every setter and Space does),
//    smooth and flat at three sizes, against BM_WriteFloor: the same bytes
//    memset into storage kept from one iteration to the next;
//  - a new cone (its arrays allocated, generated and freed) against
//    BM_TouchBaseline: fresh arrays of the same sizes, each memset once,
//    asked for as huge pages as the cone's are (BM_TouchBaselinePlain
//    without);
//  - the Space step of the program (two setStackCount calls at the default
//    size);
//  - a frustum wedge with tangents, regenerated (setShape), and a hollow
//    one with every part.
//
// Counters: "per_vertex" is time per generated vertex; bytes_per_second
// counts every byte written into the cone's arrays.
#include <cone/cpu/Cpu.h>
#include <cone/geometry/Cone.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace cone {

namespace {

// With --benchmark_repetitions, the fastest run is the one least disturbed
// by other work on the machine.
double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}

struct MeshSize {
    long long vertices;
    long long floats;  // positions, normals, texture coordinates, interleaved, tangents
    long long indices; // triangle and line indices
    long long bytes() const { return 4 * (floats + indices); }
};

MeshSize meshSize(long long n, long long m, bool smooth) {
    const long long v = smooth ? (m + 1) * (n + 1) + n + 1 : 4 * n * m + n + 1;
    return {v, 16 * v, (6 * n * m + 3 * n) + (4 * n * m + 2 * n)};
}

void setCounters(benchmark::State& state, const MeshSize& size) {
    state.counters["per_vertex"] = benchmark::Counter(
        static_cast<double>(size.vertices),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size.bytes());
}

// Regenerates an existing cone, as every parameter change does.
void generate(benchmark::State& state, bool smooth) {
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    Cone cone(1.0f, 2.0f, n, m, smooth, 2);
    for (auto _ : state) {
        cone.setParameters(1.0f, 2.0f, n, m, smooth, 2);
        benchmark::DoNotOptimize(cone.getInterleavedVertices());
        benchmark::ClobberMemory();
    }
    setCounters(state, meshSize(n, m, smooth));
}

void BM_GenerateSmooth(benchmark::State& state) {
    generate(state, true);
}
void BM_GenerateFlat(benchmark::State& state) {
    generate(state, false);
}

BENCHMARK(BM_GenerateSmooth)
    ->Args({36, 18})
    ->Args({360, 180})
    ->Args({2000, 1000})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateFlat)
    ->Args({36, 18})
    ->Args({360, 180})
    ->Args({2000, 1000})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// A frustum wedge (top radius 0.5, 270 degrees) with tangents and every
// part, regenerated through setShape, with `wall` (0 for a solid).
void generateWedge(benchmark::State& state, float wall) {
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    const bool smooth = state.range(2) != 0;
    ConeShape shape;
    shape.topRadius = 0.5f;
    shape.sweepDegrees = 270.0f;
    shape.wallThickness = wall;
    shape.tangents = true;
    Cone cone(1.0f, 2.0f, n, m, smooth, 2, shape);
    for (auto _ : state) {
        cone.setShape(shape);
        benchmark::DoNotOptimize(cone.getInterleavedVertices());
        benchmark::ClobberMemory();
    }
    const long long v = cone.getVertexCount();
    setCounters(state, {v, 20 * v, cone.getIndexCount() + cone.getLineIndexCount()});
}

// The shape's own parts (cut faces, tangents, no negative zero) beside the
// right cone's rows of the same sizes.
void BM_GenerateFrustumWedge(benchmark::State& state) {
    generateWedge(state, 0.0f);
}
BENCHMARK(BM_GenerateFrustumWedge)
    ->ArgNames({"sectors", "stacks", "smooth"})
    ->Args({36, 18, 1})
    ->Args({36, 18, 0})
    ->Args({360, 180, 1})
    ->Args({360, 180, 0})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// Hollow, every part: outer and inner sides, floor and lid, base and top,
// the walled cut faces.
void BM_GenerateHollowWedge(benchmark::State& state) {
    generateWedge(state, 0.1f);
}
BENCHMARK(BM_GenerateHollowWedge)
    ->ArgNames({"sectors", "stacks", "smooth"})
    ->Args({360, 180, 1})
    ->Args({360, 180, 0})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// One Space press: the next stack count (18 wraps to 1) on both cones.
void BM_SpaceStep(benchmark::State& state) {
    Cone flat(1.0f, 2.0f, 36, 18, false, 2);
    Cone smooth(1.0f, 2.0f, 36, 18, true, 2);
    long long vertices = 0;
    for (auto _ : state) {
        const int next = flat.getStackCount() % 18 + 1;
        flat.setStackCount(next);
        smooth.setStackCount(next);
        vertices += flat.getVertexCount() + smooth.getVertexCount();
        benchmark::DoNotOptimize(smooth.getInterleavedVertices());
        benchmark::ClobberMemory();
    }
    state.counters["per_vertex"] = benchmark::Counter(
        static_cast<double>(vertices), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpaceStep)->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

// The cone's six arrays at the element counts of one mesh: four of floats
// (positions, normals, texture coordinates, interleaved records) and two of
// indices (triangles, lines).
struct ArraySizes {
    long long floats[4];
    long long indices[2];
};

ArraySizes arraySizes(long long n, long long m, bool smooth) {
    const long long v = meshSize(n, m, smooth).vertices;
    return {{3 * v, 3 * v, 2 * v, 8 * v}, {6 * n * m + 3 * n, 4 * n * m + 2 * n}};
}

// The six arrays, each allocated on first use, then `byte` written over
// every element of each, one memset an array.
struct MeshArrays {
    std::unique_ptr<float[]> floats[4];
    std::unique_ptr<unsigned int[]> indices[2];

    // `hugePages`: new arrays asked for as huge pages, as the cone's are.
    void fill(const ArraySizes& sizes, int byte, bool hugePages = false) {
        for (int a = 0; a < 4; ++a) {
            if (!floats[a]) {
                floats[a].reset(new float[sizes.floats[a]]);
                if (hugePages)
                    detail::adviseHugePages(floats[a].get(), sizes.floats[a] * sizeof(float));
            }
            std::memset(floats[a].get(), byte, sizes.floats[a] * sizeof(float));
            benchmark::DoNotOptimize(floats[a].get());
        }
        for (int a = 0; a < 2; ++a) {
            if (!indices[a]) {
                indices[a].reset(new unsigned int[sizes.indices[a]]);
                if (hugePages)
                    detail::adviseHugePages(indices[a].get(),
                                            sizes.indices[a] * sizeof(unsigned int));
            }
            std::memset(indices[a].get(), byte, sizes.indices[a] * sizeof(unsigned int));
            benchmark::DoNotOptimize(indices[a].get());
        }
        benchmark::ClobberMemory();
    }
};

// The cones these floors stand beside: 360 x 180 and 2000 x 1000 in both
// shadings (BM_WriteFloor also 36 x 18).
void largeCones(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"sectors", "stacks", "smooth"});
    for (int smooth : {1, 0})
        benchmark->Args({360, 180, smooth});
    for (int smooth : {1, 0})
        benchmark->Args({2000, 1000, smooth});
}

// The floor of a regeneration: the same bytes written into the same kept
// storage, one memset per array, nothing computed.
void BM_WriteFloor(benchmark::State& state) {
    const long long n = state.range(0);
    const long long m = state.range(1);
    const bool smooth = state.range(2) != 0;
    const ArraySizes sizes = arraySizes(n, m, smooth);
    MeshArrays arrays;
    arrays.fill(sizes, 0);
    for (auto _ : state)
        arrays.fill(sizes, 1);
    setCounters(state, meshSize(n, m, smooth));
}
BENCHMARK(BM_WriteFloor)
    ->Args({36, 18, 1})
    ->Args({36, 18, 0})
    ->Apply(largeCones)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// A new cone: its arrays allocated and generated, then freed.
void BM_NewCone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    const bool smooth = state.range(2) != 0;
    for (auto _ : state) {
        const Cone cone(1.0f, 2.0f, n, m, smooth, 2);
        benchmark::DoNotOptimize(cone.getInterleavedVertices());
        benchmark::ClobberMemory();
    }
    setCounters(state, meshSize(n, m, smooth));
}
BENCHMARK(BM_NewCone)
    ->Apply(largeCones)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// The floor of a new cone: fresh arrays of the same sizes, each written once
// and freed; asked for as huge pages as the cone's are, and (Plain) without,
// which shows what the hint earns.
void touch(benchmark::State& state, bool hugePages) {
    const long long n = state.range(0);
    const long long m = state.range(1);
    const bool smooth = state.range(2) != 0;
    const ArraySizes sizes = arraySizes(n, m, smooth);
    for (auto _ : state) {
        MeshArrays arrays;
        arrays.fill(sizes, 1, hugePages);
    }
    setCounters(state, meshSize(n, m, smooth));
}
void BM_TouchBaseline(benchmark::State& state) {
    touch(state, true);
}
void BM_TouchBaselinePlain(benchmark::State& state) {
    touch(state, false);
}
BENCHMARK(BM_TouchBaseline)
    ->Apply(largeCones)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchBaselinePlain)
    ->Apply(largeCones)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace cone
