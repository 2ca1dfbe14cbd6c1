// Every option is one entry of the table of options: its names, whether it
// takes a value, its default and its help; the parser and --help both read
// the table, so neither can name an option the other does not know. The
// options of the cone's values are the rows of the library's table of cone
// fields (<cone/geometry/ConeFields.h>): their names, value names, help and
// defaults (the table's text of ConeParameters()), and their reading and
// words; the export options are rows of their own here.
//
// The forms are the GNU ones without the bundling: --name VALUE,
// --name=VALUE, -q and -h alone, "--" ending the options, "-" an OUTPUT.
// Values are checked as they come, so the first bad one is the one named;
// what depends on several options (a count's bound on the shape, a wall's
// cavity, the format's rules) is checked once all are in.
#include "cone-mesh/Options.h"

#include <cstring>
#include <utility>

namespace {

using cone::ConeField;
using cone::ConeFieldKind;
using cone::Welding;

// A switch's default, shown as "(default)" beside the switch that is on
// when none of its kind is given.
const char* const ON = "on";

struct Option {
    std::string name; // the long form, "--radius"
    char letter;      // the short form's letter ('q' for -q), 0 for none
    // The value's name in --help ("R", "x|y|z"); nullptr for a switch,
    // which takes none.
    const char* valueName;
    // "(default ...)" in --help; empty for none, ON for a switch that is on.
    std::string defaultText;
    const char* help; // lines after the first are indented under it
    // The cone's field the option sets, nullptr for none; `word` is the
    // value a switch gives it ("flat" for --flat, "1" for --tangents).
    const ConeField* field;
    const char* word;
    void (*apply)(const Option& option, const std::string& value, Settings& settings);
};

std::string quoted(const std::string& value) {
    return "'" + value + "'";
}

const char* switchDefault(bool on) {
    return on ? ON : "";
}

// The export rules, whose words a usage error says.
template <typename Check, typename... Arguments>
void check(Check valueCheck, Arguments&&... arguments) {
    std::string message;
    if (!valueCheck(std::forward<Arguments>(arguments)..., message))
        throw UsageError{message};
}

// Reads the option's value into its field, in the table's words; the text
// is kept for the checks at the end.
void readField(const Option& option, const std::string& value, Settings& settings) {
    const std::string text = option.word != nullptr ? option.word : value;
    check(cone::readConeField, *option.field, text, settings.cone);
    settings.texts[static_cast<std::size_t>(option.field - cone::coneFields())] = text;
}

Option fieldOption(const ConeField& field) {
    const std::string text = cone::coneFieldText(field, cone::ConeParameters());
    Option option{std::string("--") + field.name,
                  0,
                  field.valueName,
                  text,
                  field.help,
                  &field,
                  nullptr,
                  readField};
    // A switch takes no value: given, it is on.
    if (field.kind == ConeFieldKind::Switch) {
        option.defaultText = switchDefault(text == "1");
        option.word = "1";
    }
    return option;
}

// --flat and --smooth, each the shading's word.
Option shadingOption(const ConeField& field, const char* word, const char* help) {
    Option option = fieldOption(field);
    option.name = std::string("--") + word;
    option.valueName = nullptr;
    option.defaultText = switchDefault(option.defaultText == word);
    option.help = help;
    option.word = word;
    return option;
}

// The export options before and after --tangents, which asks for both the
// cone's tangents and the file's.
const Option EXPORT_OPTIONS[] = {
    {"--format", 0, "obj|ply|stl|glb|gltf|3mf", "",
     "file format; without it, taken from OUTPUT's extension\n"
     "(.obj, .ply, .stl, .glb, .gltf, .3mf, any case). --format\n"
     "wins over the extension, and is needed for \"-\" or any\n"
     "other name",
     nullptr, nullptr,
     [](const Option&, const std::string& value, Settings& settings) {
         cone::MeshFormat format = cone::MeshFormat::Ply;
         check(cone::parseMeshFormat, value, format);
         settings.options.format = format;
     }},
    {"--ascii", 0, nullptr, "",
     "text PLY or STL instead of binary (OBJ and .gltf are\n"
     "always text, .glb always binary)",
     nullptr, nullptr,
     [](const Option&, const std::string&, Settings& settings) {
         settings.options.binary = false;
     }},
    {"--lines", 0, nullptr, "", "add the line segments outlining the side (OBJ, PLY, glTF)",
     nullptr, nullptr,
     [](const Option&, const std::string&, Settings& settings) { settings.options.lines = true; }},
    {"--groups", 0, nullptr, "",
     "glTF and OBJ: one group of triangles per part (side, base,\n"
     "top, cuts, inner), each glTF part with its own material",
     nullptr, nullptr,
     [](const Option&, const std::string&, Settings& settings) { settings.options.groups = true; }},
    {"--unit", 0, "micron|millimeter|centimeter|inch|foot|meter", "",
     "3MF only: the length one unit of the coordinates stands\n"
     "for, as the file says it to slicers (3MF's default,\n"
     "millimeter, without it)",
     nullptr, nullptr,
     [](const Option&, const std::string& value, Settings& settings) {
         check(cone::parseMeshUnit, value, settings.options.unit);
     }},
};

const Option LAST_OPTIONS[] = {
    {"--texture", 0, "FILE.bmp", "",
     "glTF only: embed the BMP image (8, 24 or 32 bits per pixel)\n"
     "as the base colour texture, a PNG file inside the glTF file",
     nullptr, nullptr,
     [](const Option&, const std::string& value, Settings& settings) {
         if (value.empty())
             throw UsageError{"option '--texture' needs a file name"};
         settings.texture = value;
         settings.options.texture = &settings.textureImage;
     }},
    {"--weld", 0, nullptr, "",
     "OBJ: each point written once, texture coordinates and\n"
     "normals indexed apart, no triangle without area: a\n"
     "closed mesh (STL is welded so unless --exact, 3MF always)",
     nullptr, nullptr,
     [](const Option&, const std::string&, Settings& settings) {
         settings.options.welding = Welding::Welded;
     }},
    {"--exact", 0, nullptr, "",
     "STL: the cone's own vertices and triangles, its seam and\n"
     "apex copies and triangles without area included (OBJ,\n"
     "PLY and glTF are exact unless OBJ --weld)",
     nullptr, nullptr,
     [](const Option&, const std::string&, Settings& settings) {
         settings.options.welding = Welding::Exact;
     }},
    {"--quiet", 'q', nullptr, "",
     "do not print the cone's report and what was written on\n"
     "standard error",
     nullptr,
     nullptr, [](const Option&, const std::string&, Settings& settings) { settings.quiet = true; }},
    {"--help", 'h', nullptr, "", "show this help and exit", nullptr, nullptr,
     [](const Option&, const std::string&, Settings& settings) {
         settings.outcome = Outcome::Help;
     }},
    {"--version", 0, nullptr, "", "show the version and exit", nullptr, nullptr,
     [](const Option&, const std::string&, Settings& settings) {
         settings.outcome = Outcome::Version;
     }},
};

// The cone's fields in the table's order (the shading as --flat and
// --smooth), then the export options with --tangents among them.
std::vector<Option> makeOptions() {
    std::vector<Option> options;
    const ConeField* tangents = cone::findConeField("tangents");
    for (std::size_t i = 0; i < cone::coneFieldCount(); ++i) {
        const ConeField& field = cone::coneFields()[i];
        if (field.kind == ConeFieldKind::Shading) {
            options.push_back(shadingOption(field, "flat", "shading: a normal per face"));
            options.push_back(shadingOption(field, "smooth", "shading: smooth normals"));
        } else if (&field != tangents) {
            options.push_back(fieldOption(field));
        }
    }
    options.insert(options.end(), std::begin(EXPORT_OPTIONS), std::end(EXPORT_OPTIONS));
    Option tangentsOption = fieldOption(*tangents);
    tangentsOption.apply = [](const Option& option, const std::string& value, Settings& settings) {
        readField(option, value, settings);
        settings.options.tangents = true;
    };
    options.push_back(tangentsOption);
    options.insert(options.end(), std::begin(LAST_OPTIONS), std::end(LAST_OPTIONS));
    return options;
}

const std::vector<Option>& allOptions() {
    static const std::vector<Option> options = makeOptions();
    return options;
}

const char* const HELP_START =
    "Usage: cone-mesh [options] OUTPUT\n"
    "Writes a cone mesh (positions, normals, texture coordinates, triangles) as an\n"
    "OBJ, PLY, STL, glTF 2.0 or 3MF file. OUTPUT \"-\" writes to standard output.\n"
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
    for (const Option& option : allOptions()) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

const Option* findLetter(char letter) {
    for (const Option& option : allOptions()) {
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
    option->apply(*option, value, settings);
}

void chooseFormat(Settings& settings) {
    if (settings.options.format)
        return;
    if (std::strcmp(settings.output, "-") == 0)
        throw UsageError{"standard output ('-') needs --format"};
    std::string error;
    cone::MeshFormat format = cone::MeshFormat::Ply;
    if (!cone::meshFormatFromPath(settings.output, format, error))
        throw UsageError{error + ": use --format"};
    settings.options.format = format;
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

    std::string message;
    if (!cone::checkConeParameters(settings.cone, message, settings.texts.data()))
        throw UsageError{message};
    // The count the cone is made with, a max error's when given.
    settings.cone.sectors = cone::coneSectorCount(settings.cone);
    if (settings.output == nullptr)
        throw UsageError{"missing OUTPUT"};
    chooseFormat(settings);
    std::string refusal;
    if (!cone::checkExportOptions(settings.options, settings.cone.shape, refusal))
        throw UsageError{refusal};
    return Outcome::Run;
}

std::string helpText() {
    std::string text = HELP_START;
    for (const Option& option : allOptions()) {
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
