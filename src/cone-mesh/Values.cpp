/*
 * Checks one value by reading it through a row of the cone field table into a scratch
 * ConeParameters, then copying out what that row sets. The caller's variable is written only once
 * the read has succeeded, so a refused text leaves it as it was.
 */
#include "cone-mesh/Values.h"

#include <algorithm>
#include <iterator>

namespace {

// `text` read by the row `name` into `p`; `what`, if any, names the value
// in the refusal instead of the row's own words.
bool readAs(const char* name, const std::string* what, const std::string& text,
            cone::ConeParameters& p, std::string& message) {
    // A copy of the row, so that renaming it below leaves the table alone. `name` must be in the
    // table: the lookup is dereferenced unchecked.
    cone::ConeField field = *cone::findConeField(name);
    // The row borrows the characters of `what`, which outlive this call.
    if (what != nullptr)
        field.what = what->c_str();
    return cone::readConeField(field, text, p, message);
}

bool readNumberAs(const char* name, const std::string& what, const std::string& text,
                  float& value, std::string& message) {
    cone::ConeParameters p;
    if (!readAs(name, &what, text, p, message))
        return false;
    // The row that read the text also locates the float in `p`, so both lookups need the same
    // name.
    value = *cone::findConeField(name)->number(p);
    return true;
}

} // namespace

bool parsePositiveValue(const std::string& what, const std::string& text, float& value,
                        std::string& message) {
    return readNumberAs("radius", what, text, value, message);
}

bool parseNonNegativeValue(const std::string& what, const std::string& text, float& value,
                           std::string& message) {
    return readNumberAs("top-radius", what, text, value, message);
}

bool parseSweepValue(const std::string& what, const std::string& text, float& value,
                     std::string& message) {
    return readNumberAs("sweep", what, text, value, message);
}

bool parseFiniteValue(const std::string& what, const std::string& text, float& value,
                      std::string& message) {
    return readNumberAs("start", what, text, value, message);
}

bool parseCountValue(const std::string& what, const std::string& text, long long& value,
                     std::string& message) {
    cone::ConeParameters p;
    if (!readAs("sectors", &what, text, p, message))
        return false;
    value = p.sectors;
    return true;
}

bool parseCapsValue(const std::string& text, cone::ConeShape& shape, std::string& message) {
    cone::ConeParameters p;
    // The whole shape is copied back, so it starts as the caller's; otherwise its other members
    // would return as defaults.
    p.shape = shape;
    if (!readAs("caps", nullptr, text, p, message))
        return false;
    shape = p.shape;
    return true;
}

bool parseOriginValue(const std::string& text, cone::ConeOrigin& origin, std::string& message) {
    cone::ConeParameters p;
    if (!readAs("origin", nullptr, text, p, message))
        return false;
    // Only the origin is taken, so `p` needs no seeding.
    origin = p.shape.origin;
    return true;
}

bool parseUpValue(const std::string& text, int& upAxis, float (&direction)[3],
                  std::string& message) {
    cone::ConeParameters p;
    // Keeps the caller's axis where the text sets only a direction, such as "0,0,1".
    p.upAxis = upAxis;
    if (!readAs("up", nullptr, text, p, message))
        return false;
    upAxis = p.upAxis;
    // Copied for an axis word too: "y" after "1,1,0" must clear the old direction, which would
    // otherwise override the axis.
    std::copy(std::begin(p.shape.direction), std::end(p.shape.direction), direction);
    return true;
}
