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
// Internal to the libraries and not installed.
#pragma once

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

} // namespace detail
} // namespace cone
