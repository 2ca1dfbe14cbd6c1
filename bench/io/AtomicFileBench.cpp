// What replacing a file safely costs per file, on a disk and on tmpfs, for
// a small and a larger file:
//  - AtomicFile's whole protocol: the path walked, an unnamed new file,
//    owner, mode, ACL and attributes carried over, fsync of the file, a
//    name, a swap over the target, fsync of the folder;
//  - the bare minimum that replaces a file at all: create, write, close,
//    rename, no sync;
//  - the two fsyncs alone, timed inside that bare replacement: what the
//    syncs cost (on a disk they wait for the device, on tmpfs they cost
//    nothing), apart from what the rest of the protocol costs.
//
// The disk folder is made beside the program (in the build tree), or below
// CONE_BENCH_DISK_DIR; the tmpfs folder below /dev/shm. A folder that
// cannot be made is skipped.
#include "support/TempFiles.h"
#include <cone/io/AtomicFile.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace cone {

namespace {

enum Place { DISK, TMPFS };

const testsupport::TempDir& folder(Place place) {
    static const testsupport::TempDir disk([] {
        if (const char* base = std::getenv("CONE_BENCH_DISK_DIR"))
            return std::filesystem::path(base);
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path(".") : program.parent_path();
    }());
    static const testsupport::TempDir tmpfs(std::filesystem::path("/dev/shm"));
    return place == DISK ? disk : tmpfs;
}

const std::vector<unsigned char>& payload(std::size_t size) {
    static std::vector<unsigned char> bytes;
    if (bytes.size() != size)
        bytes.assign(size, 'c');
    return bytes;
}

void label(benchmark::State& state, Place place) {
    state.SetLabel(place == DISK ? "disk" : "tmpfs");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(1));
}

void BM_AtomicFileReplace(benchmark::State& state) {
    const Place place = static_cast<Place>(state.range(0));
    const auto& dir = folder(place);
    if (!dir.ok()) {
        state.SkipWithError("no folder there");
        return;
    }
    const std::string path = dir.path("replaced");
    const auto& bytes = payload(static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        AtomicFile file;
        if (!file.open(path.c_str()) || !file.write(bytes.data(), bytes.size()) || !file.commit()) {
            state.SkipWithError(file.errorText());
            return;
        }
    }
    label(state, place);
}

// Create, write, close and rename. With `syncsOnly` the file's fsync
// before the rename and the folder's after it are added, and only they are
// timed: on ext4 a rename over a file starts writing the new one out
// (auto_da_alloc), which makes the whole replacement too noisy to tell the
// syncs' share by a difference.
void bareReplace(benchmark::State& state, bool syncsOnly) {
    const Place place = static_cast<Place>(state.range(0));
    const auto& dir = folder(place);
    if (!dir.ok()) {
        state.SkipWithError("no folder there");
        return;
    }
    const std::string path = dir.path("bare");
    const std::string temporary = dir.path("bare.tmp");
    const auto& bytes = payload(static_cast<std::size_t>(state.range(1)));
    const int folderFd = open(dir.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok =
            fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        const auto start = std::chrono::steady_clock::now();
        ok = ok && (!syncsOnly || fsync(fd) == 0);
        auto synced = std::chrono::steady_clock::now() - start;
        ok = ok && close(fd) == 0 && rename(temporary.c_str(), path.c_str()) == 0;
        const auto folderStart = std::chrono::steady_clock::now();
        ok = ok && (!syncsOnly || fsync(folderFd) == 0);
        synced += std::chrono::steady_clock::now() - folderStart;
        if (!ok) {
            state.SkipWithError("the bare replacement failed");
            break;
        }
        if (syncsOnly)
            state.SetIterationTime(std::chrono::duration<double>(synced).count());
    }
    close(folderFd);
    label(state, place);
}

void BM_BareRename(benchmark::State& state) {
    bareReplace(state, false);
}

void BM_TheTwoFsyncs(benchmark::State& state) {
    bareReplace(state, true);
}

void places(benchmark::internal::Benchmark* b) {
    for (const int place : {DISK, TMPFS})
        for (const int size : {4 << 10, 1 << 20})
            b->Args({place, size});
    b->ArgNames({"place", "bytes"})->Unit(benchmark::kMicrosecond);
}

// Real time: the syncs wait for the disk, which the CPU time would not show.
BENCHMARK(BM_AtomicFileReplace)->Apply(places)->UseRealTime();
BENCHMARK(BM_BareRename)->Apply(places)->UseRealTime();
// A fixed count: with only the syncs timed, a time budget would mean
// millions of files on tmpfs, where they take a microsecond.
BENCHMARK(BM_TheTwoFsyncs)->Apply(places)->UseManualTime()->Iterations(300);

} // namespace

} // namespace cone
