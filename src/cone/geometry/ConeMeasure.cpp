#include <cone/geometry/ConeMeasure.h>

#include <cone/geometry/Cone.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace cone {

namespace {

struct Point {
    double x, y, z;
};

Point pointAt(const float* positions, unsigned int index) {
    const float* p = positions + 3 * static_cast<std::size_t>(index);
    return {p[0], p[1], p[2]};
}

Point minus(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void measureBounds(const Cone& cone, ConeMeasure& measure) {
    const float* positions = cone.getVertices();
    const std::size_t count = cone.getVertexCount();
    if (count == 0)
        return;
    for (int axis = 0; axis < 3; ++axis)
        measure.minimum[axis] = measure.maximum[axis] = positions[axis];
    for (std::size_t v = 1; v < count; ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = positions[3 * v + static_cast<std::size_t>(axis)];
            measure.minimum[axis] = std::min(measure.minimum[axis], value);
            measure.maximum[axis] = std::max(measure.maximum[axis], value);
        }
    }
}

// ConeMeasure::closed.
bool isClosedCone(const Cone& cone) {
    const ConeShape& shape = cone.getShape();
    // A wall closes an uncapped end with the ring between its surfaces; the
    // cut faces have no such stand-in.
    const bool wall = shape.wallThickness > 0.0f;
    const bool baseOpen = !shape.baseCap && !wall;
    const bool topOpen = shape.topRadius > 0.0f && !shape.topCap && !wall;
    const bool cutsOpen = shape.sweepDegrees < 360.0f && !shape.cutCaps;
    return !baseOpen && !topOpen && !cutsOpen;
}

} // namespace

ConeMeasure measureCone(const Cone& cone) {
    ConeMeasure measure;
    measureBounds(cone, measure);
    const float* positions = cone.getVertices();
    const unsigned int* indices = cone.getIndices();
    const std::size_t indexCount = cone.getIndexCount();
    double area = 0.0;
    double volume = 0.0;
    for (std::size_t k = 0; k + 2 < indexCount; k += 3) {
        const Point a = pointAt(positions, indices[k]);
        const Point b = pointAt(positions, indices[k + 1]);
        const Point c = pointAt(positions, indices[k + 2]);
        const Point normal = cross(minus(b, a), minus(c, a));
        area += std::sqrt(dot(normal, normal));
        volume += dot(a, cross(b, c));
    }
    measure.area = area / 2.0;
    measure.volume = volume / 6.0;
    measure.closed = isClosedCone(cone);
    return measure;
}

} // namespace cone
