// A cone asked for the largest counts under a real address-space limit, as
// the program would meet it: in a forked child with setrlimit, so POSIX
// only, and a native process (label native, left out under Node.js).
#include "ConeTestSupport.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <climits>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define CONE_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONE_TEST_UNDER_ASAN 1
#endif
#endif

namespace cone {

namespace {

using conetest::ConeState;

// The largest counts under a real address-space limit, as the program would
// meet them. AddressSanitizer needs the address space for its shadow memory,
// so this runs only without it.
TEST(ConeOutOfMemory, LargestCountsUnderAnAddressSpaceLimitChangeNothing) {
#if defined(CONE_TEST_UNDER_ASAN)
    GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room";
#else
    const int status = testsupport::inChild([] {
        Cone cone(1.0f, 2.0f, 36, 18, true, 2);
        const ConeState before = ConeState::of(cone);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 300u << 20;
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 10;
        try {
            cone.setStackCount(INT_MAX);
            if (!ConeState::of(cone).equals(before, true))
                return 11;
            cone.setSectorCount(INT_MAX);
            if (!ConeState::of(cone).equals(before, true))
                return 12;
            // Still whole and usable.
            cone.setStackCount(5);
            if (!ConeState::of(cone).equals(ConeState::of(Cone(1.0f, 2.0f, 36, 5, true, 2)), false))
                return 13;
            const Cone huge(1.0f, 2.0f, INT_MAX, INT_MAX, true, 2);
            if (!ConeState::of(huge).equals(ConeState::of(Cone(1.0f, 1.0f, 3, 1, true, 3)), false))
                return 14;
        } catch (...) {
            return 15;
        }
        return 0;
    });
    EXPECT_EQ(0, status) << "10 setrlimit, 11 setStackCount changed the cone, 12 setSectorCount "
                            "changed it, 13 a later change failed, 14 the constructor gave "
                            "no start cone, 15 an exception";
#endif
}

} // namespace

} // namespace cone
