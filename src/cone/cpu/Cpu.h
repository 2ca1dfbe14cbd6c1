// What the processor can do, for the few paths that a benchmark has shown to
// pay for a build of their own (docs/PERFORMANCE.md lists them and their
// figures). Everything else is plain C++ that the compiler vectorises for
// the build's baseline.
//
// A special path is a function compiled for a wider instruction set with one
// of the CONE_TARGET_* attributes and chosen at run time with the matching
// detect function. Where the compiler, processor or platform has no such
// builds (MSVC, WebAssembly, other processors), and on Windows, whose
// cross-build is only ever run under Wine and so has no figures to earn a
// special path, CONE_X86_PATHS is 0 and only the plain path exists.
//
// The one memory path beside them: large new blocks asked for as huge pages
// where Linux gives them on request (adviseHugePages).
//
// Internal to the libraries and not installed.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define CONE_X86_PATHS 1
#define CONE_TARGET_SSSE3 __attribute__((target("ssse3")))
#else
#define CONE_X86_PATHS 0
#endif

namespace cone {
namespace detail {

inline bool cpuHasSsse3() {
#if CONE_X86_PATHS
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

// A large block that is about to be written for the first time: its whole
// 2 MiB pages asked for as huge pages, so that the first writes fault once
// each 2 MiB instead of each 4 KiB. A hint; nothing changes where the kernel
// declines it, and nothing is done for blocks under 8 MiB or off Linux.
constexpr std::size_t HUGE_PAGE_SIZE = std::size_t(2) << 20;

inline void adviseHugePages(void* block, std::size_t bytes) {
#ifdef __linux__
    if (bytes < 4 * HUGE_PAGE_SIZE)
        return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + HUGE_PAGE_SIZE - 1) & ~(HUGE_PAGE_SIZE - 1);
    const std::uintptr_t end = (start + bytes) & ~(HUGE_PAGE_SIZE - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block, (void)bytes;
#endif
}

} // namespace detail
} // namespace cone
