// Windows keeps file names in UTF-16 and hands narrow calls (fopen, _open,
// main's argv) the ANSI code page, which cannot hold most names. The program
// carries every path as UTF-8 and turns it into UTF-16 only at the wide
// call that opens, stats, moves or removes the file. Windows only.
#pragma once

#ifdef _WIN32

#include <string>

namespace cone::detail {

// UTF-8 to UTF-16. False with errno EILSEQ for bytes that are not UTF-8,
// ENOMEM without memory; never throws.
bool widePath(const char* utf8, std::wstring& wide) noexcept;

// UTF-16 (a wide argument or file name) to UTF-8; unpaired surrogates become
// U+FFFD. May throw std::bad_alloc.
std::string utf8Text(const wchar_t* wide);

} // namespace cone::detail

#endif
