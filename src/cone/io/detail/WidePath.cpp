/*
 * Converts zero-terminated text between UTF-8 and UTF-16, calling the system twice each way: first
 * to measure, then to fill a string of that size.
 */
#include <cone/io/detail/WidePath.h>

#ifdef _WIN32

#include <cerrno>
#include <new>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace cone::detail {

bool widePath(const char* utf8, std::wstring& wide) noexcept {
    // -1: the terminator is converted too, so the counts include it.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    // Even empty text counts 1 for its terminator, so 0 means failure.
    if (length <= 0) {
        errno = EILSEQ;
        return false;
    }
    // An exception leaving a noexcept function would end the program.
    try {
        wide.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), length);
    // Drops the converted terminator: "abc" measures 4 and ends with size 3.
    wide.resize(static_cast<std::size_t>(length - 1));
    return true;
}

// Empty input and a failed conversion both give an empty string.
std::string utf8Text(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

} // namespace cone::detail

#endif
