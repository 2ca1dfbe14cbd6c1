// rand_s, which draws on the system's generator, is declared only when this
// comes before the first C library header.
#if defined(_WIN32) && !defined(_CRT_RAND_S)
#define _CRT_RAND_S
#endif
#include <cone/io/detail/TemporaryName.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#if defined(_WIN32)
#include <cstdlib>
#include <process.h>
#else
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif
#endif

namespace cone::detail {

namespace {

// There are 32 letters, and 256 is a multiple of 32, so the remainder of a random byte picks each
// letter equally often.
const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz234567";
const char SUFFIX[] = ".tmp";

// Any source that fills the buffer, false when none answers.
bool systemRandom(unsigned char* bytes, std::size_t count) noexcept {
#if defined(_WIN32)
    // Each call yields four bytes, lowest first. The inner bound stops a last partial group at the
    // buffer's end: for a count of 6, the second call supplies only two.
    for (std::size_t i = 0; i < count; i += 4) {
        unsigned int value = 0;
        if (rand_s(&value) != 0)
            return false;
        for (std::size_t k = 0; k < 4 && i + k < count; ++k)
            bytes[i + k] = static_cast<unsigned char>(value >> (8 * k));
    }
    return true;
#else
#if defined(__linux__)
    std::size_t got = 0;
    // getrandom may deliver less than asked or be interrupted by a signal, so the loop resumes
    // after the bytes already held. Any other failure falls through to /dev/urandom, which fills
    // the buffer again from its start.
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got == count)
        return true;
#endif
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, bytes + done, count - done);
        // End of file counts as failure too, since retrying a read that returns 0 would never end.
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == count;
#endif
}

std::uint64_t mix(std::uint64_t x) noexcept {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

void randomBytes(unsigned char* bytes, std::size_t count) noexcept {
    if (systemRandom(bytes, count))
        return;
    static std::atomic<std::uint64_t> counter{0};
#ifdef _WIN32
    const std::uint64_t process = static_cast<std::uint64_t>(_getpid());
#else
    const std::uint64_t process = static_cast<std::uint64_t>(getpid());
#endif
    // The counter separates calls that see the same clock value within one process, and the
    // process number separates processes.
    std::uint64_t state =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (process << 32) ^ counter.fetch_add(1) ^ reinterpret_cast<std::uintptr_t>(&counter);
    // Each output becomes the next input, so every byte comes from a newly mixed state.
    for (std::size_t i = 0; i < count; ++i) {
        state = mix(state);
        bytes[i] = static_cast<unsigned char>(state);
    }
}

std::string temporaryName(const std::string& target, std::size_t nameLimit) {
    unsigned char random[RANDOM_LETTERS];
    randomBytes(random, sizeof random);
    std::string tail = ".";
    for (const unsigned char byte : random)
        tail += LETTERS[byte % 32];
    tail += SUFFIX;

    // The tail is 21 bytes: a dot, 16 letters and ".tmp". At a limit of 21 or less the target's
    // part and the dot are dropped; a limit of 12 leaves 11 random letters.
    if (nameLimit <= tail.size()) // a file system with very short names
        return tail.substr(1, nameLimit > 1 ? nameLimit - 1 : 1);
    // The early return above keeps this subtraction from wrapping. A limit of 255 leaves 234 bytes
    // for the target's part.
    std::size_t keep =
        target.size() < nameLimit - tail.size() ? target.size() : nameLimit - tail.size();
    // Back off UTF-8 continuation bytes, so that no character is cut in two.
    if (keep < target.size())
        while (keep > 0 && (static_cast<unsigned char>(target[keep]) & 0xc0) == 0x80)
            --keep;
    return target.substr(0, keep) + tail;
}

} // namespace cone::detail
