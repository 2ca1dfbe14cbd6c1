/*
 * Translates mesh formats and units to words and back, and decides which export options go
 * together. Two constant tables serve both directions: findWord searches them by text for the
 * parsers and the path's extension, wordOf by value for the names. formatTakes holds what each
 * format accepts, and checkExportOptions turns its answers into a refusal with a message; a second
 * overload adds the one rule that depends on the cone's shape. Nothing is kept between calls.
 */
#include <cone/meshfile/ExportOptions.h>

#include <cctype>
#include <cstddef>

namespace cone {

namespace {

// A value of an enumeration and its word, as the options and files say it.
template <typename Value>
struct Word {
    Value value;
    const char* word;
};

// The words must be lower case, since sameWord lowers only the text it compares with them. A new
// entry is also due in the list that parseMeshFormat's message spells out by hand.
constexpr Word<MeshFormat> FORMAT_WORDS[] = {{MeshFormat::Obj, "obj"},
                                             {MeshFormat::Ply, "ply"},
                                             {MeshFormat::Stl, "stl"},
                                             {MeshFormat::Glb, "glb"},
                                             {MeshFormat::Gltf, "gltf"},
                                             {MeshFormat::ThreeMf, "3mf"}};

// FormatDefault has no entry, so no text parses to it.
constexpr Word<MeshUnit> UNIT_WORDS[] = {{MeshUnit::Micron, "micron"},
                                         {MeshUnit::Millimeter, "millimeter"},
                                         {MeshUnit::Centimeter, "centimeter"},
                                         {MeshUnit::Inch, "inch"},
                                         {MeshUnit::Foot, "foot"},
                                         {MeshUnit::Meter, "meter"}};

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

bool sameWord(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i) {
        // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which its
        // behaviour is undefined where char is signed.
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    }
    // Both must end together: against "obj", the text "ob" stops with 'j' left in the word and
    // "objx" with 'x' left in the text, and neither matches.
    return i == text.size() && word[i] == '\0';
}

// The value `text` names in any case, into `value`; false for none.
template <typename Value, std::size_t N>
bool findWord(const Word<Value> (&words)[N], const std::string& text, Value& value) {
    // `value` is written only on a match, so the parsers leave the caller's variable alone when
    // they fail.
    for (const Word<Value>& entry : words) {
        if (sameWord(text, entry.word)) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// The value's word; `none` for a value without one.
template <typename Value, std::size_t N>
const char* wordOf(const Word<Value> (&words)[N], Value value, const char* none) {
    for (const Word<Value>& entry : words) {
        if (entry.value == value)
            return entry.word;
    }
    return none;
}

} // namespace

const char* meshFormatName(MeshFormat format) {
    return wordOf(FORMAT_WORDS, format, "");
}

bool parseMeshFormat(const std::string& word, MeshFormat& format, std::string& error) {
    if (findWord(FORMAT_WORDS, word, format))
        return true;
    error = "unknown format " + quoted(word) + " (obj, ply, stl, glb, gltf or 3mf)";
    return false;
}

const char* meshUnitName(MeshUnit unit) {
    // FormatDefault is 3MF's own: the millimetre.
    return wordOf(UNIT_WORDS, unit, "millimeter");
}

bool parseMeshUnit(const std::string& word, MeshUnit& unit, std::string& error) {
    if (findWord(UNIT_WORDS, word, unit))
        return true;
    error = "unknown unit " + quoted(word) +
            " (micron, millimeter, centimeter, inch, foot or meter)";
    return false;
}

bool meshFormatFromPath(const std::string& path, MeshFormat& format, std::string& error) {
    // After a dot in a folder's name comes a separator, '/' or Windows's
    // '\\', which no format's word holds: only the last component's
    // extension can name one, on every system.
    const std::size_t dot = path.find_last_of('.');
    // npos has to be ruled out first: npos + 1 wraps to 0, and a file named just "obj" would then
    // pass as its own extension. "cone.v2.GLB" gives "GLB" and so Glb, while "cone." gives an
    // empty word, which matches nothing.
    if (dot != std::string::npos && findWord(FORMAT_WORDS, path.substr(dot + 1), format))
        return true;
    error = "cannot tell the format of " + quoted(path) + " from its extension";
    return false;
}

// The single table of what formats accept. Ascii and Lines are written as exclusions and the other
// options as lists of takers, so a format added to the enumeration would take the first two and be
// refused the rest until these lines are changed.
bool formatTakes(MeshFormat format, ExportOption option) {
    switch (option) {
    case ExportOption::Ascii:
        return format != MeshFormat::Glb && format != MeshFormat::ThreeMf;
    case ExportOption::Lines:
        return format != MeshFormat::Stl && format != MeshFormat::ThreeMf;
    case ExportOption::Texture:
        return format == MeshFormat::Glb || format == MeshFormat::Gltf;
    case ExportOption::Weld:
        return format == MeshFormat::Obj || format == MeshFormat::Stl ||
               format == MeshFormat::ThreeMf;
    case ExportOption::Tangents:
        return format == MeshFormat::Ply || format == MeshFormat::Glb || format == MeshFormat::Gltf;
    case ExportOption::Groups:
        return format == MeshFormat::Obj || format == MeshFormat::Glb || format == MeshFormat::Gltf;
    case ExportOption::Unit:
        return format == MeshFormat::ThreeMf;
    }
    return false;
}

bool writesWelded(const ExportOptions& options) {
    // 3MF is welded whatever the options say, and STL unless Exact is asked for; OBJ needs an
    // explicit Welded. This does not judge the options: Welded with PLY gives true here and is
    // refused by checkExportOptions.
    return options.welding == Welding::Welded || options.format == MeshFormat::ThreeMf ||
           (options.welding == Welding::FormatDefault && options.format == MeshFormat::Stl);
}

// Reports only the first conflict in the order of the chain: STL with both lines and tangents
// hears about the lines. On success error is left untouched.
bool checkExportOptions(const ExportOptions& options, std::string& error) {
    if (!options.format) {
        error = "no format named, and no path to take it from";
        return false;
    }
    const MeshFormat format = *options.format;
    const bool threeMf = format == MeshFormat::ThreeMf;
    // The messages here and below name the refusing formats by hand, with threeMf choosing between
    // two wordings. They hold only as long as formatTakes refuses just those formats, so the two
    // must change together.
    if (options.lines && !formatTakes(format, ExportOption::Lines)) {
        error = threeMf ? "lines need OBJ, PLY or glTF: 3MF has no line elements"
                        : "lines need OBJ, PLY or glTF: STL has no line elements";
    } else if (options.tangents && !formatTakes(format, ExportOption::Tangents)) {
        error = threeMf ? "tangents need PLY or glTF: 3MF has no tangent per vertex"
                        : "tangents need PLY or glTF: OBJ and STL have no tangent per vertex";
    } else if (options.texture != nullptr && !formatTakes(format, ExportOption::Texture)) {
        error = "a texture needs glTF (glb or gltf): only glTF embeds a texture";
    } else if (!options.binary && !formatTakes(format, ExportOption::Ascii)) {
        // Glb is the only other format that refuses text, so the second wording can name it
        // outright.
        error = threeMf ? "ASCII with 3mf: a 3MF file is a ZIP package, its model XML already"
                        : "ASCII with glb: the text form of glTF is gltf";
    } else if (options.welding == Welding::Welded && !formatTakes(format, ExportOption::Weld)) {
        error = "welding needs OBJ, STL or 3MF: the other formats keep one normal and texture "
                "coordinate per vertex";
    } else if (options.welding == Welding::Exact && threeMf) {
        error = "exact with 3mf: 3MF holds closed solids, each point once";
    } else if (options.groups && !formatTakes(format, ExportOption::Groups)) {
        error = threeMf ? "groups need OBJ or glTF: a 3MF object has no groups of faces"
                        : "groups need OBJ or glTF: PLY and STL have no groups of faces";
    } else if (options.unit != MeshUnit::FormatDefault &&
               !formatTakes(format, ExportOption::Unit)) {
        error = "a unit needs 3MF: glTF is in metres by definition, and STL, OBJ and PLY "
                "carry no unit";
    } else {
        return true;
    }
    return false;
}

bool checkExportOptions(const ExportOptions& options, const ConeShape& shape,
                        std::string& error) {
    // Must come first: it refuses an empty format, which the next test dereferences.
    if (!checkExportOptions(options, error))
        return false;
    // An open shape is refused for 3MF alone; the same cone passes as STL, welded or not.
    if (*options.format == MeshFormat::ThreeMf && !isClosedShape(shape)) {
        error = "3MF holds closed solids: this shape is open where its caps are left out";
        return false;
    }
    return true;
}

} // namespace cone
