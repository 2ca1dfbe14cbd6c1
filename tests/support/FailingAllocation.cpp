// Replaces the global operator new and delete of the program it is linked
// into. Apart from the switch they are plain malloc and free; a file of its
// own, so that no caller sees the definitions inlined next to its own
// new-expressions.
#include "support/FailingAllocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

bool failing = false;

} // namespace

void testsupport::failAllocations(bool fail) {
    failing = fail;
}

void* operator new(std::size_t size) {
    if (!failing) {
        if (void* p = std::malloc(size != 0 ? size : 1))
            return p;
    }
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
