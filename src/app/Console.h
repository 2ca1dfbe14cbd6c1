// The program's log on standard output, through C stdio: every line whole,
// ending with a newline and flushed at once. The program links no iostreams:
// in the browser build they would be most of the download.
#pragma once

#include <string>

// `text` and a newline on standard output, flushed.
void printLine(const std::string& text);

// `text` and a newline on standard error.
void printErrorLine(const std::string& text);
