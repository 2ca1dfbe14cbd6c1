// The export rules (ExportOptions.h) that cone-mesh, the mesh page and the
// examples ask: the format from a word or a file name, which options each
// format takes, and the words of each refusal.
#include <cone/meshfile/ExportOptions.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace cone {

namespace {

// The loops over this table cover just what is listed here, and nothing compares the list with the
// enum. A new format therefore has to be added by hand before these tests see it.
constexpr MeshFormat ALL_FORMATS[] = {MeshFormat::Obj, MeshFormat::Ply,  MeshFormat::Stl,
                                      MeshFormat::Glb, MeshFormat::Gltf, MeshFormat::ThreeMf};

// The sentinel stored in the error before a call. A success has to leave it in place, so a parser
// that clears or fills the error on success fails too.
const char* const UNTOUCHED = "untouched";

// Name and parser are checked against each other, so a name changed on one side alone fails here
// without any spelling being written out.
TEST(MeshFormatWords, EveryNameReadsBackAsItsFormat) {
    for (const MeshFormat format : ALL_FORMATS) {
        // The start value differs from the expected answer: Ply when Obj is expected, Obj
        // otherwise. A parser that returned true without setting the format would be caught.
        MeshFormat parsed = format == MeshFormat::Obj ? MeshFormat::Ply : MeshFormat::Obj;
        std::string error = UNTOUCHED;
        EXPECT_TRUE(parseMeshFormat(meshFormatName(format), parsed, error));
        EXPECT_EQ(parsed, format) << meshFormatName(format);
        EXPECT_EQ(error, UNTOUCHED);
    }
}

// A text that names a format, or none.
struct FormatText {
    const char* text;
    bool known;
    // Compared only where `known` is true. The refused rows leave it as {}, which means nothing
    // there.
    MeshFormat format;
};

// `read` over the cases: a known text sets its format and leaves the error
// alone; any other leaves the format alone and is refused in one wording,
// `refusalStart`, the quoted text, `refusalEnd`.
template <typename Read, std::size_t N>
void expectFormats(Read read, const FormatText (&cases)[N], const std::string& refusalStart,
                   const std::string& refusalEnd) {
    // The table is taken by reference to an array, so N comes from the argument and no count can
    // go stale. A table passed as a plain pointer would not compile.
    for (const FormatText& c : cases) {
        // The refused rows are compared with this same Ply further down, so the two must change
        // together.
        MeshFormat format = MeshFormat::Ply;
        std::string error = UNTOUCHED;
        // A wrong return does not end the row. The checks below still run and show whether the
        // format or the error was touched as well.
        EXPECT_EQ(read(c.text, format, error), c.known) << "'" << c.text << "'";
        if (c.known) {
            EXPECT_EQ(format, c.format) << c.text;
            EXPECT_EQ(error, UNTOUCHED);
        } else {
            EXPECT_EQ(format, MeshFormat::Ply) << "changed by '" << c.text << "'";
            // For "png" given to parseMeshFormat the whole message is: unknown format 'png' (obj,
            // ply, stl, glb, gltf or 3mf). The text is quoted as it was given, without folding its
            // case or trimming it.
            EXPECT_EQ(error, refusalStart + "'" + c.text + "'" + refusalEnd);
        }
    }
}

TEST(MeshFormatWords, AnyCaseIsTheFormatAndAnythingElseIsRefusedInOneWording) {
    // The refused rows lie close to real names: a name cut short ("ob", "gl", "3m"), one letter
    // too many ("objx"), a leading dot, a trailing space. A match by prefix, or one that trims,
    // would let some of them through.
    const FormatText cases[] = {
        {"OBJ", true, MeshFormat::Obj},
        {"Ply", true, MeshFormat::Ply},
        {"sTl", true, MeshFormat::Stl},
        {"GLB", true, MeshFormat::Glb},
        {"glTF", true, MeshFormat::Gltf},
        {"3MF", true, MeshFormat::ThreeMf},
        {"", false, {}},
        {"3m", false, {}},
        {"ob", false, {}},
        {"objx", false, {}},
        {".obj", false, {}},
        {"gltf ", false, {}},
        {"png", false, {}},
        {"gl", false, {}},
    };
    expectFormats(parseMeshFormat, cases, "unknown format ", " (obj, ply, stl, glb, gltf or 3mf)");
}

TEST(MeshFormatFromPath, TheLastComponentsExtensionInAnyCase) {
    // The last dot decides, so "cone.tar.glb" is glb and "cone.obj.bak" is nothing. In
    // "C:\models.obj\cone" the last component is "cone" where the backslash separates folders, and
    // elsewhere the text after the dot is "obj\cone"; neither is a format, so the refusal is the
    // same.
    const FormatText cases[] = {
        {"cone.obj", true, MeshFormat::Obj},
        {"CONE.PLY", true, MeshFormat::Ply},
        {"out/cone.Stl", true, MeshFormat::Stl},
        {"cone.tar.glb", true, MeshFormat::Glb},
        {"a.b/c.d/cone.gltf", true, MeshFormat::Gltf},
        {"print/cup.3MF", true, MeshFormat::ThreeMf},
        // A backslash separates folders on Windows and is a name's own
        // character elsewhere: the same answer either way.
        {"C:\\models\\cone.STL", true, MeshFormat::Stl},
        {"C:\\models.obj\\cone", false, {}},
        {"models.obj/cone", false, {}}, // a dot in a folder's name
        {"cone", false, {}},
        {"cone.", false, {}},
        {"cone.obj.bak", false, {}},
        {"cone.objects", false, {}},
        {"cone.bmp", false, {}},
        {"", false, {}},
    };
    // For "cone.bmp" the message reads: cannot tell the format of 'cone.bmp' from its extension.
    // The whole path is quoted, not just its extension.
    expectFormats(meshFormatFromPath, cases, "cannot tell the format of ", " from its extension");
}

TEST(FormatTakes, EachFormatsOptions) {
    const struct {
        MeshFormat format;
        // The rows below fill these seven flags by position. Two columns swapped in one place
        // would still compile, so the order here, in the rows and in the checks has to be kept
        // together.
        bool ascii, lines, texture, weld, tangents, groups, unit;
    } cases[] = {
        {MeshFormat::Obj, true, true, false, true, false, true, false},
        {MeshFormat::Ply, true, true, false, false, true, false, false},
        {MeshFormat::Stl, true, false, false, true, false, false, false},
        {MeshFormat::Glb, false, true, true, false, true, true, false},
        {MeshFormat::Gltf, true, true, true, false, true, true, false},
        {MeshFormat::ThreeMf, false, false, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        // The checks below carry no message of their own; the trace is what tells which format
        // failed.
        SCOPED_TRACE(meshFormatName(c.format));
        EXPECT_EQ(formatTakes(c.format, ExportOption::Ascii), c.ascii);
        EXPECT_EQ(formatTakes(c.format, ExportOption::Lines), c.lines);
        EXPECT_EQ(formatTakes(c.format, ExportOption::Texture), c.texture);
        // Taking the option does not mean taking each of its values: 3MF is true here, yet Exact
        // with 3MF is refused in the CheckExportOptions table. In the other direction glTF is
        // false here, yet Exact with gltf is accepted there.
        EXPECT_EQ(formatTakes(c.format, ExportOption::Weld), c.weld);
        EXPECT_EQ(formatTakes(c.format, ExportOption::Tangents), c.tangents);
        EXPECT_EQ(formatTakes(c.format, ExportOption::Groups), c.groups);
        EXPECT_EQ(formatTakes(c.format, ExportOption::Unit), c.unit);
    }
}

TEST(MeshUnitWords, ThreeMfsSixUnitsInAnyCaseAndTheDefaultIsTheMillimetre) {
    // The words are the American spellings in full: "millimetre", "metre" and the short "mm" are
    // refused, though the test's own name and the refusals elsewhere in this file write metres.
    const struct {
        const char* text;
        bool known;
        MeshUnit unit;
    } cases[] = {
        {"micron", true, MeshUnit::Micron},       {"MILLIMETER", true, MeshUnit::Millimeter},
        {"Centimeter", true, MeshUnit::Centimeter}, {"inch", true, MeshUnit::Inch},
        {"foot", true, MeshUnit::Foot},           {"meter", true, MeshUnit::Meter},
        {"mm", false, {}},                        {"millimetre", false, {}},
        {"metre", false, {}},                     {"", false, {}},
    };
    for (const auto& c : cases) {
        // No word in the table stands for FormatDefault, so it serves as the sentinel: a known
        // word has to replace it and a refused one has to leave it.
        MeshUnit unit = MeshUnit::FormatDefault;
        std::string error = UNTOUCHED;
        EXPECT_EQ(parseMeshUnit(c.text, unit, error), c.known) << c.text;
        if (c.known) {
            EXPECT_EQ(unit, c.unit) << c.text;
            EXPECT_EQ(error, UNTOUCHED);
            // The unit's own name must parse again. This comes after the checks of unit and error
            // because the call may write to both; just its return value is looked at.
            EXPECT_EQ(parseMeshUnit(meshUnitName(unit), unit, error), true);
        } else {
            EXPECT_EQ(unit, MeshUnit::FormatDefault) << c.text;
            EXPECT_EQ(error, std::string("unknown unit '") + c.text +
                                 "' (micron, millimeter, centimeter, inch, foot or meter)");
        }
    }
    // FormatDefault has no word of its own but answers with the millimetre's. Reading that name
    // back therefore gives Millimeter, not FormatDefault.
    EXPECT_STREQ(meshUnitName(MeshUnit::FormatDefault), "millimeter");
}

TEST(WritesWelded, StlUnlessExactTheOthersOnlyWhenAsked) {
    for (const MeshFormat format : ALL_FORMATS) {
        SCOPED_TRACE(meshFormatName(format));
        // A fresh object for each format, so the welding left by the last pass does not leak into
        // the first check, which is about the default.
        ExportOptions options;
        options.format = format;
        const bool threeMf = format == MeshFormat::ThreeMf;
        EXPECT_EQ(writesWelded(options), format == MeshFormat::Stl || threeMf);
        options.welding = Welding::Exact;
        // Exact turns welding off for STL but not for 3MF. Over the three checks STL gives true,
        // false, true; OBJ gives false, false, true; 3MF gives true throughout.
        EXPECT_EQ(writesWelded(options), threeMf);
        options.welding = Welding::Welded;
        // This holds for PLY and glTF too, although checkExportOptions refuses to weld them.
        // writesWelded answers from the options as they stand and does not check them, so the
        // check belongs before it.
        EXPECT_TRUE(writesWelded(options));
    }
}

TEST(CheckExportOptions, TheFirstRefusalInItsWordsOrNone) {
    // Used for its address. The rows that take a texture are accepted with this image, which is
    // given neither a size nor pixels here; refusing an unusable image is tested with the export
    // itself, in GltfExportTest.cpp.
    const TextureImage texture;
    const char* const LINES = "lines need OBJ, PLY or glTF: STL has no line elements";
    const char* const TEXTURE = "a texture needs glTF (glb or gltf): only glTF embeds a texture";
    const char* const ASCII = "ASCII with glb: the text form of glTF is gltf";
    const char* const WELD = "welding needs OBJ, STL or 3MF: the other formats keep one normal "
                             "and texture coordinate per vertex";
    const char* const TANGENTS =
        "tangents need PLY or glTF: OBJ and STL have no tangent per vertex";
    const char* const GROUPS = "groups need OBJ or glTF: PLY and STL have no groups of faces";
    const char* const UNIT = "a unit needs 3MF: glTF is in metres by definition, and STL, OBJ and "
                             "PLY carry no unit";
    // A filler for the rows that have to name a welding just to reach the positional fields after
    // it.
    const Welding ANY = Welding::FormatDefault;
    const struct {
        const char* name;
        // Filled by position: format, binary, lines, texture, welding, tangents, groups, unit. A
        // field inserted in the middle would shift the rows below. Fields left out keep their
        // defaults; the accepted row "3MF" names its format alone, and since ASCII 3MF is refused,
        // the default must be binary.
        ExportOptions options;
        const char* refusal; // null: accepted
    } cases[] = {
        {"STL lines", {MeshFormat::Stl, true, true}, LINES},
        {"ASCII exact STL lines", {MeshFormat::Stl, false, true, nullptr, Welding::Exact}, LINES},
        {"STL lines and a texture", {MeshFormat::Stl, true, true, &texture}, LINES},
        {"PLY texture", {MeshFormat::Ply, true, false, &texture}, TEXTURE},
        {"OBJ texture", {MeshFormat::Obj, false, false, &texture}, TEXTURE},
        {"ASCII glb", {MeshFormat::Glb, false, false}, ASCII},
        {"ASCII glb, welded", {MeshFormat::Glb, false, false, nullptr, Welding::Welded}, ASCII},
        {"welded PLY", {MeshFormat::Ply, true, false, nullptr, Welding::Welded}, WELD},
        {"welded glb", {MeshFormat::Glb, true, false, nullptr, Welding::Welded}, WELD},
        {"welded gltf", {MeshFormat::Gltf, false, false, nullptr, Welding::Welded}, WELD},
        {"ASCII OBJ", {MeshFormat::Obj, false, true}, nullptr},
        {"welded OBJ lines", {MeshFormat::Obj, true, true, nullptr, Welding::Welded}, nullptr},
        {"ASCII exact STL", {MeshFormat::Stl, false, false, nullptr, Welding::Exact}, nullptr},
        {"welded STL", {MeshFormat::Stl, true, false, nullptr, Welding::Welded}, nullptr},
        {"ASCII PLY lines", {MeshFormat::Ply, false, true}, nullptr},
        {"glb lines and a texture", {MeshFormat::Glb, true, true, &texture}, nullptr},
        {"ASCII gltf, exact", {MeshFormat::Gltf, false, false, &texture, Welding::Exact}, nullptr},
        {"OBJ tangents", {MeshFormat::Obj, false, false, nullptr, ANY, true}, TANGENTS},
        {"exact STL tangents",
         {MeshFormat::Stl, true, false, nullptr, Welding::Exact, true},
         TANGENTS},
        {"STL lines and tangents", {MeshFormat::Stl, true, true, nullptr, ANY, true}, LINES},
        {"OBJ tangents and a texture",
         {MeshFormat::Obj, false, false, &texture, ANY, true},
         TANGENTS},
        {"ASCII PLY tangents", {MeshFormat::Ply, false, true, nullptr, ANY, true}, nullptr},
        {"glb tangents", {MeshFormat::Glb, true, true, &texture, ANY, true}, nullptr},
        {"gltf tangents", {MeshFormat::Gltf, false, false, nullptr, ANY, true}, nullptr},
        {"PLY groups", {MeshFormat::Ply, true, true, nullptr, ANY, true, true}, GROUPS},
        {"exact STL groups",
         {MeshFormat::Stl, true, false, nullptr, Welding::Exact, false, true},
         GROUPS},
        {"welded PLY groups",
         {MeshFormat::Ply, true, false, nullptr, Welding::Welded, false, true},
         WELD},
        {"STL tangents and groups",
         {MeshFormat::Stl, true, false, nullptr, ANY, true, true},
         TANGENTS},
        {"welded OBJ lines, groups",
         {MeshFormat::Obj, false, true, nullptr, Welding::Welded, false, true},
         nullptr},
        {"glb groups", {MeshFormat::Glb, true, true, &texture, ANY, true, true}, nullptr},
        {"gltf groups", {MeshFormat::Gltf, false, false, nullptr, ANY, false, true}, nullptr},
        // 3MF: the welded closed mesh and its unit, nothing else.
        {"3MF", {MeshFormat::ThreeMf}, nullptr},
        {"welded 3MF", {MeshFormat::ThreeMf, true, false, nullptr, Welding::Welded}, nullptr},
        {"3MF lines",
         {MeshFormat::ThreeMf, true, true},
         "lines need OBJ, PLY or glTF: 3MF has no line elements"},
        {"3MF tangents",
         {MeshFormat::ThreeMf, true, false, nullptr, ANY, true},
         "tangents need PLY or glTF: 3MF has no tangent per vertex"},
        {"3MF texture", {MeshFormat::ThreeMf, true, false, &texture}, TEXTURE},
        {"ASCII 3MF",
         {MeshFormat::ThreeMf, false},
         "ASCII with 3mf: a 3MF file is a ZIP package, its model XML already"},
        {"exact 3MF",
         {MeshFormat::ThreeMf, true, false, nullptr, Welding::Exact},
         "exact with 3mf: 3MF holds closed solids, each point once"},
        {"3MF groups",
         {MeshFormat::ThreeMf, true, false, nullptr, ANY, false, true},
         "groups need OBJ or glTF: a 3MF object has no groups of faces"},
        {"3MF in inches",
         {MeshFormat::ThreeMf, true, false, nullptr, ANY, false, false, MeshUnit::Inch},
         nullptr},
        {"STL in inches",
         {MeshFormat::Stl, true, false, nullptr, ANY, false, false, MeshUnit::Inch},
         UNIT},
        {"glb in metres",
         {MeshFormat::Glb, true, false, nullptr, ANY, false, false, MeshUnit::Meter},
         UNIT},
        {"no format", {std::nullopt}, "no format named, and no path to take it from"},
    };
    // Rows that break two rules fix the order of the checks. STL with lines and tangents gets the
    // words about lines, OBJ with tangents and a texture those about tangents, ASCII glb welded
    // those about ASCII, and welded PLY with groups those about welding. Reordering the checks
    // changes the answers.
    for (const auto& c : cases) {
        std::string error = UNTOUCHED;
        EXPECT_EQ(checkExportOptions(c.options, error), c.refusal == nullptr) << c.name;
        // On acceptance the sentinel must survive. The error is a std::string, so this compares
        // characters, not the pointers of the constants.
        EXPECT_EQ(error, c.refusal ? c.refusal : UNTOUCHED) << c.name;
    }
}

// 3MF holds closed solids: an open shape is refused for 3MF alone, after
// the options' own rules.
TEST(CheckExportOptions, ThreeMfRefusesAnOpenShape) {
    const char* const OPEN = "3MF holds closed solids: this shape is open where its caps are left out";
    // Each open shape needs the setting that gives it the missing face in the first place: a sweep
    // below the full circle for cut faces, a top radius above zero for a top disc. Without it,
    // leaving out the cap would leave nothing open.
    ConeShape open;
    open.baseCap = false;
    ConeShape openWedge;
    openWedge.sweepDegrees = 90.0f;
    openWedge.cutCaps = false;
    ConeShape openFrustum;
    openFrustum.topRadius = 0.5f;
    openFrustum.topCap = false;
    ConeShape ringed = open; // a wall's ring closes the base
    ringed.wallThickness = 0.1f;
    const struct {
        const char* name;
        MeshFormat format;
        ConeShape shape;
        bool lines;
        const char* refusal;
    } cases[] = {
        {"closed cone", MeshFormat::ThreeMf, ConeShape(), false, nullptr},
        {"no base", MeshFormat::ThreeMf, open, false, OPEN},
        {"no cut faces", MeshFormat::ThreeMf, openWedge, false, OPEN},
        {"no top disc", MeshFormat::ThreeMf, openFrustum, false, OPEN},
        {"a wall's ring", MeshFormat::ThreeMf, ringed, false, nullptr},
        {"STL of an open shape", MeshFormat::Stl, open, false, nullptr},
        {"lines first", MeshFormat::ThreeMf, open, true,
         "lines need OBJ, PLY or glTF: 3MF has no line elements"},
    };
    // The row "lines first" breaks both kinds of rule, lines in 3MF and an open shape, and expects
    // the words about lines. The STL row has the same open shape and is accepted.
    for (const auto& c : cases) {
        ExportOptions options;
        options.format = c.format;
        options.lines = c.lines;
        std::string error = UNTOUCHED;
        EXPECT_EQ(checkExportOptions(options, c.shape, error), c.refusal == nullptr) << c.name;
        EXPECT_EQ(error, c.refusal ? c.refusal : UNTOUCHED) << c.name;
    }
}

} // namespace
} // namespace cone
