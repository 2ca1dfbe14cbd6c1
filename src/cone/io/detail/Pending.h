// The names a file being written has in its folder, kept where a signal
// handler can reach them without taking a lock or allocating: a fixed table
// of slots, each claimed by one AtomicFile for as long as its name exists.
// SignalCleanup.cpp owns the table and the handler.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace cone::detail {

// Slot numbers run from 0; NO_SLOT when none was free (the file is then
// written all the same, but a signal could leave it behind).
constexpr int NO_SLOT = -1;

#ifdef _WIN32
// `path` is copied; a longer path than a slot holds gets no slot.
int addPending(const wchar_t* path) noexcept;
#else
// `name` in the folder open as `folder`, which must stay open until the
// slot is removed. Names longer than a folder entry can be get no slot.
int addPending(int folder, const char* name) noexcept;
#endif
void removePending(int slot) noexcept;

// Removes every name still in the table (those of this process only, not a
// forked child's copy). Async-signal-safe.
void removeAllPending() noexcept;

// Keeps the cleanup signals away from this thread while a name is created
// and entered in the table, so that no signal can fall between the two.
class SignalBlock {
public:
    SignalBlock() noexcept;
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
#ifndef _WIN32
    sigset_t saved_;
#endif
};

} // namespace cone::detail
