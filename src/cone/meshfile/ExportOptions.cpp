#include <cone/meshfile/ExportOptions.h>

#include <cctype>

namespace cone {

namespace {

struct FormatWord {
    MeshFormat format;
    const char* word;
};

constexpr FormatWord FORMAT_WORDS[] = {{MeshFormat::Obj, "obj"},
                                       {MeshFormat::Ply, "ply"},
                                       {MeshFormat::Stl, "stl"},
                                       {MeshFormat::Glb, "glb"},
                                       {MeshFormat::Gltf, "gltf"},
                                       {MeshFormat::ThreeMf, "3mf"}};

struct UnitWord {
    MeshUnit unit;
    const char* word;
};

constexpr UnitWord UNIT_WORDS[] = {{MeshUnit::Micron, "micron"},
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
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    }
    return i == text.size() && word[i] == '\0';
}

bool findFormat(const std::string& word, MeshFormat& format) {
    for (const FormatWord& entry : FORMAT_WORDS) {
        if (sameWord(word, entry.word)) {
            format = entry.format;
            return true;
        }
    }
    return false;
}

} // namespace

const char* meshFormatName(MeshFormat format) {
    for (const FormatWord& entry : FORMAT_WORDS) {
        if (entry.format == format)
            return entry.word;
    }
    return "";
}

bool parseMeshFormat(const std::string& word, MeshFormat& format, std::string& error) {
    if (findFormat(word, format))
        return true;
    error = "unknown format " + quoted(word) + " (obj, ply, stl, glb, gltf or 3mf)";
    return false;
}

const char* meshUnitName(MeshUnit unit) {
    for (const UnitWord& entry : UNIT_WORDS) {
        if (entry.unit == unit)
            return entry.word;
    }
    return "millimeter";
}

bool parseMeshUnit(const std::string& word, MeshUnit& unit, std::string& error) {
    for (const UnitWord& entry : UNIT_WORDS) {
        if (sameWord(word, entry.word)) {
            unit = entry.unit;
            return true;
        }
    }
    error = "unknown unit " + quoted(word) +
            " (micron, millimeter, centimeter, inch, foot or meter)";
    return false;
}

bool meshFormatFromPath(const std::string& path, MeshFormat& format, std::string& error) {
    // After a dot in a folder's name comes a separator, '/' or Windows's
    // '\\', which no format's word holds: only the last component's
    // extension can name one, on every system.
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && findFormat(path.substr(dot + 1), format))
        return true;
    error = "cannot tell the format of " + quoted(path) + " from its extension";
    return false;
}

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
    return options.welding == Welding::Welded || options.format == MeshFormat::ThreeMf ||
           (options.welding == Welding::FormatDefault && options.format == MeshFormat::Stl);
}

bool checkExportOptions(const ExportOptions& options, std::string& error) {
    if (!options.format) {
        error = "no format named, and no path to take it from";
        return false;
    }
    const MeshFormat format = *options.format;
    const bool threeMf = format == MeshFormat::ThreeMf;
    if (options.lines && !formatTakes(format, ExportOption::Lines)) {
        error = threeMf ? "lines need OBJ, PLY or glTF: 3MF has no line elements"
                        : "lines need OBJ, PLY or glTF: STL has no line elements";
    } else if (options.tangents && !formatTakes(format, ExportOption::Tangents)) {
        error = threeMf ? "tangents need PLY or glTF: 3MF has no tangent per vertex"
                        : "tangents need PLY or glTF: OBJ and STL have no tangent per vertex";
    } else if (options.texture != nullptr && !formatTakes(format, ExportOption::Texture)) {
        error = "a texture needs glTF (glb or gltf): only glTF embeds a texture";
    } else if (!options.binary && !formatTakes(format, ExportOption::Ascii)) {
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
    if (!checkExportOptions(options, error))
        return false;
    if (*options.format == MeshFormat::ThreeMf && !isClosedShape(shape)) {
        error = "3MF holds closed solids: this shape is open where its caps are left out";
        return false;
    }
    return true;
}

} // namespace cone
