// The table of names that exist while a file is written (detail/Pending.h)
// and the handler that removes them. Everything the handler touches is a
// fixed slot read through atomics: no lock, no allocation, only calls that
// are async-signal-safe (unlinkat, getpid, sigaction, raise).
#include <cone/io/SignalCleanup.h>
#include <cone/io/detail/Pending.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <cwchar>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cone {

namespace detail {

namespace {

// Free, being filled or emptied by its owner, or holding a name the handler
// may remove.
enum SlotState : int { FREE, BUSY, READY };

// A program writes one or two files at a time; more than this many at once
// are still written, without the cleanup.
constexpr int SLOT_COUNT = 16;

#ifdef _WIN32
constexpr std::size_t PATH_UNITS = 1024;
struct Slot {
    std::atomic<int> state{FREE};
    wchar_t path[PATH_UNITS];
};
#else
// NAME_MAX is 255 on the systems this runs on; a longer name gets no slot.
constexpr std::size_t NAME_BYTES = 256;
struct Slot {
    std::atomic<int> state{FREE};
    pid_t owner = 0;
    int folder = -1;
    char name[NAME_BYTES];
};
#endif

Slot slots[SLOT_COUNT];

int claimSlot() noexcept {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        int expected = FREE;
        if (slots[i].state.compare_exchange_strong(expected, BUSY))
            return i;
    }
    return NO_SLOT;
}

} // namespace

#ifdef _WIN32
int addPending(const wchar_t* path) noexcept {
    const std::size_t length = std::wcslen(path);
    if (length >= PATH_UNITS)
        return NO_SLOT;
    const int slot = claimSlot();
    if (slot == NO_SLOT)
        return NO_SLOT;
    std::wmemcpy(slots[slot].path, path, length + 1);
    slots[slot].state.store(READY);
    return slot;
}
#else
int addPending(int folder, const char* name) noexcept {
    const std::size_t length = std::strlen(name);
    if (length >= NAME_BYTES)
        return NO_SLOT;
    const int slot = claimSlot();
    if (slot == NO_SLOT)
        return NO_SLOT;
    std::memcpy(slots[slot].name, name, length + 1);
    slots[slot].folder = folder;
    slots[slot].owner = getpid();
    slots[slot].state.store(READY);
    return slot;
}
#endif

void removePending(int slot) noexcept {
    if (slot < 0 || slot >= SLOT_COUNT)
        return;
    slots[slot].state.store(BUSY);
    slots[slot].state.store(FREE);
}

void removeAllPending() noexcept {
#ifndef _WIN32
    const pid_t self = getpid();
#endif
    for (Slot& slot : slots) {
        if (slot.state.load() != READY)
            continue;
#ifdef _WIN32
        DeleteFileW(slot.path);
#else
        // A forked child has a copy of the table; the names are its parent's.
        if (slot.owner == self)
            unlinkat(slot.folder, slot.name, 0);
#endif
    }
}

namespace {

#ifdef _WIN32
const int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGBREAK};
#else
const int CLEANUP_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ};

sigset_t cleanupSet() noexcept {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : CLEANUP_SIGNALS)
        sigaddset(&set, signal);
    return set;
}
#endif

void removeAndRaise(int signal) {
    const int savedErrno = errno;
    removeAllPending();
#ifdef _WIN32
    std::signal(signal, SIG_DFL);
#else
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
#endif
    // Blocked until the handler returns, then it ends the program the way
    // the signal would have without us.
    std::raise(signal);
    errno = savedErrno;
}

} // namespace

#ifdef _WIN32
SignalBlock::SignalBlock() noexcept {}
SignalBlock::~SignalBlock() {}
#else
SignalBlock::SignalBlock() noexcept {
    const sigset_t set = cleanupSet();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}
SignalBlock::~SignalBlock() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}
#endif

} // namespace detail

void cleanUpOnSignals() noexcept {
    for (const int signal : detail::CLEANUP_SIGNALS) {
#ifdef _WIN32
        const auto previous = std::signal(signal, detail::removeAndRaise);
        if (previous == SIG_IGN)
            std::signal(signal, SIG_IGN);
#else
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = detail::removeAndRaise;
        // The other cleanup signals wait while one is handled, so that the
        // names are removed once and the first signal is the one that ends
        // the program.
        action.sa_mask = detail::cleanupSet();
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
#endif
    }
}

} // namespace cone
