// Fuzzers bring their own seeds. Started with CONE_FUZZ_SEEDS naming a
// folder, a fuzzer writes its seed files there and exits instead of fuzzing;
// tests/run_fuzzer.sh does that into a fresh corpus folder before each run.
// Call it from LLVMFuzzerInitialize.
#pragma once

#include "support/TempFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

struct FuzzSeed {
    std::string name;
    std::string bytes;
};

// Writes `seeds`, then copies every regular file below `copyFrom` (when
// given), and exits: status 0 when everything was written, 1 otherwise.
// Does nothing when CONE_FUZZ_SEEDS is not set.
inline void writeSeedsIfAsked(const std::vector<FuzzSeed>& seeds,
                              const std::string& copyFrom = std::string()) {
    const char* folder = std::getenv("CONE_FUZZ_SEEDS");
    if (folder == nullptr)
        return;
    namespace fs = std::filesystem;
    for (const FuzzSeed& seed : seeds) {
        if (!writeFile(std::string(folder) + "/" + seed.name,
                       Bytes(seed.bytes.begin(), seed.bytes.end())))
            std::exit(1);
    }
    if (!copyFrom.empty()) {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(copyFrom, error)) {
            if (!entry.is_regular_file())
                continue;
            // Folder names become part of the file name, so equal names in
            // different folders stay apart.
            std::string name = fs::relative(entry.path(), copyFrom).string();
            for (char& c : name)
                c = c == '/' ? '-' : c;
            if (!fs::copy_file(entry.path(), fs::path(folder) / name, error))
                std::exit(1);
        }
        if (error)
            std::exit(1);
    }
    std::exit(0);
}

} // namespace testsupport
