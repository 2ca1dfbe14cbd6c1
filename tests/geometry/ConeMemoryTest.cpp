// Regeneration when memory runs out: the cone stays exactly as it was -
// parameters, counts, every array's bytes and address - and no exception
// leaves it. Failures are made two ways: operator new failing at each
// allocation a setter makes in turn (support/FailingAllocation.cpp, so that
// every point of failure is reached, under the sanitizers too), and a real
// address-space limit in a forked child (POSIX only).
#include "ConeTestSupport.h"
#include "support/FailingAllocation.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#ifndef _WIN32
#include "support/ChildProcess.h"

#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CONE_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONE_TEST_UNDER_ASAN 1
#endif
#endif

namespace cone {

namespace {

using conetest::ArrayAddresses;
using conetest::MeshSnapshot;
using conetest::Parameters;
using conetest::sameMesh;

// Everything a caller can see of a cone.
struct ConeState {
    Parameters parameters;
    unsigned int vertexCount;
    unsigned int indexCount;
    unsigned int lineIndexCount;
    MeshSnapshot mesh;
    ArrayAddresses addresses;

    static ConeState of(const Cone& cone) {
        return {Parameters::of(cone),     cone.getVertexCount(),  cone.getIndexCount(),
                cone.getLineIndexCount(), MeshSnapshot::of(cone), ArrayAddresses::of(cone)};
    }
    // Equal as a caller sees it; `sameArrays` also asks for the same storage.
    bool equals(const ConeState& o, bool sameArrays) const {
        return parameters == o.parameters && vertexCount == o.vertexCount &&
               indexCount == o.indexCount && lineIndexCount == o.lineIndexCount &&
               sameMesh(mesh, o.mesh) && (!sameArrays || addresses == o.addresses);
    }
};

struct Change {
    const char* name;
    std::function<void(Cone&)> apply;
};

const Change CHANGES[] = {
    {"more stacks", [](Cone& c) { c.setStackCount(5); }},
    {"more sectors, a new unit circle", [](Cone& c) { c.setSectorCount(40); }},
    {"other shading", [](Cone& c) { c.setSmoothShading(!c.getSmoothShading()); }},
    {"radius", [](Cone& c) { c.setBaseRadius(3.0f); }},
    {"all parameters", [](Cone& c) { c.setParameters(2.0f, 3.0f, 24, 7, true, 1); }},
};

TEST(ConeOutOfMemory, EveryFailedAllocationLeavesTheConeAsItWas) {
    for (const Change& change : CHANGES) {
        for (const bool smooth : {true, false}) {
            // A new cone, and one whose storage a regeneration has already
            // refilled in place.
            for (const bool regenerated : {false, true}) {
                SCOPED_TRACE(std::string(change.name) + (smooth ? ", smooth" : ", flat") +
                             (regenerated ? ", regenerated before" : ", new"));
                const auto makeCone = [&] {
                    Cone cone(1.0f, 2.0f, 36, 18, smooth, 2);
                    if (regenerated) {
                        cone.setStackCount(17);
                        cone.setStackCount(18);
                    }
                    return cone;
                };
                Cone expected = makeCone();
                change.apply(expected);
                const ConeState after = ConeState::of(expected);

                bool succeeded = false;
                // Allocations the change makes, each made to fail once.
                long failurePoints = 0;
                for (long allowed = 0; !succeeded && allowed < 100; ++allowed) {
                    SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
                    Cone cone = makeCone();
                    const ConeState before = ConeState::of(cone);
                    bool threw = false;
                    testsupport::failAllocationsAfter(allowed, 1);
                    try {
                        change.apply(cone);
                    } catch (...) {
                        threw = true;
                    }
                    const bool failed = testsupport::anAllocationFailed();
                    testsupport::failAllocations(false);
                    ASSERT_FALSE(threw);
                    if (failed) {
                        ++failurePoints;
                        // Unchanged - or changed completely, when only the
                        // allocation that would have given memory back failed.
                        const ConeState state = ConeState::of(cone);
                        ASSERT_TRUE(state.equals(before, true) || state.equals(after, false));
                    } else {
                        ASSERT_TRUE(ConeState::of(cone).equals(after, false));
                        succeeded = true;
                    }
                }
                EXPECT_TRUE(succeeded);
                // Every change allocates; none failing would mean the
                // failures were never made and the loop showed nothing.
                EXPECT_GT(failurePoints, 0);
            }
        }
    }
}

// A constructor that cannot build the requested mesh still gives a whole
// cone: the start values' mesh when one allocation fails, no vertices at all
// when every later one fails too.
TEST(ConeOutOfMemory, AConstructorWithoutMemoryGivesTheStartCone) {
    const ConeState startState = ConeState::of(Cone(1.0f, 1.0f, 3, 1, true, 3));
    for (const long failing : {1L, -1L}) {
        SCOPED_TRACE(failing == 1 ? "one allocation fails" : "all later allocations fail");
        bool built = false;
        bool sawFailure = false;
        for (long allowed = 0; !built && allowed < 100; ++allowed) {
            SCOPED_TRACE("from allocation " + std::to_string(allowed));
            bool threw = false;
            testsupport::failAllocationsAfter(allowed, failing);
            try {
                const Cone cone(1.0f, 2.0f, 36, 18, true, 2);
                const bool failed = testsupport::anAllocationFailed();
                testsupport::failAllocations(false);
                sawFailure = sawFailure || failed;
                if (!failed) {
                    EXPECT_EQ(36, cone.getSectorCount());
                    built = true;
                } else if (failing == 1) {
                    EXPECT_TRUE(ConeState::of(cone).equals(startState, false));
                } else {
                    EXPECT_TRUE(cone.getVertexCount() == 0 && cone.getIndexCount() == 0 &&
                                cone.getLineIndexCount() == 0 &&
                                cone.getInterleavedVertexSize() == 0);
                }
            } catch (...) {
                threw = true;
            }
            testsupport::failAllocations(false);
            ASSERT_FALSE(threw);
        }
        EXPECT_TRUE(built);
        EXPECT_TRUE(sawFailure) << "no allocation was made to fail";
    }
}

// The largest counts under a real address-space limit, as the program would
// meet them. AddressSanitizer needs the address space for its shadow memory,
// so this runs only without it.
TEST(ConeOutOfMemory, LargestCountsUnderAnAddressSpaceLimitChangeNothing) {
#if defined(CONE_TEST_UNDER_ASAN)
    GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room";
#elif defined(_WIN32)
    GTEST_SKIP() << "needs fork and setrlimit, which Windows does not have";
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
