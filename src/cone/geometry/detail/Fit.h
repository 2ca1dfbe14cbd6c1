// A ring's polygon against its circle (ConeFit): the formulas the generator
// places the vertices by and the sector count for a max error
// (coneSectorsForError, ConeFields.h) is found by, in one place so that the
// two agree.
//
// A polygon of n sectors over a sweep has half a sector's angle a = sweep /
// (2n), pi / n for a full turn. Inside its circle of radius R (vertices on
// the circle) it strays furthest at its edges' midpoints, R (1 - cos a)
// within; outside (edges' midpoints on the circle, vertices at R / cos a) at
// its vertices, R (1 / cos a - 1) beyond.
#pragma once

#include <cone/geometry/Cone.h>

#include <cmath>

namespace cone {
namespace detail {

// Half of one sector's angle, in radians, for `sectors` over the sweep.
inline double halfSector(double sectors, float sweepDegrees) {
    constexpr double PI = 3.14159265358979323846;
    return static_cast<double>(sweepDegrees) * (PI / 360.0) / sectors;
}

// How far the polygon strays from its circle, over the radius, for half a
// sector `a` (below pi / 2): 1 - cos a as 2 sin^2(a / 2), which keeps its
// digits where cos a is all but 1.
inline double fitError(ConeFit fit, double a) {
    const double half = std::sin(a / 2.0);
    const double within = 2.0 * half * half;
    return fit == ConeFit::Outside ? within / std::cos(a) : within;
}

// The vertices' distance from the axis over the circle's radius.
inline double fitScale(ConeFit fit, double a) {
    return fit == ConeFit::Outside ? 1.0 / std::cos(a) : 1.0;
}

} // namespace detail
} // namespace cone
