// Files for tests and benchmarks: a temporary folder that removes itself with everything
// in it, and whole-file reads and writes. Paths are UTF-8 strings, also on
// Windows, where they are opened through the wide-character calls.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

class TempDir {
public:
    // In the system's temporary folder, or below `base` (a tmpfs such as
    // /dev/shm, for benchmarks that should not measure a disk).
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
#ifdef _WIN32
        // No mkdtemp: a random name, taken only if nobody has it yet.
        std::random_device seed;
        for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("cone-test-" + std::to_string(seed()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                folder = candidate.u8string();
        }
#else
        std::string pattern = (base / "cone-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            folder = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(std::filesystem::u8path(folder), ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const {
        return !folder.empty();
    }
    const std::string& root() const {
        return folder;
    }
    // Without a folder the names lead into one that does not exist, so that a
    // test that did not check ok() fails instead of writing below "/".
    std::string path(const std::string& name) const {
        return (ok() ? folder : std::string("/nonexistent-cone-test-folder")) + "/" + name;
    }

private:
    std::string folder;
};

// The names in `folder`, sorted: what a test expects to be left there.
inline std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(folder), error))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::FILE* openFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(std::filesystem::u8path(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

inline bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::u8path(path), error);
}

inline Bytes readFile(const std::string& path) {
    Bytes bytes;
    if (std::FILE* file = openFile(path, "rb")) {
        unsigned char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    return bytes;
}

inline bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = openFile(path, "wb");
    if (file == nullptr)
        return false;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace testsupport
