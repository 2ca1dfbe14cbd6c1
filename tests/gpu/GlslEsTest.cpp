// The browser build's stand-ins for what WebGL 2 lacks, without a context:
// the GLSL ES 3.00 forms of the program's shader texts, which may differ from
// the desktop texts only by their header and the edits kept beside them, and
// the edge list that the line mode draws instead of a line polygon mode.
// glslang compiles the ES forms (shader_glslang_test); Chromium runs them
// (the browser tests).
#include "gpu/GlslEs.h"
#include "gpu/LightingProgram.h"
#include <cone/font/FontShaders.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string ES_HEADER = "#version 300 es\nprecision highp float;\n";

struct ShaderCase {
    const char* name;
    const char* const* text;
    const std::vector<ShaderEdit>* edits;
    const char* esOnly; // what only the ES form has
};

const std::vector<ShaderEdit> NO_EDITS;

const ShaderCase SHADERS[] = {
    {"lighting vertex", &lightingVertexShaderSource, &lightingVertexShaderEsEdits,
     "gl_PointSize = 1.0;"},
    {"lighting fragment", &lightingFragmentShaderSource, &NO_EDITS, nullptr},
    {"font vertex", &cone::fontVertexShaderSource, &NO_EDITS, nullptr},
    {"font fragment", &cone::fontFragmentShaderSource, &cone::fontFragmentShaderEsEdits,
     "texture(map0, texCoord0).r"},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(GlslEs, EachFormIsTheDesktopTextWithItsHeaderAndEdits) {
    for (const ShaderCase& shader : SHADERS) {
        SCOPED_TRACE(shader.name);
        const std::string desktop = *shader.text;
        const std::string es = glslEsText(*shader.text, *shader.edits);
        ASSERT_EQ(es.compare(0, ES_HEADER.size(), ES_HEADER), 0) << es;
        EXPECT_EQ(es.find("#version 330"), std::string::npos) << es;
        EXPECT_EQ(es.find("#error"), std::string::npos) << es;
        if (shader.esOnly) {
            EXPECT_NE(es.find(shader.esOnly), std::string::npos) << es;
            EXPECT_EQ(desktop.find(shader.esOnly), std::string::npos) << desktop;
        }

        // Undone, the edits and the header give the desktop text back.
        std::string back = es.substr(ES_HEADER.size());
        for (const ShaderEdit& edit : *shader.edits)
            back = replaced(back, edit.to, edit.from);
        EXPECT_EQ(back, replaced(desktop, "#version 330\n", "")) << es;
    }
}

TEST(GlslEs, ATextThatCannotBeConvertedCarriesAnError) {
    const char* const desktop = "#version 330\nvoid main() { gl_Position = vec4(0.0); }\n";
    struct Case {
        const char* name;
        const char* text;
        std::vector<ShaderEdit> edits;
    };
    const Case cases[] = {
        {"no version line", "void main() {}\n", {}},
        {"a version that only starts a line", "  #version 330\nvoid main() {}\n", {}},
        {"another version", "#version 410\nvoid main() {}\n", {}},
        {"no text", nullptr, {}},
        {"an edit that matches nothing", desktop, {{"gl_FragColor", "fragColor"}}},
        {"an edit that matches twice", desktop, {{"0", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string es = glslEsText(c.text, c.edits);
        EXPECT_EQ(es.compare(0, ES_HEADER.size(), ES_HEADER), 0) << es;
        EXPECT_NE(es.find("\n#error "), std::string::npos) << es;
        EXPECT_EQ(es.find('\''), std::string::npos) << "GLSL has no quote characters: " << es;
    }
    EXPECT_EQ(glslEsText(desktop, {{"vec4(0.0)", "vec4(1.0)"}}),
              ES_HEADER + "void main() { gl_Position = vec4(1.0); }\n");
}

TEST(GlslEs, TheEdgesOfEveryWholeTriangleInOrder) {
    struct Case {
        const char* name;
        std::vector<unsigned int> triangles;
        std::vector<unsigned int> edges;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {0, 1, 2}, {0, 1, 1, 2, 2, 0}},
        {"two sharing an edge, which is there twice",
         {0, 1, 2, 2, 1, 3},
         {0, 1, 1, 2, 2, 0, 2, 1, 1, 3, 3, 2}},
        {"a trailing part of a triangle", {4, 5, 6, 7, 8}, {4, 5, 5, 6, 6, 4}},
        {"indices far apart", {0, 4294967295u, 7}, {0, 4294967295u, 4294967295u, 7, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(triangleEdges(c.triangles.data(), c.triangles.size()), c.edges);
    }
    EXPECT_TRUE(triangleEdges(nullptr, 3).empty());
}

} // namespace
