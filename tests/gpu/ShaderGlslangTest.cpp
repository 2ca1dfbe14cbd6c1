// The four shader texts the program hands the driver, compiled again by
// glslang, the Khronos reference compiler, as GLSL 3.30 core whatever their
// #version line says, with each program's two stages linked to each other;
// and their GLSL ES 3.00 forms, which the browser build hands WebGL 2, as ES.
// Mesa, which runs the GL tests, lets through texts that stricter drivers
// refuse: a macro continued over lines with a backslash, which GLSL allows
// only from 4.20, compiles there. No context: the texts are the program's
// own globals, written to files for the validator.
#include "gpu/GlslEs.h"
#include "gpu/LightingProgram.h"
#include "support/TempFiles.h"
#include <cone/font/FontShaders.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

using cone::fontFragmentShaderSource;
using cone::fontVertexShaderSource;

#ifndef CONE_GLSLANG_VALIDATOR
#define CONE_GLSLANG_VALIDATOR "glslangValidator"
#endif

namespace {

struct ProgramTexts {
    const char* name;
    const char* const* vertex;
    const char* const* fragment;
};

const ProgramTexts PROGRAMS[] = {
    {"lighting", &lightingVertexShaderSource, &lightingFragmentShaderSource},
    {"font", &fontVertexShaderSource, &fontFragmentShaderSource},
};

struct Validation {
    int status;
    std::string output;
};

// The validator tells the stage from the file's extension. Desktop texts are
// held to GLSL 3.30; an ES text's own #version line says what it is.
Validation validate(const std::string& name, const std::string& vertex,
                    const std::string& fragment, bool es = false) {
    testsupport::TempDir folder;
    const std::string vertexPath = folder.path(name + ".vert");
    const std::string fragmentPath = folder.path(name + ".frag");
    if (!testsupport::writeFile(vertexPath, testsupport::Bytes(vertex.begin(), vertex.end())) ||
        !testsupport::writeFile(fragmentPath, testsupport::Bytes(fragment.begin(), fragment.end())))
        return {-1, "cannot write the shader files into " + folder.root()};

    const std::string command = std::string("'") + CONE_GLSLANG_VALIDATOR + "' " +
                                (es ? "" : "--glsl-version 330 ") + "-l '" + vertexPath + "' '" +
                                fragmentPath + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, "cannot run " + command};
    std::string output;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        output += "(glslangValidator comes with the Debian package glslang-tools)\n";
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ShaderGlslang, EachProgramCompilesAndLinksAsGlsl330Core) {
    for (const ProgramTexts& program : PROGRAMS) {
        SCOPED_TRACE(program.name);
        const Validation result = validate(program.name, *program.vertex, *program.fragment);
        EXPECT_EQ(0, result.status) << result.output;
    }
}

struct EsTexts {
    const char* name;
    std::string vertex;
    std::string fragment;
};

std::vector<EsTexts> esForms() {
    return {
        {"lighting", glslEsText(lightingVertexShaderSource, lightingVertexShaderEsEdits),
         glslEsText(lightingFragmentShaderSource)},
        {"font", glslEsText(fontVertexShaderSource),
         glslEsText(fontFragmentShaderSource, cone::fontFragmentShaderEsEdits)},
    };
}

TEST(ShaderGlslang, EachProgramsEsFormCompilesAndLinksAsGlslEs300) {
    for (const EsTexts& program : esForms()) {
        SCOPED_TRACE(program.name);
        const Validation result = validate(program.name, program.vertex, program.fragment, true);
        EXPECT_EQ(0, result.status) << result.output;
    }
}

// ES has no default float precision in the fragment stage: without the
// header's precision line the lighting stage must fail, which shows that
// the check holds the texts to ES rules.
TEST(ShaderGlslang, AnEsFormWithoutFloatPrecisionFailsTheCheck) {
    const EsTexts lighting = esForms()[0];
    std::string fragment = lighting.fragment;
    const std::string precision = "precision highp float;\n";
    ASSERT_NE(std::string::npos, fragment.find(precision));
    fragment.erase(fragment.find(precision), precision.size());
    const Validation result = validate("lighting", lighting.vertex, fragment, true);
    EXPECT_NE(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("precision")) << result.output;
}

// Each fault is one that a driver reports on some machines only, made in a
// copy of the program's own text by one or two replacements.
struct Edit {
    const char* find;
    const char* replace;
};

struct BrokenText {
    const char* name;
    const ProgramTexts& program;
    bool inVertex;
    Edit edits[2];
    const char* message;
};

const BrokenText BROKEN_TEXTS[] = {
    {"a macro continued over two lines (Mesa accepts it)",
     PROGRAMS[0],
     false,
     {{"uniform bool textureUsed;\n",
       "uniform bool textureUsed;\n#define SHININESS \\\n    materialShininess\n"}},
     "line continuation"},
    {"a GLSL 4.20 layout qualifier",
     PROGRAMS[1],
     false,
     {{"uniform sampler2D map0;", "layout(binding = 0) uniform sampler2D map0;"}},
     "'binding'"},
    {"stages that disagree on a varying's type",
     PROGRAMS[1],
     true,
     {{"out vec2 texCoord0;", "out vec3 texCoord0;"},
      {"texCoord0 = vertexTexCoord;", "texCoord0 = vec3(vertexTexCoord, 0.0);"}},
     "Types must match"},
};

TEST(ShaderGlslang, TextsThatSomeDriversRefuseFailTheCheck) {
    for (const BrokenText& broken : BROKEN_TEXTS) {
        SCOPED_TRACE(broken.name);
        std::string vertex = *broken.program.vertex;
        std::string fragment = *broken.program.fragment;
        std::string& changed = broken.inVertex ? vertex : fragment;
        for (const Edit& edit : broken.edits) {
            if (edit.find == nullptr)
                continue;
            const std::size_t at = changed.find(edit.find);
            ASSERT_NE(std::string::npos, at) << "the shader text no longer has: " << edit.find;
            changed.replace(at, std::string(edit.find).size(), edit.replace);
        }

        const Validation result = validate(broken.program.name, vertex, fragment);
        EXPECT_NE(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find(broken.message)) << result.output;
    }
}

} // namespace
