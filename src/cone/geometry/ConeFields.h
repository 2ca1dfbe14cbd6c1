// The values a cone is made from, as one table: each row is one field, with
// the names every face of the program gives it (cone-mesh's option and the
// mesh page's field, the report's label, the glTF extras' key), its
// default, its range and the words said of a value out of it. The report,
// the files' description and extras, cone-mesh's options and help, the mesh
// page and the bindings all read the rows, so a new field is one row here.
//
// The checks refuse what Cone's setters quietly clamp or ignore (Cone.h):
// a caller that wants to know why a value is not taken asks
// checkConeParameters, which gives cone-mesh's words.
#pragma once

#include <cone/geometry/Cone.h>
#include <cone/geometry/Export.h>

#include <cstddef>
#include <string>

namespace cone {

// Everything a cone is made from, with cone-mesh's defaults (the demo's
// smooth cone, the right cone's shape).
struct ConeParameters {
    float radius = 1.0f;
    float height = 2.0f;
    long long sectors = 36;
    long long stacks = 18;
    bool smooth = true;
    int upAxis = 2; // 1 X, 2 Y, 3 Z; a direction in the shape overrides it
    ConeShape shape;
};

enum class ConeFieldKind {
    Number,  // a finite float, read as the files write floats, within the row's range
    Count,   // a whole number; its bounds depend on the other values (sectors, stacks)
    Shading, // "smooth" or "flat" (cone-mesh's --smooth and --flat)
    Up,      // an axis word x, y or z (any case), or a direction X,Y,Z not all 0
    Caps,    // "all", "none" or a comma list of base, top and cuts
    Origin,  // "center", "base" or "top"
    Switch,  // on or off, off by default (cone-mesh: given or not)
};

struct ConeField {
    ConeFieldKind kind;
    // cone-mesh's option without "--", the mesh page's field id and its
    // address key, and the word in the files' description: "top-radius".
    const char* name;
    // The value in refusals: "top radius '-1' is below 0".
    const char* what;
    // --help's name for the value ("R"); nullptr for a switch.
    const char* valueName;
    // --help's text; a '\n' starts a line indented under the first.
    const char* help;
    // The report's label, 14 characters ("    Top Radius"); the report
    // writes a shape field's line only when it is not at its default.
    // nullptr for the values in the report's fixed lines.
    const char* label;
    // The key in the glTF mesh's extras ("topRadius"); nullptr where the
    // file says it otherwise or not at all.
    const char* key;
    // A Number's value, a Count's value or a Switch's state in `p`.
    float* (*number)(ConeParameters& p);
    long long* (*count)(ConeParameters& p);
    bool* (*flag)(ConeParameters& p);
    // A Number's range: the words said of a value outside it ("is below
    // 0"), or nullptr for one within.
    const char* (*refusal)(float value);
};

// The rows, in cone-mesh's order: radius, top-radius, height, sectors,
// stacks, sweep, start, caps, shading, up, origin, wall, tangents,
// drop-zero-area.
CONE_GEOMETRY_EXPORT const ConeField* coneFields();
CONE_GEOMETRY_EXPORT std::size_t coneFieldCount();
// The row named `name` ("top-radius"), or nullptr.
CONE_GEOMETRY_EXPORT const ConeField* findConeField(const std::string& name);

// Reads `text`, as cone-mesh takes it, into the field's value in `p` (a
// Switch reads "1" or "true" as on, "0", "false" or "" as off). False with
// cone-mesh's words in `message` (without the program's name), `p` left as
// it was.
CONE_GEOMETRY_EXPORT bool readConeField(const ConeField& field, const std::string& text,
                                        ConeParameters& p, std::string& message);

// The field's value in cone-mesh's words, which readConeField reads back:
// "0.5" (the shortest text of the float), "36", "smooth", "y" or "1,1,0",
// "base,top" ("all", "none"), "center", "1" or "0".
CONE_GEOMETRY_EXPORT std::string coneFieldText(const ConeField& field, const ConeParameters& p);

// Whether the field holds its default (ConeParameters()).
CONE_GEOMETRY_EXPORT bool isDefaultField(const ConeField& field, const ConeParameters& p);

// Every value's own range, then what depends on several (the counts'
// bounds for the shape, a sweep too thin for its sectors to have area, a
// wall that leaves no cavity). False with the first refusal's words, in
// the rows' order, as cone-mesh says them; a value is quoted as its
// shortest text unless `texts` gives the text it came from (indexed like
// coneFields(), an empty entry for none).
CONE_GEOMETRY_EXPORT bool checkConeParameters(const ConeParameters& p, std::string& message,
                                              const std::string* texts = nullptr);

// The cone of `p` (its values as they are: check them first).
CONE_GEOMETRY_EXPORT Cone makeCone(const ConeParameters& p);

} // namespace cone
