/*
 * Sends both log functions through one helper that takes the stream.
 */
#include "app/Console.h"

#include <cstdio>

namespace {

void writeLine(std::FILE* stream, const std::string& text) {
    // Written by length, so a null character inside does not cut it.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void printLine(const std::string& text) {
    writeLine(stdout, text);
}

void printErrorLine(const std::string& text) {
    writeLine(stderr, text);
}
