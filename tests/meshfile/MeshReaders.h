// Strict readers of the files cone-mesh writes, for the round-trip tests.
//
// Strict means: every line must be one the writer is meant to produce, every
// number must be a whole token that std::from_chars takes (correctly
// rounded, so a float text that does not read back to the written float
// shows as a difference; fast_float, which the standard library's is built
// on, where the library has no float from_chars), counts in headers must match the elements that
// follow, and nothing may follow the last element.
#pragma once

#include "support/TempFiles.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef __cpp_lib_to_chars
#include <fast_float/fast_float.h>
#endif

namespace cone {

namespace meshtest {

// An OBJ object (`o name`) and how many of the elements that follow it are
// triangles and line segments.
struct ObjObject {
    std::string name;
    // Counted by readObj from the f and l lines between this object's `o` line and the next.
    std::size_t triangles = 0;
    std::size_t segments = 0;
    bool operator==(const ObjObject& other) const {
        return name == other.name && triangles == other.triangles && segments == other.segments;
    }
};

struct MeshData {
    std::vector<float> positions; // 3 per vertex (OBJ: per v)
    std::vector<float> normals;   // 3 per vertex (OBJ: per vn)
    std::vector<float> texCoords; // 2 per vertex (OBJ: per vt)
    std::vector<float> tangents;  // PLY: 4 per vertex (tx ty tz tw), when the file has them
    std::vector<unsigned int> indices;
    // OBJ: the corners' vt and vn numbers, beside their v numbers in indices.
    std::vector<unsigned int> texCoordIndices;
    std::vector<unsigned int> normalIndices;
    std::vector<ObjObject> objects;
    // OBJ: the groups (`g name`), each up to the next group or object.
    std::vector<ObjObject> groups;
    std::vector<unsigned int> lineIndices;
    std::vector<float> facetNormals; // STL: 3 per triangle
    std::vector<float> corners;      // STL: 9 per triangle
    std::string comment;             // OBJ first comment, PLY comment, STL header
};

// Views into the text: the readers take files of tens of megabytes.
using Line = std::string_view;
using Tokens = std::vector<std::string_view>;

// Splits text into lines (without '\n'); false when the text does not end
// with a newline.
inline bool splitLines(std::string_view text, std::vector<Line>& lines) {
    // Empty text gives no lines and true. The lines are views into text, which must outlive them.
    // A '\r' is not removed, so it stays in the last token of a line and makes the comparison or
    // number there fail.
    lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return false;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// Single spaces only: a doubled or trailing space gives an empty token,
// which no caller accepts.
inline void splitSpaces(Line line, Tokens& tokens) {
    tokens.clear();
    std::size_t start = 0;
    // The <= lets a trailing space yield its empty token: `a ` has size 2 and gives `a`, then an
    // empty view at 2. It also gives an empty line one token, so callers may read tokens[0]
    // without asking.
    while (start <= line.size()) {
        // find gives npos after the last space; min turns that into the line's end.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

inline bool parseFloat(std::string_view token, float& value) {
    const char* end = token.data() + token.size();
#ifdef __cpp_lib_to_chars
    const auto result = std::from_chars(token.data(), end, value);
#else
    const auto result = fast_float::from_chars(token.data(), end, value);
#endif
    // The end pointer must be reached, or `1.5x` would pass as 1.5. An empty token, from a doubled
    // space, fails too.
    return !token.empty() && result.ec == std::errc() && result.ptr == end;
}

inline bool parseUnsigned(std::string_view token, unsigned int& value) {
    const char* end = token.data() + token.size();
    const auto result = std::from_chars(token.data(), end, value);
    // Besides leftovers, this refuses a minus sign, which from_chars does not take for unsigned
    // types, and numbers too large for unsigned int.
    return !token.empty() && result.ec == std::errc() && result.ptr == end;
}

// Appends the `count` floats of tokens[first ...]; false unless exactly that many.
inline bool takeFloats(const Tokens& tokens, std::size_t first, std::size_t count,
                       std::vector<float>& out) {
    // Checking the size first refuses surplus tokens as well as missing ones. If a later token is
    // bad, the floats before it stay in out; the callers give up on the file then.
    if (tokens.size() != first + count)
        return false;
    for (std::size_t i = first; i < tokens.size(); ++i) {
        float value;
        if (!parseFloat(tokens[i], value))
            return false;
        out.push_back(value);
    }
    return true;
}

inline bool fail(std::string& why, const std::string& message) {
    why = message;
    return false;
}

inline std::string quote(Line line) {
    return "'" + std::string(line) + "'";
}

// Corners are `f p/t/n` with all three numbers (1-based, within the counts
// read so far); every element after the first `o` belongs to an object,
// and to the group (`g`) that the object has open, if any.
inline bool readObj(std::string_view text, MeshData& mesh, std::string& why) {
    std::vector<Line> lines;
    if (!splitLines(text, lines))
        return fail(why, "no newline at the end");
    Tokens tokens;
    std::size_t vertexCount = 0;
    bool grouped = false; // the current object has a group open
    auto takeIndex = [](std::string_view token, std::size_t count, std::vector<unsigned int>& out) {
        unsigned int index = 0;
        if (!parseUnsigned(token, index) || index < 1 || index > count)
            return false;
        out.push_back(index - 1);
        return true;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line line = lines[n];
        if (line.substr(0, 2) == "# ") {
            if (mesh.comment.empty())
                mesh.comment = line.substr(2);
            continue;
        }
        splitSpaces(line, tokens);
        const std::string_view kind = tokens[0];
        bool good = false;
        if (kind == "v") {
            good = takeFloats(tokens, 1, 3, mesh.positions);
            ++vertexCount;
        } else if (kind == "vt") {
            good = takeFloats(tokens, 1, 2, mesh.texCoords);
        } else if (kind == "vn") {
            good = takeFloats(tokens, 1, 3, mesh.normals);
        } else if (kind == "o" && tokens.size() == 2 && !tokens[1].empty()) {
            mesh.objects.push_back({std::string(tokens[1])});
            grouped = false;
            good = true;
        } else if (kind == "g" && tokens.size() == 2 && !tokens[1].empty() &&
                   !mesh.objects.empty()) {
            mesh.groups.push_back({std::string(tokens[1])});
            grouped = true;
            good = true;
        } else if (kind == "f" && tokens.size() == 4 && !mesh.objects.empty()) {
            good = true;
            for (std::size_t corner = 1; corner < 4 && good; ++corner) {
                const std::string_view t = tokens[corner];
                const std::size_t first = t.find('/');
                const std::size_t second =
                    first == std::string_view::npos ? first : t.find('/', first + 1);
                good = second != std::string_view::npos &&
                       takeIndex(t.substr(0, first), vertexCount, mesh.indices) &&
                       takeIndex(t.substr(first + 1, second - first - 1), mesh.texCoords.size() / 2,
                                 mesh.texCoordIndices) &&
                       takeIndex(t.substr(second + 1), mesh.normals.size() / 3, mesh.normalIndices);
            }
            ++mesh.objects.back().triangles;
            if (grouped)
                ++mesh.groups.back().triangles;
        } else if (kind == "l" && tokens.size() == 3 && !mesh.objects.empty()) {
            good = takeIndex(tokens[1], vertexCount, mesh.lineIndices) &&
                   takeIndex(tokens[2], vertexCount, mesh.lineIndices);
            ++mesh.objects.back().segments;
            if (grouped)
                ++mesh.groups.back().segments;
        }
        if (!good)
            return fail(why, "unexpected line " + std::to_string(n + 1) + " " + quote(line));
    }
    return true;
}

// Binary values are read as little-endian whatever the host.
inline std::uint32_t loadU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Goes through the integer so that the byte order is settled first, then copies its bits into the
// float unchanged.
inline float loadFloat(const unsigned char* p) {
    const std::uint32_t bits = loadU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// No copy is made: the view is good only while bytes lives and is not changed. Binary zeros are
// kept, since the length is given.
inline std::string_view textOf(const testsupport::Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The PLY header must be exactly this writer's, element counts aside.
inline bool readPly(const testsupport::Bytes& bytes, MeshData& mesh, std::string& why) {
    const std::string_view all = textOf(bytes);
    const std::string_view endHeader = "end_header\n";
    const std::size_t headerEnd = all.find(endHeader);
    if (headerEnd == std::string_view::npos)
        return fail(why, "no end_header");
    std::vector<Line> lines;
    splitLines(all.substr(0, headerEnd + endHeader.size()), lines);

    std::size_t n = 0;
    auto next = [&]() { return n < lines.size() ? lines[n++] : Line(); };
    if (next() != "ply")
        return fail(why, "no ply magic");
    const Line format = next();
    const bool binary = format == "format binary_little_endian 1.0";
    if (!binary && format != "format ascii 1.0")
        return fail(why, "unexpected " + quote(format));
    const Line comment = next();
    if (comment.substr(0, 8) != "comment ")
        return fail(why, "no comment line");
    mesh.comment = comment.substr(8);

    auto count = [&](std::string_view prefix, unsigned int& value) {
        const Line l = next();
        return l.substr(0, prefix.size()) == prefix &&
               parseUnsigned(l.substr(prefix.size()), value);
    };
    unsigned int vertexCount = 0, faceCount = 0, edgeCount = 0;
    if (!count("element vertex ", vertexCount))
        return fail(why, "no vertex element");
    for (const char* name : {"x", "y", "z", "nx", "ny", "nz", "s", "t"})
        if (next() != "property float " + std::string(name))
            return fail(why, std::string("no float property ") + name);
    // The tangent's four properties come all together or not at all.
    const bool tangents = n < lines.size() && lines[n] == "property float tx";
    for (const char* name : {"tx", "ty", "tz", "tw"})
        if (tangents && next() != "property float " + std::string(name))
            return fail(why, std::string("no float property ") + name);
    const std::size_t floatCount = tangents ? 12 : 8;
    if (!count("element face ", faceCount) || next() != "property list uchar uint vertex_indices")
        return fail(why, "no face element");
    if (n < lines.size() && lines[n].substr(0, 13) == "element edge ") {
        if (!count("element edge ", edgeCount) || next() != "property int vertex1" ||
            next() != "property int vertex2")
            return fail(why, "bad edge element");
    }
    if (next() != "end_header" || n != lines.size())
        return fail(why, "unexpected header line");

    const std::size_t bodyStart = headerEnd + endHeader.size();
    if (binary) {
        const std::size_t size =
            4 * floatCount * vertexCount + std::size_t(13) * faceCount + std::size_t(8) * edgeCount;
        if (bytes.size() - bodyStart != size)
            return fail(why, "binary body is " + std::to_string(bytes.size() - bodyStart) +
                                 " bytes, not " + std::to_string(size));
        const unsigned char* p = bytes.data() + bodyStart;
        for (unsigned int v = 0; v < vertexCount; ++v, p += 4 * floatCount) {
            for (int i = 0; i < 3; ++i)
                mesh.positions.push_back(loadFloat(p + 4 * i));
            for (int i = 3; i < 6; ++i)
                mesh.normals.push_back(loadFloat(p + 4 * i));
            for (int i = 6; i < 8; ++i)
                mesh.texCoords.push_back(loadFloat(p + 4 * i));
            for (std::size_t i = 8; i < floatCount; ++i)
                mesh.tangents.push_back(loadFloat(p + 4 * i));
        }
        for (unsigned int f = 0; f < faceCount; ++f, p += 13) {
            if (p[0] != 3)
                return fail(why, "face " + std::to_string(f) + " is not a triangle");
            for (int i = 0; i < 3; ++i)
                mesh.indices.push_back(loadU32(p + 1 + 4 * i));
        }
        for (unsigned int e = 0; e < 2 * edgeCount; ++e, p += 4)
            mesh.lineIndices.push_back(loadU32(p));
        return true;
    }

    if (!splitLines(all.substr(bodyStart), lines))
        return fail(why, "no newline at the end");
    if (lines.size() != std::size_t(vertexCount) + faceCount + edgeCount)
        return fail(why, "body has " + std::to_string(lines.size()) + " lines");
    n = 0;
    Tokens tokens;
    std::vector<float> values;
    for (unsigned int v = 0; v < vertexCount; ++v, ++n) {
        splitSpaces(lines[n], tokens);
        values.clear();
        if (!takeFloats(tokens, 0, floatCount, values))
            return fail(why, "bad vertex line " + quote(lines[n]));
        mesh.positions.insert(mesh.positions.end(), values.begin(), values.begin() + 3);
        mesh.normals.insert(mesh.normals.end(), values.begin() + 3, values.begin() + 6);
        mesh.texCoords.insert(mesh.texCoords.end(), values.begin() + 6, values.begin() + 8);
        mesh.tangents.insert(mesh.tangents.end(), values.begin() + 8, values.end());
    }
    auto takeIndices = [&](std::size_t first, std::vector<unsigned int>& out) {
        for (std::size_t i = first; i < tokens.size(); ++i) {
            unsigned int index = 0;
            if (!parseUnsigned(tokens[i], index))
                return false;
            out.push_back(index);
        }
        return true;
    };
    for (unsigned int f = 0; f < faceCount; ++f, ++n) {
        splitSpaces(lines[n], tokens);
        if (tokens.size() != 4 || tokens[0] != "3" || !takeIndices(1, mesh.indices))
            return fail(why, "bad face line " + quote(lines[n]));
    }
    for (unsigned int e = 0; e < edgeCount; ++e, ++n) {
        splitSpaces(lines[n], tokens);
        if (tokens.size() != 2 || !takeIndices(0, mesh.lineIndices))
            return fail(why, "bad edge line " + quote(lines[n]));
    }
    return true;
}

inline bool readStl(const testsupport::Bytes& bytes, MeshData& mesh, std::string& why) {
    const std::string_view all = textOf(bytes);
    // These six characters alone decide between text and binary, so a binary file's 80-byte header
    // must not begin with them.
    if (all.substr(0, 6) != "solid ") {
        // 80 bytes of header and 4 of facet count; both are read below without a further check.
        if (bytes.size() < 84)
            return fail(why, "shorter than a binary header");
        const std::string_view header = all.substr(0, 80);
        // The header text ends at its first zero byte, or fills all 80 when there is none.
        mesh.comment = header.substr(0, std::min(header.find('\0'), header.size()));
        const std::uint32_t count = loadU32(bytes.data() + 80);
        // A facet is 12 floats and 2 attribute bytes, 50 in all: 12 facets make 84 + 600 = 684
        // bytes. After this the loop cannot leave the buffer.
        if (bytes.size() != 84 + std::size_t(50) * count)
            return fail(why, "size does not match " + std::to_string(count) + " facets");
        const unsigned char* p = bytes.data() + 84;
        for (std::uint32_t f = 0; f < count; ++f, p += 50) {
            for (int i = 0; i < 3; ++i)
                mesh.facetNormals.push_back(loadFloat(p + 4 * i));
            for (int i = 3; i < 12; ++i)
                mesh.corners.push_back(loadFloat(p + 4 * i));
            if (p[48] != 0 || p[49] != 0)
                return fail(why, "attribute bytes set");
        }
        return true;
    }

    std::vector<Line> lines;
    // Two lines at least, so that the first and the last are not the same line.
    if (!splitLines(all, lines) || lines.size() < 2)
        return fail(why, "no newline at the end");
    mesh.comment = lines.front().substr(6);
    // The name after endsolid must repeat the one after solid. Between them each facet has 7
    // lines, so 16 lines hold two facets.
    if (lines.back() != "endsolid " + mesh.comment || (lines.size() - 2) % 7 != 0)
        return fail(why, "no matching endsolid");
    Tokens tokens;
    // Stops before the endsolid line. Since the lines between are a multiple of 7, n + 6 stays
    // inside: with 16 lines n is 1 and 8, and the last facet ends at 14.
    for (std::size_t n = 1; n + 1 < lines.size(); n += 7) {
        splitSpaces(lines[n], tokens);
        // The size is tested first because tokens[1] may not exist. Indentation is refused: a
        // leading space would make tokens[0] empty.
        bool good = tokens.size() == 5 && tokens[0] == "facet" && tokens[1] == "normal" &&
                    takeFloats(tokens, 2, 3, mesh.facetNormals) && lines[n + 1] == "outer loop";
        for (std::size_t c = 0; c < 3 && good; ++c) {
            splitSpaces(lines[n + 2 + c], tokens);
            good = tokens[0] == "vertex" && takeFloats(tokens, 1, 3, mesh.corners);
        }
        if (!good || lines[n + 5] != "endloop" || lines[n + 6] != "endfacet")
            return fail(why, "bad facet at line " + std::to_string(n + 1));
    }
    return true;
}

} // namespace meshtest

} // namespace cone
