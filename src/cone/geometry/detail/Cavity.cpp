/*
 * Works out where a hollow cone's inner surface starts and ends, returning at the first fault
 * found, so a base radius fault leaves bottom and top at 0.
 */
#include <cone/geometry/detail/Cavity.h>

#include <cmath>

namespace cone {
namespace detail {

Cavity cavityOf(float radius, float height, const ConeShape& shape) {
    const double r = radius, R = shape.topRadius, h = height, t = shape.wallThickness;
    Cavity c;
    c.offset = t * std::sqrt(h * h + (r - R) * (r - R)) / h;
    if (r - c.offset <= 0.0) {
        c.fault = Cavity::Fault::BaseRadius;
        return c;
    }
    const bool lid = R > 0.0 && shape.topCap;
    c.bottom = shape.baseCap ? t : 0.0;
    c.top = lid ? h - t : h;
    if (c.top <= c.bottom) {
        c.fault = Cavity::Fault::FloorAndLid;
        return c;
    }
    // Narrowing upwards (R < r) the inner radius may reach 0 below the top.
    if (r + (R - r) * c.top / h - c.offset <= 0.0) {
        c.apex = true;
        // r - R is above 0 here, since the base radius passed its check and only a narrowing side
        // can then reach 0. With r 1, R 0, h 2 and offset 0.25, top is 1.5.
        c.top = h * (r - c.offset) / (r - R);
        if (c.top <= c.bottom)
            c.fault = Cavity::Fault::ClosesAtFloor;
    }
    return c;
}

} // namespace detail
} // namespace cone
