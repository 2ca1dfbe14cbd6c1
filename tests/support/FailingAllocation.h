// For test programs that link FailingAllocation.cpp: a switch that makes
// every allocation through operator new throw std::bad_alloc, as it would
// with the address space used up, without touching the process's limits.
#pragma once

namespace testsupport {

void failAllocations(bool fail);

} // namespace testsupport
