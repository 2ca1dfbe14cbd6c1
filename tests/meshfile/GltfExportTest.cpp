// glTF files of the cone read back by the strict reader of GltfReader.h:
// the document's structure, every accessor bit for bit against the cone's
// arrays, the layout of the buffer, the embedded PNG against the texture's
// pixels (decoded by stb_image), the base64 encoders against each other,
// and the failures.
#include <cone/meshfile/ConeExport.h>

#include "meshfile/FloatBits.h"
#include "meshfile/GltfReader.h"
#include <cone/geometry/Cone.h>
#include <cone/image/Bmp.h>
#include <cone/meshfile/detail/Base64.h>
#include <cone/meshfile/detail/Png.h>

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace cone {

namespace {

using gltftest::Accessor;
using gltftest::GltfFile;
using gltftest::Json;
using meshtest::sameFloats;
using meshtest::written;
using testsupport::Bytes;
using testsupport::TempDir;

// Every value of `count` components from `first`, `step` apart: one column
// of the interleaved records.
std::vector<float> column(const std::vector<float>& values, std::size_t width, std::size_t first,
                          std::size_t count) {
    // With width 8, first 0 and count 3 this takes floats 0 to 2, then 8 to 10, and so on. The
    // values must be whole records and first + count must not exceed the width, or the last copy
    // would run past the end.
    std::vector<float> out;
    for (std::size_t i = 0; i < values.size(); i += width)
        out.insert(out.end(), values.begin() + i + first, values.begin() + i + first + count);
    return out;
}

// The caller says which container to read, since most tests write to a path without an extension.
// On false, `why` holds the reader's reason.
bool readExport(const std::string& path, MeshFormat format, GltfFile& file, std::string& why) {
    const Bytes bytes = testsupport::readFile(path);
    return format == MeshFormat::Glb ? gltftest::readGlb(bytes, file, why)
                                     : gltftest::readGltfText(bytes, file, why);
}

std::uint64_t number(const Json* value) {
    // The start value is 2^64 - 1, which no check below expects and which .at() rejects. While
    // toUnsigned writes nothing, an absent number thus fails a check instead of passing for index
    // 0.
    std::uint64_t n = ~std::uint64_t(0);
    gltftest::toUnsigned(value, n);
    return n;
}

const Json& member(const Json& object, const char* key) {
    // One shared empty value stands in for absent members, so that calls can be nested without
    // testing each step. An absent member looks like an empty one here; where absence itself
    // matters the tests call find. Check the size of `items` before indexing, as the result may be
    // this empty value.
    static const Json missing;
    const Json* found = object.find(key);
    return found != nullptr ? *found : missing;
}

// The pixels of the PNG file in the image's buffer view, decoded by stb_image
// in the channel count the file itself has.
struct DecodedPng {
    // `channels` is the count stored in the PNG, not a count asked for, so it can be compared with
    // the picture's own.
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;
};

bool decodeImage(const GltfFile& file, DecodedPng& png, std::string& why) {
    const Json* images = file.json.find("images");
    // Exactly one image is expected, so this also fails for a file exported without a texture.
    if (images == nullptr || images->items.size() != 1)
        return gltftest::fail(why, "not one image");
    const Json& image = images->items[0];
    // A glTF image gives its data either by a uri or by a buffer view, and the view form has to
    // state the MIME type. Both halves are checked because the bytes are about to be fetched from
    // the view.
    if (!member(image, "mimeType").isString("image/png") || image.find("uri") != nullptr)
        return gltftest::fail(why, "the image is not a PNG in a buffer view");
    // `stride` is filled because the reader's function returns it; an image's bytes are read
    // straight through and do not use it.
    std::uint64_t offset = 0, length = 0, stride = 0;
    if (!gltftest::bufferView(file, number(image.find("bufferView")), offset, length, stride, why))
        return false;
    // The reader puts the bytes of either container into `buffer`, already decoded from base64 in
    // the text form, so the same offset works for both.
    const unsigned char* bytes = file.buffer.data() + offset;
    // The final 0 asks stb_image for no conversion. A nonzero count would turn a grey image into
    // RGB, say, and hide a wrong channel count in the file.
    unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(length), &png.width,
                                                  &png.height, &png.channels, 0);
    if (pixels == nullptr)
        return gltftest::fail(why, std::string("stb_image: ") + stbi_failure_reason());
    // The cast comes first so that the whole product is computed in size_t rather than int. The
    // copy is made before the free below, as the decoder's memory is gone after it.
    png.pixels.assign(pixels, pixels + std::size_t(png.width) * png.height * png.channels);
    stbi_image_free(pixels);
    return true;
}

// A small image whose every byte differs from its neighbours, so that a
// swapped channel, a flipped row or a lost column shows.
struct Picture {
    std::vector<unsigned char> pixels;
    // Points into `pixels` above. A copied Picture would still point into the first one's storage,
    // and the exporter is handed the address of this member, so the object has to stay in place
    // until the export returns.
    TextureImage image;

    Picture(int width, int height, int channels) {
        pixels.resize(std::size_t(width) * height * channels);
        // Neighbours differ by 37, or by 38 where i / 7 steps up, modulo 256: bytes 0, 1 and 2 are
        // 0, 37 and 74, byte 6 is 222 and byte 7 is 260 - 256 = 4. The i / 7 term keeps the
        // pattern from depending on i * 37 alone.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 37 + i / 7);
        image = {width, height, channels, pixels.data()};
    }
};

// --- The table: shadings, axes, sizes, lines, texture, containers ----------

struct SizeCase {
    int sectors;
    int stacks;
};

struct Container {
    // Becomes part of the generated test names, where GoogleTest takes letters, digits and
    // underscores, so no dots or spaces here.
    const char* name;
    MeshFormat format;
};

// The sizes reach both index types. A smooth cone has (n + 1)(m + 2) vertices: 3 by 1 makes 4 x 3
// = 12, but 360 by 180 makes 361 x 182 = 65702, just past the 65535 that 16-bit indices serve.
const SizeCase SIZES[] = {{3, 1}, {7, 4}, {360, 180}};
const Container CONTAINERS[] = {{"Glb", MeshFormat::Glb}, {"Gltf", MeshFormat::Gltf}};

using GltfParam = std::tuple<bool, int, SizeCase, bool, bool, Container>;

// The parameter is a tuple, read by position in three places: the bindings in the test, those in
// gltfCaseName, and the order of the generators in Combine. Two of its fields are plain bools in a
// row, so a swap there would compile.
class GltfRoundTrip : public ::testing::TestWithParam<GltfParam> {};

TEST_P(GltfRoundTrip, TheFileHoldsExactlyTheConesArrays) {
    const auto [smooth, upAxis, size, lines, textured, container] = GetParam();
    const Cone cone(1.0f, 2.0f, size.sectors, size.stacks, smooth, upAxis);
    // 5 pixels of 3 channels make rows of 15 bytes, no multiple of 4, so padding added to the rows
    // would show in the decoded pixels.
    const Picture picture(5, 3, 3);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone");
    // The options hold the image's address, not its pixels, so `picture` has to outlive the
    // export.
    ExportOptions options{container.format, true, lines, textured ? &picture.image : nullptr};
    std::string error, why;
    ASSERT_TRUE(exportCone(cone, path.c_str(), options, error)) << error;
    GltfFile file;
    ASSERT_TRUE(readExport(path, container.format, file, why)) << why;
    const Json& json = file.json;

    // One scene, one node "cone", one mesh.
    const Json& asset = member(json, "asset");
    EXPECT_TRUE(member(asset, "version").isString("2.0"));
    // rfind with position 0 finds a match at the very start or none, so this tests the prefix and
    // leaves what follows it open.
    EXPECT_EQ(member(asset, "generator").text.rfind("cone-mesh ", 0), 0u);
    EXPECT_EQ(number(json.find("scene")), 0u);
    ASSERT_EQ(member(json, "scenes").items.size(), 1u);
    ASSERT_EQ(member(member(json, "scenes").items[0], "nodes").items.size(), 1u);
    EXPECT_EQ(number(&member(member(json, "scenes").items[0], "nodes").items[0]), 0u);
    ASSERT_EQ(member(json, "nodes").items.size(), 1u);
    const Json& node = member(json, "nodes").items[0];
    EXPECT_TRUE(member(node, "name").isString("cone"));
    EXPECT_EQ(number(node.find("mesh")), 0u);
    ASSERT_EQ(member(json, "meshes").items.size(), 1u);
    const Json& primitives = member(member(json, "meshes").items[0], "primitives");
    // An assertion that stops the test, because the primitives are indexed below: the triangles at
    // 0 and, with lines, the segments at 1.
    ASSERT_EQ(primitives.items.size(), lines ? 2u : 1u);

    // The triangles: POSITION, NORMAL and TEXCOORD_0 over one strided view
    // of the interleaved records.
    const Json& triangles = primitives.items[0];
    // Mode 4 is glTF's TRIANGLES; the lines further down use 1, LINES.
    EXPECT_EQ(number(triangles.find("mode")), 4u);
    const Json& attributes = member(triangles, "attributes");
    // Three and no more: without the tangents option no TANGENT may appear.
    ASSERT_EQ(attributes.members.size(), 3u);
    Accessor position, normal, texCoord, index;
    ASSERT_TRUE(gltftest::readAccessor(file, number(attributes.find("POSITION")), position, why))
        << why;
    ASSERT_TRUE(gltftest::readAccessor(file, number(attributes.find("NORMAL")), normal, why))
        << why;
    ASSERT_TRUE(gltftest::readAccessor(file, number(attributes.find("TEXCOORD_0")), texCoord, why))
        << why;
    ASSERT_TRUE(gltftest::readAccessor(file, number(triangles.find("indices")), index, why)) << why;
    const std::size_t vertexCount = cone.getVertexCount();
    // All three accessors must name the same buffer view; what tells them apart is the byte offset
    // checked below.
    for (const Accessor* accessor : {&position, &normal, &texCoord}) {
        EXPECT_EQ(accessor->componentType, 5126u);
        EXPECT_EQ(accessor->count, vertexCount);
        EXPECT_EQ(number(accessor->json->find("bufferView")),
                  number(position.json->find("bufferView")));
    }
    EXPECT_EQ(position.type, "VEC3");
    EXPECT_EQ(normal.type, "VEC3");
    EXPECT_EQ(texCoord.type, "VEC2");
    // A record is 8 floats: position in bytes 0 to 11, normal in 12 to 23, texture coordinates in
    // 24 to 31. Hence the offsets 0, 12 and 24 and the stride of 32.
    EXPECT_EQ(number(position.json->find("byteOffset")), 0u);
    EXPECT_EQ(number(normal.json->find("byteOffset")), 12u);
    EXPECT_EQ(number(texCoord.json->find("byteOffset")), 24u);
    // at() rather than [], since number() can return a huge value for an absent view. That then
    // throws and fails the test instead of reading out of range.
    const Json& vertexView =
        member(json, "bufferViews").items.at(number(position.json->find("bufferView")));
    EXPECT_EQ(number(vertexView.find("byteStride")), 32u);
    EXPECT_EQ(number(vertexView.find("byteLength")), 32u * vertexCount);
    // 34962 is glTF's ARRAY_BUFFER, the target for vertex data.
    EXPECT_EQ(number(vertexView.find("target")), 34962u);

    // written() turns the cone's -0 into 0 before the bits are compared, as the exporter does; any
    // other change of a bit fails.
    EXPECT_TRUE(sameFloats(written(cone.getVertices(), 3 * vertexCount),
                           gltftest::componentsOf<float>(position)));
    EXPECT_TRUE(sameFloats(written(cone.getNormals(), 3 * vertexCount),
                           gltftest::componentsOf<float>(normal)));
    // The demo's t counts from the picture's top row, as glTF's v does.
    EXPECT_TRUE(sameFloats(written(cone.getTexCoords(), 2 * vertexCount),
                           gltftest::componentsOf<float>(texCoord)));
    // The view is the interleaved array byte for byte.
    const std::vector<float> records = written(cone.getInterleavedVertices(), 8 * vertexCount);
    EXPECT_TRUE(sameFloats(column(records, 8, 0, 3), gltftest::componentsOf<float>(position)));

    // POSITION's min and max: texts that read back to the exact extremes.
    float low[3], high[3];
    for (int k = 0; k < 3; ++k) {
        // Starting from the first vertex rather than from 0 matters: with 0 as a start, a
        // component whose values were all positive would get a wrong minimum.
        low[k] = high[k] = cone.getVertices()[k];
        for (std::size_t v = 0; v < vertexCount; ++v) {
            low[k] = std::min(low[k], cone.getVertices()[3 * v + k]);
            high[k] = std::max(high[k], cone.getVertices()[3 * v + k]);
        }
    }
    const Json& minimum = member(*position.json, "min");
    const Json& maximum = member(*position.json, "max");
    ASSERT_EQ(minimum.items.size(), 3u);
    ASSERT_EQ(maximum.items.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        float declaredLow = 0, declaredHigh = 0;
        ASSERT_TRUE(gltftest::toFloat(&minimum.items[k], declaredLow)) << minimum.items[k].text;
        ASSERT_TRUE(gltftest::toFloat(&maximum.items[k], declaredHigh)) << maximum.items[k].text;
        // Compared as floats with no tolerance, since a rounded bound would no longer be the
        // extreme of the data. Equality cannot tell -0 from 0, which is why GltfShapes looks at
        // the text.
        EXPECT_EQ(declaredLow, low[k]) << "component " << k;
        EXPECT_EQ(declaredHigh, high[k]) << "component " << k;
    }

    // Indices: the smallest unsigned type that leaves 65535 to restarts.
    const bool shortIndices = vertexCount <= 65535;
    EXPECT_EQ(index.type, "SCALAR");
    EXPECT_EQ(index.componentType, shortIndices ? 5123u : 5125u);
    const std::vector<unsigned int> expectedIndices(cone.getIndices(),
                                                    cone.getIndices() + cone.getIndexCount());
    // Widens either index type to unsigned int so that both compare with the cone's own arrays.
    // The component type has been checked by then, so the branch taken is the right one for the
    // cone's size.
    const auto indexValues = [&](const Accessor& accessor) {
        std::vector<unsigned int> values;
        if (accessor.componentType == 5123) {
            for (std::uint16_t i : gltftest::componentsOf<std::uint16_t>(accessor))
                values.push_back(i);
        } else {
            for (std::uint32_t i : gltftest::componentsOf<std::uint32_t>(accessor))
                values.push_back(i);
        }
        return values;
    };
    EXPECT_EQ(indexValues(index), expectedIndices);

    if (lines) {
        const Json& segments = primitives.items[1];
        EXPECT_EQ(number(segments.find("mode")), 1u);
        const Json& lineAttributes = member(segments, "attributes");
        // The segments use the triangles' POSITION accessor itself, the same number and not an
        // equal copy, so lines add indices to the buffer but no vertices.
        ASSERT_EQ(lineAttributes.members.size(), 1u);
        EXPECT_EQ(number(lineAttributes.find("POSITION")), number(attributes.find("POSITION")));
        Accessor lineIndex;
        ASSERT_TRUE(gltftest::readAccessor(file, number(segments.find("indices")), lineIndex, why))
            << why;
        // Both index lists point into the same vertices, so one vertex count decides the type of
        // both.
        EXPECT_EQ(lineIndex.componentType, index.componentType);
        EXPECT_EQ(indexValues(lineIndex),
                  std::vector<unsigned int>(cone.getLineIndices(),
                                            cone.getLineIndices() + cone.getLineIndexCount()));
        // No material asking for texture coordinates that lines lack.
        EXPECT_EQ(segments.find("material"), nullptr);
    }

    // The matte material, white, metallic 0, roughness 1.
    EXPECT_EQ(number(triangles.find("material")), 0u);
    ASSERT_EQ(member(json, "materials").items.size(), 1u);
    const Json& pbr = member(member(json, "materials").items[0], "pbrMetallicRoughness");
    ASSERT_EQ(member(pbr, "baseColorFactor").items.size(), 4u);
    // These factors are compared as JSON text: "1" passes where "1.0" would not. A change in how
    // numbers are written shows here even if the value stays the same.
    for (const Json& channel : member(pbr, "baseColorFactor").items)
        EXPECT_EQ(channel.text, "1");
    EXPECT_EQ(member(pbr, "metallicFactor").text, "0");
    EXPECT_EQ(member(pbr, "roughnessFactor").text, "1");

    if (!textured) {
        EXPECT_EQ(pbr.find("baseColorTexture"), nullptr);
        // The keys have to be absent, not empty, because glTF does not allow empty arrays at the
        // top level.
        for (const char* key : {"textures", "images", "samplers"})
            EXPECT_EQ(json.find(key), nullptr) << key;
    } else {
        EXPECT_EQ(number(member(pbr, "baseColorTexture").find("index")), 0u);
        ASSERT_EQ(member(json, "textures").items.size(), 1u);
        const Json& texture = member(json, "textures").items[0];
        EXPECT_EQ(number(texture.find("source")), 0u);
        ASSERT_EQ(member(json, "samplers").items.size(), 1u);
        const Json& sampler = member(json, "samplers").items.at(number(texture.find("sampler")));
        // In glTF's numbering 10497 is REPEAT, 9987 is LINEAR_MIPMAP_LINEAR and 9729 is LINEAR.
        EXPECT_EQ(number(sampler.find("wrapS")), 10497u);
        EXPECT_EQ(number(sampler.find("wrapT")), 10497u);
        EXPECT_EQ(number(sampler.find("minFilter")), 9987u);
        EXPECT_EQ(number(sampler.find("magFilter")), 9729u);
        DecodedPng png;
        ASSERT_TRUE(decodeImage(file, png, why)) << why;
        EXPECT_EQ(png.width, 5);
        EXPECT_EQ(png.height, 3);
        EXPECT_EQ(png.channels, 3);
        // Size and channels are checked first so that a failure there explains one here; the
        // pixels are compared as one array, first row first.
        EXPECT_EQ(png.pixels, picture.pixels);
    }

    // The views tile the buffer in order, each on a multiple of 4, with
    // zeros in the gaps and nothing after the last.
    std::uint64_t end = 0;
    for (std::size_t v = 0; v < member(json, "bufferViews").items.size(); ++v) {
        std::uint64_t offset = 0, length = 0, stride = 0;
        ASSERT_TRUE(gltftest::bufferView(file, v, offset, length, stride, why)) << why;
        // Asserted before the subtraction below: the offsets are unsigned, so with overlapping
        // views offset - end would wrap to a huge number. If a view ended at byte 90, the next
        // could begin at 92, with bytes 90 and 91 zero.
        ASSERT_GE(offset, end) << "view " << v;
        EXPECT_LT(offset - end, 4u) << "view " << v;
        for (std::uint64_t gap = end; gap < offset; ++gap)
            EXPECT_EQ(file.buffer[gap], 0) << "byte " << gap;
        end = offset + length;
    }
    // The sum of views and gaps must use up the buffer, so bytes that no view covers show here.
    EXPECT_EQ(end, file.buffer.size());
}

std::string gltfCaseName(const ::testing::TestParamInfo<GltfParam>& info) {
    const auto& [smooth, upAxis, size, lines, textured, container] = info.param;
    // Every parameter enters the name, since GoogleTest wants the names of a suite to be unique.
    // upAxis runs from 1 to 3 and picks a letter of "XYZ"; a flat cone along z of 7 by 4 with all
    // extras as glb is FlatUpZ7x4LinesTexturedGlb.
    return std::string(smooth ? "Smooth" : "Flat") + "Up" + "XYZ"[upAxis - 1] +
           std::to_string(size.sectors) + "x" + std::to_string(size.stacks) +
           (lines ? "Lines" : "") + (textured ? "Textured" : "") + container.name;
}

// 2 shadings x 3 axes x 3 sizes x lines or not x texture or not x 2 containers make 144 cases. One
// more value in a list multiplies the whole, and the largest size dominates the cost.
INSTANTIATE_TEST_SUITE_P(Cones, GltfRoundTrip,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2, 3),
                                            ::testing::ValuesIn(SIZES), ::testing::Bool(),
                                            ::testing::Bool(), ::testing::ValuesIn(CONTAINERS)),
                         gltfCaseName);

// --- Shapes: tangents and the bounds ---------------------------------------

// TANGENT is the cone's tangent array bit for bit, in a view of its own
// that keeps the buffer tiled (after the lines, before the image); and
// POSITION's bounds, which on these shapes include zeros that the cone may
// hold as -0 (the base at the origin, a wedge's cut along an axis plane),
// are written as plain 0.
TEST(GltfShapes, TangentsAndBoundsWithoutNegativeZero) {
    // Four channels here, where the table above uses three, so the image that follows the tangents
    // is an RGBA one.
    const Picture picture(4, 2, 4);
    // The rows use each of the three origins once, and between them set and leave out each of the
    // fields that the extras check looks for.
    const struct {
        const char* name;
        bool smooth;
        bool lines;
        bool textured;
        ConeOrigin origin;
        float topRadius, sweep, start;
    } cases[] = {
        {"smooth frustum wedge on its base", true, false, false, ConeOrigin::Base, 0.5f, 90.0f,
         0.0f},
        {"flat cone, lines and texture", false, true, true, ConeOrigin::Center, 0.0f, 360.0f, 0.0f},
        {"smooth half cone hanging from its apex", true, true, false, ConeOrigin::Top, 0.0f, 180.0f,
         -90.0f},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone");
    for (const auto& c : cases) {
        ConeShape shape;
        // Tangents are asked for twice: here so that the cone computes them, and in the options
        // below so that the exporter writes them.
        shape.tangents = true;
        shape.origin = c.origin;
        shape.topRadius = c.topRadius;
        shape.sweepDegrees = c.sweep;
        shape.startDegrees = c.start;
        const Cone cone(1.0f, 2.0f, 8, 3, c.smooth, 2, shape);
        // Stops before written() reads four floats per vertex through this pointer.
        ASSERT_NE(cone.getTangents(), nullptr) << c.name;
        for (const Container& container : CONTAINERS) {
            SCOPED_TRACE(std::string(c.name) + " " + container.name);
            ExportOptions options{container.format, true, c.lines,
                                  c.textured ? &picture.image : nullptr};
            options.tangents = true;
            std::string error, why;
            ASSERT_TRUE(exportCone(cone, path.c_str(), options, error)) << error;
            GltfFile file;
            ASSERT_TRUE(readExport(path, container.format, file, why)) << why;
            const Json& triangles =
                member(member(file.json, "meshes").items[0], "primitives").items[0];
            const Json& attributes = member(triangles, "attributes");
            ASSERT_EQ(attributes.members.size(), 4u);
            Accessor tangent, position;
            ASSERT_TRUE(
                gltftest::readAccessor(file, number(attributes.find("TANGENT")), tangent, why))
                << why;
            ASSERT_TRUE(
                gltftest::readAccessor(file, number(attributes.find("POSITION")), position, why))
                << why;
            const std::size_t vertexCount = cone.getVertexCount();
            EXPECT_EQ(tangent.type, "VEC4");
            EXPECT_EQ(tangent.componentType, 5126u);
            EXPECT_EQ(tangent.count, vertexCount);
            const std::vector<float> values = gltftest::componentsOf<float>(tangent);
            EXPECT_TRUE(sameFloats(written(cone.getTangents(), 4 * vertexCount), values));
            // The fourth component is the handedness that a viewer multiplies the bitangent by,
            // and glTF allows just 1 or -1. ASSERT stops at the first bad vertex instead of
            // reporting thousands.
            for (std::size_t v = 0; v < vertexCount; ++v)
                ASSERT_TRUE(values[4 * v + 3] == 1.0f || values[4 * v + 3] == -1.0f)
                    << "vertex " << v << " w " << values[4 * v + 3];

            for (const char* bound : {"min", "max"}) {
                // The text is compared because the parsed floats cannot show the difference: -0 ==
                // 0 is true, so the checks of the bounds below would pass either way.
                for (const Json& item : member(*position.json, bound).items)
                    EXPECT_NE(item.text, "-0") << bound;
            }
            const float* p = cone.getVertices();
            float low[3] = {p[0], p[1], p[2]}, high[3] = {p[0], p[1], p[2]};
            for (std::size_t v = 0; v < vertexCount; ++v) {
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], p[3 * v + k]);
                    high[k] = std::max(high[k], p[3 * v + k]);
                }
            }
            for (int k = 0; k < 3; ++k) {
                float declaredLow = 0, declaredHigh = 0;
                ASSERT_TRUE(
                    gltftest::toFloat(&member(*position.json, "min").items[k], declaredLow));
                ASSERT_TRUE(
                    gltftest::toFloat(&member(*position.json, "max").items[k], declaredHigh));
                EXPECT_EQ(declaredLow, low[k]) << "component " << k;
                EXPECT_EQ(declaredHigh, high[k]) << "component " << k;
            }
            // The mesh's extras name the shape's fields that are not the default.
            const Json& extras = member(member(file.json, "meshes").items[0], "extras");
            // The first row, a frustum of radius 0.5 swept 90 degrees from 0 on its base, must
            // name topRadius, sweepDegrees and origin but not startDegrees. The second row must
            // name none of the four, the third all but topRadius.
            EXPECT_EQ(extras.find("topRadius") != nullptr, c.topRadius != 0.0f);
            EXPECT_EQ(extras.find("sweepDegrees") != nullptr, c.sweep != 360.0f);
            EXPECT_EQ(extras.find("startDegrees") != nullptr, c.start != 0.0f);
            EXPECT_EQ(extras.find("origin") != nullptr, c.origin != ConeOrigin::Center);
            // The origin's end of the axis, y, is exactly 0.
            const char* zeroBound = c.origin == ConeOrigin::Base ? "min" : "max";
            if (c.origin != ConeOrigin::Center) {
                EXPECT_EQ(member(*position.json, zeroBound).items[1].text, "0");
            }

            std::uint64_t end = 0;
            // The same tiling as in the round trip, now with the tangents' view among the others:
            // a view out of order, or a gap of 4 bytes or more, fails.
            for (std::size_t v = 0; v < member(file.json, "bufferViews").items.size(); ++v) {
                std::uint64_t offset = 0, length = 0, stride = 0;
                ASSERT_TRUE(gltftest::bufferView(file, v, offset, length, stride, why)) << why;
                ASSERT_GE(offset, end) << "view " << v;
                EXPECT_LT(offset - end, 4u) << "view " << v;
                end = offset + length;
            }
            EXPECT_EQ(end, file.buffer.size());
            if (c.textured) {
                DecodedPng png;
                ASSERT_TRUE(decodeImage(file, png, why)) << why;
                EXPECT_EQ(png.pixels, picture.pixels);
            }
        }
    }
}

// --- Groups: a primitive and a material per part -----------------------------

// With groups, one triangle primitive per part the cone has, in the list's
// order, each with a material of the part's name that is otherwise the
// matte one, and indices that read the part's run of the one triangle view
// (its byte offset a multiple of the index size: the reader checks glTF's
// alignment); the same attributes, the lines after them, and the buffer,
// its views and every other accessor the very ones of the file without
// groups. Up to 65535 vertices with 16-bit indices, past them 32-bit.
TEST(GltfGroups, APrimitiveAndAMaterialPerPartOverTheSameBuffer) {
    const Picture picture(4, 2, 3);
    // Top radius, partial sweep and the caps left at their defaults give the shape all four parts:
    // side, base, top and cuts.
    const auto frustumWedge = [](bool tangents) {
        ConeShape shape;
        shape.topRadius = 0.25f;
        shape.sweepDegrees = 200.0f;
        shape.startDegrees = 30.0f;
        shape.tangents = tangents;
        return shape;
    };
    ConeShape sideAlone = frustumWedge(true);
    // With every cap off a single part is left, the smallest case: grouping then has to give one
    // primitive and one material, as without groups.
    sideAlone.baseCap = sideAlone.topCap = sideAlone.cutCaps = false;
    // The order matters twice: it is the order expected of the primitives, and the position in the
    // list is cast to ConePart below.
    const std::vector<std::string> every = {"side", "base", "top", "cuts"};
    // The last row is there for its size. A smooth full cone of 300 by 250 would already have 301
    // x 252 = 75852 vertices, past the limit of 16-bit indices.
    const struct {
        const char* name;
        ConeShape shape;
        bool smooth;
        int sectors, stacks;
        bool lines, textured;
        std::vector<std::string> parts;
    } cases[] = {
        {"flat frustum wedge, lines, tangents, texture", frustumWedge(true), false, 7, 3, true,
         true, every},
        {"smooth frustum wedge, tangents", frustumWedge(true), true, 7, 3, false, false, every},
        {"smooth frustum wedge, lines", frustumWedge(false), true, 9, 4, true, false, every},
        {"cone, texture", ConeShape(), false, 7, 3, false, true, {"side", "base"}},
        {"side alone, lines, tangents", sideAlone, true, 5, 2, true, false, {"side"}},
        {"32-bit indices", frustumWedge(true), true, 300, 250, true, true, every},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string plainPath = dir.path("plain"), groupedPath = dir.path("grouped");
    for (const auto& c : cases) {
        const Cone cone(1.0f, 2.0f, c.sectors, c.stacks, c.smooth, 2, c.shape);
        for (const Container& container : CONTAINERS) {
            SCOPED_TRACE(std::string(c.name) + " " + container.name);
            ExportOptions options{container.format, true, c.lines,
                                  c.textured ? &picture.image : nullptr};
            options.tangents = c.shape.tangents;
            std::string error, why;
            ASSERT_TRUE(exportCone(cone, plainPath.c_str(), options, error)) << error;
            // The one change between the two exports. Cone and other options are shared, so any
            // difference between the files comes from grouping.
            options.groups = true;
            ASSERT_TRUE(exportCone(cone, groupedPath.c_str(), options, error)) << error;
            GltfFile plain, grouped;
            ASSERT_TRUE(readExport(plainPath, container.format, plain, why)) << why;
            ASSERT_TRUE(readExport(groupedPath, container.format, grouped, why)) << why;

            // Each part reads a stretch of the index list that is already in the buffer, so
            // grouping may not add, move or reorder a byte.
            EXPECT_EQ(grouped.buffer, plain.buffer);
            for (const char* key :
                 {"bufferViews", "nodes", "scenes", "textures", "samplers", "images"})
                EXPECT_TRUE(member(grouped.json, key) == member(plain.json, key)) << key;
            const Json& plainMesh = member(plain.json, "meshes").items.at(0);
            const Json& groupedMesh = member(grouped.json, "meshes").items.at(0);
            EXPECT_TRUE(member(groupedMesh, "extras") == member(plainMesh, "extras"));
            const Json& plainTriangles = member(plainMesh, "primitives").items.at(0);
            const Json& plainMatte = member(plain.json, "materials").items.at(0);
            const Json& primitives = member(groupedMesh, "primitives");
            const Json& materials = member(grouped.json, "materials");
            const std::size_t parts = c.parts.size();
            // The lines, where asked for, are one more primitive after the parts. They take no
            // material, so the materials count the parts alone.
            ASSERT_EQ(primitives.items.size(), parts + (c.lines ? 1 : 0));
            ASSERT_EQ(materials.items.size(), parts);

            Accessor plainIndices;
            ASSERT_TRUE(gltftest::readAccessor(plain, number(plainTriangles.find("indices")),
                                               plainIndices, why))
                << why;
            const std::size_t indexSize = cone.getVertexCount() <= 65535 ? 2 : 4;
            EXPECT_EQ(plainIndices.componentType, indexSize == 2 ? 5123u : 5125u);
            std::vector<std::string> names;
            // Sums the parts' index counts; together with the check of each run against the cone's
            // list, it shows that the parts account for as many indices as the list has.
            std::uint64_t covered = 0;
            for (std::size_t p = 0; p < parts; ++p) {
                SCOPED_TRACE(c.parts[p]);
                const Json& primitive = primitives.items[p];
                EXPECT_EQ(number(primitive.find("mode")), 4u);
                // For p = 0 this compares a value with itself. What the first primitive's
                // attributes hold is checked further down against the ungrouped file.
                EXPECT_TRUE(member(primitive, "attributes") ==
                            member(primitives.items[0], "attributes"));
                const Json& material = materials.items.at(number(primitive.find("material")));
                names.push_back(member(material, "name").text);
                // Just the name and the PBR block: with the block equal to the ungrouped one's,
                // the name is all that tells the parts' materials apart.
                ASSERT_EQ(material.members.size(), 2u);
                EXPECT_TRUE(member(material, "pbrMetallicRoughness") ==
                            member(plainMatte, "pbrMetallicRoughness"));

                // The part's run of the index list, read through its accessor.
                const ConeIndexRange range = cone.getPartRange(static_cast<ConePart>(p));
                Accessor indices;
                ASSERT_TRUE(gltftest::readAccessor(grouped, number(primitive.find("indices")),
                                                   indices, why))
                    << why;
                EXPECT_EQ(number(indices.json->find("bufferView")),
                          number(plainIndices.json->find("bufferView")));
                // The offset is in bytes, the range in indices: a part starting at index 30 begins
                // at byte 60 with 16-bit indices and at byte 120 with 32-bit ones. Building it
                // from the index size also keeps the alignment glTF asks for.
                EXPECT_EQ(number(indices.json->find("byteOffset")), indexSize * range.first);
                EXPECT_EQ(indices.componentType, plainIndices.componentType);
                EXPECT_EQ(indices.type, "SCALAR");
                EXPECT_EQ(indices.count, range.count);
                std::vector<unsigned int> values;
                if (indices.componentType == 5123) {
                    for (std::uint16_t i : gltftest::componentsOf<std::uint16_t>(indices))
                        values.push_back(i);
                } else {
                    for (std::uint32_t i : gltftest::componentsOf<std::uint32_t>(indices))
                        values.push_back(i);
                }
                EXPECT_EQ(values,
                          std::vector<unsigned int>(cone.getIndices() + range.first,
                                                    cone.getIndices() + range.first + range.count));
                covered += range.count;
            }
            EXPECT_EQ(names, c.parts);
            EXPECT_EQ(covered, cone.getIndexCount());

            // The lines' primitive and accessor, and the attributes' and
            // tangents' accessors, as they were: only their numbers move.
            const auto accessorJson = [](const GltfFile& file, const Json* index) {
                return member(file.json, "accessors").items.at(number(index));
            };
            const Json& attributes = member(primitives.items[0], "attributes");
            const Json& plainAttributes = member(plainTriangles, "attributes");
            ASSERT_EQ(attributes.members.size(), plainAttributes.members.size());
            for (std::size_t a = 0; a < attributes.members.size(); ++a) {
                // Attributes are compared in their written order, names included, so one that
                // changed its place fails as well as one that went missing.
                const auto& [name, accessor] = attributes.members[a];
                EXPECT_EQ(name, plainAttributes.members[a].first);
                EXPECT_TRUE(accessorJson(grouped, &accessor) ==
                            accessorJson(plain, &plainAttributes.members[a].second))
                    << name;
            }
            if (c.lines) {
                // The lines come after all the parts, at index `parts`; in the ungrouped file they
                // follow the single triangle primitive, at 1.
                const Json& lines = primitives.items[parts];
                const Json& plainLines = member(plainMesh, "primitives").items.at(1);
                EXPECT_TRUE(member(lines, "attributes") == member(plainLines, "attributes"));
                EXPECT_TRUE(member(lines, "mode") == member(plainLines, "mode"));
                EXPECT_EQ(lines.find("material"), nullptr);
                EXPECT_TRUE(accessorJson(grouped, lines.find("indices")) ==
                            accessorJson(plain, plainLines.find("indices")));
            }
            // The one accessor of the triangles' indices is replaced by one per part: four parts
            // add three accessors, a side alone adds none.
            EXPECT_EQ(member(grouped.json, "accessors").items.size(),
                      member(plain.json, "accessors").items.size() + parts - 1);
        }
    }
}

// --- Index type at the boundary --------------------------------------------

// Smooth cones of (n + 1)(m + 2) vertices: 255 x 257 = 65535 still fits
// 16-bit indices (the largest, 65534, is not the restart value); 256 x 256 =
// 65536 does not.
TEST(GltfIndices, SixteenBitsUpTo65535Vertices) {
    // The two rows lie one vertex apart, on either side of the limit, so a comparison off by one
    // in the exporter fails exactly one of them.
    const struct {
        int sectors, stacks;
        unsigned int vertices;
        std::uint64_t componentType;
    } cases[] = {{254, 255, 65535, 5123}, {255, 254, 65536, 5125}};
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertices);
        const Cone cone(1.0f, 2.0f, c.sectors, c.stacks, true, 2);
        // Guards the premise. If the cone's vertex layout changed, the sizes would no longer sit
        // at the limit and the test would pass without testing it.
        ASSERT_EQ(cone.getVertexCount(), c.vertices);
        const std::string path = dir.path("cone.glb");
        std::string error, why;
        ASSERT_TRUE(exportCone(cone, path.c_str(), {MeshFormat::Glb, true, true}, error)) << error;
        GltfFile file;
        ASSERT_TRUE(readExport(path, MeshFormat::Glb, file, why)) << why;
        // Without tangents accessors 0 to 2 are position, normal and texture coordinates, so 3
        // holds the triangles' indices and 4 the lines'. Another accessor written before them
        // would shift both numbers.
        for (std::uint64_t accessor : {3u, 4u}) {
            Accessor indices;
            ASSERT_TRUE(gltftest::readAccessor(file, accessor, indices, why)) << why;
            EXPECT_EQ(indices.componentType, c.componentType);
            const std::vector<unsigned int> expected =
                accessor == 3
                    ? std::vector<unsigned int>(cone.getIndices(),
                                                cone.getIndices() + cone.getIndexCount())
                    : std::vector<unsigned int>(cone.getLineIndices(),
                                                cone.getLineIndices() + cone.getLineIndexCount());
            std::vector<unsigned int> read;
            if (c.componentType == 5123)
                for (std::uint16_t i : gltftest::componentsOf<std::uint16_t>(indices))
                    read.push_back(i);
            else
                for (std::uint32_t i : gltftest::componentsOf<std::uint32_t>(indices))
                    read.push_back(i);
            EXPECT_EQ(read, expected);
        }
    }
}

// --- Textures ---------------------------------------------------------------

// Every channel count, and widths whose rows are no multiple of 4 bytes.
TEST(GltfTexture, EveryChannelCountIsEmbeddedLosslessly) {
    const Cone cone(1.0f, 2.0f, 5, 2, false, 3);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const struct {
        int width, height, channels;
    } cases[] = {{1, 1, 1}, {127, 3, 1}, {3, 5, 2}, {5, 3, 3}, {127, 64, 3}, {2, 7, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.channels));
        const Picture picture(c.width, c.height, c.channels);
        // The same path is written again in each round, so an export that left an old file in
        // place would show as the previous picture's size or pixels.
        const std::string path = dir.path("cone.gltf");
        std::string error, why;
        ASSERT_TRUE(
            exportCone(cone, path.c_str(), {MeshFormat::Gltf, true, false, &picture.image}, error))
            << error;
        GltfFile file;
        ASSERT_TRUE(readExport(path, MeshFormat::Gltf, file, why)) << why;
        DecodedPng png;
        ASSERT_TRUE(decodeImage(file, png, why)) << why;
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_EQ(png.channels, c.channels);
        EXPECT_EQ(png.pixels, picture.pixels);
    }
}

// The demo's own texture, through the demo's own reader: the PNG holds the
// reader's pixels, top row first.
TEST(GltfTexture, TheGridBmpArrivesAsTheReaderDecodesIt) {
    Bmp bmp;
    ASSERT_TRUE(bmp.read(CONE_SOURCE_DIR "/data/grid512.bmp")) << bmp.errorMessage();
    // A 24-bit picture is required because the texture below is declared with 3 channels and the
    // grid's colours are compared.
    ASSERT_EQ(bmp.bitCount(), 24);
    // Borrows the pixels from `bmp`, which has to stay alive and unchanged until the last
    // comparison.
    const TextureImage texture{bmp.width(), bmp.height(), 3, bmp.rgbPixels()};
    const Cone cone(1.0f, 2.0f, 36, 18, true, 2);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone.glb");
    std::string error, why;
    ASSERT_TRUE(exportCone(cone, path.c_str(), {MeshFormat::Glb, true, false, &texture}, error))
        << error;
    GltfFile file;
    ASSERT_TRUE(readExport(path, MeshFormat::Glb, file, why)) << why;
    DecodedPng png;
    ASSERT_TRUE(decodeImage(file, png, why)) << why;
    // Must hold before the comparison below, which walks as many bytes through the reader's
    // pointer as the PNG has and has no end of its own to stop at.
    ASSERT_EQ(png.width * png.height * png.channels, bmp.dataSize());
    EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), bmp.rgbPixels()));
}

// The cone looks in a glTF viewer as the demo's right cone: at the middle of
// every triangle, the texel that glTF's convention picks from the PNG
// (u across, v down from the top row) is the texel the demo samples from
// the texture it uploads (s across, t along the rows as the reader gives
// them, top row first). And so the grid's red cell, the picture's
// bottom-left one, touches the base just after the seam, as make-grid512
// draws it for, and not the apex.
TEST(GltfTexture, ViewersSampleTheTexelsTheDemoSamples) {
    Bmp bmp;
    ASSERT_TRUE(bmp.read(CONE_SOURCE_DIR "/data/grid512.bmp")) << bmp.errorMessage();
    const int width = bmp.width(), height = bmp.height();
    const TextureImage texture{width, height, 3, bmp.rgbPixels()};
    const Cone cone(1.0f, 2.0f, 36, 18, true, 2);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone.gltf");
    std::string error, why;
    ASSERT_TRUE(exportCone(cone, path.c_str(), {MeshFormat::Gltf, true, false, &texture}, error))
        << error;
    GltfFile file;
    ASSERT_TRUE(readExport(path, MeshFormat::Gltf, file, why)) << why;
    Accessor texCoord;
    // Accessor 2 is TEXCOORD_0, after POSITION and NORMAL; the round trip finds it by name, this
    // test relies on the order.
    ASSERT_TRUE(gltftest::readAccessor(file, 2, texCoord, why)) << why;
    const std::vector<float> uv = gltftest::componentsOf<float>(texCoord);
    DecodedPng png;
    ASSERT_TRUE(decodeImage(file, png, why)) << why;

    // Nearest texel with the first row at the top. The clamp is for a coordinate of exactly 1:
    // with w = 512, 0.5 gives column 256, while 1.0 gives 512, which is taken back to 511. The
    // step of 3 bytes fits both pictures here and no other channel count.
    const auto texel = [](const unsigned char* pixels, int w, int h, float across, float down) {
        const int x = std::clamp(static_cast<int>(across * w), 0, w - 1);
        const int y = std::clamp(static_cast<int>(down * h), 0, h - 1);
        const unsigned char* p = pixels + 3 * (std::size_t(y) * w + x);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The mean of the three corners' coordinates, k = 0 across and k = 1 down. A point inside the
    // triangle stays clear of the seam and of the edges, where neighbouring triangles meet.
    const auto middle = [&](const std::vector<float>& coordinates, unsigned int t, int k) {
        const unsigned int* corner = cone.getIndices() + 3 * t;
        return (coordinates[2 * corner[0] + k] + coordinates[2 * corner[1] + k] +
                coordinates[2 * corner[2] + k]) /
               3.0f;
    };
    const std::vector<float> st(cone.getTexCoords(),
                                cone.getTexCoords() + 2 * cone.getVertexCount());
    // getBaseIndex is where the base's indices begin, and three indices make a triangle, so the
    // loop covers the triangles of the side and stops before the base.
    for (unsigned int t = 0; t < cone.getBaseIndex() / 3; ++t) {
        const auto viewer =
            texel(png.pixels.data(), png.width, png.height, middle(uv, t, 0), middle(uv, t, 1));
        const auto demo = texel(bmp.rgbPixels(), width, height, middle(st, t, 0), middle(st, t, 1));
        // Equal texels at every step mean that neither the rows nor the coordinates were flipped
        // on the way. Flipping both would pass here; the red cell below fixes the direction as
        // well.
        ASSERT_EQ(viewer, demo) << "triangle " << t;
    }
    // The first triangle of the lowest stack after the seam, and the one
    // below the apex there.
    const std::array<int, 3> red = {214, 40, 40};
    EXPECT_EQ(texel(png.pixels.data(), png.width, png.height, middle(uv, 0, 0), middle(uv, 0, 1)),
              red);
    // The lower 17 of the 18 stacks have two triangles for each of the 36 sectors, 2 x 36 x 17 =
    // 1224, so triangle 1224 is the first of the stack that ends at the apex.
    const unsigned int top = 2 * 36 * 17;
    EXPECT_NE(
        texel(png.pixels.data(), png.width, png.height, middle(uv, top, 0), middle(uv, top, 1)),
        red);
}

// Both containers carry the same buffer and, but for how the buffer is
// stored, the same JSON; and the same cone gives the same bytes twice.
TEST(GltfContainers, SameDocumentBothWaysAndTheSameBytesEachTime) {
    const Cone cone(0.5f, 3.0f, 11, 3, false, 1);
    const Picture picture(4, 4, 4);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    GltfFile files[2];
    for (int i = 0; i < 2; ++i) {
        const MeshFormat format = i == 0 ? MeshFormat::Glb : MeshFormat::Gltf;
        const std::string first = dir.path("first"), second = dir.path("second");
        std::string error, why;
        // All extras are on, so that the comparison covers the lines and an image too, and not
        // just the vertices.
        const ExportOptions options{format, true, true, &picture.image};
        ASSERT_TRUE(exportCone(cone, first.c_str(), options, error)) << error;
        ASSERT_TRUE(exportCone(cone, second.c_str(), options, error)) << error;
        // Two exports of one cone must agree byte for byte, so nothing that changes from run to
        // run, such as a time or an unset padding byte, may enter the file.
        EXPECT_EQ(testsupport::readFile(first), testsupport::readFile(second));
        ASSERT_TRUE(readExport(first, format, files[i], why)) << why;
    }
    EXPECT_EQ(files[0].buffer, files[1].buffer);
    std::string glbJson = files[0].jsonText;
    // The JSON chunk of a GLB is padded with spaces to a multiple of 4 bytes. They belong to the
    // container, so they are cut off before the texts are compared.
    glbJson.erase(glbJson.find_last_not_of(' ') + 1);
    const std::string gltfJson = files[1].jsonText;
    const std::size_t uri = gltfJson.find(",\"uri\":\"data:");
    ASSERT_NE(uri, std::string::npos);
    // The uri is the last member of the last object in the text form. Cutting the text there and
    // closing with }]} must give the GLB's JSON, whose buffer has no uri; this relies on the
    // buffers coming last in the document.
    EXPECT_EQ(glbJson, gltfJson.substr(0, uri) + "}]}");
    // The last five characters are the quote that ends the uri, the three closing brackets and a
    // newline. This covers the end that the cut above removed.
    EXPECT_EQ(gltfJson.substr(gltfJson.size() - 5), "\"}]}\n");
}

// --- Base64 -----------------------------------------------------------------

std::string base64(detail::Base64Encoder encode, const std::string& bytes) {
    // Filled with '?', which is not a Base64 character, so a place the encoder skipped stays
    // visible in the comparison.
    std::string text(detail::base64Size(bytes.size()), '?');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    // The encoder takes whole groups of 3 bytes and the tail the 0 to 2 left over, starting where
    // the encoder stopped. For 7 bytes that is 2 groups, 8 characters, then 1 byte as 4 more with
    // padding: 12 in all.
    char* end = encode(in, bytes.size() / 3, text.data());
    end = detail::encodeBase64Tail(in + bytes.size() / 3 * 3, bytes.size() % 3, end);
    // The end returned must meet the size computed beforehand: short or long output fails here
    // even if the characters agree.
    EXPECT_EQ(end, text.data() + text.size());
    return text;
}

TEST(Base64, TheStandardsVectors) {
    // The last row holds a zero byte, so its length of 7 is given explicitly; built from the
    // pointer alone, the string would stop after three bytes. Its text has slashes, which the
    // plain words do not reach.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\xfd\x00\x01?>", 7), "//79AAE/Pg=="},
    };
    for (const detail::Base64Variant& variant : detail::base64Variants())
        for (const auto& [bytes, text] : cases)
            EXPECT_EQ(base64(variant.encode, bytes), text) << variant.name;
}

// Every variant against the portable one over every length around its
// block size and every byte value in every position of a group.
TEST(Base64, EveryVariantWritesThePortableText) {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string bytes(4096 + 7, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    for (int v = 0; v < 256; ++v)
        bytes[static_cast<std::size_t>(v) * 3 % 600] = static_cast<char>(v);
    const std::vector<detail::Base64Variant> variants = detail::base64Variants();
    // The first variant is the reference for all the others, so the comparison means something
    // only while it is the portable one.
    ASSERT_EQ(std::string(variants.front().name), "portable");
    // Each length from 0 to 100, then steps of 509: 609, 1118 and so on up to 3663. Since 509
    // leaves 2 when divided by 3, the long lengths also go through all three sizes of tail.
    for (std::size_t length = 0; length <= bytes.size(); length += length < 100 ? 1 : 509) {
        const std::string piece = bytes.substr(0, length);
        const std::string expected = base64(variants.front().encode, piece);
        for (const detail::Base64Variant& variant : variants)
            ASSERT_EQ(base64(variant.encode, piece), expected)
                << variant.name << ", " << length << " bytes";
    }
    Bytes out;
    std::string why;
    // The comparison above would miss a fault that all variants share. Here the whole 4103 bytes
    // go through the reader's decoder and must come back unchanged.
    ASSERT_TRUE(gltftest::decodeBase64(base64(variants.back().encode, bytes), out, why)) << why;
    EXPECT_EQ(std::string(out.begin(), out.end()), bytes);
}

// --- Failures ---------------------------------------------------------------

TEST(GltfFailure, ATextureIsRefusedByEveryOtherFormat) {
    const Cone cone(1.0f, 2.0f, 8, 2, true, 2);
    const Picture picture(2, 2, 3);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (MeshFormat format : {MeshFormat::Obj, MeshFormat::Ply, MeshFormat::Stl}) {
        const std::string path = dir.path("cone");
        std::string error;
        EXPECT_FALSE(exportCone(cone, path.c_str(), {format, true, false, &picture.image}, error));
        EXPECT_NE(error.find("only glTF embeds a texture"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        // Checked after each refusal: neither the target nor a temporary file may have been
        // created in the folder.
        EXPECT_TRUE(std::filesystem::is_empty(dir.root()));
    }
}

// Nothing is opened for a texture that cannot be embedded: an existing
// target keeps its bytes and no other file appears.
TEST(GltfFailure, ATextureThatCannotBeEmbeddedLeavesTheTargetAlone) {
    const Cone cone(1.0f, 2.0f, 8, 2, true, 2);
    // Four bytes, enough for one RGBA pixel and less than most rows below declare. The refusal
    // therefore has to come before any pixel is read.
    const unsigned char pixel[4] = {1, 2, 3, 4};
    // The first three rows share one reason: no pointer, a zero width and a negative height all
    // count as no pixels. The last declares 65536 x 65536 x 4 = 2^34 bytes, which is 0 when cut to
    // 32 bits, so the size has to be worked out in a wider type to be seen as too large.
    const struct {
        const char* name;
        TextureImage image;
        const char* reason;
    } cases[] = {
        {"no pixels", {2, 2, 3, nullptr}, "has no pixels"},
        {"no width", {0, 2, 3, pixel}, "has no pixels"},
        {"negative height", {2, -1, 3, pixel}, "has no pixels"},
        {"five channels", {1, 1, 5, pixel}, "5 channels, not 1 to 4"},
        {"no channels", {1, 1, 0, pixel}, "0 channels, not 1 to 4"},
        // Refused on its size alone: the pixels are never read.
        {"too large", {65536, 65536, 4, pixel}, "65536 x 65536, is too large"},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("cone.glb");
    // An existing target, so that the checks at the end can tell an untouched file from one that
    // was opened and emptied.
    ASSERT_TRUE(testsupport::writeFile(path, {'o', 'l', 'd'}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (MeshFormat format : {MeshFormat::Glb, MeshFormat::Gltf}) {
            std::string error;
            EXPECT_FALSE(exportCone(cone, path.c_str(), {format, true, false, &c.image}, error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // The message must name the target as well as the reason, in both containers.
            EXPECT_NE(error.find(path), std::string::npos) << error;
        }
    }
    // Looked at once, after all twelve attempts: had any of them written to the file, its three
    // old bytes would be gone.
    EXPECT_EQ(testsupport::readFile(path), (Bytes{'o', 'l', 'd'}));
    // The old file must also be the folder's one entry, which rules out a temporary file left
    // beside it.
    EXPECT_EQ(testsupport::folderEntries(dir.root()), std::vector<std::string>{"cone.glb"});
}

} // namespace

} // namespace cone
