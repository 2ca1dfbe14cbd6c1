// What a cone's mesh measures: its bounds, its surface area and the volume
// it encloses, as the bindings report them. Taken from the triangles
// themselves, not from the parameters, so that they are the mesh's figures
// (a polygon of n sectors, not the circle) and hold for every shape.
#pragma once

#include <cone/geometry/Export.h>

#include <cstddef>

namespace cone {

class Cone;

struct ConeMeasure {
    // The positions' smallest and largest x, y and z; all 0 for a cone
    // without vertices.
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};
    // The sum of the triangles' areas, in double.
    double area = 0.0;
    // The signed volume: the tetrahedra from the origin to each triangle,
    // summed in double. Counter-clockwise from outside, a closed mesh's is
    // its volume wherever the origin lies (a hollow shell's cavity, wound
    // the other way, counts against it); an open one's means nothing.
    double volume = 0.0;
    // isClosedShape of the cone's shape.
    bool closed = false;
};

CONE_GEOMETRY_EXPORT ConeMeasure measureCone(const Cone& cone);

// The smallest and largest x, y and z of `count` positions (3 floats each),
// as exactly as glTF's POSITION bounds must be; all 0 for none.
CONE_GEOMETRY_EXPORT void positionBounds(const float* positions, std::size_t count,
                                         float minimum[3], float maximum[3]);

} // namespace cone
