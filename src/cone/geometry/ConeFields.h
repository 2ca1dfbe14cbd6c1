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
    // Above 0, the sector count is the fewest within this of the circle
    // instead of `sectors` (coneSectorCount); 0, the default, is none.
    float maxError = 0.0f;
};

enum class ConeFieldKind {
    Number,  // a finite float, read as the files write floats, within the row's range
    Count,   // a whole number; its bounds depend on the other values (sectors, stacks)
    Shading, // "smooth" or "flat" (cone-mesh's --smooth and --flat)
    Up,      // an axis word x, y or z, or a direction X,Y,Z not all 0
    Caps,    // "all", "none" or a comma list of base, top and cuts
    Origin,  // "center", "base" or "top"
    Switch,  // on or off, off by default (cone-mesh: given or not)
    Fit,     // "inside" or "outside"
    // A Number that may be none, its text then "": the max error, which
    // chooses the sector count when given.
    Tolerance,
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
    // A field of ConeShape: the report, the files' description and the glTF
    // extras say it only when it is not at its default, after the values
    // they always say (radius, height, the counts, the shading, up).
    bool shape;
    // The report's label, 14 characters ("    Top Radius"), of the field's
    // line among the shape's; nullptr for the values in the report's fixed
    // lines (a direction is said on the Up Axis line) and for the caps,
    // which have a line each (coneFieldReport).
    const char* label;
    // The key in the glTF mesh's extras ("topRadius"); nullptr where the
    // file says it otherwise (the fixed values, the caps' three keys) or
    // not at all (tangents). The up row's is its direction's, "direction".
    const char* key;
    // A Number's (or a Tolerance's) value, a Count's value or a Switch's (or
    // the shading's smooth) state in `p`.
    float* (*number)(ConeParameters& p);
    long long* (*count)(ConeParameters& p);
    bool* (*flag)(ConeParameters& p);
    // A Number's range: the words said of a value outside it ("is below
    // 0"), nullptr for one within; itself nullptr where every finite value
    // is taken (the start angle).
    const char* (*refusal)(float value);
};

// The rows, in cone-mesh's order: radius, top-radius, height, sectors,
// max-error, stacks, sweep, start, fit, caps, shading, up, origin, wall,
// tangents, drop-zero-area.
CONE_GEOMETRY_EXPORT const ConeField* coneFields();
CONE_GEOMETRY_EXPORT std::size_t coneFieldCount();
// The row named `name` ("top-radius"), or nullptr.
CONE_GEOMETRY_EXPORT const ConeField* findConeField(const std::string& name);

// Reads `text`, as cone-mesh takes it, into the field's value in `p`: a
// number as the files write floats ("-0" as 0); a count as a whole number
// (one beyond long long as -1 or 2^62, which the count's bounds refuse);
// the words of the shading, the caps, the origin, the fit and the axes in
// any case; a Switch "1" or "true" as on, "0", "false" or "" as off; a
// Tolerance "" as none, any other text as a number. A Count's bounds, and
// the count a max error gives, are checked apart (checkConeCount), as they
// depend on other values. False
// with cone-mesh's words in `message` (without the program's name), `p` and
// `message` left as they were otherwise.
CONE_GEOMETRY_EXPORT bool readConeField(const ConeField& field, const std::string& text,
                                        ConeParameters& p, std::string& message);

// The field's value in cone-mesh's words, which readConeField reads back:
// "0.5" (the shortest text of the float), "36", "smooth", "y" or "1,1,0",
// "base,top" ("all", "none"), "center", "1" or "0", "outside"; "" for no
// max error.
CONE_GEOMETRY_EXPORT std::string coneFieldText(const ConeField& field, const ConeParameters& p);

// Whether the field holds its default (ConeParameters()).
CONE_GEOMETRY_EXPORT bool isDefaultField(const ConeField& field, const ConeParameters& p);

// Every value's own range, then what depends on several (a sector count and
// a max error both given, the counts' bounds for the shape, a sweep too
// thin for its sectors to have area, a wall that leaves no cavity). False
// with the first refusal's words, in the rows' order, as cone-mesh says
// them; a value is quoted as its shortest text unless `texts` gives the
// text it came from (indexed like coneFields(), an empty entry for one not
// given). Without `texts` nothing counts as given, and a max error above 0
// chooses the sector count whatever `sectors` holds.
// `refused`, when given, is set to the field the refusal is about (the
// wall for its cavity, the sweep for its sectors' span, the max error when
// the sector count is given beside it).
CONE_GEOMETRY_EXPORT bool checkConeParameters(const ConeParameters& p, std::string& message,
                                              const std::string* texts = nullptr,
                                              const ConeField** refused = nullptr);

// A Count's bounds for the other values in `p`: the sectors' for the shape
// ("sector count '2' is below the minimum, 3", "... is above the largest
// for this shape, N"), the stacks' for the sector count ("... for 36
// sectors, N"), only their minimum while the sector count is outside its
// own. With a max error the sector count is the one it gives, which must
// not exceed the shape's largest ("max error '1e-09' needs more sectors
// than the largest, N"): the max error's row says so, the sectors' row
// nothing. `text` quotes the value as given, else its text. False with the
// words in `message`, otherwise left alone; true for the other rows.
CONE_GEOMETRY_EXPORT bool checkConeCount(const ConeField& field, const ConeParameters& p,
                                         std::string& message, const std::string* text = nullptr);

// The fewest sectors, 3 or more, whose polygon stays within `maxError` of
// the circle of `radius` with the fit over the sweep: the smallest n with
// R (1 - cos a) <= E inside, R (1 / cos a - 1) <= E outside, a being half
// a sector's angle (pi / n for a full turn), the formulas taken in double.
// For a radius above 0 and a sweep in (0, 360]; a max error that no count
// of up to 2^40 sectors meets (0 or less among them) gives 2^62, which is
// beyond every bound, as a count too large for long long reads.
CONE_GEOMETRY_EXPORT long long coneSectorsForError(float radius, float maxError, ConeFit fit,
                                                   float sweepDegrees);
// The sector count `p` asks for: with a max error above 0 the fewest for
// it at the largest radius, the base's or the top's; otherwise `sectors`.
CONE_GEOMETRY_EXPORT long long coneSectorCount(const ConeParameters& p);

// The cone of `p`, with coneSectorCount(p) sectors (its values as they are:
// check them first).
CONE_GEOMETRY_EXPORT Cone makeCone(const ConeParameters& p);
// Whether `cone` is the cone of `p` that makeCone makes: without memory for
// the mesh asked for, a cone keeps a small one of its own (or none), which
// no caller may take for the one asked for. The words said of one that is
// not: "out of memory for a cone of N x M", the sector count as made.
CONE_GEOMETRY_EXPORT bool isConeOf(const Cone& cone, const ConeParameters& p);
CONE_GEOMETRY_EXPORT std::string outOfMemoryFor(const ConeParameters& p);
// The values `cone` was made from, as makeCone takes them: its sector
// count, no max error.
CONE_GEOMETRY_EXPORT ConeParameters coneParameters(const Cone& cone);

// What the cone's report, its files' one-line description and its glTF
// mesh's extras say of one field, each in its own form and empty where it
// says nothing of it:
// - the report's lines among the shape's, after the counts, each "label:
//   value\n" with the report's numbers ("%g"): "    Top Radius: 0.25\n",
//   a line for each cap off its default ("      Base Cap: false\n"); none
//   for the values of the fixed lines, a direction among them;
// - the description's words, a space before each: every value that is not
//   a shape field's always (" radius 1", " smooth", " up Y" or
//   " up 1,2,3") but the max error, whose sector count is said, a shape
//   field's off its default (" top-radius 0.5", " caps base,top",
//   " origin base", " fit outside", " tangents");
// - the extras' members, a comma before each: ",\"topRadius\":0.5", all
//   three caps once one is off its default (",\"baseCap\":false,
//   \"topCap\":true,\"cutCaps\":true"), ",\"origin\":\"base\"", ",\"fit\":\"outside\"",
//   ",\"direction\":[1,2,3]"; none for the fixed values and tangents.
// Numbers are the shortest text of the float but in the report.
CONE_GEOMETRY_EXPORT std::string coneFieldReport(const ConeField& field, const ConeParameters& p);
CONE_GEOMETRY_EXPORT std::string coneFieldDescription(const ConeField& field,
                                                      const ConeParameters& p);
CONE_GEOMETRY_EXPORT std::string coneFieldExtras(const ConeField& field, const ConeParameters& p);

// The same for every field, in the order each has always said them: the
// report's lines after its counts and the extras' members after their
// fixed ones go by the rows, but for the direction, which follows the
// origin; the whole description ("cone radius 1 height 2 sectors 36
// stacks 18 smooth up Y" and the shape's words) says the fixed values
// first.
CONE_GEOMETRY_EXPORT std::string coneShapeReport(const ConeParameters& p);
CONE_GEOMETRY_EXPORT std::string coneDescription(const ConeParameters& p);
CONE_GEOMETRY_EXPORT std::string coneShapeExtras(const ConeParameters& p);

} // namespace cone
