// Every option is one entry of OPTIONS: its names, whether it takes a value,
// its default (from the same constants the settings start from) and its help;
// the parser and --help both read the table, so neither can name an option
// the other does not know.
//
// The forms are the GNU ones without the bundling: --name VALUE,
// --name=VALUE, -q and -h alone, "--" ending the options, "-" an OUTPUT.
// Values are checked as they come, so the first bad one is the one named;
// what depends on several options (a stack count's bound on the sector
// count, the format's rules) is checked once all are in.
#include "cone-mesh/Options.h"

#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>

#include <cstring>
#include <utility>

namespace {

using cone::Cone;
using cone::Welding;

// A switch's default, shown as "(default)" beside the switch that is on
// when none of its kind is given.
const char* const ON = "on";

struct Option {
    const char* name; // the long form, "--radius"
    char letter;      // the short form's letter ('q' for -q), 0 for none
    // The value's name in --help ("R", "x|y|z"); nullptr for a switch,
    // which takes none.
    const char* valueName;
    // "(default ...)" in --help; empty for none, ON for a switch that is on.
    std::string defaultText;
    const char* help; // lines after the first are indented under it
    void (*apply)(const std::string& value, Settings& settings);
};

std::string quoted(const std::string& value) {
    return "'" + value + "'";
}

// As the mesh files and the report write floats, also where the standard
// library has no float to_chars (Emscripten's).
std::string numberText(float value) {
    char text[cone::detail::MAX_FLOAT_TEXT];
    return std::string(text, cone::detail::writeFloat(text, value));
}

const char* switchDefault(bool on) {
    return on ? ON : "";
}

std::string axisName(int axis) {
    return std::string(1, "xyz"[axis - 1]);
}

// The value checks of Values.h and the export rules, whose words a usage
// error says.
template <typename Check, typename... Arguments>
void check(Check valueCheck, Arguments&&... arguments) {
    std::string message;
    if (!valueCheck(std::forward<Arguments>(arguments)..., message))
        throw UsageError{message};
}

const Option OPTIONS[] = {
    {"--radius", 0, "R", numberText(CONE_MESH_DEFAULT_RADIUS), "base radius, a number above 0",
     [](const std::string& value, Settings& settings) {
         check(parsePositiveValue, "radius", value, settings.radius);
     }},
    {"--top-radius", 0, "R", numberText(CONE_MESH_DEFAULT_TOP_RADIUS),
     "top radius, 0 or more: 0 is the apex, above 0 a\n"
     "frustum with a top disc",
     [](const std::string& value, Settings& settings) {
         check(parseNonNegativeValue, "top radius", value, settings.shape.topRadius);
     }},
    {"--height", 0, "H", numberText(CONE_MESH_DEFAULT_HEIGHT), "height from base to apex, above 0",
     [](const std::string& value, Settings& settings) {
         check(parsePositiveValue, "height", value, settings.height);
     }},
    {"--sectors", 0, "N", std::to_string(CONE_MESH_DEFAULT_SECTORS),
     "sectors around the axis, 3 or more",
     [](const std::string& value, Settings& settings) {
         check(parseCountValue, "sector count", value, settings.sectors);
         settings.sectorText = value;
     }},
    {"--stacks", 0, "N", std::to_string(CONE_MESH_DEFAULT_STACKS),
     "stacks from base to apex, 1 or more",
     [](const std::string& value, Settings& settings) {
         check(parseCountValue, "stack count", value, settings.stacks);
         settings.stackText = value;
     }},
    {"--sweep", 0, "DEG", numberText(CONE_MESH_DEFAULT_SWEEP),
     "degrees of the side around the axis, above 0, at most\n"
     "360; below 360 a wedge, with two cut faces",
     [](const std::string& value, Settings& settings) {
         check(parseSweepValue, "sweep", value, settings.shape.sweepDegrees);
     }},
    {"--start", 0, "DEG", numberText(CONE_MESH_DEFAULT_START),
     "angle in degrees where the side starts",
     [](const std::string& value, Settings& settings) {
         check(parseFiniteValue, "start angle", value, settings.shape.startDegrees);
     }},
    {"--caps", 0, "LIST", "all",
     "what closes the side: all, none, or a comma list of\n"
     "base, top (a frustum's disc) and cuts (a wedge's\n"
     "faces)",
     [](const std::string& value, Settings& settings) {
         check(parseCapsValue, value, settings.shape);
     }},
    {"--flat", 0, nullptr, switchDefault(!CONE_MESH_DEFAULT_SMOOTH), "shading: a normal per face",
     [](const std::string&, Settings& settings) { settings.smooth = false; }},
    {"--smooth", 0, nullptr, switchDefault(CONE_MESH_DEFAULT_SMOOTH), "shading: smooth normals",
     [](const std::string&, Settings& settings) { settings.smooth = true; }},
    {"--up", 0, "x|y|z|X,Y,Z", axisName(CONE_MESH_DEFAULT_UP_AXIS),
     "direction from base to apex: an axis, or three\n"
     "numbers, not all 0",
     [](const std::string& value, Settings& settings) {
         check(parseUpValue, value, settings.upAxis, settings.shape.direction);
     }},
    {"--origin", 0, "center|base|top", "center",
     "where the origin sits on the axis: halfway, the base\n"
     "centre, or the apex or top disc centre",
     [](const std::string& value, Settings& settings) {
         check(parseOriginValue, value, settings.shape.origin);
     }},
    {"--drop-zero-area", 0, nullptr, "",
     "leave the triangles without area (at the apex) out\n"
     "of the cone, in every format",
     [](const std::string&, Settings& settings) { settings.shape.dropZeroArea = true; }},
    {"--format", 0, "obj|ply|stl|glb|gltf", "",
     "file format; without it, taken from OUTPUT's extension\n"
     "(.obj, .ply, .stl, .glb, .gltf, any case). --format wins\n"
     "over the extension, and is needed for \"-\" or any other name",
     [](const std::string& value, Settings& settings) {
         check(cone::parseMeshFormat, value, settings.options.format);
         settings.formatGiven = true;
     }},
    {"--ascii", 0, nullptr, "",
     "text PLY or STL instead of binary (OBJ and .gltf are\n"
     "always text, .glb always binary)",
     [](const std::string&, Settings& settings) { settings.options.binary = false; }},
    {"--lines", 0, nullptr, "", "add the line segments outlining the side (OBJ, PLY, glTF)",
     [](const std::string&, Settings& settings) { settings.options.lines = true; }},
    {"--tangents", 0, nullptr, "",
     "add each vertex's unit tangent along the texture's s and\n"
     "the bitangent's sign (PLY, glTF)",
     [](const std::string&, Settings& settings) {
         settings.options.tangents = true;
         settings.shape.tangents = true;
     }},
    {"--texture", 0, "FILE.bmp", "",
     "glTF only: embed the BMP image (8, 24 or 32 bits per pixel)\n"
     "as the base colour texture, a PNG file inside the glTF file",
     [](const std::string& value, Settings& settings) {
         if (value.empty())
             throw UsageError{"option '--texture' needs a file name"};
         settings.texture = value;
         settings.options.texture = &settings.textureImage;
     }},
    {"--weld", 0, nullptr, "",
     "OBJ: each point written once, texture coordinates and\n"
     "normals indexed apart, no triangle without area: a\n"
     "closed mesh (STL is welded so unless --exact)",
     [](const std::string&, Settings& settings) { settings.options.welding = Welding::Welded; }},
    {"--exact", 0, nullptr, "",
     "STL: the cone's own vertices and triangles, its seam and\n"
     "apex copies and triangles without area included (OBJ,\n"
     "PLY and glTF are exact unless OBJ --weld)",
     [](const std::string&, Settings& settings) { settings.options.welding = Welding::Exact; }},
    {"--quiet", 'q', nullptr, "", "do not print the cone's report on standard error",
     [](const std::string&, Settings& settings) { settings.quiet = true; }},
    {"--help", 'h', nullptr, "", "show this help and exit",
     [](const std::string&, Settings& settings) { settings.outcome = Outcome::Help; }},
    {"--version", 0, nullptr, "", "show the version and exit",
     [](const std::string&, Settings& settings) { settings.outcome = Outcome::Version; }},
};

const char* const HELP_START =
    "Usage: cone-mesh [options] OUTPUT\n"
    "Writes a cone mesh (positions, normals, texture coordinates, triangles) as an\n"
    "OBJ, PLY, STL or glTF 2.0 file. OUTPUT \"-\" writes to standard output.\n"
    "\n";

const char* const HELP_END =
    "Options take their value as --opt VALUE or --opt=VALUE; \"--\" ends the options.\n"
    "Of --flat and --smooth, and of --weld and --exact, the last one given counts.\n"
    "The largest stack count depends on the sector count, and both on the shape's\n"
    "parts: every mesh stays within 16777216 vertices.\n"
    "\n"
    "Exit status: 0 written, 1 the file could not be written or the texture not\n"
    "read (the target, if it existed, is left as it was), 2 a usage error (nothing\n"
    "written).\n";

// Where an option's help starts in --help.
constexpr std::size_t HELP_COLUMN = 21;

const Option* findLong(const std::string& name) {
    for (const Option& option : OPTIONS) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

const Option* findLetter(char letter) {
    for (const Option& option : OPTIONS) {
        if (option.letter != 0 && letter == option.letter)
            return &option;
    }
    return nullptr;
}

void takeOutput(const char* arg, Settings& settings) {
    if (settings.output != nullptr)
        throw UsageError{"more than one OUTPUT: " + quoted(settings.output) + " and " +
                         quoted(arg)};
    settings.output = arg;
}

// One option at argv[i], which starts with '-' and is not "-" or "--"; i
// moves past a value given as the next argument.
void takeOption(int argc, char** argv, int& i, Settings& settings) {
    const std::string arg = argv[i];
    // -q and -h stand alone: "-qh" or "-q=1" is no option.
    const Option* option = arg.size() == 2 && arg[1] != '-' ? findLetter(arg[1]) : nullptr;
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool inlineValue = equals != std::string::npos;
    if (option == nullptr && arg[1] == '-')
        option = findLong(name);
    if (option == nullptr)
        throw UsageError{"unknown option " + quoted(arg)};

    std::string value;
    if (option->valueName == nullptr) {
        if (inlineValue)
            throw UsageError{"option " + quoted(name) + " takes no value"};
    } else if (inlineValue) {
        value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
        value = argv[++i];
    } else {
        throw UsageError{"option " + quoted(name) + " needs a value"};
    }
    option->apply(value, settings);
}

void checkCounts(const Settings& settings) {
    // A shape with more parts than the right cone has a lower bound.
    const bool plainShape = settings.shape == cone::ConeShape();
    check(checkCountValue, "sector count", settings.sectorText, settings.sectors,
          Cone::MIN_SECTOR_COUNT, Cone::maxSectorCount(settings.shape),
          plainShape ? "" : " for this shape");
    check(checkCountValue, "stack count", settings.stackText, settings.stacks,
          Cone::MIN_STACK_COUNT,
          Cone::maxStackCount(static_cast<int>(settings.sectors), settings.shape),
          " for " + std::to_string(settings.sectors) + " sectors");
}

void chooseFormat(Settings& settings) {
    if (settings.formatGiven)
        return;
    if (std::strcmp(settings.output, "-") == 0)
        throw UsageError{"standard output ('-') needs --format"};
    std::string error;
    if (!cone::meshFormatFromPath(settings.output, settings.options.format, error))
        throw UsageError{error + ": use --format"};
}

} // namespace

Outcome parseArguments(int argc, char** argv, Settings& settings) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            takeOutput(arg, settings);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else {
            takeOption(argc, argv, i, settings);
            if (settings.outcome != Outcome::Run)
                return settings.outcome;
        }
    }

    checkCounts(settings);
    if (settings.output == nullptr)
        throw UsageError{"missing OUTPUT"};
    chooseFormat(settings);
    check(cone::checkExportOptions, settings.options);
    return Outcome::Run;
}

std::string helpText() {
    std::string text = HELP_START;
    for (const Option& option : OPTIONS) {
        std::string line = "  ";
        if (option.letter != 0)
            line += std::string("-") + option.letter + ", ";
        line += option.name;
        if (option.valueName != nullptr)
            line += std::string(" ") + option.valueName;
        line += line.size() < HELP_COLUMN ? std::string(HELP_COLUMN - line.size(), ' ')
                                          : "\n" + std::string(HELP_COLUMN, ' ');
        for (const char* c = option.help; *c != '\0'; ++c)
            line += *c == '\n' ? "\n" + std::string(HELP_COLUMN, ' ') : std::string(1, *c);
        if (option.defaultText == ON)
            line += " (default)";
        else if (!option.defaultText.empty())
            line += " (default " + option.defaultText + ")";
        text += line + "\n";
    }
    return text + HELP_END;
}
