// The table of cone fields (ConeFields.h): the rows, reading and writing
// their values in cone-mesh's words, the checks and what the report, the
// description and the extras say of each.
//
// Numbers go through the math module's float text, the shortest that reads
// back to the same bits, so that a value read from the text a file or the
// page shows is the value the cone was made from.
#include <cone/geometry/ConeFields.h>

#include <cone/geometry/detail/Cavity.h>
#include <cone/geometry/detail/Fit.h>
#include <cone/math/detail/FloatText.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>

namespace cone {

namespace {

using Kind = ConeFieldKind;

// A refusal returns null for a value it takes, else the words that refusedText sets after the
// quoted value. Written as "value > 0", the test refuses a NaN too.
const char* notAboveZero(float value) {
    return value > 0.0f ? nullptr : "is not above 0";
}

// Zero is taken, and so is -0, which is not less than 0; readNumber then stores it as +0.
const char* belowZero(float value) {
    return value < 0.0f ? "is below 0" : nullptr;
}

// 360 itself is taken as the full turn. Values of 0 or less fall through to notAboveZero, so each
// end of the range has its own words.
const char* outsideSweep(float value) {
    return value > 360.0f ? "is above 360 degrees" : notAboveZero(value);
}

// Each row: kind, name, what, valueName, help, shape, label, key, and the
// accessors number, count and flag, then the refusal (ConeFields.h).
const ConeField FIELDS[] = {
    {Kind::Number, "radius", "radius", "R", "base radius, a number above 0", false, nullptr,
     nullptr, [](ConeParameters& p) { return &p.radius; }, nullptr, nullptr, notAboveZero},
    {Kind::Number, "top-radius", "top radius", "R",
     "top radius, 0 or more: 0 is the apex, above 0 a\n"
     "frustum with a top disc",
     true, "    Top Radius", "topRadius", [](ConeParameters& p) { return &p.shape.topRadius; },
     nullptr, nullptr, belowZero},
    {Kind::Number, "height", "height", "H", "height from base to apex, above 0", false, nullptr,
     nullptr, [](ConeParameters& p) { return &p.height; }, nullptr, nullptr, notAboveZero},
    {Kind::Count, "sectors", "sector count", "N", "sectors around the axis, 3 or more", false,
     nullptr, nullptr, nullptr, [](ConeParameters& p) { return &p.sectors; }, nullptr, nullptr},
    {Kind::Tolerance, "max-error", "max error", "E",
     "the sector count from a tolerance, above 0: the fewest\n"
     "sectors (3 or more) whose polygon stays within E of\n"
     "the circle of the largest radius, as fitted; not with\n"
     "a sector count",
     false, nullptr, nullptr, [](ConeParameters& p) { return &p.maxError; }, nullptr, nullptr,
     notAboveZero},
    {Kind::Count, "stacks", "stack count", "N", "stacks from base to apex, 1 or more", false,
     nullptr, nullptr, nullptr, [](ConeParameters& p) { return &p.stacks; }, nullptr, nullptr},
    {Kind::Number, "sweep", "sweep", "DEG",
     "degrees of the side around the axis, above 0, at most\n"
     "360; below 360 a wedge, with two cut faces",
     true, " Sweep Degrees", "sweepDegrees",
     [](ConeParameters& p) { return &p.shape.sweepDegrees; }, nullptr, nullptr, outsideSweep},
    {Kind::Number, "start", "start angle", "DEG", "angle in degrees where the side starts", true,
     " Start Degrees", "startDegrees", [](ConeParameters& p) { return &p.shape.startDegrees; },
     nullptr, nullptr, nullptr},
    {Kind::Fit, "fit", "fit", "inside|outside",
     "each ring's polygon against its circle: inside, its\n"
     "vertices on it; outside, its edges' midpoints on it\n"
     "(its vertices at R / cos(half a sector)), so that a\n"
     "printed hole is not undersized",
     true, "           Fit", "fit", nullptr, nullptr, nullptr, nullptr},
    {Kind::Caps, "caps", "caps", "LIST",
     "what closes the side: all, none, or a comma list of\n"
     "base, top (a frustum's disc) and cuts (a wedge's\n"
     "faces)",
     true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {Kind::Shading, "shading", "shading", "smooth|flat",
     "smooth normals, or flat: a normal per face", false, nullptr, nullptr, nullptr, nullptr,
     [](ConeParameters& p) { return &p.smooth; }, nullptr},
    {Kind::Up, "up", "up direction", "x|y|z|X,Y,Z",
     "direction from base to apex: an axis, or three\n"
     "numbers, not all 0",
     false, nullptr, "direction", nullptr, nullptr, nullptr, nullptr},
    {Kind::Origin, "origin", "origin", "center|base|top",
     "where the origin sits on the axis: halfway, the base\n"
     "centre, or the apex or top disc centre",
     true, "        Origin", "origin", nullptr, nullptr, nullptr, nullptr},
    {Kind::Number, "wall", "wall thickness", "T",
     "a hollow shell this thick, measured perpendicular to\n"
     "the side; 0 is solid. The capped ends become a floor\n"
     "and a lid as thick; an uncapped end a ring",
     true, "Wall Thickness", "wallThickness",
     [](ConeParameters& p) { return &p.shape.wallThickness; }, nullptr, nullptr, belowZero},
    {Kind::Switch, "tangents", "tangents", nullptr,
     "add each vertex's unit tangent along the texture's s and\n"
     "the bitangent's sign (PLY, glTF)",
     true, "      Tangents", nullptr, nullptr, nullptr,
     [](ConeParameters& p) { return &p.shape.tangents; }, nullptr},
    {Kind::Switch, "drop-zero-area", "drop zero area", nullptr,
     "leave the triangles without area (at the apex) out\n"
     "of the cone, in every format",
     true, "Drop Zero Area", "dropZeroArea", nullptr, nullptr,
     [](ConeParameters& p) { return &p.shape.dropZeroArea; }, nullptr},
};

// Also the length an array of texts handed to checkConeParameters must have, as it is indexed by
// the row's position in the table.
constexpr std::size_t FIELD_COUNT = std::size(FIELDS);

// Gives the first row of the kind, so it suits kinds with a single row, such as Up; Number, Count
// and Switch have several. The result of the search is dereferenced untested: the kind must have a
// row.
const ConeField& rowOf(Kind kind) {
    return *std::find_if(std::begin(FIELDS), std::end(FIELDS),
                         [kind](const ConeField& field) { return field.kind == kind; });
}

std::string quoted(const std::string& value) {
    return "'" + value + "'";
}

// "top radius '-1' is below 0"
std::string refusedText(const std::string& what, const std::string& text,
                        const std::string& words) {
    return what + " " + quoted(text) + " " + words;
}

// The files' float text, -0 as 0.
std::string floatText(float value) {
    char text[detail::MAX_FLOAT_TEXT];
    // -0 compares equal to 0, so the test catches it. isDefaultField compares these texts, and a
    // -0 thus counts as the same value as 0.
    return std::string(text, detail::writeFloat(text, value == 0.0f ? 0.0f : value));
}

// The report's numbers: a stream's default for a double, six significant
// digits.
std::string reportNumber(float value) {
    // Unlike floatText this may lose digits: 0.123456789 is said as 0.123457, so the report's
    // numbers are for reading and need not give the same float back.
    return detail::printfNumber("%.*g", 6, static_cast<double>(value));
}

// Only the ASCII letters change, whatever the locale: 'Y' is 89, and 89 - 65 + 97 is 121, 'y'.
char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` is `word` (lower case) in any case.
bool sameWord(const std::string& text, const char* word) {
    // The lengths are compared first, so that std::equal never runs past the end of the word.
    const std::size_t length = std::strlen(word);
    return text.size() == length && std::equal(text.begin(), text.end(), word,
                                               [](char a, char b) { return lowerCase(a) == b; });
}

// --- Reading ------------------------------------------------------------------

// Any finite float, read as the mesh files write floats.
bool readFiniteFloat(const std::string& what, const std::string& text, float& value,
                     std::string& message) {
    // Parsed into a local, so that the caller's value stays as it was when the text is refused.
    float parsed = 0.0f;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = detail::readFloat(text.data(), end, parsed);
    // Tested ahead of the general failure below, which would otherwise call a number that is
    // merely too large "not a finite number".
    if (ec == std::errc::result_out_of_range) {
        message = refusedText(what, text, "is out of the range of a float");
        return false;
    }
    // The whole text must be used up: "1.5mm" stops at the 'm' and is refused. The isfinite test
    // is for words such as "inf" and "nan", should they parse as floats.
    if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) {
        message = refusedText(what, text, "is not a finite number");
        return false;
    }
    value = parsed;
    return true;
}

// "-0" is kept as +0, so that no -0 reaches the report.
bool readNumber(const ConeField& field, const std::string& text, ConeParameters& p,
                std::string& message) {
    float parsed = 0.0f;
    if (!readFiniteFloat(field.what, text, parsed, message))
        return false;
    // A row without a refusal, such as the start angle's, takes any finite number. The message
    // quotes the text as given, not the parsed value.
    if (const char* refused = field.refusal ? field.refusal(parsed) : nullptr) {
        message = refusedText(field.what, text, refused);
        return false;
    }
    *field.number(p) = parsed + 0.0f;
    return true;
}

// Takes any whole number, negative ones too; the bounds depend on the other parameters and are
// left to checkConeCount. "3.5" stops at the point and is refused, as is an empty text, for which
// from_chars finds no number.
bool readCount(const ConeField& field, const std::string& text, ConeParameters& p,
               std::string& message) {
    long long parsed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    // On overflow from_chars leaves `parsed` unchanged, so the sign has to come from the text's
    // first character, which exists because digits were matched. A count such as
    // 99999999999999999999 becomes 2^62 and is later refused for its size, in the words used for
    // any other count that is too large.
    if (ec == std::errc::result_out_of_range) {
        // Beyond every bound, which checkConeCount then names.
        *field.count(p) = text[0] == '-' ? -1 : static_cast<long long>(1) << 62;
        return true;
    }
    if (ec != std::errc() || ptr != end) {
        message = refusedText(field.what, text, "is not a whole number");
        return false;
    }
    *field.count(p) = parsed;
    return true;
}

bool readShading(const std::string& text, ConeParameters& p, std::string& message) {
    if (!sameWord(text, "smooth") && !sameWord(text, "flat")) {
        message = "unknown shading " + quoted(text) + " (smooth or flat)";
        return false;
    }
    p.smooth = sameWord(text, "smooth");
    return true;
}

// Three finite numbers "X,Y,Z", not all zero.
bool readDirection(const std::string& text, float (&direction)[3], std::string& message) {
    // Collected here first, so that `direction` is written only when all three numbers are good.
    float parsed[3] = {0.0f, 0.0f, 0.0f};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == 2;
        // The first two numbers must be followed by a comma and the third must not. "1,2" fails at
        // the second number, where a comma is missing, and "1,2,3,4" at the third, where there is
        // one too many.
        if (last != (comma == std::string::npos)) {
            message = "up direction " + quoted(text) + " is not three numbers X,Y,Z";
            return false;
        }
        // The message about a single part is dropped; the one below quotes the whole text, which
        // shows the reader where the part stood.
        std::string ignored;
        // For the last number `comma` is npos, so substr takes the rest of the text. An empty
        // part, as in "1,,3", holds no number and is refused.
        if (!readFiniteFloat("", text.substr(start, last ? comma : comma - start), parsed[i],
                             ignored)) {
            message = "up direction " + quoted(text) + " is not three finite numbers X,Y,Z";
            return false;
        }
        start = comma + 1;
    }
    // Three zeros are how a shape says that it has no direction (hasDirection), so they cannot be
    // taken as one. -0 equals 0 here and is refused alike.
    if (parsed[0] == 0.0f && parsed[1] == 0.0f && parsed[2] == 0.0f) {
        message = "up direction " + quoted(text) + " is zero: it has no direction";
        return false;
    }
    // Adding +0 turns a -0 into +0 and leaves other values as they are.
    for (int i = 0; i < 3; ++i)
        direction[i] = parsed[i] + 0.0f;
    return true;
}

// An axis word sets the axis and clears the direction; a direction leaves
// the axis, which it overrides.
bool readUp(const std::string& text, ConeParameters& p, std::string& message) {
    for (int axis = 1; axis <= 3; ++axis) {
        // Axes count from 1, the letters from 0: "Y" matches the letter at index 1 and gives axis
        // 2.
        if (text.size() == 1 && lowerCase(text[0]) == "xyz"[axis - 1]) {
            p.upAxis = axis;
            // Without this a direction set earlier would stay in force, since coneFieldText and
            // the other texts look at the direction before the axis.
            std::fill(std::begin(p.shape.direction), std::end(p.shape.direction), 0.0f);
            return true;
        }
    }
    // A comma marks the text as meant for a direction. "w" is thus answered as an unknown axis,
    // while "1,2" gets readDirection's message about three numbers.
    if (text.find(',') == std::string::npos) {
        message = "unknown axis " + quoted(text) + " (x, y or z, or a direction X,Y,Z)";
        return false;
    }
    return readDirection(text, p.shape.direction, message);
}

// The three caps' words and switches, in the files' order.
const char* const CAP_WORDS[3] = {"base", "top", "cuts"};
// Padded to 14 characters like the rows' own labels, so that the colons of the report line up.
const char* const CAP_LABELS[3] = {"      Base Cap", "       Top Cap", "      Cut Caps"};
// The words, labels, keys and the members in capOf share one index, so a change of order in one
// must be made in all four.
const char* const CAP_KEYS[3] = {"baseCap", "topCap", "cutCaps"};

// The index must be 0, 1 or 2; it is not tested.
bool* capOf(ConeShape& shape, int cap) {
    bool* const caps[3] = {&shape.baseCap, &shape.topCap, &shape.cutCaps};
    return caps[cap];
}

// Goes through a copy so that the list of members is written once, for reading and writing alike.
// The value is taken out before the copy ends.
bool capOf(const ConeShape& shape, int cap) {
    ConeShape copy = shape;
    return *capOf(copy, cap);
}

// The cap a word names, or -1.
int capNamed(const std::string& word) {
    // An empty word matches none of the three, which is how readCaps comes to refuse an empty text
    // or a stray comma.
    for (int cap = 0; cap < 3; ++cap)
        if (sameWord(word, CAP_WORDS[cap]))
            return cap;
    return -1;
}

// The caps not named are off.
bool readCaps(const std::string& text, ConeParameters& p, std::string& message) {
    // These two words stand only for a whole text. Inside a list, as in "base,all", they are
    // unknown caps.
    if (sameWord(text, "all") || sameWord(text, "none")) {
        for (int cap = 0; cap < 3; ++cap)
            *capOf(p.shape, cap) = sameWord(text, "all");
        return true;
    }
    // Gathered before the shape is touched, so that a bad word late in the list changes nothing. A
    // cap named twice is simply set twice.
    bool named[3] = {false, false, false};
    std::size_t start = 0;
    // Takes one word per round and stops after the word with no comma behind it. "base," therefore
    // has a second, empty word and is refused, and so is "base, top", as spaces are not skipped.
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string word =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        const int cap = capNamed(word);
        if (cap < 0) {
            message = "unknown cap " + quoted(word) + " in --caps " + quoted(text) +
                      " (all, none, or a comma list of base, top and cuts)";
            return false;
        }
        named[cap] = true;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    for (int cap = 0; cap < 3; ++cap)
        *capOf(p.shape, cap) = named[cap];
    return true;
}

// The index is the value of ConeOrigin, cast both ways in readOrigin and originText, so the order
// must follow the enum.
const char* const ORIGIN_WORDS[3] = {"center", "base", "top"};

bool readOrigin(const std::string& text, ConeParameters& p, std::string& message) {
    for (int origin = 0; origin < 3; ++origin) {
        if (sameWord(text, ORIGIN_WORDS[origin])) {
            p.shape.origin = static_cast<ConeOrigin>(origin);
            return true;
        }
    }
    message = "unknown origin " + quoted(text) + " (center, base or top)";
    return false;
}

// Indexed by the value of ConeFit, as ORIGIN_WORDS is by ConeOrigin's.
const char* const FIT_WORDS[2] = {"inside", "outside"};

bool readFit(const std::string& text, ConeParameters& p, std::string& message) {
    for (int fit = 0; fit < 2; ++fit) {
        if (sameWord(text, FIT_WORDS[fit])) {
            p.shape.fit = static_cast<ConeFit>(fit);
            return true;
        }
    }
    message = "unknown fit " + quoted(text) + " (inside or outside)";
    return false;
}

// A max error left out is none: the sector count is then the sectors'.
bool readTolerance(const ConeField& field, const std::string& text, ConeParameters& p,
                   std::string& message) {
    // 0 is the value that coneSectorCount takes as "no max error", and coneFieldText writes it as
    // an empty text, so the two agree. The text "0" goes on to readNumber and is refused as not
    // above 0.
    if (text.empty()) {
        *field.number(p) = 0.0f;
        return true;
    }
    return readNumber(field, text, p, message);
}

bool readSwitch(const ConeField& field, const std::string& text, ConeParameters& p,
                std::string& message) {
    // Words match in any case. An empty text passes the test below and switches the field off,
    // while "yes" is refused.
    const bool on = text == "1" || sameWord(text, "true");
    if (!on && text != "0" && !sameWord(text, "false") && !text.empty()) {
        message = refusedText(field.what, text, "is not 1 or 0 (true or false)");
        return false;
    }
    *field.flag(p) = on;
    return true;
}

// The reading of the field's kind, straight into `p` (readConeField reads
// into a copy, which it keeps only once the text is taken).
bool readInto(const ConeField& field, const std::string& text, ConeParameters& p,
              std::string& message) {
    // The row's kind decides which of its accessors may be used: readNumber calls `number`,
    // readCount `count` and readSwitch `flag`, each of which is null in rows of other kinds. With
    // no default label, compilers can warn of a kind that has no case.
    switch (field.kind) {
    case Kind::Number:
        return readNumber(field, text, p, message);
    case Kind::Count:
        return readCount(field, text, p, message);
    case Kind::Shading:
        return readShading(text, p, message);
    case Kind::Up:
        return readUp(text, p, message);
    case Kind::Caps:
        return readCaps(text, p, message);
    case Kind::Origin:
        return readOrigin(text, p, message);
    case Kind::Switch:
        return readSwitch(field, text, p, message);
    case Kind::Fit:
        return readFit(text, p, message);
    case Kind::Tolerance:
        return readTolerance(field, text, p, message);
    }
    return false;
}

// --- Text -----------------------------------------------------------------------

bool hasDirection(const ConeShape& shape) {
    // All zeros means that the axis is in use. A NaN differs from 0 and so counts as a direction,
    // which lets the checks write it as "nan" and refuse it.
    const float* d = shape.direction;
    return d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f;
}

// The direction's three numbers, each as `number` writes it, `between` them.
std::string directionText(const ConeShape& shape, std::string (*number)(float),
                          const char* between) {
    // With floatText and "," the result is in the form readDirection takes, such as "0,0.5,1".
    return number(shape.direction[0]) + between + number(shape.direction[1]) + between +
           number(shape.direction[2]);
}

// The axis's letter of `letters` ("xyz", "XYZ"), or the number of one that
// is none (refused by the checks).
std::string axisText(int axis, const char* letters) {
    return axis >= 1 && axis <= 3 ? std::string(1, letters[axis - 1]) : std::to_string(axis);
}

// Each cap that is on adds a comma and its word, and the first comma is cut off at the end: base
// and cuts give ",base,cuts" and then "base,cuts".
std::string capsText(const ConeShape& shape) {
    std::string list;
    for (int cap = 0; cap < 3; ++cap)
        if (capOf(shape, cap))
            list += std::string(",") + CAP_WORDS[cap];
    if (list.empty())
        return "none";
    // Only all three words together reach the length of the full list, so comparing lengths is
    // enough to tell "all".
    return list.size() == std::strlen(",base,top,cuts") ? "all" : list.substr(1);
}

// An origin that is none of the three is refused by the checks.
std::string originText(ConeOrigin origin) {
    // The number stands in the text for a value without a word. readOrigin does not know it, so
    // checkOwnRanges refuses it and the message still shows what was there.
    const int index = static_cast<int>(origin);
    return index >= 0 && index < 3 ? ORIGIN_WORDS[index] : std::to_string(index);
}

// Likewise a fit that is neither.
std::string fitText(ConeFit fit) {
    const int index = static_cast<int>(fit);
    return index >= 0 && index < 2 ? FIT_WORDS[index] : std::to_string(index);
}

// --- Checks ---------------------------------------------------------------------

std::size_t indexOf(const ConeField& field) {
    // Works on the address, so the field must be a row of FIELDS itself and not a copy of one.
    return static_cast<std::size_t>(&field - FIELDS);
}

// For names known to be in the table: findConeField's null for an unknown name would be
// dereferenced here.
const ConeField& row(const char* name) {
    return *findConeField(name);
}

// The text to quote a field's value as: the one it came from, else its own.
std::string givenText(const ConeField& field, const ConeParameters& p, const std::string* text) {
    // An empty text counts as not given, so the message then quotes the value.
    return text != nullptr && !text->empty() ? *text : coneFieldText(field, p);
}

// `texts` is null or points to one string per row, in the rows' order.
std::string textIn(const ConeField& field, const ConeParameters& p, const std::string* texts) {
    return givenText(field, p, texts != nullptr ? texts + indexOf(field) : nullptr);
}

// A value's own range is what reading its text takes: the text it came
// from, else its own (which is "nan" for a NaN, "0" for an axis 0).
// The first field out of its own range into `refused`.
bool checkOwnRanges(const ConeParameters& p, const std::string* texts, std::string& message,
                    const ConeField*& refused) {
    // Each field is read back on its own into a fresh copy, so `p` stays unchanged and one field's
    // reading cannot affect the next. `refused` is set before the reading and so names the right
    // row on failure.
    for (const ConeField& field : FIELDS) {
        ConeParameters scratch = p;
        refused = &field;
        if (!readInto(field, textIn(field, p, texts), scratch, message))
            return false;
    }
    return true;
}

// Both bounds are themselves allowed.
struct CountBounds {
    long long minimum;
    long long largest;
    std::string note; // after "the largest": " for this shape", " for 36 sectors"
};

// The bounds of the sector count (a max error's too) or of the stacks.
CountBounds boundsOf(const ConeField& field, const ConeParameters& p) {
    // The rows' accessors take parameters that are not const, so a copy is needed to call them.
    // Comparing the address they give with that of `sectors` tells the sector row from the stack
    // row.
    ConeParameters copy = p;
    const long long sectorLimit = Cone::maxSectorCount(p.shape);
    // The kind has to be tested first: the max error's row has no count accessor, and calling it
    // would go through a null pointer.
    if (field.kind == Kind::Tolerance || field.count(copy) == &copy.sectors) {
        // A shape with more parts than the right cone has a lower bound.
        return {Cone::MIN_SECTOR_COUNT, sectorLimit,
                p.shape == ConeShape() ? "" : " for this shape"};
    }
    const long long sectors = coneSectorCount(p);
    // The largest stack count depends on the sector count. When that is itself out of bounds, only
    // the minimum is held against the stacks here, and the conversion to int below is not reached.
    if (sectors < Cone::MIN_SECTOR_COUNT || sectors > sectorLimit)
        return {Cone::MIN_STACK_COUNT, LLONG_MAX, ""};
    return {Cone::MIN_STACK_COUNT, Cone::maxStackCount(static_cast<int>(sectors), p.shape),
            " for " + std::to_string(sectors) + " sectors"};
}

// A max error chooses the sector count: given beside a sector count, one of
// the two would be ignored.
bool checkOneSectorCount(const std::string* texts, std::string& message) {
    // Only texts can show that both were given; the parameters hold a sector count either way.
    if (texts == nullptr)
        return true;
    const ConeField& sectors = row("sectors");
    const ConeField& maxError = row("max-error");
    const std::string& count = texts[indexOf(sectors)];
    const std::string& error = texts[indexOf(maxError)];
    if (count.empty() || error.empty())
        return true;
    // Reads, for instance, "max error '0.01' and sector count '36' are both given: give one or the
    // other".
    message = refusedText(maxError.what, error,
                          std::string("and ") + sectors.what + " " + quoted(count) +
                              " are both given: give one or the other");
    return false;
}

// The smallest span of a sector, in degrees: below it the corners of a
// sector's triangles round to the same floats.
constexpr double MIN_SECTOR_DEGREES = 1e-4;

// Needs a sector count already found within its bounds, which keeps the divisor above 0. A sweep
// of 360 in 36 sectors spans 10 degrees each and passes; a sweep of 0.003 gives about 0.000083 and
// is refused.
bool checkSweepSpan(const ConeParameters& p, const std::string* texts, std::string& message) {
    const long long sectors = coneSectorCount(p);
    const double span = static_cast<double>(p.shape.sweepDegrees) / static_cast<double>(sectors);
    if (span >= MIN_SECTOR_DEGREES)
        return true;
    const ConeField& sweep = row("sweep");
    message = refusedText(sweep.what, textIn(sweep, p, texts),
                          "is too thin for " + std::to_string(sectors) +
                              " sectors: each sector must span at least 0.0001 degrees, or its "
                              "corners meet in floats and its triangles have no area");
    return false;
}

// Turns the fault that cavityOf finds into the end of checkWall's message; null means that there
// is a cavity.
const char* cavityFault(const ConeParameters& p) {
    switch (detail::cavityOf(p.radius, p.height, p.shape).fault) {
    case detail::Cavity::Fault::None:
        return nullptr;
    case detail::Cavity::Fault::BaseRadius:
        return "the inner radius at the base would be 0 or less";
    case detail::Cavity::Fault::FloorAndLid:
        return "the floor and the lid together are as thick as the height";
    case detail::Cavity::Fault::ClosesAtFloor:
        return "the inner surface would close at or below the floor";
    }
    return nullptr;
}

bool checkWall(const ConeParameters& p, const std::string* texts, std::string& message) {
    // A wall of 0 is a solid cone, for which no cavity is asked.
    const char* fault = p.shape.wallThickness > 0.0f ? cavityFault(p) : nullptr;
    if (fault == nullptr)
        return true;
    const ConeField& wall = row("wall");
    message =
        refusedText(wall.what, textIn(wall, p, texts), std::string("leaves no cavity: ") + fault);
    return false;
}

// --- What the report, the description and the extras say ------------------------

std::string reportLine(const char* label, const std::string& value) {
    return std::string(label) + ": " + value + "\n";
}

// Gives a line only to the caps that differ from the default. extrasCaps, by contrast, writes all
// three once any of them differs.
std::string reportCaps(const ConeShape& shape) {
    const ConeShape defaults;
    std::string lines;
    for (int cap = 0; cap < 3; ++cap)
        if (capOf(shape, cap) != capOf(defaults, cap))
            lines += reportLine(CAP_LABELS[cap], capOf(shape, cap) ? "true" : "false");
    return lines;
}

// The report's value of a shape field off its default.
std::string reportValue(const ConeField& field, const ConeParameters& p) {
    ConeParameters copy = p;
    // coneFieldReport returns before this for a field at its default, so Origin and Fit have words
    // here only for the other choices.
    switch (field.kind) {
    case Kind::Number:
        return reportNumber(*field.number(copy));
    case Kind::Origin:
        return p.shape.origin == ConeOrigin::Base ? "Base" : "Top";
    case Kind::Fit:
        return "Outside";
    case Kind::Switch:
        return *field.flag(copy) ? "true" : "false";
    default:
        return coneFieldText(field, p);
    }
}

std::string jsonBoolean(bool value) {
    return value ? "true" : "false";
}

// Every member starts with a comma, so the text is meant to follow a member already written, as in
// ,"baseCap":true,"topCap":false,"cutCaps":true.
std::string extrasCaps(const ConeShape& shape) {
    std::string members;
    for (int cap = 0; cap < 3; ++cap)
        members += std::string(",\"") + CAP_KEYS[cap] + "\":" + jsonBoolean(capOf(shape, cap));
    return members;
}

// The extras' value of a shape field off its default.
std::string extrasValue(const ConeField& field, const ConeParameters& p) {
    ConeParameters copy = p;
    // Numbers keep all their digits here, unlike in the report. The remaining kinds are written as
    // JSON strings; their words hold no character that would need escaping.
    switch (field.kind) {
    case Kind::Number:
        return floatText(*field.number(copy));
    case Kind::Switch:
        return jsonBoolean(*field.flag(copy));
    default:
        return "\"" + coneFieldText(field, p) + "\"";
    }
}

using Saying = std::string (*)(const ConeField& field, const ConeParameters& p);

// The shape's fields as the report and the extras have always ordered them:
// the rows' order, the direction after the origin.
std::string inShapeOrder(const ConeParameters& p, Saying say) {
    std::string text;
    // The Up row is not marked as a shape field, so the first test passes it over and it is said
    // once, after Origin. For the report that adds nothing, as coneFieldReport gives no text for
    // Up.
    for (const ConeField& field : FIELDS) {
        if (field.shape)
            text += say(field, p);
        if (field.kind == Kind::Origin)
            text += say(rowOf(Kind::Up), p);
    }
    return text;
}

} // namespace

const ConeField* coneFields() {
    return FIELDS;
}

std::size_t coneFieldCount() {
    return FIELD_COUNT;
}

// Names match exactly, case included; an unknown one gives null.
const ConeField* findConeField(const std::string& name) {
    for (const ConeField& field : FIELDS)
        if (name == field.name)
            return &field;
    return nullptr;
}

bool readConeField(const ConeField& field, const std::string& text, ConeParameters& p,
                   std::string& message) {
    // Checks only what the text itself can show. Limits that depend on other fields, such as the
    // largest stack count, are left to checkConeParameters. On success `message` is not touched.
    ConeParameters read = p;
    std::string words;
    if (!readInto(field, text, read, words)) {
        message = words;
        return false;
    }
    p = read;
    return true;
}

// The counterpart of readInto: for a value in its range, the text reads back to the same value.
// checkOwnRanges and isDefaultField both rest on this, so a change to how a kind is written must
// be matched in its reading.
std::string coneFieldText(const ConeField& field, const ConeParameters& p) {
    ConeParameters copy = p;
    switch (field.kind) {
    case Kind::Number:
        return floatText(*field.number(copy));
    case Kind::Count:
        return std::to_string(*field.count(copy));
    case Kind::Shading:
        return p.smooth ? "smooth" : "flat";
    case Kind::Up:
        // A direction hides the axis, so two parameter sets with the same direction and different
        // axes have the same text.
        return hasDirection(p.shape) ? directionText(p.shape, floatText, ",")
                                     : axisText(p.upAxis, "xyz");
    case Kind::Caps:
        return capsText(p.shape);
    case Kind::Origin:
        return originText(p.shape.origin);
    case Kind::Switch:
        return *field.flag(copy) ? "1" : "0";
    case Kind::Fit:
        return fitText(p.shape.fit);
    case Kind::Tolerance:
        // No max error is an empty text, which readTolerance turns back into 0.
        return *field.number(copy) == 0.0f ? std::string() : floatText(*field.number(copy));
    }
    return std::string();
}

// Comparing texts serves every kind alike and treats -0 as 0. What the text leaves out, such as an
// axis overridden by a direction, does not count.
bool isDefaultField(const ConeField& field, const ConeParameters& p) {
    return coneFieldText(field, p) == coneFieldText(field, ConeParameters());
}

// Stops at the first failure. `message` and `refused` are written only then; `texts` may be null,
// and the messages then quote the values themselves.
bool checkConeParameters(const ConeParameters& p, std::string& message, const std::string* texts,
                         const ConeField** refused) {
    std::string words;
    const ConeField* field = nullptr;
    // The order matters: the later checks calculate with several fields at once and need each to
    // be within its own range first. `field` is set ahead of each check so that it names the row
    // at fault when one fails.
    const auto good = [&] {
        if (!checkOwnRanges(p, texts, words, field))
            return false;
        field = &row("max-error");
        if (!checkOneSectorCount(texts, words))
            return false;
        // The stacks come last because their largest count follows from the sector count, which
        // the first two rows have settled by then.
        for (const char* count : {"sectors", "max-error", "stacks"}) {
            field = &row(count);
            if (!checkConeCount(*field, p, words, texts ? texts + indexOf(*field) : nullptr))
                return false;
        }
        field = &row("sweep");
        if (!checkSweepSpan(p, texts, words))
            return false;
        // Last, so that the cavity is worked out only from radii, height and sweep that have
        // passed.
        field = &row("wall");
        return checkWall(p, texts, words);
    };
    if (good())
        return true;
    message = words;
    if (refused != nullptr)
        *refused = field;
    return false;
}

// Holds one count against its bounds; rows of kinds other than Count and Tolerance pass untested.
// `text` is what the message quotes, and may be null.
bool checkConeCount(const ConeField& field, const ConeParameters& p, std::string& message,
                    const std::string* text) {
    ConeParameters copy = p;
    // With a max error the sector count is the one it gives, said by its
    // row; without, the sectors' own.
    const bool byError = p.maxError > 0.0f;
    if (field.kind == Kind::Tolerance) {
        const CountBounds bounds = boundsOf(field, p);
        // Only the largest count is tested, as coneSectorsForError never gives fewer than the
        // minimum.
        if (!byError || coneSectorCount(p) <= bounds.largest)
            return true;
        message = refusedText(field.what, givenText(field, p, text),
                              "needs more sectors than the largest" + bounds.note + ", " +
                                  std::to_string(bounds.largest));
        return false;
    }
    // With a max error in force the `sectors` value is not used, so it is not judged. The kind is
    // tested first because other rows have no count accessor to call.
    if (field.kind != Kind::Count || (byError && field.count(copy) == &copy.sectors))
        return true;
    const long long value = *field.count(copy);
    const CountBounds bounds = boundsOf(field, p);
    if (value < bounds.minimum) {
        message = refusedText(field.what, givenText(field, p, text),
                              "is below the minimum, " + std::to_string(bounds.minimum));
        return false;
    }
    // The note explains where the limit comes from: for stacks the words go "is above the largest
    // for 36 sectors, " and then the limit.
    if (value > bounds.largest) {
        message = refusedText(field.what, givenText(field, p, text),
                              "is above the largest" + bounds.note + ", " +
                                  std::to_string(bounds.largest));
        return false;
    }
    return true;
}

// Estimates the count by solving the error formula for the angle, then corrects the estimate with
// the formula itself, so that rounding in the square root and the arcsine cannot leave the count
// one off.
long long coneSectorsForError(float radius, float maxError, ConeFit fit, float sweepDegrees) {
    constexpr long long BEYOND = static_cast<long long>(1) << 62;
    // Far beyond every shape's largest count, and small enough that n and
    // n - 1 are apart as doubles.
    constexpr double MOST = 1099511627776.0; // 2^40
    // Widened to double, so that the comparison with the error is not made in float precision.
    const double r = radius, e = maxError;
    // The one test that decides whether n sectors are enough; the error of a circle grows in
    // proportion to its radius.
    const auto within = [&](long long n) {
        const double a = detail::halfSector(static_cast<double>(n), sweepDegrees);
        return r * detail::fitError(fit, a) <= e;
    };
    // The widest half sector the formula allows, solved for it: inside
    // 2 sin^2(a / 2) <= E / R, outside 2 sin^2(a / 2) <= (E / R) / (1 + E / R).
    // Its rounding is mended below, by the formula itself.
    const double x = e / r;
    // Outside, the vertices lie at R / cos(a), so the error R / cos(a) - R is at most E when
    // cos(a) is at least 1 / (1 + x). Then 1 - cos(a), which is 2 sin^2(a / 2), is at most x / (1
    // + x).
    const double bound = fit == ConeFit::Outside ? x / (1.0 + x) / 2.0 : x / 2.0;
    // An error above twice the radius would make the bound larger than 1, where asin gives NaN.
    // Cut to 1 it gives a half sector of pi, and the count falls to the minimum.
    const double widest = 2.0 * std::asin(std::sqrt(std::min(bound, 1.0)));
    // For R 1, E 0.01, inside and a full turn, x / 2 is 0.005 and the widest half sector about
    // 0.1415; pi / 0.1415 is about 22.2, so the estimate is 23. An E of 0 divides by 0 and gives
    // infinity, which the next test catches as it does NaN.
    const double estimate = std::ceil(detail::halfSector(1.0, sweepDegrees) / widest);
    // NaN too: a max error of 0 or less.
    if (!(estimate <= MOST))
        return BEYOND;
    // The conversion comes after the test against MOST, because converting a double too large for
    // the integer type is undefined.
    long long n =
        std::max(static_cast<long long>(Cone::MIN_SECTOR_COUNT), static_cast<long long>(estimate));
    // The first loop climbs until the error fits, the second goes down while one sector fewer
    // would still do, so the result is the fewest that fits. In the example 23 sectors err by
    // about 0.0093 and 22 by about 0.0102, so neither loop moves.
    while (!within(n))
        ++n;
    while (n > Cone::MIN_SECTOR_COUNT && within(n - 1))
        --n;
    return n;
}

long long coneSectorCount(const ConeParameters& p) {
    // Negated rather than written as "<= 0", so that a NaN also falls back to the given sector
    // count.
    if (!(p.maxError > 0.0f))
        return p.sectors;
    // A frustum may be wider at the top than at the base, and the larger circle has the larger
    // error.
    return coneSectorsForError(std::max(p.radius, p.shape.topRadius), p.maxError, p.shape.fit,
                               p.shape.sweepDegrees);
}

Cone makeCone(const ConeParameters& p) {
    // The counts are held as long long and the constructor is given int. Clamping keeps a huge
    // count huge, so 2^62 becomes INT_MAX, where a plain conversion could turn it into a small and
    // plausible number.
    const auto toInt = [](long long count) {
        return static_cast<int>(std::clamp<long long>(count, INT_MIN, INT_MAX));
    };
    return Cone(p.radius, p.height, toInt(coneSectorCount(p)), toInt(p.stacks), p.smooth, p.upAxis,
                p.shape);
}

// Compares with the counts asked for, before makeCone's clamping, so a cone built from a clamped
// count does not pass as the one wanted. With a max error the sector count is worked out again.
bool isConeOf(const Cone& cone, const ConeParameters& p) {
    return cone.getSectorCount() == coneSectorCount(p) && cone.getStackCount() == p.stacks &&
           cone.getVertexCount() > 0;
}

std::string outOfMemoryFor(const ConeParameters& p) {
    // Names the count worked out from a max error, not the unused `sectors` value.
    return "out of memory for a cone of " + std::to_string(coneSectorCount(p)) + " x " +
           std::to_string(p.stacks);
}

ConeParameters coneParameters(const Cone& cone) {
    // The max error stays at its default, since a cone keeps only the count that came of it; the
    // sector count taken over below stands in its place.
    ConeParameters p;
    p.radius = cone.getBaseRadius();
    p.height = cone.getHeight();
    p.sectors = cone.getSectorCount();
    p.stacks = cone.getStackCount();
    p.smooth = cone.getSmoothShading();
    p.upAxis = cone.getUpAxis();
    p.shape = cone.getShape();
    return p;
}

std::string coneFieldReport(const ConeField& field, const ConeParameters& p) {
    // A direction is said on the fixed Up Axis line, in the axis's place.
    if (!field.shape || field.kind == Kind::Up || isDefaultField(field, p))
        return std::string();
    // Has to come before the line below: of the shape rows, this is the one without a label.
    if (field.kind == Kind::Caps)
        return reportCaps(p.shape);
    return reportLine(field.label, reportValue(field, p));
}

std::string coneFieldDescription(const ConeField& field, const ConeParameters& p) {
    ConeParameters copy = p;
    // The max error is said by the sector count it gave.
    if ((field.shape && isDefaultField(field, p)) || field.kind == Kind::Tolerance)
        return std::string();
    // Fields outside the shape get this far even at their defaults, so a description names them
    // all except the max error; shape fields appear only when they differ.
    switch (field.kind) {
    case Kind::Shading:
        return " " + coneFieldText(field, p);
    case Kind::Up:
        return hasDirection(p.shape) ? " up " + directionText(p.shape, floatText, ",")
                                     : " up " + axisText(p.upAxis, "XYZ");
    case Kind::Switch:
        // A switch is said by its name alone. One that is off adds nothing, even where that
        // differs from the default.
        return *field.flag(copy) ? std::string(" ") + field.name : std::string();
    default:
        return std::string(" ") + field.name + " " + coneFieldText(field, p);
    }
}

std::string coneFieldExtras(const ConeField& field, const ConeParameters& p) {
    // Dealt with first because the Up row is not a shape field, and the test below would drop it.
    // The numbers go into a JSON array, unquoted; an axis alone gives no member.
    if (field.kind == Kind::Up)
        return hasDirection(p.shape) ? std::string(",\"") + field.key + "\":[" +
                                           directionText(p.shape, floatText, ",") + "]"
                                     : std::string();
    if (!field.shape || isDefaultField(field, p))
        return std::string();
    if (field.kind == Kind::Caps)
        return extrasCaps(p.shape);
    // A shape row may have no key, as the tangents' has none, and is then left out of the extras.
    // The test also keeps a null pointer out of the string below.
    if (field.key == nullptr)
        return std::string();
    // For a top radius of 0.5 this gives ,"topRadius":0.5.
    return std::string(",\"") + field.key + "\":" + extrasValue(field, p);
}

std::string coneShapeReport(const ConeParameters& p) {
    return inShapeOrder(p, coneFieldReport);
}

std::string coneShapeExtras(const ConeParameters& p) {
    return inShapeOrder(p, coneFieldExtras);
}

std::string coneDescription(const ConeParameters& p) {
    std::string text = "cone";
    // Two passes, as the table mixes the two sorts of row: first what every cone has, then what
    // sets the shape apart. A right cone may read "cone radius 1 height 2 sectors 36 stacks 1
    // smooth up Z", and a top radius would follow at the end.
    for (const ConeField& field : FIELDS)
        if (!field.shape)
            text += coneFieldDescription(field, p);
    for (const ConeField& field : FIELDS)
        if (field.shape)
            text += coneFieldDescription(field, p);
    return text;
}

} // namespace cone
