// The table of cone fields: each row's reading, its refusals in cone-mesh's
// words and its accepted edge values; the text of every row reading back
// to the same value; the checks that depend on several values (a sector
// count and a max error both given, the counts' bounds, a sweep too thin
// for its sectors, a wall without a cavity); the sector count a max error
// gives, against the formula; and
// what the report, the description and the glTF extras say, against the
// report the cone writes itself.
#include <cone/geometry/ConeFields.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cone {

namespace {

const ConeField& row(const std::string& name) {
    const ConeField* field = findConeField(name);
    if (field == nullptr)
        throw std::invalid_argument("no row " + name);
    return *field;
}

// Texts as checkConeParameters takes them, one given for the row `name`.
std::vector<std::string> textsWith(const std::string& name, const std::string& text) {
    std::vector<std::string> texts(coneFieldCount());
    texts[static_cast<std::size_t>(&row(name) - coneFields())] = text;
    return texts;
}

// The same for "row=text" pairs, a space between them.
std::vector<std::string> textsOf(const std::string& given) {
    std::vector<std::string> texts(coneFieldCount());
    for (std::size_t start = 0; start < given.size();) {
        const std::size_t end = std::min(given.find(' ', start), given.size());
        const std::string pair = given.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        texts[static_cast<std::size_t>(&row(pair.substr(0, equals)) - coneFields())] =
            pair.substr(equals + 1);
        start = end + 1;
    }
    return texts;
}

// Every row's text, which says all of a ConeParameters.
std::string allTexts(const ConeParameters& p) {
    std::string text;
    for (std::size_t i = 0; i < coneFieldCount(); ++i)
        text += std::string(coneFields()[i].name) + "=" + coneFieldText(coneFields()[i], p) + " ";
    return text;
}

// --- Reading one field --------------------------------------------------------

struct ReadCase {
    const char* field;
    const char* text;
    // The refusal's words, or nullptr when the text is taken ...
    const char* refusal;
    // ... and then the field's text afterwards.
    const char* value;
};

const ReadCase READS[] = {
    {"radius", "-3", "radius '-3' is not above 0", nullptr},
    {"radius", "0", "radius '0' is not above 0", nullptr},
    {"radius", "-0", "radius '-0' is not above 0", nullptr},
    {"radius", "abc", "radius 'abc' is not a finite number", nullptr},
    {"radius", "", "radius '' is not a finite number", nullptr},
    {"radius", " 1", "radius ' 1' is not a finite number", nullptr},
    {"radius", "1,5", "radius '1,5' is not a finite number", nullptr},
    {"radius", "nan", "radius 'nan' is not a finite number", nullptr},
    {"radius", "-inf", "radius '-inf' is not a finite number", nullptr},
    {"radius", "1e39", "radius '1e39' is out of the range of a float", nullptr},
    {"radius", "1e-50", "radius '1e-50' is out of the range of a float", nullptr},
    {"radius", "1e-45", nullptr, "1e-45"},
    {"radius", "0.50", nullptr, "0.5"},
    {"height", "0", "height '0' is not above 0", nullptr},
    {"height", "3.4028235e38", nullptr, "3.4028235e+38"},
    {"top-radius", "-1", "top radius '-1' is below 0", nullptr},
    {"top-radius", "-1e-45", "top radius '-1e-45' is below 0", nullptr},
    {"top-radius", "0", nullptr, "0"},
    {"top-radius", "-0", nullptr, "0"},
    {"top-radius", "2.5", nullptr, "2.5"},
    {"sectors", "x", "sector count 'x' is not a whole number", nullptr},
    {"sectors", "3.5", "sector count '3.5' is not a whole number", nullptr},
    {"sectors", "+5", "sector count '+5' is not a whole number", nullptr},
    {"sectors", "", "sector count '' is not a whole number", nullptr},
    // Bounds are the checks' (they depend on the shape); a count beyond
    // long long reads as one beyond every bound.
    {"sectors", "2", nullptr, "2"},
    {"sectors", "99999999999999999999", nullptr, "4611686018427387904"},
    {"stacks", "-99999999999999999999", nullptr, "-1"},
    {"stacks", "0", nullptr, "0"},
    {"sweep", "400", "sweep '400' is above 360 degrees", nullptr},
    {"sweep", "360.00003", "sweep '360.00003' is above 360 degrees", nullptr},
    {"sweep", "0", "sweep '0' is not above 0", nullptr},
    {"sweep", "-90", "sweep '-90' is not above 0", nullptr},
    {"sweep", "inf", "sweep 'inf' is not a finite number", nullptr},
    {"sweep", "360", nullptr, "360"},
    {"sweep", "1e-30", nullptr, "1e-30"}, // too thin for its sectors: the checks' to say
    {"start", "x", "start angle 'x' is not a finite number", nullptr},
    {"start", "-720", nullptr, "-720"},
    {"caps", "x",
     "unknown cap 'x' in --caps 'x' (all, none, or a comma list of base, top and cuts)", nullptr},
    {"caps", "", "unknown cap '' in --caps '' (all, none, or a comma list of base, top and cuts)",
     nullptr},
    {"caps", "base,",
     "unknown cap '' in --caps 'base,' (all, none, or a comma list of base, top "
     "and cuts)",
     nullptr},
    {"caps", "base,all",
     "unknown cap 'all' in --caps 'base,all' (all, none, or a comma list of "
     "base, top and cuts)",
     nullptr},
    {"caps", "ALL", nullptr, "all"},
    {"caps", "None", nullptr, "none"},
    {"caps", "Base,Top", nullptr, "base,top"},
    {"caps", "cuts,BASE,cuts", nullptr, "base,cuts"},
    {"caps", "top,base,cuts", nullptr, "all"},
    {"shading", "Flat", nullptr, "flat"},
    {"shading", "SMOOTH", nullptr, "smooth"},
    {"shading", "rough", "unknown shading 'rough' (smooth or flat)", nullptr},
    {"up", "w", "unknown axis 'w' (x, y or z, or a direction X,Y,Z)", nullptr},
    {"up", "xy", "unknown axis 'xy' (x, y or z, or a direction X,Y,Z)", nullptr},
    {"up", "", "unknown axis '' (x, y or z, or a direction X,Y,Z)", nullptr},
    {"up", "Z", nullptr, "z"},
    {"up", "0,0,0", "up direction '0,0,0' is zero: it has no direction", nullptr},
    {"up", "-0,0,-0", "up direction '-0,0,-0' is zero: it has no direction", nullptr},
    {"up", "1,2", "up direction '1,2' is not three numbers X,Y,Z", nullptr},
    {"up", "1,2,3,4", "up direction '1,2,3,4' is not three numbers X,Y,Z", nullptr},
    {"up", "1,,3", "up direction '1,,3' is not three finite numbers X,Y,Z", nullptr},
    {"up", "1,nan,0", "up direction '1,nan,0' is not three finite numbers X,Y,Z", nullptr},
    {"up", "1,1e39,0", "up direction '1,1e39,0' is not three finite numbers X,Y,Z", nullptr},
    {"up", "-0,1,0", nullptr, "0,1,0"},
    {"up", "1,2.5,-3", nullptr, "1,2.5,-3"},
    {"origin", "x", "unknown origin 'x' (center, base or top)", nullptr},
    {"origin", "centre", "unknown origin 'centre' (center, base or top)", nullptr},
    {"origin", "Base", nullptr, "base"},
    {"origin", "TOP", nullptr, "top"},
    {"origin", "Center", nullptr, "center"},
    {"wall", "-1", "wall thickness '-1' is below 0", nullptr},
    {"wall", "nan", "wall thickness 'nan' is not a finite number", nullptr},
    {"wall", "1e39", "wall thickness '1e39' is out of the range of a float", nullptr},
    {"wall", "0", nullptr, "0"},
    {"wall", "0.25", nullptr, "0.25"},
    {"tangents", "1", nullptr, "1"},
    {"tangents", "TRUE", nullptr, "1"},
    {"tangents", "", nullptr, "0"},
    {"tangents", "false", nullptr, "0"},
    {"tangents", "yes", "tangents 'yes' is not 1 or 0 (true or false)", nullptr},
    {"drop-zero-area", "true", nullptr, "1"},
    {"fit", "OUTSIDE", nullptr, "outside"},
    {"fit", "Inside", nullptr, "inside"},
    {"fit", "out", "unknown fit 'out' (inside or outside)", nullptr},
    {"fit", "", "unknown fit '' (inside or outside)", nullptr},
    // Left out, the max error is none; given, a number above 0.
    {"max-error", "", nullptr, ""},
    {"max-error", "0.010", nullptr, "0.01"},
    {"max-error", "1e-45", nullptr, "1e-45"},
    {"max-error", "0", "max error '0' is not above 0", nullptr},
    {"max-error", "-0", "max error '-0' is not above 0", nullptr},
    {"max-error", "-0.5", "max error '-0.5' is not above 0", nullptr},
    {"max-error", "nan", "max error 'nan' is not a finite number", nullptr},
    {"max-error", "inf", "max error 'inf' is not a finite number", nullptr},
    {"max-error", "1e39", "max error '1e39' is out of the range of a float", nullptr},
    {"max-error", "0.01mm", "max error '0.01mm' is not a finite number", nullptr},
};

TEST(ConeFields, ReadsAsConeMeshTakesItAndRefusesInItsWords) {
    for (const ReadCase& c : READS) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        const ConeField& field = row(c.field);
        ConeParameters p;
        const std::string before = allTexts(p);
        std::string message = "untouched";
        const bool taken = readConeField(field, c.text, p, message);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(message, c.refusal);
            EXPECT_EQ(allTexts(p), before) << "a refusal leaves the values as they were";
        } else {
            EXPECT_TRUE(taken) << message;
            EXPECT_EQ(message, "untouched");
            EXPECT_EQ(coneFieldText(field, p), c.value);
        }
    }
}

// A value read as "-0" is stored as +0: no -0 reaches the report or the
// files.
TEST(ConeFields, NegativeZeroIsStoredAsZero) {
    ConeParameters p;
    std::string message;
    ASSERT_TRUE(readConeField(row("start"), "-0", p, message));
    ASSERT_TRUE(readConeField(row("up"), "-0,-1,-0", p, message));
    EXPECT_FALSE(std::signbit(p.shape.startDegrees));
    EXPECT_FALSE(std::signbit(p.shape.direction[0]));
    EXPECT_FALSE(std::signbit(p.shape.direction[2]));
}

// An axis word drops a direction given before it; a direction leaves the
// axis word, which it overrides.
TEST(ConeFields, TheLastUpWordOrDirectionCounts) {
    ConeParameters p;
    std::string message;
    ASSERT_TRUE(readConeField(row("up"), "x", p, message));
    ASSERT_TRUE(readConeField(row("up"), "1,2,3", p, message));
    EXPECT_EQ(p.upAxis, 1);
    EXPECT_EQ(coneFieldText(row("up"), p), "1,2,3");
    ASSERT_TRUE(readConeField(row("up"), "Z", p, message));
    EXPECT_EQ(p.upAxis, 3);
    EXPECT_EQ(p.shape.direction[0], 0.0f);
    EXPECT_EQ(p.shape.direction[1], 0.0f);
    EXPECT_EQ(p.shape.direction[2], 0.0f);
}

// --- Every row's text reads back --------------------------------------------------

// A value off its default for each row, with floats that need all their
// digits.
const std::map<std::string, std::function<void(ConeParameters&)>> NON_DEFAULT = {
    {"radius", [](ConeParameters& p) { p.radius = std::nextafter(1.0f, 2.0f); }},
    {"top-radius", [](ConeParameters& p) { p.shape.topRadius = 1.07664135e-08f; }},
    {"height", [](ConeParameters& p) { p.height = 3.0e20f; }},
    {"sectors", [](ConeParameters& p) { p.sectors = 7; }},
    {"stacks", [](ConeParameters& p) { p.stacks = 1; }},
    {"sweep", [](ConeParameters& p) { p.shape.sweepDegrees = std::nextafter(360.0f, 0.0f); }},
    {"start", [](ConeParameters& p) { p.shape.startDegrees = -45.5f; }},
    {"caps", [](ConeParameters& p) { p.shape.baseCap = false; }},
    {"shading", [](ConeParameters& p) { p.smooth = false; }},
    {"up",
     [](ConeParameters& p) {
         p.shape.direction[0] = -1.0f;
         p.shape.direction[2] = 0.1f;
     }},
    {"origin", [](ConeParameters& p) { p.shape.origin = ConeOrigin::Top; }},
    {"wall", [](ConeParameters& p) { p.shape.wallThickness = 10.0892105f; }},
    {"tangents", [](ConeParameters& p) { p.shape.tangents = true; }},
    {"drop-zero-area", [](ConeParameters& p) { p.shape.dropZeroArea = true; }},
    {"fit", [](ConeParameters& p) { p.shape.fit = ConeFit::Outside; }},
    {"max-error", [](ConeParameters& p) { p.maxError = 1.00000012f; }},
};

TEST(ConeFields, EveryRowsTextReadsBackToTheSameValue) {
    for (std::size_t i = 0; i < coneFieldCount(); ++i) {
        const ConeField& field = coneFields()[i];
        SCOPED_TRACE(field.name);
        ASSERT_EQ(NON_DEFAULT.count(field.name), 1u) << "no value off the default for the row";
        ConeParameters changed;
        NON_DEFAULT.at(field.name)(changed);
        EXPECT_TRUE(isDefaultField(field, ConeParameters()));
        EXPECT_FALSE(isDefaultField(field, changed));
        for (const ConeParameters& p : {ConeParameters(), changed}) {
            const std::string text = coneFieldText(field, p);
            ConeParameters back;
            std::string message;
            ASSERT_TRUE(readConeField(field, text, back, message)) << text << ": " << message;
            EXPECT_EQ(allTexts(back), allTexts(p)) << text;
        }
    }
}

TEST(ConeFields, DefaultsAsConeMeshStatesThem) {
    const ConeParameters p;
    std::string texts;
    for (std::size_t i = 0; i < coneFieldCount(); ++i)
        texts += coneFieldText(coneFields()[i], p) + " ";
    // The max error's is none: "".
    EXPECT_EQ(texts, "1 0 2 36  18 360 0 inside all smooth y center 0 0 0 ");
    EXPECT_EQ(findConeField("direction"), nullptr);
}

// --- What depends on several values ---------------------------------------------

ConeParameters with(std::function<void(ConeParameters&)> change) {
    ConeParameters p;
    change(p);
    return p;
}

ConeShape frustumWedge() {
    ConeShape shape;
    shape.topRadius = 0.5f;
    shape.sweepDegrees = 90.0f;
    return shape;
}

struct CheckCase {
    const char* name;
    ConeParameters p;
    const char* texts; // "row=text" pairs given, or nullptr
    std::string words; // empty: accepted
};

ConeParameters withMaxError(float maxError, ConeShape shape = ConeShape()) {
    ConeParameters p;
    p.maxError = maxError;
    p.shape = shape;
    return p;
}

std::string largestSectors(const ConeShape& shape) {
    return std::to_string(Cone::maxSectorCount(shape));
}

std::string largestStacks(int sectors, const ConeShape& shape) {
    return std::to_string(Cone::maxStackCount(sectors, shape));
}

const char* const THIN =
    " sectors: each sector must span at least 0.0001 degrees, or its corners meet in floats and "
    "its triangles have no area";

const CheckCase CHECKS[] = {
    {"defaults", ConeParameters(), nullptr, ""},
    // The counts' bounds.
    {"too few sectors", with([](ConeParameters& p) { p.sectors = 2; }), nullptr,
     "sector count '2' is below the minimum, 3"},
    {"too many sectors", with([](ConeParameters& p) { p.sectors = Cone::MAX_SECTOR_COUNT + 1; }),
     nullptr,
     "sector count '" + std::to_string(Cone::MAX_SECTOR_COUNT + 1) + "' is above the largest, " +
         largestSectors(ConeShape())},
    {"sectors beyond long long, as given",
     with([](ConeParameters& p) { p.sectors = static_cast<long long>(1) << 62; }),
     "sectors=99999999999999999999",
     "sector count '99999999999999999999' is above the largest, " + largestSectors(ConeShape())},
    {"more sectors than the shape holds", with([](ConeParameters& p) {
         p.shape = frustumWedge();
         p.sectors = Cone::MAX_SECTOR_COUNT;
         p.stacks = 1;
     }),
     nullptr,
     "sector count '" + std::to_string(Cone::MAX_SECTOR_COUNT) +
         "' is above the largest for this shape, " + largestSectors(frustumWedge())},
    {"too few stacks", with([](ConeParameters& p) { p.stacks = 0; }), nullptr,
     "stack count '0' is below the minimum, 1"},
    {"too many stacks for 360 sectors", with([](ConeParameters& p) {
         p.sectors = 360;
         p.stacks = Cone::maxStackCount(360) + 1;
     }),
     nullptr,
     "stack count '" + std::to_string(Cone::maxStackCount(360) + 1) +
         "' is above the largest for 360 sectors, " + largestStacks(360, ConeShape())},
    {"the default stacks for the most sectors",
     with([](ConeParameters& p) { p.sectors = Cone::MAX_SECTOR_COUNT; }), nullptr,
     "stack count '18' is above the largest for " + std::to_string(Cone::MAX_SECTOR_COUNT) +
         " sectors, " + largestStacks(Cone::MAX_SECTOR_COUNT, ConeShape())},
    // A sweep too thin for its sectors.
    {"a sweep of 1e-30", with([](ConeParameters& p) { p.shape.sweepDegrees = 1e-30f; }), nullptr,
     std::string("sweep '1e-30' is too thin for 36") + THIN},
    {"a sweep just too thin", with([](ConeParameters& p) { p.shape.sweepDegrees = 0.0035f; }),
     "sweep=0.00350", std::string("sweep '0.00350' is too thin for 36") + THIN},
    {"a sweep just thick enough", with([](ConeParameters& p) { p.shape.sweepDegrees = 0.0037f; }),
     nullptr, ""},
    {"0.36 degrees over 3600 sectors", with([](ConeParameters& p) {
         p.shape.sweepDegrees = 0.36f;
         p.sectors = 3600;
         p.stacks = 1;
     }),
     nullptr, ""},
    {"0.36 degrees over 3601 sectors", with([](ConeParameters& p) {
         p.shape.sweepDegrees = 0.36f;
         p.sectors = 3601;
         p.stacks = 1;
     }),
     nullptr, std::string("sweep '0.36' is too thin for 3601") + THIN},
    // Each value's own range comes before what depends on several.
    {"an own range before the counts", with([](ConeParameters& p) {
         p.sectors = 2;
         p.shape.origin = static_cast<ConeOrigin>(7);
     }),
     nullptr, "unknown origin '7' (center, base or top)"},
    {"the rows' order", with([](ConeParameters& p) {
         p.height = -1.0f;
         p.radius = 0.0f;
     }),
     nullptr, "radius '0' is not above 0"},
    {"a NaN", with([](ConeParameters& p) { p.shape.topRadius = std::nanf(""); }), nullptr,
     "top radius 'nan' is not a finite number"},
    {"a sweep above 360", with([](ConeParameters& p) { p.shape.sweepDegrees = 400.0f; }), nullptr,
     "sweep '400' is above 360 degrees"},
    {"an infinite direction",
     with([](ConeParameters& p) { p.shape.direction[0] = std::numeric_limits<float>::infinity(); }),
     nullptr, "up direction 'inf,0,0' is not three finite numbers X,Y,Z"},
    {"an axis that is none", with([](ConeParameters& p) { p.upAxis = 0; }), nullptr,
     "unknown axis '0' (x, y or z, or a direction X,Y,Z)"},
    // A max error chooses the sector count: alone, or refused beside one
    // given, even the default's; without texts nothing is given, and the
    // max error wins.
    {"a max error alone", withMaxError(0.01f), "max-error=0.01", ""},
    {"a max error and a sector count", withMaxError(0.01f), "sectors=36 max-error=1e-2",
     "max error '1e-2' and sector count '36' are both given: give one or the other"},
    {"both given, before the counts' bounds", with([](ConeParameters& p) {
         p.maxError = 0.01f;
         p.sectors = 2;
     }),
     "sectors=2 max-error=0.01",
     "max error '0.01' and sector count '2' are both given: give one or the other"},
    {"a max error without texts", with([](ConeParameters& p) {
         p.maxError = 0.01f;
         p.sectors = 2;
     }),
     nullptr, ""},
    {"a bad max error before it is given twice", withMaxError(-1.0f), "sectors=36 max-error=-1",
     "max error '-1' is not above 0"},
    // The count it gives within the shape's bounds, and the stacks within
    // theirs for it.
    {"a max error that needs too many sectors", withMaxError(1e-30f), "max-error=1e-30",
     "max error '1e-30' needs more sectors than the largest, " + largestSectors(ConeShape())},
    {"the same for a shape", withMaxError(1e-14f, frustumWedge()), nullptr,
     "max error '1e-14' needs more sectors than the largest for this shape, " +
         largestSectors(frustumWedge())},
    {"the stacks for the count a max error gives", withMaxError(1e-12f), nullptr,
     "stack count '18' is above the largest for 2221442 sectors, " +
         largestStacks(2221442, ConeShape())},
    {"a sweep too thin for the count a max error gives", with([](ConeParameters& p) {
         p.maxError = 1e-14f;
         p.shape.sweepDegrees = 1.0f;
         p.stacks = 1;
     }),
     nullptr,
     "sweep '1' is too thin for " +
         std::to_string(coneSectorsForError(1.0f, 1e-14f, ConeFit::Inside, 1.0f)) + THIN},
};

TEST(ConeFields, ChecksWhatDependsOnSeveralValuesInConeMeshsWords) {
    for (const CheckCase& c : CHECKS) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> texts = textsOf(c.texts != nullptr ? c.texts : "");
        std::string message = "untouched";
        const ConeField* refused = nullptr;
        const bool good = checkConeParameters(c.p, message, texts.data(), &refused);
        EXPECT_EQ(good, c.words.empty());
        EXPECT_EQ(message, c.words.empty() ? "untouched" : c.words);
        // The field refused is the one whose value the words quote first
        // ("unknown origin '7'" names its own).
        EXPECT_EQ(refused == nullptr, good);
        for (std::size_t i = 0; !good && i < coneFieldCount(); ++i) {
            const ConeField& field = coneFields()[i];
            if (message.rfind(std::string(field.what) + " '", 0) == 0) {
                EXPECT_EQ(refused, &field) << field.name;
            }
        }
    }
}

// A wall must leave a cavity: the inner surface, T inside the side, must
// start above the floor (T above a capped base) with a radius above 0 and
// end above it, under the lid (T below a capped frustum's top) or in an
// apex of its own.
struct WallCase {
    const char* name;
    float radius;
    float topRadius;
    float height;
    const char* caps;
    const char* wall;
    const char* fault; // nullptr: a cavity
};

const WallCase WALLS[] = {
    // A cone of radius 1 and height 2: its side is sqrt(5) long, so the
    // inner radius is 1 - T sqrt(5) / 2 at every height's outer one.
    {"a cone, thin", 1, 0, 2, "all", "0.5", nullptr},
    {"a cone, too thick at the base", 1, 0, 2, "all", "1",
     "the inner radius at the base would be 0 or less"},
    {"a cone whose inner apex is below its floor", 1, 0, 2, "all", "0.70",
     "the inner surface would close at or below the floor"},
    {"the same cone open below: a ring at the base", 1, 0, 2, "none", "0.70", nullptr},
    // A cylinder as wide as it is tall five times over.
    {"a frustum, floor and lid", 5, 5, 1, "all", "0.4", nullptr},
    {"a frustum, floor and lid as thick as the height", 5, 5, 1, "all", "0.5",
     "the floor and the lid together are as thick as the height"},
    {"the same frustum open at both ends", 5, 5, 1, "none", "0.5", nullptr},
    // A cup: widening upwards, a floor and no lid.
    {"a cup with only a floor", 2, 3, 1, "base", "0.5", nullptr},
    {"a cup whose floor is its height", 2, 3, 1, "base", "1",
     "the floor and the lid together are as thick as the height"},
    {"a cup too thick at the base", 2, 3, 1, "base", "1.5",
     "the inner radius at the base would be 0 or less"},
    {"no wall", 1, 0, 2, "all", "0", nullptr},
};

TEST(ConeFields, AWallThatLeavesNoCavityIsRefusedWithItsFault) {
    for (const WallCase& c : WALLS) {
        SCOPED_TRACE(c.name);
        ConeParameters p;
        p.radius = c.radius;
        p.height = c.height;
        p.shape.topRadius = c.topRadius;
        std::string message;
        ASSERT_TRUE(readConeField(row("caps"), c.caps, p, message)) << message;
        ASSERT_TRUE(readConeField(row("wall"), c.wall, p, message)) << message;
        const std::vector<std::string> texts = textsWith("wall", c.wall);
        message.clear();
        const ConeField* refused = nullptr;
        EXPECT_EQ(checkConeParameters(p, message, texts.data(), &refused), c.fault == nullptr);
        EXPECT_EQ(refused, c.fault == nullptr ? nullptr : &row("wall"));
        EXPECT_EQ(message, c.fault == nullptr ? std::string()
                                              : std::string("wall thickness '") + c.wall +
                                                    "' leaves no cavity: " + c.fault);
    }
}

// Without a sector count within its own bounds the stacks' bound is
// unknown: only their minimum is checked (the page says each bad count).
TEST(ConeFields, TheStacksBoundNeedsAGoodSectorCount) {
    ConeParameters p;
    p.stacks = 1000000000;
    std::string message = "untouched";
    for (const long long sectors : {2LL, Cone::MAX_SECTOR_COUNT + 1LL}) {
        p.sectors = sectors;
        EXPECT_TRUE(checkConeCount(row("stacks"), p, message)) << sectors;
        EXPECT_EQ(message, "untouched");
    }
    p.sectors = 36;
    EXPECT_FALSE(checkConeCount(row("stacks"), p, message));
    p.stacks = 0;
    const std::string given = "-0";
    EXPECT_FALSE(checkConeCount(row("stacks"), p, message, &given));
    EXPECT_EQ(message, "stack count '-0' is below the minimum, 1");
    EXPECT_TRUE(checkConeCount(row("radius"), p, message)) << "only a count has bounds here";
}

// --- The sector count for a max error ------------------------------------------

struct ErrorCase {
    float radius;
    float maxError;
    ConeFit fit;
    float sweep;
    long long sectors; // counted up from 3 until the formula holds
};

constexpr ConeFit IN = ConeFit::Inside;
constexpr ConeFit OUT = ConeFit::Outside;

const ErrorCase ERRORS[] = {
    {1.0f, 0.01f, IN, 360.0f, 23},
    {1.0f, 0.01f, OUT, 360.0f, 23},
    // Outside strays further for the same count (1 / cos a - 1 > 1 - cos a).
    {1.0f, 0.1f, IN, 360.0f, 7},
    {1.0f, 0.1f, OUT, 360.0f, 8},
    {10.0f, 0.05f, OUT, 360.0f, 32},
    {0.25f, 1e-4f, OUT, 270.0f, 84},
    // A wedge's sectors share its sweep: a quarter turn needs a quarter.
    {2.0f, 0.001f, IN, 90.0f, 25},
    {2.0f, 0.001f, IN, 360.0f, 100},
    {1.0f, 1e-6f, IN, 360.0f, 2222},
    {1.0f, 1e-12f, IN, 360.0f, 2221442},
    // Three sectors at least: a triangle strays R / 2 inside, R outside.
    {1.0f, 0.4999f, IN, 360.0f, 4},
    {1.0f, 0.5f, IN, 360.0f, 3},
    {1.0f, 0.9999f, OUT, 360.0f, 4},
    {1.0f, 1.0f, OUT, 360.0f, 3},
    {1.0f, 100.0f, OUT, 360.0f, 3},
    {1e-3f, 1.0f, IN, 1.0f, 3},
};

// How far n sectors stray, by the formula itself in long double.
long double errorOf(const ErrorCase& c, long long n) {
    const long double a = c.sweep * 3.14159265358979323846264338327950288L / 360.0L / n;
    return c.radius * (c.fit == OUT ? 1.0L / std::cos(a) - 1.0L : 1.0L - std::cos(a));
}

TEST(ConeFields, TheSectorCountForAMaxErrorIsTheFewestWithinIt) {
    for (const ErrorCase& c : ERRORS) {
        SCOPED_TRACE("R " + std::to_string(c.radius) + " E " + std::to_string(c.maxError) +
                     (c.fit == OUT ? " outside" : " inside") + " sweep " + std::to_string(c.sweep));
        const long long n = coneSectorsForError(c.radius, c.maxError, c.fit, c.sweep);
        EXPECT_EQ(n, c.sectors);
        EXPECT_LE(errorOf(c, n), c.maxError);
        if (n > Cone::MIN_SECTOR_COUNT) {
            EXPECT_GT(errorOf(c, n - 1), c.maxError) << "one sector fewer is within it too";
        }
    }
}

// A max error a float's step either side of what 12 sectors stray: 13
// sectors below it, 12 at or above.
TEST(ConeFields, AMaxErrorAtTheFormulasBoundary) {
    for (const ConeFit fit : {IN, OUT}) {
        const double a = 3.14159265358979323846 / 12.0;
        const double exact = fit == OUT ? 1.0 / std::cos(a) - 1.0 : 1.0 - std::cos(a);
        float below = static_cast<float>(exact);
        if (below >= exact)
            below = std::nextafter(below, 0.0f);
        const float above = std::nextafter(below, 1.0f);
        EXPECT_EQ(coneSectorsForError(1.0f, below, fit, 360.0f), 13);
        EXPECT_EQ(coneSectorsForError(1.0f, above, fit, 360.0f), 12);
    }
}

// A max error no count meets gives a count beyond every bound, which the
// checks then name; the largest radius is the one measured.
TEST(ConeFields, TheSectorCountOfTheParameters) {
    const long long beyond = static_cast<long long>(1) << 62;
    for (const float error : {0.0f, -1.0f, 1e-45f, std::nanf("")}) {
        EXPECT_EQ(coneSectorsForError(1.0f, error, IN, 360.0f), beyond) << error;
        EXPECT_EQ(coneSectorsForError(1.0f, error, OUT, 360.0f), beyond) << error;
    }
    ConeParameters p;
    p.sectors = 7;
    EXPECT_EQ(coneSectorCount(p), 7);
    p.shape.topRadius = 2.0f;
    p.shape.fit = OUT;
    p.maxError = 0.01f;
    const long long n = coneSectorsForError(2.0f, 0.01f, OUT, 360.0f);
    EXPECT_EQ(coneSectorCount(p), n);
    EXPECT_GT(n, coneSectorsForError(1.0f, 0.01f, OUT, 360.0f));
    const Cone cone = makeCone(p);
    EXPECT_EQ(cone.getSectorCount(), n);
    EXPECT_EQ(coneParameters(cone).sectors, n);
    EXPECT_EQ(coneParameters(cone).maxError, 0.0f);
}

// --- What the report, the description and the extras say -------------------------

// Shapes that set every field the report knows (the wall aside, which its
// generator is yet to say), singly and all at once, the direction with the
// origin.
ConeShape everyField() {
    ConeShape shape;
    shape.topRadius = 0.25f;
    shape.sweepDegrees = 90.0f;
    shape.startDegrees = -30.0f;
    shape.baseCap = false;
    shape.cutCaps = false;
    shape.origin = ConeOrigin::Base;
    shape.direction[0] = 1.0f / 3.0f;
    shape.direction[1] = 2.0f;
    shape.tangents = true;
    shape.dropZeroArea = true;
    shape.fit = ConeFit::Outside;
    return shape;
}

TEST(ConeFields, TheShapesReportLinesAreTheConesOwn) {
    const ConeShape all = everyField();
    const std::function<void(ConeShape&)> singly[] = {
        [&](ConeShape& s) { s.topRadius = all.topRadius; },
        [&](ConeShape& s) { s.sweepDegrees = all.sweepDegrees; },
        [&](ConeShape& s) { s.startDegrees = all.startDegrees; },
        [](ConeShape& s) { s.topCap = false; },
        [](ConeShape& s) { s.cutCaps = false; },
        [](ConeShape& s) { s.origin = ConeOrigin::Top; },
        [&](ConeShape& s) { std::memcpy(s.direction, all.direction, sizeof s.direction); },
        [](ConeShape& s) { s.tangents = true; },
        [](ConeShape& s) { s.dropZeroArea = true; },
        [](ConeShape& s) { s.fit = ConeFit::Outside; },
    };
    std::vector<ConeShape> shapes = {ConeShape(), all};
    for (const auto& change : singly) {
        shapes.emplace_back();
        change(shapes.back());
    }
    for (const ConeShape& shape : shapes) {
        const Cone cone(0.5f, 3.0f, 8, 2, false, 1, shape);
        const std::string report = cone.report();
        const std::size_t counts = report.find("TexCoord Count: ");
        ASSERT_NE(counts, std::string::npos);
        const std::string shapeLines = report.substr(report.find('\n', counts) + 1);
        EXPECT_EQ(coneShapeReport(coneParameters(cone)), shapeLines) << report;
    }
    EXPECT_EQ(coneShapeReport(with([](ConeParameters& p) {
                  p.shape = everyField();
                  p.shape.wallThickness = 0.125f;
              })),
              "    Top Radius: 0.25\n Sweep Degrees: 90\n Start Degrees: -30\n"
              "           Fit: Outside\n      Base Cap: false\n      Cut Caps: false\n        "
              "Origin: Base\n"
              "Wall Thickness: 0.125\n      Tangents: true\n"
              "Drop Zero Area: true\n");
}

TEST(ConeFields, TheDescriptionAndTheExtrasSayEachFieldOffItsDefault) {
    EXPECT_EQ(coneDescription(ConeParameters()),
              "cone radius 1 height 2 sectors 36 stacks 18 smooth up Y");
    EXPECT_EQ(coneShapeExtras(ConeParameters()), "");

    ConeParameters p;
    p.radius = 0.1f;
    p.smooth = false;
    p.shape = everyField();
    p.shape.wallThickness = 0.125f;
    EXPECT_EQ(coneDescription(p),
              "cone radius 0.1 height 2 sectors 36 stacks 18 flat up 0.33333334,2,0 "
              "top-radius 0.25 sweep 90 start -30 fit outside caps top origin base wall 0.125 "
              "tangents drop-zero-area");
    EXPECT_EQ(coneShapeExtras(p),
              ",\"topRadius\":0.25,\"sweepDegrees\":90,\"startDegrees\":-30,\"fit\":\"outside\","
              "\"baseCap\":false,\"topCap\":true,\"cutCaps\":false,\"origin\":\"base\","
              "\"direction\":[0.33333334,2,0],\"wallThickness\":0.125,\"dropZeroArea\":true");

    // One row at a time: the fixed values only in the description, an axis
    // word's up without a direction nowhere but there.
    p = ConeParameters();
    p.upAxis = 3;
    EXPECT_EQ(coneFieldDescription(row("up"), p), " up Z");
    for (const char* fixed : {"radius", "height", "sectors", "stacks", "shading", "up"}) {
        EXPECT_EQ(coneFieldReport(row(fixed), p), "") << fixed;
        EXPECT_EQ(coneFieldExtras(row(fixed), p), "") << fixed;
    }
    EXPECT_EQ(coneFieldDescription(row("stacks"), p), " stacks 18");
    EXPECT_EQ(coneFieldDescription(row("tangents"), p), "");
    // A max error is said by the sector count it gives, which the cone has.
    p.maxError = 0.01f;
    EXPECT_EQ(coneFieldDescription(row("max-error"), p), "");
    EXPECT_EQ(coneFieldReport(row("max-error"), p), "");
    EXPECT_EQ(coneFieldExtras(row("max-error"), p), "");
    EXPECT_EQ(coneDescription(coneParameters(makeCone(p))),
              "cone radius 1 height 2 sectors 23 stacks 18 smooth up Z");
}

} // namespace

} // namespace cone
