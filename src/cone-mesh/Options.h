// cone-mesh's command line: what its options ask for, and the one table of
// options that both the parser and --help are made from.
#pragma once

#include <cone/geometry/ConeFields.h>
#include <cone/meshfile/ExportOptions.h>

#include <string>
#include <vector>

enum class Outcome { Run, Help, Version };

// What the command line asks for. options.texture points into the object
// itself, so it is never copied.
struct Settings {
    Settings() = default;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The cone's values, cone-mesh's defaults until an option is given; once
    // parsed, the sectors those the cone is made with (a max error's).
    cone::ConeParameters cone;
    // Each field's text as last given, indexed like cone::coneFields(),
    // empty for one not given: what depends on several values (a count's
    // bound, a wall's cavity) is checked once all are in, and its refusal
    // quotes the text given.
    std::vector<std::string> texts = std::vector<std::string>(cone::coneFieldCount());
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
