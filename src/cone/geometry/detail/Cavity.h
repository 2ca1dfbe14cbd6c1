// The cavity of a hollow shell (ConeShape::wallThickness), shared by the
// generator and the check that refuses a wall without one, so that both
// draw the line in the same place.
//
// In the cone's own frame, heights from the base plane (0) to the top (h):
// the outer radius at height z is r + (R - r) z / h. The inner surface lies
// T inside it measured perpendicular to the side, so at every height its
// radius is `offset` = T sqrt(h^2 + (r - R)^2) / h less. It starts on the
// floor (T above the base when the base is capped, else at the base) and
// ends under the lid (T below a capped frustum's top, else at the top), or
// in an apex of its own where its radius reaches 0 first.
//
// These are the circles' radii. The Outside fit (ConeShape::fit) scales the
// outer and the inner rings alike, so the cavity and its faults are the
// same for either fit, and the flat faces, whose midlines lie on the two
// circular surfaces, stay T apart.
#pragma once

#include <cone/geometry/Cone.h>

namespace cone {
namespace detail {

struct Cavity {
    enum class Fault {
        None,
        BaseRadius,   // the inner radius at the base is 0 or less
        FloorAndLid,  // the floor and the lid together are as thick as the height
        ClosesAtFloor // the inner surface's apex is at or below the floor
    };
    Fault fault = Fault::None;
    double offset = 0.0; // horizontal distance from the outer surface to the inner
    double bottom = 0.0; // where the inner surface starts
    double top = 0.0;    // where it ends: under the lid, at the top, or in its apex
    bool apex = false;   // it ends in an apex at `top`
};

// Meaningful for a wall above 0 and lengths above 0.
Cavity cavityOf(float radius, float height, const ConeShape& shape);

} // namespace detail
} // namespace cone
