/*
 * Turns a cone's vertex and index arrays into what an inspector shows: rows of text, lists of
 * points to draw and places for labels. Functions that take one triangle count it from 1 and reach
 * its corners through cornersOf; stepInfo also takes 0 and answers before that lookup. VertexOrder
 * has to be built from the same cone before vertexLines gets it, because the lines come out in its
 * order and drawnCount then tells how many of them belong to a step. Nothing but VertexOrder's two
 * arrays is kept between calls.
 */
#include "studio/TriangleSteps.h"

#include <cone/math/detail/FloatText.h>

using cone::Cone;

namespace {

// The files' float text: the shortest that reads back to the same bits,
// -0 as 0 (a point on an axis plane has one position).
void putFloats(std::string& text, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        char buffer[cone::detail::MAX_FLOAT_TEXT];
        const float value = values[i] == 0.0f ? 0.0f : values[i];
        if (i > 0) {
            text += ' ';
        }
        text.append(buffer, cone::detail::writeFloat(buffer, value));
    }
}

const unsigned int* cornersOf(const Cone& cone, unsigned int triangle) {
    // Triangle 5 starts at index 3 * 4 = 12. The triangle must be at least 1, since 0 would wrap
    // in the subtraction; widening first keeps the product from overflowing unsigned int.
    return cone.getIndices() + 3 * (static_cast<std::size_t>(triangle) - 1);
}

struct Point {
    float x, y, z;
};

Point positionOf(const Cone& cone, unsigned int vertex) {
    const float* p = cone.getVertices() + 3 * static_cast<std::size_t>(vertex);
    return {p[0], p[1], p[2]};
}

// Share 0 gives from and 1 gives to; a negative share lands on the far side of from, which
// triangleMarks uses for its outer barbs.
Point along(Point from, Point to, float share) {
    return {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share,
            from.z + (to.z - from.z) * share};
}

void put(std::vector<float>& points, Point p) {
    points.insert(points.end(), {p.x, p.y, p.z});
}

// How far inside its triangle the winding's outline runs, as a share of
// each corner's distance from the middle.
constexpr float WINDING_INSET = 0.6f;

} // namespace

void VertexOrder::build(const Cone& cone) {
    const unsigned int vertexCount = cone.getVertexCount();
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int* indices = cone.getIndices();
    std::vector<bool> named(vertexCount, false);
    order.clear();
    order.reserve(vertexCount);
    // One entry more than there are triangles: entry 0 stays 0, for the step that draws none.
    namedBy.assign(static_cast<std::size_t>(triangleCount) + 1, 0);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        for (int corner = 0; corner < 3; ++corner) {
            const unsigned int v = indices[3 * t + static_cast<std::size_t>(corner)];
            // An index past the vertex count is skipped, as it would read outside named; a vertex
            // met again keeps its first place.
            if (v < vertexCount && !named[v]) {
                named[v] = true;
                order.push_back(v);
            }
        }
        // Triangles (0, 1, 2) and (2, 1, 3) give namedBy 0, 3, 4: the second adds only vertex 3.
        namedBy[t + 1] = static_cast<unsigned int>(order.size());
    }
    // Runs after namedBy is filled, so the unused vertices are in order but in none of its counts.
    for (unsigned int v = 0; v < vertexCount; ++v) {
        if (!named[v]) {
            order.push_back(v);
        }
    }
}

std::size_t VertexOrder::drawnCount(unsigned int triangles) const {
    // Empty only before the first build; a cone without triangles still leaves one entry.
    if (namedBy.empty()) {
        return 0;
    }
    // With 2 triangles namedBy has 3 entries: 1 reads namedBy[1], while 2 or more gives the whole
    // order, which takes in the unused vertices that namedBy[2] leaves out.
    return triangles + std::size_t(1) >= namedBy.size() ? order.size() : namedBy[triangles];
}

std::string vertexRow(const Cone& cone, unsigned int vertex) {
    const std::size_t v = vertex;
    std::string row;
    putFloats(row, cone.getVertices() + 3 * v, 3);
    row += '\t';
    putFloats(row, cone.getNormals() + 3 * v, 3);
    row += '\t';
    putFloats(row, cone.getTexCoords() + 2 * v, 2);
    if (const float* tangents = cone.getTangents()) {
        row += '\t';
        putFloats(row, tangents + 4 * v, 4);
    }
    return row;
}

std::string triangleRow(const Cone& cone, unsigned int triangle) {
    const unsigned int* corners = cornersOf(cone, triangle);
    return std::to_string(corners[0]) + " " + std::to_string(corners[1]) + " " +
           std::to_string(corners[2]);
}

std::string stepInfo(const Cone& cone, unsigned int step) {
    const std::string count = std::to_string(cone.getTriangleCount());
    if (step == 0) {
        return "step 0 of " + count + ": no triangle drawn";
    }
    const unsigned int* corners = cornersOf(cone, step);
    // Step 5 gives 12, so the text names indices 12-14.
    const unsigned int first = 3 * (step - 1);
    const char* part = "";
    for (int p = 0; p < cone::CONE_PART_COUNT; ++p) {
        const cone::ConeIndexRange range = cone.getPartRange(static_cast<cone::ConePart>(p));
        // The range's end is exclusive, so a part with no indices never matches; if no part
        // matches, the name stays empty.
        if (first >= range.first && first < range.first + range.count) {
            part = cone::conePartName(static_cast<cone::ConePart>(p));
        }
    }
    return "triangle " + std::to_string(step) + " of " + count + ": vertices " +
           std::to_string(corners[0]) + ", " + std::to_string(corners[1]) + ", " +
           std::to_string(corners[2]) + " (indices " + std::to_string(first) + "-" +
           std::to_string(first + 2) + "); part: " + part;
}

std::vector<float> vertexLines(const Cone& cone, const VertexOrder& order, VertexLine which,
                               float length) {
    const float* directions = which == VertexLine::Normal ? cone.getNormals() : cone.getTangents();
    // Tangents take four floats a vertex; the fourth is stepped over and plays no part in the
    // line.
    const std::size_t stride = which == VertexLine::Normal ? 3 : 4;
    std::vector<float> lines;
    if (directions == nullptr) {
        // Without tangents the list is empty, which fillVertexLines accepts.
        return lines;
    }
    lines.reserve(6 * order.vertices().size());
    for (const unsigned int v : order.vertices()) {
        const Point p = positionOf(cone, v);
        const float* d = directions + stride * v;
        put(lines, p);
        put(lines, {p.x + length * d[0], p.y + length * d[1], p.z + length * d[2]});
    }
    return lines;
}

TriangleMarks triangleMarks(const Cone& cone, unsigned int triangle) {
    TriangleMarks marks;
    const unsigned int* corners = cornersOf(cone, triangle);
    const Point p[3] = {positionOf(cone, corners[0]), positionOf(cone, corners[1]),
                        positionOf(cone, corners[2])};
    const Point middle = {(p[0].x + p[1].x + p[2].x) / 3.0f, (p[0].y + p[1].y + p[2].y) / 3.0f,
                          (p[0].z + p[1].z + p[2].z) / 3.0f};
    Point inner[3];
    for (int i = 0; i < 3; ++i) {
        put(marks.corners, p[i]);
        // Pulled in towards the middle by the same share at each corner, so the inner outline
        // keeps the triangle's shape and the direction of its corners.
        inner[i] = along(middle, p[i], WINDING_INSET);
    }
    // Each round adds eight points, that is four lines: the edge, the inner edge and two barbs.
    // Three rounds make 24 points, and the % 3 closes the outline from corner 2 back to corner 0.
    for (int i = 0; i < 3; ++i) {
        const Point from = inner[i];
        const Point to = inner[(i + 1) % 3];
        put(marks.lines, p[i]);
        put(marks.lines, p[(i + 1) % 3]);
        put(marks.lines, from);
        put(marks.lines, to);
        // The arrowhead's tip two thirds along, its barbs back towards the
        // edge's start, one on each side: one in towards the middle, one
        // out towards the triangle's own edge, both in its plane.
        const Point tip = along(from, to, 0.67f);
        // Lies behind the tip, at 0.45 against 0.67 of the edge, so the barbs open backwards and
        // the arrow points along the winding.
        const Point back = along(from, to, 0.45f);
        const Point inward = along(back, middle, 0.35f);
        const Point outward = along(back, middle, -0.35f);
        put(marks.lines, tip);
        put(marks.lines, inward);
        put(marks.lines, tip);
        put(marks.lines, outward);
    }
    return marks;
}

void cornerLabelPoint(const Cone& cone, unsigned int triangle, int corner, float (&at)[3]) {
    const unsigned int* corners = cornersOf(cone, triangle);
    Point middle = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const Point p = positionOf(cone, corners[i]);
        middle = {middle.x + p.x / 3.0f, middle.y + p.y / 3.0f, middle.z + p.z / 3.0f};
    }
    // On the line from middle to corner, beyond the inner outline's corner at 0.6, so the number
    // stands between that outline and the triangle's own corner. The corner must be 0, 1 or 2.
    const Point label = along(middle, positionOf(cone, corners[corner]), 0.8f);
    at[0] = label.x;
    at[1] = label.y;
    at[2] = label.z;
}
