// Parameters of Cone: storing and clamping, setters that skip unchanged
// values, regeneration matching a freshly built cone, the size bound's
// arithmetic, and the report text. Cones built at the bound take seconds
// each and live in ConeBoundTest.cpp.
#include "ConeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace cone {

namespace {

using conetest::ArrayAddresses;
using conetest::build;
using conetest::MeshSnapshot;
using conetest::Parameters;
using conetest::sameMesh;

// NaN fails every ordered comparison, while infinity passes a plain "greater than zero" check, so
// a range check on radius or height has to reject each of them separately. The cases below use
// both.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------
// Construction

struct ConstructionCase {
    const char* name;
    Parameters given;
    // Must itself be valid input: the test builds a second cone from these values and expects the
    // constructor to keep them unchanged.
    Parameters stored;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ConstructionCase. Without it a failing case would be shown as raw bytes instead of by name.
void PrintTo(const ConstructionCase& c, std::ostream* os) {
    *os << c.name;
}

class ConeConstruction : public ::testing::TestWithParam<ConstructionCase> {};

TEST_P(ConeConstruction, StoresClampedValues) {
    const ConstructionCase& c = GetParam();
    const Cone cone = build(c.given);
    EXPECT_EQ(cone.getBaseRadius(), c.stored.radius);
    EXPECT_EQ(cone.getHeight(), c.stored.height);
    EXPECT_EQ(cone.getSectorCount(), c.stored.sectors);
    EXPECT_EQ(cone.getStackCount(), c.stored.stacks);
    EXPECT_EQ(cone.getSmoothShading(), c.stored.smooth);
    EXPECT_EQ(cone.getUpAxis(), c.stored.axis);
    // The getters alone would not show that the arrays were generated from the clamped values. In
    // TwoSectors, for example, the cone asked for 2 sectors must have the same mesh as one asked
    // for 3.
    EXPECT_TRUE(sameMesh(MeshSnapshot::of(cone), MeshSnapshot::of(build(c.stored))));
}

// Counts are raised to the nearest minimum, 3 sectors or 1 stack, but an axis outside 1 to 3
// becomes 3 on either side, so 0 and -1 do not turn into 1. Radius and height are rejected
// independently: NegativeHeight keeps its radius of 0.5 while its height falls back to 1. The
// lambda at the end turns each name into a test name suffix, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConeConstruction,
    ::testing::Values(
        ConstructionCase{"Default", {1, 2, 36, 18, true, 2}, {1, 2, 36, 18, true, 2}},
        ConstructionCase{"TwoSectors", {1, 2, 2, 18, true, 2}, {1, 2, 3, 18, true, 2}},
        ConstructionCase{"NegativeSectors", {1, 2, -7, 4, false, 2}, {1, 2, 3, 4, false, 2}},
        ConstructionCase{"ZeroStacks", {1, 2, 36, 0, true, 2}, {1, 2, 36, 1, true, 2}},
        ConstructionCase{"NegativeStacks", {1, 2, 36, -5, false, 2}, {1, 2, 36, 1, false, 2}},
        ConstructionCase{"AxisZero", {1, 2, 8, 2, true, 0}, {1, 2, 8, 2, true, 3}},
        ConstructionCase{"AxisFour", {1, 2, 8, 2, false, 4}, {1, 2, 8, 2, false, 3}},
        ConstructionCase{"AxisNegative", {1, 2, 8, 2, true, -1}, {1, 2, 8, 2, true, 3}},
        ConstructionCase{"AxisX", {1, 2, 8, 2, true, 1}, {1, 2, 8, 2, true, 1}},
        // A rejected radius or height leaves the unit default.
        ConstructionCase{"ZeroRadius", {0, 2, 8, 2, true, 2}, {1, 2, 8, 2, true, 2}},
        ConstructionCase{"NegativeHeight", {0.5f, -3, 8, 2, true, 2}, {0.5f, 1, 8, 2, true, 2}},
        ConstructionCase{"NaNRadius", {NOT_A_NUMBER, 2, 8, 2, false, 2}, {1, 2, 8, 2, false, 2}},
        ConstructionCase{"InfiniteHeight", {1, INFINITE, 8, 2, false, 2}, {1, 1, 8, 2, false, 2}},
        ConstructionCase{"BothRejected", {-1, NOT_A_NUMBER, 5, 1, true, 3}, {1, 1, 5, 1, true, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// With n = 36 sectors and k = 18 stacks, the flat count is 4nk + n + 1 = 2592 + 37 = 2629, the
// same formula the size bound below uses. Smooth shading shares vertices along the side and needs
// only 740, yet both meshes have the same triangles, so the index counts agree.
TEST(ConeConstruction, DefaultCounts) {
    const Cone smooth(1, 2, 36, 18, true, 2);
    const Cone flat(1, 2, 36, 18, false, 2);
    EXPECT_EQ(smooth.getVertexCount(), 740u);
    EXPECT_EQ(flat.getVertexCount(), 2629u);
    for (const Cone* cone : {&smooth, &flat}) {
        // The side takes 6nk = 6 * 36 * 18 = 3888 indices and the base 3n = 108 more, which gives
        // 3996 indices, or 1332 triangles. The base follows the side, so its first index is at
        // 3888.
        EXPECT_EQ(cone->getIndexCount(), 3996u);
        EXPECT_EQ(cone->getTriangleCount(), 1332u);
        EXPECT_EQ(cone->getBaseIndex(), 3888u);
        EXPECT_EQ(cone->getLineIndexCount(), 2664u);
        // The interleaved size is in bytes, not in floats or vertices: 32 bytes a vertex make
        // 23680 for the smooth cone and 84128 for the flat one.
        EXPECT_EQ(cone->getInterleavedVertexSize(), 32u * cone->getVertexCount());
        EXPECT_EQ(cone->getInterleavedStride(), 32);
    }
}

// ---------------------------------------------------------------------------
// Setters

struct SetterCase {
    const char* name;
    std::function<void(Cone&)> apply;
    Parameters expected; // what a fresh cone would be built with
};

void PrintTo(const SetterCase& c, std::ostream* os) {
    *os << c.name;
}

// The common starting point of both setter suites. The unchanged cases repeat these numbers as
// literals, so changing a value here means changing the matching setter argument there, or the
// setter would no longer be given the current value.
const Parameters START{1.0f, 2.0f, 12, 6, true, 2};

// Setters given the current value do nothing at all: same storage, same bits.
class ConeUnchangedSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(ConeUnchangedSetter, LeavesArraysUntouched) {
    Cone cone = build(START);
    // Poisoned before the snapshot is taken: a regeneration into the same storage would keep the
    // addresses and give the usual mesh, and only the lost poison would reveal it.
    conetest::poison(cone);
    const MeshSnapshot before = MeshSnapshot::of(cone);
    const ArrayAddresses addresses = ArrayAddresses::of(cone);
    GetParam().apply(cone);
    EXPECT_TRUE(ArrayAddresses::of(cone) == addresses);
    EXPECT_TRUE(sameMesh(MeshSnapshot::of(cone), before));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, ConeUnchangedSetter,
    ::testing::Values(SetterCase{"Radius", [](Cone& c) { c.setBaseRadius(1.0f); }, START},
                      SetterCase{"Height", [](Cone& c) { c.setHeight(2.0f); }, START},
                      SetterCase{"Sectors", [](Cone& c) { c.setSectorCount(12); }, START},
                      SetterCase{"Stacks", [](Cone& c) { c.setStackCount(6); }, START},
                      SetterCase{"Shading", [](Cone& c) { c.setSmoothShading(true); }, START},
                      SetterCase{"Axis", [](Cone& c) { c.setUpAxis(2); }, START}),
    [](const auto& info) { return std::string(info.param.name); });

// A setter given another value regenerates everything: the result matches a
// cone built directly with the resulting parameters, bit for bit.
class ConeChangingSetter : public ::testing::TestWithParam<SetterCase> {};

// The mesh comparison covers more than the getters do: it fails if a setter stores the new value
// but leaves some array as it was, because the poison would remain there.
TEST_P(ConeChangingSetter, MatchesFreshCone) {
    const SetterCase& c = GetParam();
    Cone cone = build(START);
    conetest::poison(cone); // gone only if every array is rebuilt
    c.apply(cone);
    const Cone fresh = build(c.expected);
    EXPECT_EQ(cone.getBaseRadius(), c.expected.radius);
    EXPECT_EQ(cone.getHeight(), c.expected.height);
    EXPECT_EQ(cone.getSectorCount(), c.expected.sectors);
    EXPECT_EQ(cone.getStackCount(), c.expected.stacks);
    EXPECT_EQ(cone.getSmoothShading(), c.expected.smooth);
    EXPECT_TRUE(sameMesh(MeshSnapshot::of(cone), MeshSnapshot::of(fresh)));
}

// A rejected value keeps what the cone has rather than the constructor's default: ZeroHeight and
// InfiniteHeight expect the height to stay 2, not to become 1. Such a call still regenerates,
// since the argument differs from the stored value, and the poison has to be gone afterwards. The
// up axis has no case here because setUpAxis turns the existing mesh instead of generating a new
// one.
INSTANTIATE_TEST_SUITE_P(
    Setters, ConeChangingSetter,
    ::testing::Values(
        SetterCase{"Radius", [](Cone& c) { c.setBaseRadius(0.25f); }, {0.25f, 2, 12, 6, true, 2}},
        SetterCase{"NegativeRadius", [](Cone& c) { c.setBaseRadius(-1.0f); }, START},
        SetterCase{"NaNRadius", [](Cone& c) { c.setBaseRadius(NOT_A_NUMBER); }, START},
        SetterCase{"Height", [](Cone& c) { c.setHeight(5.0f); }, {1, 5, 12, 6, true, 2}},
        SetterCase{"ZeroHeight", [](Cone& c) { c.setHeight(0.0f); }, START},
        SetterCase{"InfiniteHeight", [](Cone& c) { c.setHeight(INFINITE); }, START},
        SetterCase{"Sectors", [](Cone& c) { c.setSectorCount(7); }, {1, 2, 7, 6, true, 2}},
        SetterCase{
            "SectorsBelowMinimum", [](Cone& c) { c.setSectorCount(1); }, {1, 2, 3, 6, true, 2}},
        SetterCase{"Stacks", [](Cone& c) { c.setStackCount(1); }, {1, 2, 12, 1, true, 2}},
        SetterCase{
            "StacksBelowMinimum", [](Cone& c) { c.setStackCount(-3); }, {1, 2, 12, 1, true, 2}},
        SetterCase{
            "FlatShading", [](Cone& c) { c.setSmoothShading(false); }, {1, 2, 12, 6, false, 2}},
        SetterCase{"ShadingThereAndBack",
                   [](Cone& c) {
                       // The flat mesh in between has 4 * 12 * 6 + 13 = 301 vertices, so the
                       // arrays change size on the way and the second call has to build the smooth
                       // mesh anew.
                       c.setSmoothShading(false);
                       c.setSmoothShading(true);
                   },
                   START},
        SetterCase{"SpaceStep",
                   [](Cone& c) {
                       // Two steps in a row, from 6 to 7 to 8 stacks, must end in the mesh of a
                       // cone built with 8 at once: nothing of the intermediate mesh may remain.
                       c.setStackCount(7);
                       c.setStackCount(8);
                   },
                   {1, 2, 12, 8, true, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConeSetters, ComparisonBeforeClampingStillRegeneratesTheSameMesh) {
    // Built with 2 sectors, stored as 3: asking for 2 again is a change of
    // argument, so it regenerates, but to the same mesh.
    Cone cone(1.0f, 2.0f, 2, 0, false, 2);
    const MeshSnapshot before = MeshSnapshot::of(cone);
    conetest::poison(cone);
    cone.setSectorCount(2);
    // Poisoned again because a regeneration by setSectorCount would have wiped the first poison.
    // The final comparison thus depends on setStackCount(0) regenerating by itself, 0 being
    // different from the stored 1.
    conetest::poison(cone);
    cone.setStackCount(0);
    EXPECT_EQ(cone.getSectorCount(), 3);
    EXPECT_EQ(cone.getStackCount(), 1);
    EXPECT_TRUE(sameMesh(MeshSnapshot::of(cone), before));
}

TEST(ConeSetters, ShadingChangeKeepsATurnedAxis) {
    // The generator turns from Z to the stored axis, whatever path led there.
    Cone cone(1.0f, 2.0f, 10, 4, true, 2);
    // The turn has to come first, so that the shading change regenerates a cone whose stored axis
    // is no longer the one it was constructed with. A generator that went back to axis 2 would
    // fail the comparison.
    cone.setUpAxis(1);
    cone.setSmoothShading(false);
    EXPECT_EQ(cone.getUpAxis(), 1);
    EXPECT_TRUE(
        sameMesh(MeshSnapshot::of(cone), MeshSnapshot::of(Cone(1.0f, 2.0f, 10, 4, false, 1))));
}

// ---------------------------------------------------------------------------
// Size bound

TEST(ConeBound, StackLimitIsTheLargestThatFits) {
    // The flat mesh sets the limit, as it has the larger vertex count. MAX_SECTOR_COUNT is the
    // extreme case, where at least one stack must still fit.
    for (int n : {3, 4, 36, 2000, 99991, Cone::MAX_SECTOR_COUNT}) {
        // Widened to long long so that limit + 1 and the products below are computed without int
        // overflow.
        const long long limit = Cone::maxStackCount(n);
        ASSERT_GE(limit, 1) << n;
        // These two lines pin the limit from both sides: the flat mesh with this many stacks fits,
        // and one more stack, 4n further vertices, does not.
        EXPECT_LE(4LL * n * limit + n + 1, Cone::MAX_VERTEX_COUNT) << n;
        EXPECT_GT(4LL * n * (limit + 1) + n + 1, Cone::MAX_VERTEX_COUNT) << n;
    }
    // With a single stack the flat formula 4n + n + 1 becomes 5n + 1. The sector maximum must be
    // the largest n for which even that smallest mesh fits.
    EXPECT_LE(5LL * Cone::MAX_SECTOR_COUNT + 1, Cone::MAX_VERTEX_COUNT);
    EXPECT_GT(5LL * (Cone::MAX_SECTOR_COUNT + 1) + 1, Cone::MAX_VERTEX_COUNT);
}

// ---------------------------------------------------------------------------
// Report

std::string captureReport(const Cone& cone) {
    std::ostringstream captured;
    // Only the buffer is swapped, so format flags set on std::cout stay in force during the
    // report, which IgnoresFormattingLeftOnCout relies on.
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    cone.printReport();
    // The old buffer has to be back before captured is destroyed, or std::cout would go on writing
    // through a dangling pointer.
    std::cout.rdbuf(previous);
    return captured.str();
}

// Compares the whole text, so label padding, line order and the final newline are all part of what
// is expected.
TEST(ConeReport, DefaultSmoothCone) {
    EXPECT_EQ(captureReport(Cone(1.0f, 2.0f, 36, 18, true, 2)), "===== Cone =====\n"
                                                                "   Base Radius: 1\n"
                                                                "        Height: 2\n"
                                                                "  Sector Count: 36\n"
                                                                "   Stack Count: 18\n"
                                                                "Smooth Shading: true\n"
                                                                "       Up Axis: Y\n"
                                                                "Triangle Count: 1332\n"
                                                                "   Index Count: 3996\n"
                                                                "  Vertex Count: 740\n"
                                                                "  Normal Count: 740\n"
                                                                "TexCoord Count: 740\n");
}

// The report shows the stored values, not the arguments: 2 sectors appear as 3, and axis 0 as Z.
// The 81 indices make the 27 triangles.
TEST(ConeReport, ClampedFlatCone) {
    // Three sectors, four stacks, flat: 4*12 + 4 vertices, 6*12 + 9 indices.
    EXPECT_EQ(captureReport(Cone(0.5f, 2.0f, 2, 4, false, 0)), "===== Cone =====\n"
                                                               "   Base Radius: 0.5\n"
                                                               "        Height: 2\n"
                                                               "  Sector Count: 3\n"
                                                               "   Stack Count: 4\n"
                                                               "Smooth Shading: false\n"
                                                               "       Up Axis: Z\n"
                                                               "Triangle Count: 27\n"
                                                               "   Index Count: 81\n"
                                                               "  Vertex Count: 52\n"
                                                               "  Normal Count: 52\n"
                                                               "TexCoord Count: 52\n");
}

// Numbers carry six significant digits, so 1234567 is rounded to 1.23457e+06. The newline at both
// ends of each pattern makes it match a full line rather than part of one.
TEST(ConeReport, AxisNamesAndNumberFormat) {
    const std::string x = captureReport(Cone(1.0f / 3.0f, 1234567.0f, 5, 1, true, 1));
    EXPECT_NE(x.find("\n       Up Axis: X\n"), std::string::npos) << x;
    EXPECT_NE(x.find("\n   Base Radius: 0.333333\n"), std::string::npos) << x;
    EXPECT_NE(x.find("\n        Height: 1.23457e+06\n"), std::string::npos) << x;
}

// printReport(FILE*), which the program uses so that it links no
// iostreams, writes the same text, and so does report() return it, for
// values in each of %g's forms.
TEST(ConeReport, TheCStreamAndTheTextCarryTheSameReport) {
    // The values lie on both sides of the points where %g changes form: 0.0001 and 123456 stay in
    // plain notation, while 1e-5, 1234567 and 1e30 need an exponent.
    const Cone cones[] = {
        Cone(1.0f, 2.0f, 36, 18, true, 2), Cone(1.0f / 3.0f, 1234567.0f, 5, 1, true, 1),
        Cone(1e-5f, 123456.0f, 7, 3, false, 3), Cone(0.0001f, 1e30f, 3, 1, true, 2)};
    for (const Cone& cone : cones) {
        const std::string expected = captureReport(cone);
        EXPECT_EQ(cone.report(), expected);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        cone.printReport(file);
        // A stream opened for update needs a repositioning between writing and reading, and the
        // reading has to start at the beginning.
        std::rewind(file);
        // The 16 spare characters let a text that is longer than expected show up as a mismatch
        // instead of being cut to the right length. The resize then trims the string to what fread
        // returned.
        std::string written(expected.size() + 16, '\0');
        written.resize(std::fread(&written[0], 1, written.size(), file));
        std::fclose(file);
        EXPECT_EQ(written, expected);
    }
    EXPECT_NE(cones[2].report().find("   Base Radius: 1e-05\n        Height: 123456\n"),
              std::string::npos)
        << cones[2].report();
    EXPECT_NE(cones[3].report().find("   Base Radius: 0.0001\n        Height: 1e+30\n"),
              std::string::npos)
        << cones[3].report();
}

TEST(ConeReport, IgnoresFormattingLeftOnCout) {
    // Saved and restored because std::cout is shared by the whole test program. The flags hold
    // fixed, boolalpha and hex; the precision is separate and needs its own copy.
    const std::ios_base::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    std::cout << std::fixed << std::setprecision(2) << std::boolalpha << std::hex;
    const std::string text = captureReport(Cone(1.0f, 2.0f, 36, 18, true, 2));
    std::cout.flags(flags);
    std::cout.precision(precision);
    // With the leftover formatting in effect, the radius would read 1.00 and the 36 sectors would
    // read 24 in hexadecimal.
    EXPECT_NE(text.find("   Base Radius: 1\n        Height: 2\n  Sector Count: 36\n"),
              std::string::npos)
        << text;
}

// ---------------------------------------------------------------------------
// Copying and moving

// A cone whose mesh no regeneration gives (turned after it was built) in
// storage larger than the mesh (one stack fewer, refilled in place): a copy
// has to take the arrays as they are, and only as many elements as the
// mesh has.
Cone turnedRefilledCone() {
    Cone cone(1.5f, 2.0f, 36, 18, true, 3);
    cone.setStackCount(17);
    // Has to be the last step: a later change of the stack count would generate the mesh afresh
    // for axis 1, and the arrays would no longer be ones that only a copy can reproduce.
    cone.setUpAxis(1);
    return cone;
}

TEST(ConeValue, ACopyHoldsItsOwnArraysWithTheSameMesh) {
    const Cone original = turnedRefilledCone();
    const conetest::ConeState before = conetest::ConeState::of(original);
    Cone copy(original);
    // Contents are compared without addresses here, since a copy must own separate arrays; the
    // next two checks require that the addresses differ.
    EXPECT_TRUE(conetest::ConeState::of(copy).equals(before, false));
    EXPECT_NE(copy.getVertices(), original.getVertices());
    EXPECT_NE(copy.getIndices(), original.getIndices());

    copy.setStackCount(4);
    EXPECT_TRUE(conetest::ConeState::of(original).equals(before, true));
    // The copy also takes over the parameters: its regeneration with 4 stacks must use radius 1.5
    // and the turned axis 1.
    EXPECT_TRUE(
        sameMesh(MeshSnapshot::of(copy), MeshSnapshot::of(Cone(1.5f, 2.0f, 36, 4, true, 1))));
}

TEST(ConeValue, CopyAssignmentReplacesEveryArray) {
    const Cone original = turnedRefilledCone();
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "onto a smaller smooth cone" : "onto a larger flat cone");
        // The flat target has more vertices than the source, 4 * 200 * 2 + 201 = 1801, but fewer
        // indices, 3000 against 3780. One assignment thus meets arrays both larger and smaller
        // than those it has to take.
        Cone target(3.0f, 1.0f, smooth ? 5 : 200, 2, smooth, 2);
        target = original;
        EXPECT_TRUE(
            conetest::ConeState::of(target).equals(conetest::ConeState::of(original), false));
    }
    Cone self = turnedRefilledCone();
    const conetest::ConeState before = conetest::ConeState::of(self);
    // Assigning through a reference avoids the compiler warning about self-assignment. The state
    // must match including the addresses, so the arrays may not even be replaced by equal ones.
    const Cone& alias = self;
    self = alias;
    EXPECT_TRUE(conetest::ConeState::of(self).equals(before, true));
}

TEST(ConeValue, MovingHandsTheArraysOverAndLeavesAConeWithoutVertices) {
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        Cone source = turnedRefilledCone();
        const conetest::ConeState before = conetest::ConeState::of(source);
        // An optional lets one variable be either move-constructed in place or first filled with
        // another cone and then move-assigned.
        std::optional<Cone> target;
        if (assign) {
            // Gives the target a mesh and parameters of its own, so that the assignment has
            // something to replace.
            target.emplace(3.0f, 1.0f, 5, 2, false, 2);
            *target = std::move(source);
        } else {
            target.emplace(std::move(source));
        }
        // Matching with addresses shows that the arrays changed owner and were not copied.
        EXPECT_TRUE(conetest::ConeState::of(*target).equals(before, true));
        // Reading the source after the move is intended here. It keeps its parameters, 17 stacks
        // and axis 1 among them, and only its counts drop to zero. The later setStackCount(3)
        // differs from 17, so it is not skipped and can rebuild a full mesh from the rest.
        EXPECT_TRUE(Parameters::of(source) == before.parameters);
        EXPECT_EQ(0u, source.getVertexCount());
        EXPECT_EQ(0u, source.getIndexCount());
        EXPECT_EQ(0u, source.getLineIndexCount());
        EXPECT_EQ(0u, source.getInterleavedVertexSize());
        // Still a cone: a regeneration gives it a whole mesh again.
        source.setStackCount(3);
        EXPECT_TRUE(
            sameMesh(MeshSnapshot::of(source), MeshSnapshot::of(Cone(1.5f, 2.0f, 36, 3, true, 1))));
    }
}

} // namespace

} // namespace cone
