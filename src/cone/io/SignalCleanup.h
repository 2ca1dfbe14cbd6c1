// Leaving no half-written file behind when the program is told to stop.
//
// A file that AtomicFile writes has no name at all on Linux file systems
// that offer unnamed files (O_TMPFILE) until its last byte is out, so even
// SIGKILL leaves nothing. Elsewhere, and for the instant between naming it
// and renaming it over the target, it has a name beside the target: a
// program that installs this cleanup removes those names when SIGHUP,
// SIGINT, SIGQUIT, SIGTERM or SIGXFSZ (a write past the file size limit)
// arrives, then restores the signal's default action and raises it again,
// so that the exit status still tells which signal ended the program.
// Signals ignored when the program started (nohup, a shell's trap "")
// stay ignored. On Windows it covers SIGINT, SIGTERM and SIGBREAK.
#pragma once

#include <cone/io/Export.h>

namespace cone {

// Call once, early in main, before any file is written. A program that has
// handlers of its own for these signals should not call it.
CONE_IO_EXPORT void cleanUpOnSignals() noexcept;

} // namespace cone
