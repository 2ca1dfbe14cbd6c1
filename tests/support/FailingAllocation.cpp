// Replaces the global operator new and delete of the program it is linked
// into. Apart from the switch they are plain malloc and free; a file of its
// own, so that no caller sees the definitions inlined next to its own
// new-expressions.
#include "support/FailingAllocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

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

void* operator new(std::size_t size) {
    if (allowed == 0 && failing != 0) {
        failed = true;
        if (failing > 0 && --failing == 0)
            allowed = -1;
        throw std::bad_alloc();
    }
    if (allowed > 0)
        --allowed;
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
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
