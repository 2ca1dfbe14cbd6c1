// Cone generation speed: regeneration of smooth and flat cones at three
// sizes, the Space step of the program (two setStackCount calls at the
// default size), and a baseline that only allocates and touches as many
// bytes as the largest mesh, which bounds what any generator can reach once
// the arrays no longer fit the allocator's reused memory.
//
// Counters: "per_vertex" is time per generated vertex; bytes_per_second
// counts every byte written into the cone's arrays.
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
    long long floats;  // positions, normals, texture coordinates, interleaved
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

// Fresh arrays of the same sizes as one generated mesh, each written once.
void BM_TouchBaseline(benchmark::State& state) {
    const bool smooth = state.range(2) != 0;
    const long long n = state.range(0);
    const long long m = state.range(1);
    const MeshSize size = meshSize(n, m, smooth);
    const long long v = size.vertices;
    const long long floatCounts[4] = {3 * v, 3 * v, 2 * v, 8 * v};
    const long long indexCounts[2] = {6 * n * m + 3 * n, 4 * n * m + 2 * n};
    for (auto _ : state) {
        std::unique_ptr<float[]> floats[4];
        std::unique_ptr<unsigned int[]> indices[2];
        for (int a = 0; a < 4; ++a) {
            floats[a].reset(new float[floatCounts[a]]);
            std::memset(floats[a].get(), 1, floatCounts[a] * sizeof(float));
            benchmark::DoNotOptimize(floats[a].get());
        }
        for (int a = 0; a < 2; ++a) {
            indices[a].reset(new unsigned int[indexCounts[a]]);
            std::memset(indices[a].get(), 1, indexCounts[a] * sizeof(unsigned int));
            benchmark::DoNotOptimize(indices[a].get());
        }
        benchmark::ClobberMemory();
    }
    setCounters(state, size);
}
BENCHMARK(BM_TouchBaseline)
    ->ArgNames({"sectors", "stacks", "smooth"})
    ->Args({2000, 1000, 1})
    ->Args({2000, 1000, 0})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace cone
