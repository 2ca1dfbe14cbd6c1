/*
 * Measures a mesh from its vertices and triangles: the box around it, its surface area and its
 * signed volume. measureCone takes the box from positionBounds, then walks the indices three at a
 * time, widening each corner to double before any subtraction or product. The closed flag comes
 * from the shape, not the triangles, so a volume is summed for an open mesh too.
 */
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

} // namespace

// Twelve running values, four vertices' worth,
// so that the compiler keeps them in vector registers; a < b ? a : b is
// what the vector minimum does, equal values and all, so the result is the
// same with or without vectors.
void positionBounds(const float* positions, std::size_t vertexCount, float minimum[3],
                    float maximum[3]) {
    if (vertexCount == 0) {
        std::fill(minimum, minimum + 3, 0.0f);
        std::fill(maximum, maximum + 3, 0.0f);
        return;
    }
    float low[12], high[12];
    // Every lane starts from the first vertex, so lanes that fewer than four vertices never reach
    // still hold a real position when they are folded in below.
    for (int k = 0; k < 12; ++k)
        low[k] = high[k] = positions[k % 3];
    // Floats in whole groups of four vertices: 10 vertices give 10 / 4 * 12 = 24, leaving 6 to the
    // tail loop, where i % 3 is still the axis because 24 is a multiple of 3.
    const std::size_t blocked = vertexCount / 4 * 12;
    for (std::size_t i = 0; i < blocked; i += 12) {
        for (int k = 0; k < 12; ++k) {
            const float value = positions[i + k];
            low[k] = value < low[k] ? value : low[k];
            high[k] = value > high[k] ? value : high[k];
        }
    }
    for (std::size_t i = blocked; i < 3 * vertexCount; ++i) {
        const int k = static_cast<int>(i % 3);
        low[k] = positions[i] < low[k] ? positions[i] : low[k];
        high[k] = positions[i] > high[k] ? positions[i] : high[k];
    }
    for (int k = 0; k < 3; ++k) {
        minimum[k] = low[k];
        maximum[k] = high[k];
        for (int lane = k + 3; lane < 12; lane += 3) {
            minimum[k] = low[lane] < minimum[k] ? low[lane] : minimum[k];
            maximum[k] = high[lane] > maximum[k] ? high[lane] : maximum[k];
        }
    }
}

ConeMeasure measureCone(const Cone& cone) {
    ConeMeasure measure;
    positionBounds(cone.getVertices(), cone.getVertexCount(), measure.minimum, measure.maximum);
    const float* positions = cone.getVertices();
    const unsigned int* indices = cone.getIndices();
    const std::size_t indexCount = cone.getIndexCount();
    double area = 0.0;
    double volume = 0.0;
    // Written as k + 2 < indexCount because indexCount - 2 would wrap around for an empty mesh.
    for (std::size_t k = 0; k + 2 < indexCount; k += 3) {
        const Point a = pointAt(positions, indices[k]);
        const Point b = pointAt(positions, indices[k + 1]);
        const Point c = pointAt(positions, indices[k + 2]);
        const Point normal = cross(minus(b, a), minus(c, a));
        // The cross product's length is twice the triangle's area, and a . (b x c) below is six
        // times its tetrahedron's signed volume, hence the divisions after the loop.
        area += std::sqrt(dot(normal, normal));
        volume += dot(a, cross(b, c));
    }
    measure.area = area / 2.0;
    measure.volume = volume / 6.0;
    measure.closed = isClosedShape(cone.getShape());
    return measure;
}

} // namespace cone
