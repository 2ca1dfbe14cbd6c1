// cone-mesh's command line: what its options ask for, and the one table of
// options that both the parser and --help are made from.
#pragma once

#include <cone/geometry/Cone.h>
#include <cone/meshfile/ExportOptions.h>

#include "cone-mesh/Values.h"

#include <string>

enum class Outcome { Run, Help, Version };

// What the command line asks for. options.texture points into the object
// itself, so it is never copied.
struct Settings {
    Settings() = default;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    float radius = CONE_MESH_DEFAULT_RADIUS;
    float height = CONE_MESH_DEFAULT_HEIGHT;
    long long sectors = CONE_MESH_DEFAULT_SECTORS;
    long long stacks = CONE_MESH_DEFAULT_STACKS;
    // The counts as given, for the range check's message at the end, once
    // both are known.
    std::string sectorText = std::to_string(CONE_MESH_DEFAULT_SECTORS);
    std::string stackText = std::to_string(CONE_MESH_DEFAULT_STACKS);
    bool smooth = CONE_MESH_DEFAULT_SMOOTH;
    int upAxis = CONE_MESH_DEFAULT_UP_AXIS;
    cone::ConeShape shape;
    bool formatGiven = false;
    cone::ExportOptions options;
    bool quiet = false;
    const char* output = nullptr;
    std::string texture; // a BMP file's name, empty without --texture
    // Filled by reading `texture` once the command line has been accepted;
    // options.texture points here from --texture on, so that the format's
    // rules are checked before the file is read.
    cone::TextureImage textureImage;
    Outcome outcome = Outcome::Run;
};

// Thrown by parseArguments: the one line of a usage error.
struct UsageError {
    std::string message;
};

// Help or Version as soon as they are seen; Run once every value and the
// format's rules have been checked. Throws UsageError.
Outcome parseArguments(int argc, char** argv, Settings& settings);

// --help's text.
std::string helpText();
