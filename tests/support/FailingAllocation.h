// For test programs that link FailingAllocation.cpp: operator new made to
// throw std::bad_alloc on demand, as it would with the address space used
// up, without touching the process's limits (so it also runs under the
// sanitizers).
#pragma once

namespace testsupport {

// Every allocation through operator new fails while `fail` is set.
void failAllocations(bool fail);
// After the next `skip` allocations, the `count` that follow fail; later ones
// succeed again (none when count is left out).
void failAllocationsAfter(long skip, long count = -1);
// Whether an allocation has failed since the last call of either switch.
bool anAllocationFailed();

} // namespace testsupport
