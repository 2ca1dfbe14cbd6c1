// Cones built at the size bound: counts clamped to the largest that fit in
// 2^24 vertices, and the meshes made at that size still whole. Each case
// generates a mesh of some 500 MB, seconds even in a release build, so this
// binary is its own CTest entry labelled slow, left out of the quick loop.
#include "ConeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace cone {

namespace {

void expectWithinBound(const Cone& cone) {
    const unsigned int v = cone.getVertexCount();
    EXPECT_LE(v, unsigned(Cone::MAX_VERTEX_COUNT));
    EXPECT_EQ(v, conetest::expectedVertexCount(cone.getSectorCount(), cone.getStackCount(),
                                               cone.getSmoothShading()));
    EXPECT_EQ(cone.getInterleavedVertexSize(), 32ull * v);
    const long long n = cone.getSectorCount();
    const long long m = cone.getStackCount();
    EXPECT_EQ(cone.getIndexCount(), 6 * n * m + 3 * n);
    EXPECT_EQ(cone.getLineIndexCount(), 4 * n * m + 2 * n);
    unsigned int largest = 0;
    for (unsigned int i = 0; i < cone.getIndexCount(); ++i) {
        largest = std::max(largest, cone.getIndices()[i]);
    }
    EXPECT_EQ(largest, v - 1);
}

TEST(ConeBound, HugeSectorCountIsClamped) {
    Cone cone(1.0f, 2.0f, 36, 18, false, 2);
    cone.setSectorCount(INT_MAX);
    EXPECT_EQ(cone.getSectorCount(), Cone::MAX_SECTOR_COUNT);
    // The stack count follows the limit of the new sector count.
    EXPECT_EQ(cone.getStackCount(), 1);
    expectWithinBound(cone);
}

TEST(ConeBound, HugeStackCountIsClamped) {
    for (bool smooth : {false, true}) {
        Cone cone(1.0f, 2.0f, 36, 18, smooth, 2);
        cone.setStackCount(INT_MAX);
        EXPECT_EQ(cone.getSectorCount(), 36);
        EXPECT_EQ(cone.getStackCount(), Cone::maxStackCount(36));
        expectWithinBound(cone);
        // The thinnest flat quad, at the apex, still has its normal.
        if (!smooth) {
            const float* nor = cone.getNormals();
            const unsigned int last = cone.getBaseIndex() / 6 * 4 - 4;
            EXPECT_NEAR(std::hypot(nor[3 * last], nor[3 * last + 1], nor[3 * last + 2]), 1.0f,
                        1e-5f);
        }
    }
}

TEST(ConeBound, ShadingChangeAtTheLimitStaysWithinBound) {
    Cone cone(1.0f, 2.0f, 1000, INT_MAX, true, 3);
    EXPECT_EQ(cone.getStackCount(), Cone::maxStackCount(1000));
    cone.setSmoothShading(false);
    expectWithinBound(cone);
}

} // namespace

} // namespace cone
