// cone-mesh: writes one cone as an OBJ, PLY, STL, glTF or 3MF file.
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
#include <cone/geometry/ConeFields.h>
#include <cone/geometry/ConeMeasure.h>
#include <cone/image/Bmp.h>
#include <cone/io/SignalCleanup.h>
#include <cone/meshfile/ConeExport.h>

#include "cone-mesh/Options.h"
#include "cone-mesh/Texture.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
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
using cone::ExportSummary;

const char* const USAGE = "Usage: cone-mesh [options] OUTPUT\n"
                          "Try 'cone-mesh --help' for more information.\n";

// Reads the BMP as the demo's texture loader does: through Bmp, 8-bit images
// as their palette indices, shown in gray (Texture.h). False with the
// message on standard error.
bool readTexture(const std::string& fileName, cone::Bmp& bmp, cone::TextureImage& texture) {
    if (!bmp.read(fileName.c_str())) {
        std::fprintf(stderr, "cone-mesh: cannot read texture '%s': %s\n", fileName.c_str(),
                     bmp.errorMessage().c_str());
        return false;
    }
    std::string message;
    if (!textureOfBmp(bmp, fileName, texture, message)) {
        std::fprintf(stderr, "cone-mesh: %s\n", message.c_str());
        return false;
    }
    return true;
}

// The length the file's coordinates are in: 3MF's unit, glTF's metre, and
// for the formats that say none, plain units.
std::string unitOf(const cone::ExportOptions& options) {
    switch (*options.format) {
    case cone::MeshFormat::ThreeMf:
        return cone::meshUnitName(options.unit);
    case cone::MeshFormat::Glb:
    case cone::MeshFormat::Gltf:
        return "meter";
    default:
        return "units";
    }
}

// Standard output may be carrying the mesh itself: the report goes to
// standard error. A welded file has fewer triangles than the cone's report
// counts: one more line says how many were left out and why. Then what a
// maker sizes a print by, in the file's units (the mesh's own figures, a
// polygon's, not the circle's; a volume only where the mesh encloses one),
// and what was written where.
void printReportToStandardError(const Cone& cone, const Settings& settings,
                                const ExportSummary& summary) {
    cone.printReport(stderr);
    if (summary.trianglesLeftOut > 0)
        std::fprintf(stderr, "      Left Out: %u triangles without area\n",
                     summary.trianglesLeftOut);
    const cone::ConeMeasure measure = cone::measureCone(cone);
    const std::string unit = unitOf(settings.options);
    std::fprintf(stderr, "        Bounds: %g %g %g to %g %g %g (%s)\n", measure.minimum[0],
                 measure.minimum[1], measure.minimum[2], measure.maximum[0], measure.maximum[1],
                 measure.maximum[2], unit.c_str());
    std::fprintf(stderr, "  Surface Area: %g (square %s)\n", measure.area, unit.c_str());
    if (measure.closed)
        std::fprintf(stderr, "        Volume: %g (cubic %s)\n", measure.volume, unit.c_str());
    const bool toStandardOutput = std::strcmp(settings.output, "-") == 0;
    std::fprintf(stderr, "       Written: %s, %s, %s\n",
                 toStandardOutput ? "standard output" : settings.output,
                 cone::meshFormatName(*settings.options.format),
                 cone::writesWelded(settings.options) ? "welded" : "exact");
}

#ifdef _WIN32
// main's argv is in the ANSI code page, which cannot hold most file names:
// the arguments are taken from the wide command line, as UTF-8, which is
// what the exporter's paths are (io/WidePath.h).
struct Utf8Arguments {
    std::vector<std::string> texts;
    std::vector<char*> pointers;

    Utf8Arguments(int& argc, char**& argv) {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (wide == nullptr)
            return;
        for (int i = 0; i < count; ++i)
            texts.push_back(cone::detail::utf8Text(wide[i]));
        LocalFree(wide);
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
            std::fputs(helpText().c_str(), stdout);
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
        cone::Bmp bmp;
        if (!settings.texture.empty() && !readTexture(settings.texture, bmp, settings.textureImage))
            return 1;
        const Cone cone = cone::makeCone(settings.cone);
        // Without memory for the mesh asked for, the cone holds a small one
        // of its own instead; writing that would report the wrong file as
        // written.
        if (!cone::isConeOf(cone, settings.cone)) {
            std::fprintf(stderr, "cone-mesh: %s\n", cone::outOfMemoryFor(settings.cone).c_str());
            return 1;
        }
        std::string error;
        ExportSummary summary;
        if (!cone::exportCone(cone, settings.output, settings.options, summary, error)) {
            std::fprintf(stderr, "cone-mesh: %s\n", error.c_str());
            return 1;
        }
        if (!settings.quiet)
            printReportToStandardError(cone, settings, summary);
    } catch (const std::bad_alloc&) {
        std::fputs("cone-mesh: out of memory\n", stderr);
        return 1;
    }
    return 0;
}
