// The exporter against the cone it exports: every exact file read back by
// a strict reader gives the cone's arrays bit for bit (negative zero as
// zero); every welded file is a closed surface by the bits of its corners
// and carries the cone's own texture coordinates and normals; the STL facet
// normals on their own; and the failures.
#include <cone/meshfile/ConeExport.h>

#include "meshfile/FloatBits.h"
#include "meshfile/MeshReaders.h"
#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>
#include <cone/meshfile/detail/MeshWriters.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace cone {

namespace {

using meshtest::MeshData;
using meshtest::sameFloats;
using meshtest::written;
using testsupport::Bytes;
using testsupport::TempDir;

template <typename T>
std::vector<T> copyOf(const T* data, std::size_t count) {
    return std::vector<T>(data, data + count);
}

// --- Round trips over a table of cones and formats --------------------------

struct FormatCase {
    const char* name;
    MeshFormat format;
    bool binary;
    bool lines;
};

const FormatCase FORMATS[] = {
    {"ObjLines", MeshFormat::Obj, false, true},  {"Obj", MeshFormat::Obj, false, false},
    {"PlyBinary", MeshFormat::Ply, true, false}, {"PlyBinaryLines", MeshFormat::Ply, true, true},
    {"PlyAscii", MeshFormat::Ply, false, false}, {"PlyAsciiLines", MeshFormat::Ply, false, true},
    {"StlBinary", MeshFormat::Stl, true, false}, {"StlAscii", MeshFormat::Stl, false, false},
};

struct SizeCase {
    int sectors;
    int stacks;
};

const SizeCase SIZES[] = {{3, 1}, {7, 4}, {360, 180}};

using RoundTripParam = std::tuple<bool, int, SizeCase, FormatCase>;

class RoundTrip : public ::testing::TestWithParam<RoundTripParam> {};

TEST_P(RoundTrip, ReadsBackTheConesArraysExactly) {
    const auto [smooth, upAxis, size, format] = GetParam();
    const Cone cone(1.0f, 2.0f, size.sectors, size.stacks, smooth, upAxis);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone");
    std::string error;
    ExportSummary summary;
    ASSERT_TRUE(exportCone(cone, path.c_str(),
                           {format.format, format.binary, format.lines, nullptr, Welding::Exact},
                           summary, error))
        << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(summary.triangles, cone.getTriangleCount());
    EXPECT_EQ(summary.trianglesLeftOut, 0u);

    const Bytes bytes = testsupport::readFile(path);
    MeshData mesh;
    std::string why;
    const std::vector<unsigned int> indices = copyOf(cone.getIndices(), cone.getIndexCount());
    const std::vector<float> positions = written(cone.getVertices(), 3 * cone.getVertexCount());

    if (format.format == MeshFormat::Stl) {
        ASSERT_TRUE(meshtest::readStl(bytes, mesh, why)) << why;
        ASSERT_EQ(mesh.corners.size(), 3 * indices.size());
        std::vector<float> corners;
        for (unsigned int index : indices)
            corners.insert(corners.end(), &positions[3 * index], &positions[3 * index] + 3);
        EXPECT_TRUE(sameFloats(corners, mesh.corners));
        // The normals themselves are checked in FacetNormal below; here only
        // that each facet carries a unit one or, without area, none.
        for (std::size_t f = 0; f < mesh.facetNormals.size(); f += 3) {
            const float* n = &mesh.facetNormals[f];
            const double length =
                std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
            ASSERT_TRUE(length == 0.0 || std::fabs(length - 1.0) < 1e-6) << "facet " << f / 3;
        }
        return;
    }

    if (format.format == MeshFormat::Obj) {
        ASSERT_TRUE(meshtest::readObj(meshtest::textOf(bytes), mesh, why)) << why;
        // One vt and vn per vertex, numbered as the vertex.
        EXPECT_EQ(mesh.texCoordIndices, indices);
        EXPECT_EQ(mesh.normalIndices, indices);
        std::vector<meshtest::ObjObject> objects = {{"cone", cone.getTriangleCount(), 0}};
        if (format.lines)
            objects.push_back({"outline", 0, cone.getLineIndexCount() / 2});
        EXPECT_EQ(mesh.objects, objects);
    } else {
        ASSERT_TRUE(meshtest::readPly(bytes, mesh, why)) << why;
    }
    EXPECT_TRUE(sameFloats(positions, mesh.positions));
    EXPECT_TRUE(sameFloats(written(cone.getNormals(), 3 * cone.getNormalCount()), mesh.normals));
    EXPECT_TRUE(
        sameFloats(written(cone.getTexCoords(), 2 * cone.getTexCoordCount()), mesh.texCoords));
    EXPECT_EQ(indices, mesh.indices);
    if (format.lines)
        EXPECT_EQ(copyOf(cone.getLineIndices(), cone.getLineIndexCount()), mesh.lineIndices);
    else
        EXPECT_TRUE(mesh.lineIndices.empty());
    const std::string parameters = "sectors " + std::to_string(size.sectors) + " stacks " +
                                   std::to_string(size.stacks) + (smooth ? " smooth" : " flat");
    EXPECT_NE(mesh.comment.find(parameters), std::string::npos) << mesh.comment;
}

std::string roundTripName(const ::testing::TestParamInfo<RoundTripParam>& info) {
    const auto& [smooth, upAxis, size, format] = info.param;
    return std::string(smooth ? "Smooth" : "Flat") + "Up" + "XYZ"[upAxis - 1] +
           std::to_string(size.sectors) + "x" + std::to_string(size.stacks) + format.name;
}

INSTANTIATE_TEST_SUITE_P(Cones, RoundTrip,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2, 3),
                                            ::testing::ValuesIn(SIZES),
                                            ::testing::ValuesIn(FORMATS)),
                         roundTripName);

// A radius and height whose floats need many digits, on an odd cone.
TEST(RoundTripValues, AwkwardParametersSurviveTheText) {
    const Cone cone(0.1f, 1e-7f, 11, 3, false, 1);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (MeshFormat format : {MeshFormat::Obj, MeshFormat::Ply}) {
        const std::string path = dir.path("cone");
        std::string error, why;
        ASSERT_TRUE(exportCone(cone, path.c_str(), {format, false, false}, error)) << error;
        const Bytes bytes = testsupport::readFile(path);
        MeshData mesh;
        ASSERT_TRUE(format == MeshFormat::Obj
                        ? meshtest::readObj(meshtest::textOf(bytes), mesh, why)
                        : meshtest::readPly(bytes, mesh, why))
            << why;
        EXPECT_TRUE(
            sameFloats(written(cone.getVertices(), 3 * cone.getVertexCount()), mesh.positions));
        EXPECT_TRUE(
            sameFloats(written(cone.getNormals(), 3 * cone.getNormalCount()), mesh.normals));
    }
}

// --- Welded files: closed surfaces that keep the cone's attributes ---------

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

using PointBits = std::array<std::uint32_t, 3>;

PointBits pointBits(const float* p) {
    return {bitsOf(p[0]), bitsOf(p[1]), bitsOf(p[2])};
}

// Triangles given by their corners' positions (9 floats each) form a
// surface when corners compared by their bits are three different points in
// each triangle and no edge lies in two triangles the same way (which also
// makes the winding consistent); `boundaryEdges` counts the edges without a
// triangle the other way: none on a closed surface. `pointCount` is the
// number of distinct points.
::testing::AssertionResult surfaceByBits(const std::vector<float>& corners, std::size_t& pointCount,
                                         std::size_t& boundaryEdges) {
    std::map<PointBits, unsigned int> points;
    std::vector<unsigned int> ids;
    for (std::size_t c = 0; c < corners.size(); c += 3)
        ids.push_back(points.emplace(pointBits(&corners[c]), points.size()).first->second);
    pointCount = points.size();
    std::unordered_map<std::uint64_t, int> directed;
    for (std::size_t t = 0; t < ids.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const unsigned int a = ids[t + e], b = ids[t + (e + 1) % 3];
            if (a == b)
                return ::testing::AssertionFailure()
                       << "triangle " << t / 3 << " has two corners at one point";
            if (++directed[std::uint64_t(a) << 32 | b] > 1)
                return ::testing::AssertionFailure()
                       << "edge " << a << " -> " << b << " is in two triangles that way";
        }
    }
    boundaryEdges = 0;
    for (const auto& entry : directed)
        boundaryEdges += directed.count(entry.first << 32 | entry.first >> 32) == 0;
    return ::testing::AssertionSuccess();
}

// The same, closed: every edge also in a triangle the other way.
::testing::AssertionResult closedByBits(const std::vector<float>& corners,
                                        std::size_t& pointCount) {
    std::size_t boundaryEdges = 0;
    ::testing::AssertionResult surface = surfaceByBits(corners, pointCount, boundaryEdges);
    if (surface && boundaryEdges > 0)
        return ::testing::AssertionFailure() << boundaryEdges << " edges in one triangle only";
    return surface;
}

bool anyNegativeZero(const std::vector<float>& values) {
    for (float value : values)
        if (bitsOf(value) == 0x80000000u)
            return true;
    return false;
}

// A welded STL or OBJ file read back, and its triangles' corners (9 floats
// each) in the file's order: STL's own, OBJ's through its point indices.
::testing::AssertionResult readWeldedCorners(const Bytes& bytes, MeshFormat format, MeshData& mesh,
                                             std::vector<float>& corners) {
    std::string why;
    const bool read = format == MeshFormat::Stl
                          ? meshtest::readStl(bytes, mesh, why)
                          : meshtest::readObj(meshtest::textOf(bytes), mesh, why);
    if (!read)
        return ::testing::AssertionFailure() << why;
    if (format == MeshFormat::Stl)
        corners = mesh.corners;
    else
        for (unsigned int index : mesh.indices)
            corners.insert(corners.end(), &mesh.positions[3 * index],
                           &mesh.positions[3 * index] + 3);
    return ::testing::AssertionSuccess();
}

struct WeldCase {
    const char* name;
    MeshFormat format;
    bool binary;
    bool lines;
    Welding welding;
};

// STL through its default, which is the welded form.
const WeldCase WELD_FORMATS[] = {
    {"StlBinary", MeshFormat::Stl, true, false, Welding::FormatDefault},
    {"StlAscii", MeshFormat::Stl, false, false, Welding::FormatDefault},
    {"ObjWelded", MeshFormat::Obj, false, false, Welding::Welded},
    {"ObjWeldedLines", MeshFormat::Obj, false, true, Welding::Welded},
};

const SizeCase WELD_SIZES[] = {{3, 1}, {7, 5}, {360, 180}};

using WeldParam = std::tuple<bool, int, SizeCase, WeldCase>;

class Welded : public ::testing::TestWithParam<WeldParam> {};

// The cone's triangles that have area, by its own positions: the welded
// files hold these, in this order.
std::vector<unsigned int> trianglesWithArea(const Cone& cone) {
    std::vector<unsigned int> kept;
    const float* p = cone.getVertices();
    const unsigned int* index = cone.getIndices();
    for (unsigned int t = 0; t < cone.getTriangleCount(); ++t) {
        const std::array<float, 3> n = detail::facetNormal(
            p + 3 * index[3 * t], p + 3 * index[3 * t + 1], p + 3 * index[3 * t + 2]);
        if (n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f)
            kept.push_back(t);
    }
    return kept;
}

TEST_P(Welded, IsClosedByTheBitsOfItsCornersAndKeepsTheConesAttributes) {
    const auto [smooth, upAxis, size, form] = GetParam();
    const Cone cone(1.0f, 2.0f, size.sectors, size.stacks, smooth, upAxis);
    const unsigned int n = static_cast<unsigned int>(size.sectors);
    const unsigned int m = static_cast<unsigned int>(size.stacks);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone");
    std::string error;
    ExportSummary summary;
    ASSERT_TRUE(exportCone(cone, path.c_str(),
                           {form.format, form.binary, form.lines, nullptr, form.welding}, summary,
                           error))
        << error;
    // One triangle without area per sector, where the top stack meets the apex.
    const std::vector<unsigned int> kept = trianglesWithArea(cone);
    ASSERT_EQ(kept.size(), 2 * n * m);
    EXPECT_EQ(summary.triangles, kept.size());
    EXPECT_EQ(summary.trianglesLeftOut, n);

    MeshData mesh;
    std::vector<float> corners;
    ASSERT_TRUE(readWeldedCorners(testsupport::readFile(path), form.format, mesh, corners));
    if (form.format == MeshFormat::Stl) {
        EXPECT_FALSE(anyNegativeZero(mesh.facetNormals));
        for (std::size_t f = 0; f < mesh.facetNormals.size(); f += 3) {
            const std::array<float, 3> expected =
                detail::facetNormal(&corners[3 * f], &corners[3 * f + 3], &corners[3 * f + 6]);
            ASSERT_TRUE(sameFloats(written(expected.data(), 3), copyOf(&mesh.facetNormals[f], 3)))
                << "facet " << f / 3;
        }
    }
    EXPECT_FALSE(anyNegativeZero(corners));
    std::size_t pointCount = 0;
    ASSERT_TRUE(closedByBits(corners, pointCount));
    // Every ring's points, the apex and the base centre.
    EXPECT_EQ(pointCount, n * m + 2);
    ASSERT_EQ(corners.size(), 9 * kept.size());

    // Each corner is where the cone's vertex is: exactly, or on the seam by
    // the few ulps between cos and sin of 2 pi and of 0.
    const float* positions = cone.getVertices();
    const unsigned int* indices = cone.getIndices();
    for (std::size_t k = 0; k < kept.size(); ++k)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(corners[9 * k + 3 * c + i], positions[3 * indices[3 * kept[k] + c] + i],
                            1e-6f)
                    << "triangle " << kept[k] << " corner " << c;
    if (form.format == MeshFormat::Stl)
        return;

    // OBJ: each point once, and each corner's own texture coordinate and
    // normal, which keep the seam and the flat faces.
    EXPECT_EQ(mesh.positions.size(), 3 * pointCount);
    EXPECT_FALSE(anyNegativeZero(mesh.texCoords));
    EXPECT_FALSE(anyNegativeZero(mesh.normals));
    const std::vector<float> texCoords = written(cone.getTexCoords(), 2 * cone.getVertexCount());
    const std::vector<float> normals = written(cone.getNormals(), 3 * cone.getVertexCount());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        for (int c = 0; c < 3; ++c) {
            const unsigned int vertex = indices[3 * kept[k] + c];
            const std::size_t corner = 3 * k + c;
            ASSERT_TRUE(sameFloats(copyOf(&texCoords[2 * vertex], 2),
                                   copyOf(&mesh.texCoords[2 * mesh.texCoordIndices[corner]], 2)))
                << "triangle " << kept[k] << " corner " << c;
            ASSERT_TRUE(sameFloats(copyOf(&normals[3 * vertex], 3),
                                   copyOf(&mesh.normals[3 * mesh.normalIndices[corner]], 3)))
                << "triangle " << kept[k] << " corner " << c;
        }
    }
    // Distinct values written once each, none of them unused.
    std::map<std::vector<float>, int> seen;
    for (std::size_t r = 0; r < mesh.texCoords.size(); r += 2)
        EXPECT_EQ(++seen[copyOf(&mesh.texCoords[r], 2)], 1) << "vt " << r / 2 + 1;
    for (std::size_t r = 0; r < mesh.normals.size(); r += 3)
        EXPECT_EQ(++seen[copyOf(&mesh.normals[r], 3)], 1) << "vn " << r / 3 + 1;
    EXPECT_EQ(
        std::set<unsigned int>(mesh.texCoordIndices.begin(), mesh.texCoordIndices.end()).size(),
        mesh.texCoords.size() / 2);
    EXPECT_EQ(std::set<unsigned int>(mesh.normalIndices.begin(), mesh.normalIndices.end()).size(),
              mesh.normals.size() / 3);

    // The outline without the apex ring's segments, which have no length
    // once the apex is one point; each of the others is an edge of the
    // surface.
    std::vector<meshtest::ObjObject> objects = {{"cone", kept.size(), 0}};
    if (form.lines)
        objects.push_back({"outline", 0, cone.getLineIndexCount() / 2 - n});
    EXPECT_EQ(mesh.objects, objects);
    std::set<std::pair<unsigned int, unsigned int>> edges;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            edges.emplace(mesh.indices[t + e], mesh.indices[t + (e + 1) % 3]);
    for (std::size_t s = 0; s < mesh.lineIndices.size(); s += 2)
        ASSERT_EQ(edges.count({mesh.lineIndices[s], mesh.lineIndices[s + 1]}), 1u)
            << "segment " << s / 2;
}

std::string weldName(const ::testing::TestParamInfo<WeldParam>& info) {
    const auto& [smooth, upAxis, size, form] = info.param;
    return std::string(smooth ? "Smooth" : "Flat") + "Up" + "XYZ"[upAxis - 1] +
           std::to_string(size.sectors) + "x" + std::to_string(size.stacks) + form.name;
}

INSTANTIATE_TEST_SUITE_P(Cones, Welded,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2, 3),
                                            ::testing::ValuesIn(WELD_SIZES),
                                            ::testing::ValuesIn(WELD_FORMATS)),
                         weldName);

// Far from the unit cone, where rounding has room to join or split points:
// still closed, and every facet has area and a unit normal.
TEST(WeldedValues, ExtremeProportionsStayClosed) {
    const struct {
        float radius, height;
        int sectors, stacks;
    } cones[] = {
        {0.1f, 1e-7f, 11, 3},
        {3e-5f, 7e4f, 64, 50},
        {1e30f, 1e-30f, 5, 7},
        {1e-30f, 1e30f, 9, 200},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone.stl");
    for (const auto& c : cones) {
        for (bool smooth : {true, false}) {
            SCOPED_TRACE(std::to_string(c.radius) + " x " + std::to_string(c.height) +
                         (smooth ? " smooth" : " flat"));
            const Cone cone(c.radius, c.height, c.sectors, c.stacks, smooth, 3);
            std::string error, why;
            ASSERT_TRUE(exportCone(cone, path.c_str(), {MeshFormat::Stl, true, false}, error))
                << error;
            MeshData mesh;
            ASSERT_TRUE(meshtest::readStl(testsupport::readFile(path), mesh, why)) << why;
            std::size_t pointCount = 0;
            EXPECT_TRUE(closedByBits(mesh.corners, pointCount));
            EXPECT_EQ(pointCount, std::size_t(c.sectors) * c.stacks + 2);
            for (std::size_t f = 0; f < mesh.facetNormals.size(); f += 3) {
                const float* normal = &mesh.facetNormals[f];
                const double length =
                    std::sqrt(double(normal[0]) * normal[0] + double(normal[1]) * normal[1] +
                              double(normal[2]) * normal[2]);
                ASSERT_NEAR(length, 1.0, 1e-6) << "facet " << f / 3;
            }
        }
    }
}

// --- The cone's shapes ------------------------------------------------------

struct ShapeCase {
    const char* name;
    ConeShape shape;
    bool smooth;
    // Every part that closes the side is there: the welded files are closed.
    bool closed;
    // The files' description of the cone after its shading: the up
    // direction's part when it has one, then the shape's.
    const char* description;
};

std::vector<ShapeCase> shapeCases() {
    std::vector<ShapeCase> cases;
    const auto add = [&cases](const char* name, bool smooth, bool closed, const char* description,
                              auto change) {
        ConeShape shape;
        change(shape);
        cases.push_back({name, shape, smooth, closed, description});
    };
    add("default", true, true, "", [](ConeShape&) {});
    add("frustum", true, true, " top-radius 0.5", [](ConeShape& s) { s.topRadius = 0.5f; });
    add("flat frustum wider at the top", false, true, " top-radius 1.5",
        [](ConeShape& s) { s.topRadius = 1.5f; });
    add("cylinder", false, true, " top-radius 1", [](ConeShape& s) { s.topRadius = 1.0f; });
    add("wedge", true, true, " sweep 90 start 30", [](ConeShape& s) {
        s.sweepDegrees = 90.0f;
        s.startDegrees = 30.0f;
    });
    add("flat wedge past a full turn's start", false, true, " sweep 300 start -100",
        [](ConeShape& s) {
            s.sweepDegrees = 300.0f;
            s.startDegrees = -100.0f;
        });
    add("frustum wedge", false, true, " top-radius 0.25 sweep 200", [](ConeShape& s) {
        s.topRadius = 0.25f;
        s.sweepDegrees = 200.0f;
    });
    add("open frustum", true, false, " top-radius 0.5 caps base", [](ConeShape& s) {
        s.topRadius = 0.5f;
        s.topCap = false;
        s.cutCaps = false;
    });
    add("wedge without its cut faces", false, false, " sweep 120 caps base,top", [](ConeShape& s) {
        s.sweepDegrees = 120.0f;
        s.cutCaps = false;
    });
    add("side alone", true, false, " top-radius 0.5 sweep 45 caps none", [](ConeShape& s) {
        s.topRadius = 0.5f;
        s.sweepDegrees = 45.0f;
        s.baseCap = s.topCap = s.cutCaps = false;
    });
    add("base origin, tilted", true, true, " up 1,2,3 origin base", [](ConeShape& s) {
        s.origin = ConeOrigin::Base;
        s.direction[0] = 1.0f;
        s.direction[1] = 2.0f;
        s.direction[2] = 3.0f;
    });
    add("top origin, down, frustum wedge", false, true,
        " up 0,0,-1 top-radius 0.5 sweep 180 origin top", [](ConeShape& s) {
            s.topRadius = 0.5f;
            s.sweepDegrees = 180.0f;
            s.origin = ConeOrigin::Top;
            s.direction[2] = -1.0f;
        });
    add("without empty triangles", true, true, " drop-zero-area",
        [](ConeShape& s) { s.dropZeroArea = true; });
    add("tangents", true, true, " top-radius 0.5 sweep 270 start 45 tangents", [](ConeShape& s) {
        s.topRadius = 0.5f;
        s.sweepDegrees = 270.0f;
        s.startDegrees = 45.0f;
        s.tangents = true;
    });
    add("flat tangents", false, true, " tangents", [](ConeShape& s) { s.tangents = true; });
    return cases;
}

Cone shapeCone(const ShapeCase& c) {
    return Cone(1.0f, 2.0f, 7, 3, c.smooth, 2, c.shape);
}

// The cone's own arrays through every exact text and binary form, tangents
// in PLY when the cone has them, and the description of its shape.
TEST(ShapeFiles, ExactFilesCarryTheConesArrays) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone");
    for (const ShapeCase& c : shapeCases()) {
        const Cone cone = shapeCone(c);
        ASSERT_GT(cone.getVertexCount(), 0u) << c.name;
        for (const auto& [format, binary] :
             {std::pair{MeshFormat::Ply, true}, std::pair{MeshFormat::Ply, false},
              std::pair{MeshFormat::Obj, false}}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary " : " text ") +
                         meshFormatName(format));
            ExportOptions options{format, binary, true};
            options.tangents = c.shape.tangents && format == MeshFormat::Ply;
            std::string error, why;
            ASSERT_TRUE(exportCone(cone, path.c_str(), options, error)) << error;
            const Bytes bytes = testsupport::readFile(path);
            MeshData mesh;
            ASSERT_TRUE(format == MeshFormat::Obj
                            ? meshtest::readObj(meshtest::textOf(bytes), mesh, why)
                            : meshtest::readPly(bytes, mesh, why))
                << why;
            const unsigned int v = cone.getVertexCount();
            EXPECT_TRUE(sameFloats(written(cone.getVertices(), 3 * v), mesh.positions));
            EXPECT_TRUE(sameFloats(written(cone.getNormals(), 3 * v), mesh.normals));
            EXPECT_TRUE(sameFloats(written(cone.getTexCoords(), 2 * v), mesh.texCoords));
            EXPECT_EQ(copyOf(cone.getIndices(), cone.getIndexCount()), mesh.indices);
            EXPECT_EQ(copyOf(cone.getLineIndices(), cone.getLineIndexCount()), mesh.lineIndices);
            if (options.tangents) {
                ASSERT_NE(cone.getTangents(), nullptr);
                EXPECT_TRUE(sameFloats(written(cone.getTangents(), 4 * v), mesh.tangents));
            } else {
                EXPECT_TRUE(mesh.tangents.empty());
            }
            const std::string plain = "cone radius 1 height 2 sectors 7 stacks 3 " +
                                      std::string(c.smooth ? "smooth" : "flat");
            const bool ownUp = std::strncmp(c.description, " up ", 4) == 0;
            EXPECT_EQ(mesh.comment, plain + (ownUp ? "" : " up Y") + c.description);
        }
    }
}

// The welded files of every shape: a surface by the bits of its corners,
// closed when every part that closes the side is on (then a solid of Euler
// characteristic 2) and open otherwise; each corner where its vertex is.
TEST(ShapeFiles, WeldedFilesAreClosedWhereTheShapeIsClosed) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone");
    for (const ShapeCase& c : shapeCases()) {
        const Cone cone = shapeCone(c);
        const std::vector<unsigned int> kept = trianglesWithArea(cone);
        for (const MeshFormat format : {MeshFormat::Stl, MeshFormat::Obj}) {
            SCOPED_TRACE(std::string(c.name) + " " + meshFormatName(format));
            std::string error;
            ExportSummary summary;
            ASSERT_TRUE(exportCone(cone, path.c_str(),
                                   {format, true, false, nullptr, Welding::Welded}, summary, error))
                << error;
            EXPECT_EQ(summary.triangles, kept.size());
            EXPECT_EQ(summary.trianglesLeftOut, cone.getTriangleCount() - kept.size());
            if (c.shape.dropZeroArea) {
                EXPECT_EQ(summary.trianglesLeftOut, 0u);
            }
            MeshData mesh;
            std::vector<float> corners;
            ASSERT_TRUE(readWeldedCorners(testsupport::readFile(path), format, mesh, corners));
            EXPECT_FALSE(anyNegativeZero(corners));
            ASSERT_EQ(corners.size(), 9 * kept.size());
            std::size_t pointCount = 0, boundaryEdges = 0;
            ASSERT_TRUE(surfaceByBits(corners, pointCount, boundaryEdges));
            EXPECT_EQ(boundaryEdges == 0, c.closed) << boundaryEdges << " boundary edges";
            if (c.closed) {
                const long long faces = static_cast<long long>(kept.size());
                EXPECT_EQ(static_cast<long long>(pointCount) - 3 * faces / 2 + faces, 2);
            }
            if (format == MeshFormat::Obj) {
                EXPECT_EQ(mesh.positions.size(), 3 * pointCount) << "a point written twice";
            }
            const float* positions = cone.getVertices();
            const unsigned int* indices = cone.getIndices();
            for (std::size_t k = 0; k < kept.size(); ++k)
                for (int corner = 0; corner < 3; ++corner)
                    for (int i = 0; i < 3; ++i)
                        ASSERT_NEAR(corners[9 * k + 3 * corner + i],
                                    positions[3 * indices[3 * kept[k] + corner] + i], 1e-6f)
                            << "triangle " << kept[k] << " corner " << corner;
        }
    }
}

// --- Groups: OBJ's `g` per part of the cone ----------------------------------

// The cone's triangle that each face of an OBJ file of it comes from: the
// next one, in the list's order, whose corners carry the face's corners'
// texture coordinates and normals, bit for bit (a welded file leaves some
// triangles out, and keeps each corner's own values).
std::vector<unsigned int> sourceTriangles(const Cone& cone, const MeshData& mesh) {
    const std::vector<float> texCoords = written(cone.getTexCoords(), 2 * cone.getVertexCount());
    const std::vector<float> normals = written(cone.getNormals(), 3 * cone.getVertexCount());
    const unsigned int* indices = cone.getIndices();
    const auto carries = [&](unsigned int t, std::size_t face) {
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned int vertex = indices[3 * t + c];
            const std::size_t corner = 3 * face + c;
            if (!sameFloats(copyOf(&texCoords[2 * vertex], 2),
                            copyOf(&mesh.texCoords[2 * mesh.texCoordIndices[corner]], 2)) ||
                !sameFloats(copyOf(&normals[3 * vertex], 3),
                            copyOf(&mesh.normals[3 * mesh.normalIndices[corner]], 3)))
                return false;
        }
        return true;
    };
    std::vector<unsigned int> sources;
    unsigned int t = 0;
    for (std::size_t face = 0; face < mesh.indices.size() / 3; ++face) {
        while (t < cone.getTriangleCount() && !carries(t, face))
            ++t;
        sources.push_back(t++);
    }
    return sources;
}

// The groups a file whose faces come from `sources` should have: one per
// part that any face comes from, with that many faces, in the list's order.
std::vector<meshtest::ObjObject> expectedGroups(const Cone& cone,
                                                const std::vector<unsigned int>& sources) {
    std::vector<meshtest::ObjObject> groups;
    for (int p = 0; p < CONE_PART_COUNT; ++p) {
        const ConePart part = static_cast<ConePart>(p);
        const ConeIndexRange range = cone.getPartRange(part);
        const auto faces = std::count_if(sources.begin(), sources.end(), [&](unsigned int t) {
            return 3 * t >= range.first && 3 * t < range.first + range.count;
        });
        if (faces > 0)
            groups.push_back({conePartName(part), static_cast<std::size_t>(faces), 0});
    }
    return groups;
}

std::string withoutGroupLines(const Bytes& bytes) {
    std::string text;
    std::vector<meshtest::Line> lines;
    EXPECT_TRUE(meshtest::splitLines(meshtest::textOf(bytes), lines));
    for (const meshtest::Line line : lines)
        if (line.substr(0, 2) != "g ")
            text.append(line).append("\n");
    return text;
}

// Each part's faces under a `g` line of its name, in the list's order, and
// otherwise the very file written without groups. The frustum whose top
// radius is the smallest float, on a sweep from 0 that keeps every sine
// below half of it, has a top disc whose ring is one point: every one of
// its triangles is left out of the welded file, and so is its group.
TEST(ObjGroups, EachPartsFacesUnderItsNameAndOtherwiseTheSameFile) {
    const auto frustumWedge = [](float topRadius, float sweep, float start) {
        ConeShape shape;
        shape.topRadius = topRadius;
        shape.sweepDegrees = sweep;
        shape.startDegrees = start;
        return shape;
    };
    ConeShape sideAlone = frustumWedge(0.5f, 90.0f, 30.0f);
    sideAlone.baseCap = sideAlone.topCap = sideAlone.cutCaps = false;
    const std::vector<std::string> every = {"side", "base", "top", "cuts"};
    const struct {
        const char* name;
        ConeShape shape;
        bool smooth;
        Welding welding;
        bool lines;
        std::vector<std::string> parts;
    } cases[] = {
        {"flat frustum wedge", frustumWedge(0.25f, 200.0f, 30.0f), false, Welding::Exact, true,
         every},
        {"smooth frustum wedge", frustumWedge(0.25f, 200.0f, 30.0f), true, Welding::Exact, false,
         every},
        {"welded flat frustum wedge", frustumWedge(0.25f, 200.0f, 30.0f), false, Welding::Welded,
         true, every},
        {"welded smooth frustum wedge", frustumWedge(0.25f, 200.0f, 30.0f), true, Welding::Welded,
         false, every},
        {"cone", ConeShape(), true, Welding::Exact, true, {"side", "base"}},
        {"welded cone", ConeShape(), false, Welding::Welded, true, {"side", "base"}},
        {"side alone", sideAlone, true, Welding::Exact, false, {"side"}},
        {"welded side alone", sideAlone, false, Welding::Welded, true, {"side"}},
        {"frustum wedge with a point for its top", frustumWedge(1e-45f, 10.0f, 0.0f), false,
         Welding::Exact, false, every},
        {"welded frustum wedge with a point for its top",
         frustumWedge(1e-45f, 10.0f, 0.0f),
         false,
         Welding::Welded,
         false,
         {"side", "base", "cuts"}},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string plainPath = dir.path("plain.obj"), groupedPath = dir.path("grouped.obj");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Cone cone(1.0f, 2.0f, 5, 3, c.smooth, 2, c.shape);
        ExportOptions options{MeshFormat::Obj, false, c.lines, nullptr, c.welding};
        std::string error, why;
        ExportSummary plainSummary, groupedSummary;
        ASSERT_TRUE(exportCone(cone, plainPath.c_str(), options, plainSummary, error)) << error;
        options.groups = true;
        ASSERT_TRUE(exportCone(cone, groupedPath.c_str(), options, groupedSummary, error)) << error;
        const Bytes grouped = testsupport::readFile(groupedPath);
        MeshData mesh;
        ASSERT_TRUE(meshtest::readObj(meshtest::textOf(grouped), mesh, why)) << why;
        std::vector<std::string> names;
        for (const meshtest::ObjObject& group : mesh.groups)
            names.push_back(group.name);
        EXPECT_EQ(names, c.parts);
        const std::vector<unsigned int> sources = sourceTriangles(cone, mesh);
        ASSERT_EQ(sources.size(), groupedSummary.triangles);
        ASSERT_LT(sources.back(), cone.getTriangleCount()) << "a face no triangle carries";
        EXPECT_EQ(mesh.groups, expectedGroups(cone, sources));
        EXPECT_EQ(withoutGroupLines(grouped), meshtest::textOf(testsupport::readFile(plainPath)));
        EXPECT_EQ(groupedSummary.triangles, plainSummary.triangles);
        EXPECT_EQ(groupedSummary.trianglesLeftOut, plainSummary.trianglesLeftOut);
    }
}

// --- STL facet normals ------------------------------------------------------

struct FacetCase {
    const char* name;
    float a[3], b[3], c[3];
    float normal[3];
};

TEST(FacetNormal, UnitRightHandedCounterClockwise) {
    const FacetCase cases[] = {
        {"xy plane, counter-clockwise from +z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"same, clockwise", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"yz plane", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"zx plane", {5, 5, 5}, {5, 5, 7}, {8, 5, 5}, {0, 1, 0}},
        {"long and thin, unit all the same", {0, 0, 0}, {1e6f, 0, 0}, {0, 1e-3f, 0}, {0, 0, 1}},
        {"tiny, far from the origin",
         {1e4f, 1e4f, 0},
         {1e4f + 0.0009765625f, 1e4f, 0},
         {1e4f, 1e4f + 0.0009765625f, 0},
         {0, 0, 1}},
        {"huge coordinates", {-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 3e38f, 0}, {0, 0, 1}},
        {"no area: two corners the same", {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {0, 0, 0}},
        {"no area: in a line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
        // The generator's rule for a flat face: edges parallel to within
        // about 1e-6 radians give no normal, however long they are; a
        // little more than that gives the full one.
        {"sliver, edges 1e-7 radians apart", {0, 0, 0}, {1, 0, 0}, {1, 1e-7f, 0}, {0, 0, 0}},
        {"huge sliver, 1e-7 radians", {0, 0, 0}, {0, 1e30f, 0}, {0, 1e30f, 1e23f}, {0, 0, 0}},
        {"thin but sound, 1e-5 radians", {0, 0, 0}, {1, 0, 0}, {1, 1e-5f, 0}, {0, 0, 1}},
        {"tiny and thin but sound", {0, 0, 0}, {0, 0, 1e-30f}, {1e-35f, 0, 1e-30f}, {0, 1, 0}},
    };
    for (const FacetCase& c : cases) {
        const std::array<float, 3> n = detail::facetNormal(c.a, c.b, c.c);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(n[i], c.normal[i]) << c.name << ", component " << i;
    }
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1, 1};
    const std::array<float, 3> n = detail::facetNormal(a, b, c);
    EXPECT_NEAR(n[1], -std::sqrt(0.5f), 1e-7f);
    EXPECT_NEAR(n[2], std::sqrt(0.5f), 1e-7f);
}

// On a flat cone every side quad's vertices carry their face's outward
// normal; each facet's own normal must agree with it (a reversed winding or
// a left-handed cross product would point inwards). Along +Z, where the
// generator's corners are the file's, the quad's first triangle (lower
// left, lower right, upper left: the corners the face's normal is taken
// from) has the face's normal to the bit, as the two share one function.
TEST(FacetNormal, AgreesWithTheFlatConesFaceNormals) {
    for (int upAxis : {1, 2, 3}) {
        const Cone cone(1.5f, 0.75f, 24, 5, false, upAxis);
        const float* positions = cone.getVertices();
        const float* normals = cone.getNormals();
        const unsigned int* indices = cone.getIndices();
        int facetsWithArea = 0;
        for (unsigned int t = 0; t < cone.getTriangleCount(); ++t) {
            const unsigned int* corner = indices + 3 * t;
            const std::array<float, 3> n = detail::facetNormal(
                positions + 3 * corner[0], positions + 3 * corner[1], positions + 3 * corner[2]);
            if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f)
                continue; // the apex triangles of the top stack
            ++facetsWithArea;
            const float* expected = normals + 3 * corner[0];
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(n[i], expected[i], 2e-6f) << "axis " << upAxis << " facet " << t;
            if (upAxis == 3 && t < cone.getBaseIndex() / 3 && t % 2 == 0) {
                EXPECT_TRUE(sameFloats(written(n.data(), 3), written(expected, 3)))
                    << "facet " << t;
            }
        }
        EXPECT_EQ(facetsWithArea, static_cast<int>(cone.getTriangleCount()) - 24);
    }
}

// --- The format from the path ----------------------------------------------

// Options that name no format write what the path's extension names, the
// very bytes the named format writes; a path that names none is refused in
// meshFormatFromPath's words, and nothing is written.
TEST(FormatFromPath, TheExtensionNamesTheFormatWhenTheOptionsDoNot) {
    const Cone cone(1.0f, 2.0f, 8, 2, true, 2);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const MeshFormat format : {MeshFormat::Obj, MeshFormat::Ply, MeshFormat::Stl,
                                    MeshFormat::Glb, MeshFormat::Gltf, MeshFormat::ThreeMf}) {
        SCOPED_TRACE(meshFormatName(format));
        const std::string fromPath = dir.path(std::string("cone.") + meshFormatName(format));
        const std::string named = dir.path("named.out");
        std::string error;
        ASSERT_TRUE(exportCone(cone, fromPath.c_str(), ExportOptions{}, error)) << error;
        ExportOptions options;
        options.format = format;
        ASSERT_TRUE(exportCone(cone, named.c_str(), options, error)) << error;
        EXPECT_EQ(testsupport::readFile(fromPath), testsupport::readFile(named));
    }
    const std::filesystem::path before = dir.root();
    const auto count = [&] {
        return std::distance(std::filesystem::directory_iterator(before),
                             std::filesystem::directory_iterator());
    };
    const auto files = count();
    for (const std::string& path : {dir.path("cone.bin"), dir.path("cone"), std::string("-")}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(exportCone(cone, path.c_str(), ExportOptions{}, error));
        const std::string name = path == "-" ? "standard output" : "'" + path + "'";
        EXPECT_EQ(error, "cannot write " + name + ": cannot tell the format of '" + path +
                             "' from its extension");
    }
    EXPECT_EQ(count(), files);
}

// --- Failures ---------------------------------------------------------------

// A target in a missing folder, and a folder as the target: the message
// names the path and the reason, and nothing is left in the folder.
TEST(ExportFailure, UnwritableTargetsNameThePathAndTheReason) {
    const Cone cone(1.0f, 2.0f, 8, 2, true, 2);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const struct {
        const char* name;
        std::string path;
        ExportOptions options;
        int reason;
    } cases[] = {
        {"missing folder", dir.path("missing/cone.ply"), ExportOptions{}, ENOENT},
        {"folder as target", dir.root(), {MeshFormat::Obj, false, false}, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(exportCone(cone, c.path.c_str(), c.options, error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(c.reason)), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_empty(dir.root()));
    }
}

// Tangents from a cone made without them: refused in words, nothing
// written, the old target kept.
TEST(ExportFailure, TangentsNeedAConeThatHasThem) {
    const Cone cone(1.0f, 2.0f, 8, 2, true, 2);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone.out");
    ASSERT_TRUE(testsupport::writeFile(path, {'o', 'l', 'd'}));
    for (const MeshFormat format : {MeshFormat::Ply, MeshFormat::Glb, MeshFormat::Gltf}) {
        SCOPED_TRACE(meshFormatName(format));
        ExportOptions options{format, format != MeshFormat::Gltf};
        options.tangents = true;
        std::string error;
        EXPECT_FALSE(exportCone(cone, path.c_str(), options, error));
        EXPECT_EQ(error, "cannot write '" + path +
                             "': the cone has no tangents to write: make it with "
                             "ConeShape::tangents");
    }
    EXPECT_EQ(testsupport::readFile(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()),
                            std::filesystem::directory_iterator()),
              1);
}

// Options a format cannot carry: refused before anything is written, with
// the path and the format named.
TEST(ExportFailure, OptionsTheFormatCannotCarryAreRefusedAndNothingIsWritten) {
    const Cone cone(1.0f, 2.0f, 8, 2, true, 2);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone.out");
    ASSERT_TRUE(testsupport::writeFile(path, {'o', 'l', 'd'}));
    const struct {
        const char* name;
        ExportOptions options;
        const char* reason;
    } cases[] = {
        {"STL lines", {MeshFormat::Stl, true, true}, "STL has no line elements"},
        {"ASCII STL lines", {MeshFormat::Stl, false, true}, "STL has no line elements"},
        {"exact STL lines",
         {MeshFormat::Stl, true, true, nullptr, Welding::Exact},
         "STL has no line"},
        {"welded PLY",
         {MeshFormat::Ply, true, false, nullptr, Welding::Welded},
         "welding needs OBJ, STL or 3MF"},
        {"welded ASCII PLY lines",
         {MeshFormat::Ply, false, true, nullptr, Welding::Welded},
         "welding needs OBJ, STL or 3MF"},
        {"welded glb",
         {MeshFormat::Glb, true, false, nullptr, Welding::Welded},
         "welding needs OBJ, STL or 3MF"},
        // Once written as a binary glb, as if the text form had been asked for.
        {"ASCII glb", {MeshFormat::Glb, false, false}, "the text form of glTF is gltf"},
        {"OBJ tangents",
         {MeshFormat::Obj, false, false, nullptr, Welding::FormatDefault, true},
         "tangents need PLY or glTF"},
        {"STL tangents",
         {MeshFormat::Stl, true, false, nullptr, Welding::Exact, true},
         "tangents need PLY or glTF"},
        {"PLY groups",
         {MeshFormat::Ply, true, false, nullptr, Welding::FormatDefault, false, true},
         "groups need OBJ or glTF: PLY and STL have no groups of faces"},
        {"STL groups",
         {MeshFormat::Stl, false, false, nullptr, Welding::FormatDefault, false, true},
         "groups need OBJ or glTF: PLY and STL have no groups of faces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ExportSummary summary;
        summary.triangles = 7;
        EXPECT_FALSE(exportCone(cone, path.c_str(), c.options, summary, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(summary.triangles, 0u);
    }
    EXPECT_EQ(testsupport::readFile(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()),
                            std::filesystem::directory_iterator()),
              1);
}

// --- In memory ---------------------------------------------------------------

// The bytes in memory are the file's, for each format and form, a file
// larger than the buffer among them (its pieces go past the buffer); a
// refusal leaves no bytes and says the rule's words alone.
TEST(MemoryExport, HoldsTheFilesBytes) {
    ConeShape shape;
    shape.tangents = true;
    shape.sweepDegrees = 270.0f;
    const Cone small(0.5f, 1.5f, 7, 3, false, 3, shape);
    const Cone large(1.0f, 2.0f, 360, 180, true, 2);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const struct {
        const char* name;
        const Cone& cone;
        ExportOptions options;
    } cases[] = {
        {"OBJ welded groups",
         small,
         {MeshFormat::Obj, false, true, nullptr, Welding::Welded, false, true}},
        {"ASCII PLY tangents",
         small,
         {MeshFormat::Ply, false, true, nullptr, Welding::FormatDefault, true}},
        {"STL", small, {MeshFormat::Stl, true, false}},
        {"gltf", small, {MeshFormat::Gltf, false, true, nullptr, Welding::FormatDefault, true}},
        {"large glb", large, {MeshFormat::Glb, true, true}},
        {"large ASCII STL", large, {MeshFormat::Stl, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path("cone.out");
        std::string error;
        ExportSummary fileSummary;
        ASSERT_TRUE(exportCone(c.cone, path.c_str(), c.options, fileSummary, error)) << error;
        std::string bytes = "left from before";
        ExportSummary summary;
        ASSERT_TRUE(exportConeToMemory(c.cone, c.options, bytes, summary, error)) << error;
        const Bytes file = testsupport::readFile(path);
        EXPECT_TRUE(
            bytes.size() == file.size() &&
            std::equal(file.begin(), file.end(), bytes.begin(),
                       [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
        EXPECT_EQ(summary.triangles, fileSummary.triangles);
        EXPECT_EQ(summary.trianglesLeftOut, fileSummary.trianglesLeftOut);
    }
    std::string bytes = "left from before";
    std::string error;
    ExportSummary summary;
    const ExportOptions groups{MeshFormat::Stl,        true,  false, nullptr,
                               Welding::FormatDefault, false, true};
    EXPECT_FALSE(exportConeToMemory(small, groups, bytes, summary, error));
    EXPECT_EQ(error, "groups need OBJ or glTF: PLY and STL have no groups of faces");
    EXPECT_TRUE(bytes.empty());
}

} // namespace

} // namespace cone
