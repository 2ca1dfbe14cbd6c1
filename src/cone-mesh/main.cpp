// cone-mesh: writes one cone as an OBJ, PLY, STL or glTF file.
//
// Exit status: 0 written; 1 the file could not be written (the message names
// the path and the reason) or the texture not read (the BMP reader's
// message); 2 a usage error, reported as one line naming the
// bad value and then the usage, before anything is generated or written.
//
// Values are checked rather than clamped the way Cone clamps them: a user
// who asks for 2 sectors should hear about it instead of getting 3.
//
// A glTF texture is read through the project's BMP reader, as the demo reads
// its own; what the demo cannot make a texture of is refused the same way.
#include <cone/geometry/Cone.h>
#include <cone/image/Bmp.h>
#include <cone/io/SignalCleanup.h>
#include <cone/meshfile/ConeExport.h>
#include <cone/meshfile/detail/MeshEncoding.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <cone/io/detail/WidePath.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

#ifndef CONE_MESH_VERSION
// Has to be a string literal, quotes included: main joins it to the literals around it at compile
// time.
#define CONE_MESH_VERSION "unknown"
#endif

namespace {

using cone::Cone;
using cone::ExportOptions;
using cone::ExportSummary;
using cone::MeshFormat;
using cone::Welding;

const char* const USAGE = "Usage: cone-mesh [options] OUTPUT\n"
                          "Try 'cone-mesh --help' for more information.\n";

// The defaults and the limit of 16777216 vertices are plain text here, so a change of Settings or
// of the bounds in Cone has to be repeated by hand.
const char* const HELP =
    "Usage: cone-mesh [options] OUTPUT\n"
    "Writes a cone mesh (positions, normals, texture coordinates, triangles) as an\n"
    "OBJ, PLY, STL or glTF 2.0 file. OUTPUT \"-\" writes to standard output.\n"
    "\n"
    "  --radius R         base radius, a number above 0 (default 1)\n"
    "  --height H         height from base to apex, above 0 (default 2)\n"
    "  --sectors N        sectors around the axis, 3 or more (default 36)\n"
    "  --stacks N         stacks from base to apex, 1 or more (default 18)\n"
    "  --flat, --smooth   shading: a normal per face or smooth normals (default smooth)\n"
    "  --up x|y|z         axis from base to apex (default y)\n"
    "  --format obj|ply|stl|glb|gltf\n"
    "                     file format; without it, taken from OUTPUT's extension\n"
    "                     (.obj, .ply, .stl, .glb, .gltf, any case). --format wins\n"
    "                     over the extension, and is needed for \"-\" or any other name\n"
    "  --ascii            text PLY or STL instead of binary (OBJ and .gltf are\n"
    "                     always text, .glb always binary)\n"
    "  --lines            add the line segments outlining the side (OBJ, PLY, glTF)\n"
    "  --texture FILE.bmp glTF only: embed the BMP image (8, 24 or 32 bits per pixel)\n"
    "                     as the base colour texture, a PNG file inside the glTF file\n"
    "  --weld             OBJ: each point written once, texture coordinates and\n"
    "                     normals indexed apart, no triangle without area: a\n"
    "                     closed mesh (STL is welded so unless --exact)\n"
    "  --exact            STL: the cone's own vertices and triangles, its seam and\n"
    "                     apex copies and triangles without area included (OBJ,\n"
    "                     PLY and glTF are exact unless OBJ --weld); the last of\n"
    "                     --weld and --exact counts\n"
    "  -q, --quiet        do not print the cone's report on standard error\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "Options take their value as --opt VALUE or --opt=VALUE; \"--\" ends the options.\n"
    "The largest stack count depends on the sector count: every mesh stays\n"
    "within 16777216 vertices.\n"
    "\n"
    "Exit status: 0 written, 1 the file could not be written or the texture not\n"
    "read (the target, if it existed, is left as it was), 2 a usage error (nothing\n"
    "written).\n";

// Begins with the defaults, so an option that is not given needs no code. Until the checks at the
// end of parseArguments the fields may contradict each other.
struct Settings {
    float radius = 1.0f;
    float height = 2.0f;
    // long long rather than int: a count far too large must reach checkCount unchanged instead of
    // wrapping into a valid one on the way. 4294967332, for example, would become 36 as a 32-bit
    // int.
    long long sectors = 36;
    long long stacks = 18;
    bool smooth = true;
    int upAxis = 2;
    bool formatGiven = false;
    ExportOptions options;
    bool quiet = false;
    // Borrowed from argv, not copied, so the argument array must outlive the settings; null means
    // no OUTPUT has been seen yet.
    const char* output = nullptr;
    std::string texture; // a BMP file's name, empty without --texture
};

// Thrown by the option parser, caught in main: the one line of a usage error.
struct UsageError {
    std::string message;
};

std::string quoted(const std::string& value) {
    return "'" + value + "'";
}

float parsePositive(const std::string& what, const std::string& text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = cone::readFloat(text.data(), end, value);
    if (ec == std::errc::result_out_of_range)
        throw UsageError{what + " " + quoted(text) + " is out of the range of a float"};
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        throw UsageError{what + " " + quoted(text) + " is not a finite number"};
    if (!(value > 0.0f))
        throw UsageError{what + " " + quoted(text) + " is not above 0"};
    return value;
}

// Returns the count without judging its size; checkCount applies the bounds later. A number beyond
// long long comes back as -1 or 2^62, on the side on which it overflowed, so the user reads "below
// the minimum" or "above the largest" instead of "not a whole number".
long long parseCount(const std::string& what, const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc::result_out_of_range)
        return text[0] == '-' ? -1 : static_cast<long long>(1) << 62; // checked against bounds
    // from_chars takes no leading space or plus sign and stops at the first non-digit, so "+36",
    // "36.5" and an empty text all end here.
    if (ec != std::errc() || ptr != end)
        throw UsageError{what + " " + quoted(text) + " is not a whole number"};
    return value;
}

// Both bounds are inclusive. The message quotes `text`, not `value`, since an overflowed count has
// been replaced: twenty nines are held as 2^62 but reported as typed.
void checkCount(const std::string& what, const std::string& text, long long value,
                long long minimum, long long largest, const std::string& largestNote) {
    if (value < minimum)
        throw UsageError{what + " " + quoted(text) + " is below the minimum, " +
                         std::to_string(minimum)};
    if (value > largest)
        throw UsageError{what + " " + quoted(text) + " is above the largest" + largestNote + ", " +
                         std::to_string(largest)};
}

// Serves both --format and the file extension. The answer means something only when `known` comes
// back true; the Ply returned otherwise is a filler that callers have to discard.
MeshFormat parseFormat(const std::string& text, bool& known) {
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    known = true;
    if (lower == "obj")
        return MeshFormat::Obj;
    if (lower == "ply")
        return MeshFormat::Ply;
    if (lower == "stl")
        return MeshFormat::Stl;
    if (lower == "glb")
        return MeshFormat::Glb;
    if (lower == "gltf")
        return MeshFormat::Gltf;
    known = false;
    return MeshFormat::Ply;
}

// Looks at the last path component only, and may overwrite `format` even when it returns false.
// "out/cone.v2.STL" gives "STL" and so Stl, since the last dot counts.
bool formatFromExtension(const char* path, MeshFormat& format) {
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
#ifdef _WIN32
    if (const char* backslash = std::strrchr(path, '\\'); backslash > slash)
        slash = backslash;
#endif
    // A dot before the last separator belongs to a directory: "build.obj/cone" has no extension.
    if (dot == nullptr || (slash != nullptr && dot < slash))
        return false;
    bool known = false;
    format = parseFormat(dot + 1, known);
    return known;
}

// Run alone promises settings that are complete and checked; Help and Version leave parseArguments
// early, with whatever was filled in by then.
enum class Outcome { Run, Help, Version };

// Goes through the arguments once, left to right, then checks what depends on more than one of
// them. Later options overwrite earlier ones, and the first bad argument throws. Since --help and
// --version return at once, an error after them is not reported, while one found before them is.
Outcome parseArguments(int argc, char** argv, Settings& settings) {
    // Kept beside the parsed counts for checkCount's messages. They begin as the defaults of
    // Settings written as text and have to change with them.
    std::string sectorText = "36", stackText = "18";
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument count as OUTPUT, as does anything after "--", which is
        // how a name such as "-cone.obj" can be given.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (settings.output != nullptr)
                throw UsageError{"more than one OUTPUT: " + quoted(settings.output) + " and " +
                                 quoted(arg)};
            // argv[i] rather than arg.c_str(): arg ends with this pass of the loop, while the
            // pointer is used until the export.
            settings.output = argv[i];
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h")
            return Outcome::Help;
        if (arg == "-q") {
            settings.quiet = true;
            continue;
        }

        // Only the first '=' splits, so "--texture=a=b.bmp" keeps "a=b.bmp" as its value. Without
        // one, find gives npos and substr the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool inlineValue = equals != std::string::npos;
        // A new option with a value has to be listed here as well as in the chain below; otherwise
        // its value stays empty and the next argument is read on its own.
        const bool takesValue = name == "--radius" || name == "--height" || name == "--sectors" ||
                                name == "--stacks" || name == "--up" || name == "--format" ||
                                name == "--texture";
        std::string value;
        if (takesValue) {
            if (inlineValue) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                // Taken whatever it looks like, even with a leading dash: "--sectors -5" is then
                // refused by checkCount as below the minimum. Advancing i keeps the value from
                // being read again as an argument.
                value = argv[++i];
            } else {
                throw UsageError{"option " + quoted(name) + " needs a value"};
            }
        }

        if (name == "--radius") {
            settings.radius = parsePositive("radius", value);
        } else if (name == "--height") {
            settings.height = parsePositive("height", value);
        } else if (name == "--sectors") {
            settings.sectors = parseCount("sector count", value);
            sectorText = value;
        } else if (name == "--stacks") {
            settings.stacks = parseCount("stack count", value);
            stackText = value;
        } else if (name == "--up") {
            if (value == "x" || value == "X")
                settings.upAxis = 1;
            else if (value == "y" || value == "Y")
                settings.upAxis = 2;
            else if (value == "z" || value == "Z")
                settings.upAxis = 3;
            else
                throw UsageError{"unknown axis " + quoted(value) + " (x, y or z)"};
        } else if (name == "--format") {
            bool known = false;
            settings.options.format = parseFormat(value, known);
            if (!known)
                throw UsageError{"unknown format " + quoted(value) +
                                 " (obj, ply, stl, glb or gltf)"};
            settings.formatGiven = true;
        } else if (name == "--texture") {
            // Settings.texture uses the empty name for no texture, so "--texture=" would otherwise
            // be ignored without a word.
            if (value.empty())
                throw UsageError{"option '--texture' needs a file name"};
            settings.texture = value;
        } else if (name == "--flat" || name == "--smooth" || name == "--ascii" ||
                   name == "--lines" || name == "--weld" || name == "--exact" ||
                   name == "--quiet" || name == "--help" || name == "--version") {
            if (inlineValue)
                throw UsageError{"option " + quoted(name) + " takes no value"};
            if (name == "--help")
                return Outcome::Help;
            if (name == "--version")
                return Outcome::Version;
            if (name == "--flat" || name == "--smooth")
                settings.smooth = name == "--smooth";
            else if (name == "--ascii")
                settings.options.binary = false;
            else if (name == "--lines")
                settings.options.lines = true;
            else if (name == "--weld" || name == "--exact")
                // The last one given counts, as with --flat and --smooth.
                settings.options.welding = name == "--weld" ? Welding::Welded : Welding::Exact;
            else
                settings.quiet = true;
        } else {
            throw UsageError{"unknown option " + quoted(arg)};
        }
    }

    // Checked only now because the largest stack count depends on the sector count, which may
    // follow --stacks on the command line. The sectors go first: the cast to int for maxStackCount
    // needs a count already within bounds.
    checkCount("sector count", sectorText, settings.sectors, Cone::MIN_SECTOR_COUNT,
               Cone::MAX_SECTOR_COUNT, "");
    checkCount("stack count", stackText, settings.stacks, Cone::MIN_STACK_COUNT,
               Cone::maxStackCount(static_cast<int>(settings.sectors)),
               " for " + std::to_string(settings.sectors) + " sectors");

    if (settings.output == nullptr)
        throw UsageError{"missing OUTPUT"};
    if (!settings.formatGiven) {
        if (std::strcmp(settings.output, "-") == 0)
            throw UsageError{"standard output ('-') needs --format"};
        if (!formatFromExtension(settings.output, settings.options.format))
            throw UsageError{"cannot tell the format of " + quoted(settings.output) +
                             " from its extension: use --format"};
    }
    // From here on the format is settled, by option or extension, which is why the checks of
    // option pairs stand last and do not depend on the order the options came in.
    const bool gltf = settings.options.format == MeshFormat::Glb ||
                      settings.options.format == MeshFormat::Gltf;
    if (settings.options.lines && settings.options.format == MeshFormat::Stl)
        throw UsageError{"--lines needs OBJ, PLY or glTF: STL has no line elements"};
    if (!settings.texture.empty() && !gltf)
        throw UsageError{"--texture needs glTF (glb or gltf): only glTF embeds a texture"};
    if (!settings.options.binary && settings.options.format == MeshFormat::Glb)
        throw UsageError{"--ascii with glb: the text form of glTF is gltf"};
    // Only the final choice counts: "--weld --exact cone.ply" passes, because --exact has replaced
    // the welding by then.
    if (settings.options.welding == Welding::Welded && settings.options.format != MeshFormat::Obj &&
        settings.options.format != MeshFormat::Stl)
        throw UsageError{"--weld needs OBJ or STL: the other formats keep one normal and "
                         "texture coordinate per vertex"};
    return Outcome::Run;
}

// Reads the BMP as the demo's texture loader does: through Bmp, 8-bit images
// as their palette indices, shown in gray. False with the message on
// standard error.
bool readTexture(const std::string& fileName, cone::Bmp& bmp, cone::TextureImage& texture) {
    if (!bmp.read(fileName.c_str())) {
        std::fprintf(stderr, "cone-mesh: cannot read texture '%s': %s\n", fileName.c_str(),
                     bmp.errorMessage().c_str());
        return false;
    }
    const int channels = bmp.bitCount() / 8;
    if (bmp.bitCount() != 8 && bmp.bitCount() != 24 && bmp.bitCount() != 32) {
        std::fprintf(stderr,
                     "cone-mesh: cannot use texture '%s': it has %d bits per pixel; only 8, 24 "
                     "and 32 bits per pixel make a texture\n",
                     fileName.c_str(), bmp.bitCount());
        return false;
    }
    texture = {bmp.width(), bmp.height(), channels, bmp.rgbPixels()};
    return true;
}

// Cone::printReport writes to std::cout, which may be carrying the mesh
// itself: the report goes to standard error through std::cout pointed at
// std::cerr's buffer for the call.
// A welded file has fewer triangles than the cone's report counts: one more
// line says how many were left out and why.
void printReportToStandardError(const Cone& cone, const ExportSummary& summary) {
    // Whatever is written to std::cout between the two rdbuf calls lands on standard error, so the
    // original buffer goes back right after the report.
    std::streambuf* previous = std::cout.rdbuf(std::cerr.rdbuf());
    cone.printReport();
    std::cout.rdbuf(previous);
    if (summary.trianglesLeftOut > 0)
        std::fprintf(stderr, "      Left Out: %u triangles without area\n",
                     summary.trianglesLeftOut);
}

#ifdef _WIN32
// main's argv is in the ANSI code page, which cannot hold most file names:
// the arguments are taken from the wide command line, as UTF-8, which is
// what the exporter's paths are (io/WidePath.h).
struct Utf8Arguments {
    // Owns the bytes that `pointers` and, after the constructor, argv and settings.output refer
    // to; main therefore keeps the object in a named variable to its end.
    std::vector<std::string> texts;
    std::vector<char*> pointers;

    // Replaces main's argc and argv through the references. If the command line cannot be split,
    // both stay as they were and the program goes on with the ANSI arguments.
    Utf8Arguments(int& argc, char**& argv) {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (wide == nullptr)
            return;
        for (int i = 0; i < count; ++i)
            texts.push_back(cone::utf8Text(wide[i]));
        LocalFree(wide);
        // A second loop, after the last push_back: a growing vector moves its strings, and
        // pointers taken earlier to short texts stored inside the string objects would dangle.
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        argc = count;
        argv = pointers.data();
    }
};
#endif

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C, a hangup or a file size limit in the middle of a large mesh
    // must not leave a half-written file beside the target.
    cone::cleanUpOnSignals();
#ifdef _WIN32
    const Utf8Arguments utf8Arguments(argc, argv);
#endif
    Settings settings;
    try {
        switch (parseArguments(argc, argv, settings)) {
        case Outcome::Help:
            std::fputs(HELP, stdout);
            // The text may sit in the buffer until the flush, so a full disk or a closed pipe may
            // show up only here; it gives status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        case Outcome::Version:
            std::fputs("cone-mesh " CONE_MESH_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case Outcome::Run:
            break;
        }
    } catch (const UsageError& usage) {
        std::fprintf(stderr, "cone-mesh: %s\n%s", usage.message.c_str(), USAGE);
        return 2;
    }

    try {
        // Declared outside the if because options.texture points at `texture` until exportCone
        // returns.
        cone::Bmp bmp;
        cone::TextureImage texture;
        if (!settings.texture.empty()) {
            if (!readTexture(settings.texture, bmp, texture))
                return 1;
            settings.options.texture = &texture;
        }
        // The counts are within checkCount's bounds, so the clamping of Cone has nothing to
        // change, and a count that differs afterwards is a sign of the fallback tested below.
        const Cone cone(settings.radius, settings.height, static_cast<int>(settings.sectors),
                        static_cast<int>(settings.stacks), settings.smooth, settings.upAxis);
        // Without memory for the mesh asked for, the cone holds a small one
        // of its own instead; writing that would report the wrong file as
        // written.
        if (cone.getSectorCount() != settings.sectors || cone.getStackCount() != settings.stacks ||
            cone.getVertexCount() == 0) {
            std::fprintf(stderr, "cone-mesh: out of memory for a cone of %lld x %lld\n",
                         settings.sectors, settings.stacks);
            return 1;
        }
        std::string error;
        ExportSummary summary;
        if (!cone::exportCone(cone, settings.output, settings.options, summary, error)) {
            std::fprintf(stderr, "cone-mesh: %s\n", error.c_str());
            return 1;
        }
        // Reached only when the export has succeeded, so a failed run prints its error and no
        // report.
        if (!settings.quiet)
            printReportToStandardError(cone, summary);
    } catch (const std::bad_alloc&) {
        // A fixed text, as building a message could need the memory that has just run out.
        std::fputs("cone-mesh: out of memory\n", stderr);
        return 1;
    }
    return 0;
}
