// What the mesh file benchmarks share: a private folder on tmpfs where there
// is one (removed at exit with what is in it), a file's size, and the
// fastest of a benchmark's repetitions.
#pragma once

#include "support/TempFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace cone {
namespace benchfiles {

inline const testsupport::TempDir& folder() {
    static const testsupport::TempDir instance([] {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error)
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::temp_directory_path();
    }());
    return instance;
}

inline std::uintmax_t fileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// With --benchmark_repetitions, the fastest run is the one least disturbed
// by other work on the machine.
inline double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}

} // namespace benchfiles
} // namespace cone
