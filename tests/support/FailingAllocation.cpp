// Replaces the global operator new and delete of the program it is linked
// into. Apart from the switch they are plain malloc and free; a file of its
// own, so that no caller sees the definitions inlined next to its own
// new-expressions.
#include "support/FailingAllocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

// Allocations left before they start failing (negative: none fail), and
// how many then fail (negative: all).
long allowed = -1;
long failing = -1;
bool failed = false;

} // namespace

void testsupport::failAllocations(bool fail) {
    failAllocationsAfter(fail ? 0 : -1);
}

void testsupport::failAllocationsAfter(long skip, long count) {
    allowed = skip;
    failing = count;
    failed = false;
}

bool testsupport::anAllocationFailed() {
    return failed;
}

namespace {

// Counts one allocation and throws when it is one of those to fail.
void countAllocation() {
    if (allowed == 0 && failing != 0) {
        failed = true;
        if (failing > 0 && --failing == 0)
            allowed = -1;
        throw std::bad_alloc();
    }
    if (allowed > 0)
        --allowed;
}

} // namespace

void* operator new(std::size_t size) {
    countAllocation();
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The over-aligned forms (the cone's arrays start on cache lines) fail the
// same way; their blocks go back through the matching deletes below.
void* operator new(std::size_t size, std::align_val_t alignment) {
    countAllocation();
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
#ifdef _WIN32
    if (void* p = _aligned_malloc(rounded != 0 ? rounded : align, align))
        return p;
#else
    if (void* p = std::aligned_alloc(align, rounded != 0 ? rounded : align))
        return p;
#endif
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}

void operator delete(void* p, std::align_val_t) noexcept {
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

void operator delete[](void* p, std::align_val_t alignment) noexcept {
    operator delete(p, alignment);
}

void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept {
    operator delete(p, alignment);
}

void operator delete[](void* p, std::size_t, std::align_val_t alignment) noexcept {
    operator delete(p, alignment);
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
