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

// A frustum wedge with every part on has the most vertices a stack and a
// sector: clamped to its own limits, built, and still within the bound.
ConeShape biggestShape() {
    ConeShape shape;
    shape.topRadius = 0.5f;
    shape.sweepDegrees = 270.0f;
    return shape;
}

void expectShapeWithinBound(const Cone& cone) {
    const unsigned long long v = cone.getVertexCount();
    const unsigned long long n = cone.getSectorCount(), m = cone.getStackCount();
    // Flat side, base and top rims of n + 1 points with their centres, two cut
    // faces of 2(m + 1) vertices.
    EXPECT_EQ(v, 4 * n * m + 2 * (n + 2) + 4 * (m + 1));
    EXPECT_LE(v, unsigned(Cone::MAX_VERTEX_COUNT));
    // One more stack would not have fitted.
    EXPECT_GT(v + 4 * n + 4, unsigned(Cone::MAX_VERTEX_COUNT));
    unsigned int largest = 0;
    for (unsigned int i = 0; i < cone.getIndexCount(); ++i) {
        largest = std::max(largest, cone.getIndices()[i]);
    }
    EXPECT_EQ(largest, v - 1);
}

TEST(ConeBound, AShapeWithMorePartsIsClampedToItsOwnLimits) {
    Cone cone(1.0f, 2.0f, 36, INT_MAX, false, 2, biggestShape());
    EXPECT_EQ(cone.getStackCount(), Cone::maxStackCount(36, biggestShape()));
    EXPECT_LT(cone.getStackCount(), Cone::maxStackCount(36));
    expectShapeWithinBound(cone);

    // The shape arriving last re-clamps the counts the right cone had.
    Cone right(1.0f, 2.0f, 36, INT_MAX, false, 2);
    right.setShape(biggestShape());
    EXPECT_EQ(right.getStackCount(), cone.getStackCount());
    expectShapeWithinBound(right);
}

TEST(ConeBound, AShapeCapsTheSectorCountBelowTheRightCones) {
    Cone cone(1.0f, 2.0f, INT_MAX, INT_MAX, false, 2, biggestShape());
    EXPECT_EQ(cone.getSectorCount(), Cone::maxSectorCount(biggestShape()));
    EXPECT_LT(cone.getSectorCount(), Cone::MAX_SECTOR_COUNT);
    EXPECT_EQ(cone.getStackCount(), 1);
    EXPECT_LE(cone.getVertexCount(), unsigned(Cone::MAX_VERTEX_COUNT));
    // One more sector would not have fitted: 6 more vertices a sector.
    EXPECT_GT(cone.getVertexCount() + 6, unsigned(Cone::MAX_VERTEX_COUNT));
}

} // namespace

} // namespace cone
