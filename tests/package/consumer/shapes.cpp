#include "shapes.h"

#include <cone/geometry/Cone.h>

Vec3 defaultConeApex() {
    const cone::Cone cone(1.0f, 2.0f, 36, 18, true, 2);
    // The last side row is the apex ring; its first vertex is the apex.
    const float* apex = cone.getVertices() + 3 * (18 * 37);
    return Vec3{apex[0], apex[2], apex[1]};
}

unsigned defaultConeVertexCount() {
    return cone::Cone(1.0f, 2.0f, 36, 18, true, 2).getVertexCount();
}
