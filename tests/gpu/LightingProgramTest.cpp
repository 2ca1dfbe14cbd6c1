// The lighting program against the real driver: it links silently, its
// locations and fixed light and material values are what the shaders and the
// scene rely on, and a broken stage or a failed link prints its log block.
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "gpu/LightingProgram.h"
#include "gpu/ShaderProgram.h"

namespace {

using apptest::StdoutCapture;

// Builds the lighting program on the live context from good and broken sources, and checks the
// return value, the global program name and locations, and the text printed to standard output.
// Every call of createLightingProgram() rewrites those globals, so the fixture builds a working
// program again after each test; a broken build leaves the checked locations at -1. Output is
// captured in an inner scope, so the capture has ended before the checks run. The log headers then
// serve to find the printed blocks and compare their order.
const char* const BROKEN_VERTEX_SHADER = "#version 330\n"
                                         "void main() { gl_Position = undefinedThing; }\n";
// The missing semicolon before the closing brace makes this stage fail to compile, while the other
// stage can still be a good one.
const char* const BROKEN_FRAGMENT_SHADER = "#version 330\n"
                                           "out vec4 fragColor;\n"
                                           "void main() { fragColor = vec4(1.0) }\n";
// Compiles on its own, but a stage without main() only fails at the link.
const char* const FRAGMENT_SHADER_WITHOUT_MAIN = "#version 330\n"
                                                 "out vec4 fragColor;\n"
                                                 "void shade() { fragColor = vec4(1.0); }\n";

// These must match the printed headers character for character, line end included: the
// parameterized test searches for them and takes the driver's text from right behind the last one.
const char* const VERTEX_HEADER = "===== Vertex Shader Log =====\n";
const char* const FRAGMENT_HEADER = "===== Fragment Shader Log =====\n";
const char* const PROGRAM_HEADER = "===== GLSL Program Log =====\n";

class LightingProgramTest : public ::testing::Test {
protected:
    // Takes an error left over from earlier work, so the checks for GL_NO_ERROR speak for the test
    // itself.
    void SetUp() override { gltest::takeError(); }
    void TearDown() override {
        // Leave a working program behind for the next case.
        StdoutCapture quiet;
        // Called without arguments, which builds from the program's own shader texts as the tests
        // of the good program do.
        createLightingProgram();
    }
};

TEST_F(LightingProgramTest, LinksSilentlyWithFixedAttributeLocations) {
    // Starts as the opposite of the expected result, so the value checked must come from the call.
    bool linked = false;
    std::string output;
    {
        StdoutCapture capture;
        linked = createLightingProgram();
        output = capture.text();
    }
    EXPECT_TRUE(linked);
    EXPECT_EQ(output, "");
    ASSERT_NE(lightingProgram, 0u);
    GLint status = GL_FALSE;
    glGetProgramiv(lightingProgram, GL_LINK_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE);

    // The cones' vertex arrays record attribute numbers, not names. Fixed numbers let arrays that
    // were built earlier feed a program that is built again later.
    EXPECT_EQ(attribVertexPosition, 0);
    EXPECT_EQ(attribVertexNormal, 1);
    EXPECT_EQ(attribVertexTexCoord, 2);

    const GLint uniforms[] = {uniformMatrixModelView,   uniformMatrixModelViewProjection,
                              uniformMatrixNormal,      uniformLightPosition,
                              uniformLightAmbient,      uniformLightDiffuse,
                              uniformLightSpecular,     uniformMaterialAmbient,
                              uniformMaterialDiffuse,   uniformMaterialSpecular,
                              uniformMaterialShininess, uniformMap0,
                              uniformTextureUsed};
    // The linker drops a uniform that does not contribute to the result, and its location is then
    // -1. This shows that all 13 are in use, not merely declared.
    for (GLint location : uniforms) {
        EXPECT_GE(location, 0);
    }

    // The creation leaves no program current and raises no error.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightingProgramTest, LightAndMaterialValuesReadBack) {
    ASSERT_TRUE(createLightingProgram());
    struct Vec4Case {
        const char* name;
        GLint location;
        float expected[4];
    };
    const Vec4Case cases[] = {
        {"lightPosition", uniformLightPosition, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"lightAmbient", uniformLightAmbient, {0.3f, 0.3f, 0.3f, 1.0f}},
        {"lightDiffuse", uniformLightDiffuse, {0.7f, 0.7f, 0.7f, 1.0f}},
        {"lightSpecular", uniformLightSpecular, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"materialAmbient", uniformMaterialAmbient, {0.5f, 0.5f, 0.5f, 1.0f}},
        {"materialDiffuse", uniformMaterialDiffuse, {0.7f, 0.7f, 0.7f, 1.0f}},
        {"materialSpecular", uniformMaterialSpecular, {0.4f, 0.4f, 0.4f, 1.0f}},
    };
    for (const Vec4Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -9 is not among the expected values, so a component that the query leaves untouched
        // fails the comparison.
        GLfloat value[4] = {-9.0f, -9.0f, -9.0f, -9.0f};
        glGetUniformfv(lightingProgram, c.location, value);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(value[i], c.expected[i]) << "component " << i;
        }
    }

    // This value and the two after it start at something other than what is expected (0 for 16, -1
    // for 0, 0 for 1), so a query that writes nothing cannot pass.
    GLfloat shininess = 0.0f;
    glGetUniformfv(lightingProgram, uniformMaterialShininess, &shininess);
    EXPECT_FLOAT_EQ(shininess, 16.0f);
    GLint map0 = -1;
    glGetUniformiv(lightingProgram, uniformMap0, &map0);
    EXPECT_EQ(map0, 0);
    GLint textureUsed = 0;
    glGetUniformiv(lightingProgram, uniformTextureUsed, &textureUsed);
    EXPECT_EQ(textureUsed, 1);
}

// The two flags say which stage headers must appear and, when false, must not. The link log has no
// flag because every case expects it.
struct BrokenCase {
    const char* name;
    const char* vertexSource;
    const char* fragmentSource;
    bool vertexLog;
    bool fragmentLog;
};

// Inherits the fixture's clean-up, so a working program is back after each broken case.
class BrokenLightingProgramTest : public LightingProgramTest,
                                  public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLightingProgramTest, PrintsTheFailedStagesAndTheLinkLog) {
    const BrokenCase& c = GetParam();
    bool linked = true;
    std::string output;
    {
        StdoutCapture capture;
        linked = createLightingProgram(c.vertexSource, c.fragmentSource);
        output = capture.text();
    }
    EXPECT_FALSE(linked);

    const std::size_t vertexAt = output.find(VERTEX_HEADER);
    const std::size_t fragmentAt = output.find(FRAGMENT_HEADER);
    const std::size_t programAt = output.find(PROGRAM_HEADER);
    // Compares presence with the flag in both directions: a log for a stage that compiled is as
    // much a failure as a missing one.
    EXPECT_EQ(vertexAt != std::string::npos, c.vertexLog) << output;
    EXPECT_EQ(fragmentAt != std::string::npos, c.fragmentLog) << output;
    // Has to stop here when the header is missing: npos plus the header's length wraps round to a
    // small offset, and the text cut out below would be the wrong one.
    ASSERT_NE(programAt, std::string::npos) << output;
    // Stage logs come before the link log; every block starts a line.
    if (c.vertexLog) {
        EXPECT_EQ(vertexAt, 0u);
        EXPECT_LT(vertexAt, programAt);
    }
    if (c.fragmentLog) {
        EXPECT_LT(fragmentAt, programAt);
        // The block opens the output when the vertex stage compiled; otherwise it follows the line
        // end of the vertex log. Testing for 0 first keeps the index from going below the start.
        EXPECT_TRUE(fragmentAt == 0 || output[fragmentAt - 1] == '\n');
    }
    // The link-only case: both stages compile, so nothing may be printed ahead of the link header.
    if (!c.vertexLog && !c.fragmentLog) {
        EXPECT_EQ(programAt, 0u);
    }
    // The driver's own text follows the link header, and the block ends the output.
    const std::string linkLog = output.substr(programAt + std::string(PROGRAM_HEADER).size());
    // More than one character, because a lone line end would mean that the driver's log was not
    // printed.
    EXPECT_GT(linkLog.size(), 1u);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), '\n');

    // The program name is kept; nothing in it can be found.
    EXPECT_NE(lightingProgram, 0u);
    // -1 is OpenGL's answer for a name it cannot find. glUniform calls silently ignore that
    // location, and buildConeBuffers() enables no attributes when the attribute locations are -1.
    EXPECT_EQ(uniformMatrixModelView, -1);
    EXPECT_EQ(uniformTextureUsed, -1);
    EXPECT_EQ(attribVertexPosition, -1);
}

// The last case pairs two stages that compile, so only the link can fail. The names become part of
// the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Stages, BrokenLightingProgramTest,
    ::testing::Values(
        BrokenCase{"vertex", BROKEN_VERTEX_SHADER, lightingFragmentShaderSource, true, false},
        BrokenCase{"fragment", lightingVertexShaderSource, BROKEN_FRAGMENT_SHADER, false, true},
        BrokenCase{"both", BROKEN_VERTEX_SHADER, BROKEN_FRAGMENT_SHADER, true, true},
        BrokenCase{"linkOnly", lightingVertexShaderSource, FRAGMENT_SHADER_WITHOUT_MAIN, false,
                   false}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(LightingProgramTest, RebuildingReplacesTheEarlierProgram) {
    ASSERT_TRUE(createLightingProgram());
    const GLuint first = lightingProgram;
    ASSERT_TRUE(createLightingProgram());
    EXPECT_NE(lightingProgram, 0u);
    // The driver may hand out the freed number again. An existing program called first is
    // therefore wrong only when it is not the current one.
    EXPECT_FALSE(glIsProgram(first) && first != lightingProgram);
}

TEST(LightingShaderSources, StartWithTheVersionLine) {
    // Searching backwards from position 0 can match only at the very start, which makes rfind a
    // test for a prefix. The conversion to GLSL ES depends on this line too: a text without it at
    // the start gets an #error instead.
    const std::string versionLine = "#version 330\n";
    EXPECT_EQ(std::string(lightingVertexShaderSource).rfind(versionLine, 0), 0u);
    EXPECT_EQ(std::string(lightingFragmentShaderSource).rfind(versionLine, 0), 0u);
}

} // namespace
