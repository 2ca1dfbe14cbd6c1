// Regeneration when memory runs out: the cone stays exactly as it was -
// parameters, counts, every array's bytes and address - and no exception
// leaves it. Failures are made two ways: operator new failing at each
// allocation a setter makes in turn (support/FailingAllocation.cpp, so that
// every point of failure is reached, under the sanitizers too), and a real
// address-space limit in a forked child (ConeMemoryPosixTest.cpp).
#include "ConeTestSupport.h"
#include "support/FailingAllocation.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace cone {

namespace {

using conetest::ConeState;

ConeShape wedgeWithTangents() {
    ConeShape shape;
    shape.topRadius = 0.5f;
    shape.sweepDegrees = 120.0f;
    shape.tangents = true;
    return shape;
}

struct Change {
    const char* name;
    std::function<void(Cone&)> apply;
    // False where the mesh keeps its size: it is rewritten in the storage it
    // has, so that no allocation can fail.
    bool allocates;
};

const Change CHANGES[] = {
    {"fewer stacks", [](Cone& c) { c.setStackCount(5); }, true},
    {"more sectors, a new unit circle", [](Cone& c) { c.setSectorCount(40); }, true},
    {"other shading", [](Cone& c) { c.setSmoothShading(!c.getSmoothShading()); }, true},
    {"radius", [](Cone& c) { c.setBaseRadius(3.0f); }, false},
    {"all parameters", [](Cone& c) { c.setParameters(2.0f, 3.0f, 24, 7, true, 1); }, true},
    {"a frustum wedge with tangents, a new circle and more vertices",
     [](Cone& c) { c.setShape(wedgeWithTangents()); }, true},
    // The same counts in the storage the cone has: nothing to allocate.
    {"another origin",
     [](Cone& c) {
         ConeShape shape;
         shape.origin = ConeOrigin::Top;
         c.setShape(shape);
     },
     false},
    {"a direction dropped by setUpAxis",
     [](Cone& c) {
         ConeShape shape;
         shape.direction[0] = 1.0f;
         shape.direction[1] = 1.0f;
         c.setShape(shape);
         c.setUpAxis(1);
     },
     false},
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
                // No failure where one was due would mean the failures were
                // never made and the loop showed nothing.
                EXPECT_EQ(change.allocates, failurePoints > 0);
            }
        }
    }
}

// A constructor that cannot build the requested mesh still gives a whole
// cone: the start values' mesh (of the shape asked for) when one allocation
// fails, no vertices at all when every later one fails too.
void expectStartConeWithoutMemory(const ConeShape& shape) {
    const ConeState startState = ConeState::of(Cone(1.0f, 1.0f, 3, 1, true, 3, shape));
    for (const long failing : {1L, -1L}) {
        SCOPED_TRACE(failing == 1 ? "one allocation fails" : "all later allocations fail");
        bool built = false;
        bool sawFailure = false;
        for (long allowed = 0; !built && allowed < 100; ++allowed) {
            SCOPED_TRACE("from allocation " + std::to_string(allowed));
            bool threw = false;
            testsupport::failAllocationsAfter(allowed, failing);
            try {
                const Cone cone(1.0f, 2.0f, 36, 18, true, 2, shape);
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

TEST(ConeOutOfMemory, AConstructorWithoutMemoryGivesTheStartCone) {
    for (const ConeShape& shape : {ConeShape(), wedgeWithTangents()}) {
        expectStartConeWithoutMemory(shape);
    }
}

} // namespace

} // namespace cone
