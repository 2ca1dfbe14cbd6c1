// The mesh page's program (build/web/studio.html): one cone made by the
// generator, drawn with the demo's lighting program, buffers and texture,
// and written by the exporter exactly as cone-mesh writes it. The page's
// script calls the functions below; each returns at once, so the page
// redraws in the same task as the change that asked for it.
//
// The values arrive as the text of the page's fields and are checked by
// cone-mesh's own functions (cone-mesh/Values.h), in its words. A cone is
// always made afresh from all six values, as cone-mesh's constructor call
// makes it: the generator's axis setter turns the arrays it has, which
// would give other floats than a cone made on that axis.
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include "gpu/GlDialect.h"

#include <cone/geometry/Cone.h>
#include <cone/image/Bmp.h>
#include <cone/math/Matrices.h>
#include <cone/meshfile/ConeExport.h>

#include "cone-mesh/Values.h"
#include "gpu/ConeBuffers.h"
#include "gpu/LightingProgram.h"
#include "gpu/Texture.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

using cone::Cone;

namespace {

// The file that cone-mesh's --texture grid512.bmp names, preloaded beside
// the program (cone-studio.data), read by the same BMP reader.
const char* const GRID_FILE = "grid512.bmp";

std::unique_ptr<Cone> currentCone;
std::string lastText;         // what the last call that returns text returned
unsigned int lastLeftOut = 0; // triangles without area left out of the last download

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
GLuint coneVao = 0;
GLuint coneVbo = 0;
GLuint coneIbo = 0;
GLuint gridTexture = 0;
bool gpuReady = false;            // the program and the texture exist in the context
unsigned int drawnIndexCount = 0; // of the cone in the preview's buffers
// The line mode's edges are two thirds of the index buffer and a third of a
// change's upload: they are put in only while the preview draws lines.
bool drawingLines = false;
bool edgesInBuffer = false;

struct Values {
    float radius = CONE_MESH_DEFAULT_RADIUS;
    float height = CONE_MESH_DEFAULT_HEIGHT;
    long long sectors = CONE_MESH_DEFAULT_SECTORS;
    long long stacks = CONE_MESH_DEFAULT_STACKS;
};

// Every bad value's line, in cone-mesh's order (radius, height, then the
// counts, the stacks against the sectors' bound); empty when all are good.
std::string checkValues(const std::string& radiusText, const std::string& heightText,
                        const std::string& sectorText, const std::string& stackText,
                        Values& values) {
    std::string lines, message;
    const auto say = [&](bool good) {
        if (!good) {
            lines += message + "\n";
        }
        return good;
    };
    say(parsePositiveValue("radius", radiusText, values.radius, message));
    say(parsePositiveValue("height", heightText, values.height, message));
    const bool sectorsRead =
        say(parseCountValue("sector count", sectorText, values.sectors, message));
    const bool stacksRead = say(parseCountValue("stack count", stackText, values.stacks, message));
    bool sectorsGood = false;
    if (sectorsRead) {
        sectorsGood =
            say(checkCountValue("sector count", sectorText, values.sectors, Cone::MIN_SECTOR_COUNT,
                                Cone::MAX_SECTOR_COUNT, "", message));
    }
    if (stacksRead) {
        // Without a good sector count the stacks' own bound is unknown:
        // only their minimum is checked then.
        const long long largest = sectorsGood
                                      ? Cone::maxStackCount(static_cast<int>(values.sectors))
                                      : (static_cast<long long>(1) << 62);
        say(checkCountValue("stack count", stackText, values.stacks, Cone::MIN_STACK_COUNT, largest,
                            " for " + std::to_string(values.sectors) + " sectors", message));
    }
    return lines;
}

void perspective(cone::Mat4& m, float aspect, float nearPlane, float farPlane) {
    // 40 degrees of vertical field of view, as the demo's projection.
    const float yScale = 2.7474773f;
    for (int i = 0; i < 16; ++i) {
        m[i] = 0.0f;
    }
    m[0] = yScale / aspect;
    m[5] = yScale;
    m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[11] = -1.0f;
    m[14] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
}

// Whether GL calls reach a context: none is made without WebGL 2, and a
// lost one drops every call until the browser restores it.
bool gpuUsable() {
    return gpuReady && context > 0 && !emscripten_is_webgl_context_lost(context);
}

// The current cone into the preview's buffers. False when the GL had no
// memory for it: the preview then draws nothing until the next cone.
bool uploadCone() {
    drawnIndexCount = 0;
    if (!currentCone || !gpuUsable()) {
        return true;
    }
    emscripten_webgl_make_context_current(context);
    fillConeBuffers(*currentCone, coneVao, coneVbo, coneIbo, drawingLines);
    edgesInBuffer = drawingLines;
    glBindVertexArray(0);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        return false;
    }
    drawnIndexCount = currentCone->getIndexCount();
    return true;
}

// The program, the texture and the cone's buffers, made from what the
// program holds (the shaders' text, grid512.bmp, the current cone): at the
// start and again when the browser gives back a lost context. 1 when all exist.
int createGpuObjects() {
    if (!createLightingProgram()) {
        return 0;
    }
    std::string error;
    gridTexture = loadTextureFromBmp(GRID_FILE, true, error);
    if (gridTexture == 0) {
        std::fprintf(stderr, "cone-studio: cannot load texture '%s': %s\n", GRID_FILE,
                     error.c_str());
        return 0;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthFunc(GL_LEQUAL);
    gpuReady = true;
    return uploadCone() ? 1 : 0;
}

} // namespace

extern "C" {

// Makes the WebGL 2 context on the page's canvas, the lighting program and
// the grid texture. 1 when all three exist; without them the page still
// makes, checks and writes cones, only the preview is not drawn.
EMSCRIPTEN_KEEPALIVE int studioInit(const char* canvasSelector) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = true;
    attributes.antialias = false;
    // The test reads the canvas back after a frame.
    attributes.preserveDrawingBuffer = true;
    context = emscripten_webgl_create_context(canvasSelector, &attributes);
    if (context <= 0 ||
        emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        // The page says so where the preview would be.
        context = 0;
        return 0;
    }
    return createGpuObjects();
}

// The browser gave the lost context back, empty: the names the program kept
// belong to the lost one (deleting them would be an error of the new one),
// so they are forgotten and every object is made anew. 1 when all exist.
EMSCRIPTEN_KEEPALIVE int studioRestoreContext() {
    if (context <= 0 || emscripten_is_webgl_context_lost(context)) {
        return 0;
    }
    gpuReady = false;
    lightingProgram = 0;
    gridTexture = 0;
    coneVao = 0;
    coneVbo = 0;
    coneIbo = 0;
    drawnIndexCount = 0;
    edgesInBuffer = false;
    emscripten_webgl_make_context_current(context);
    return createGpuObjects();
}

// The bad values' lines ("" when all are good), as studioSet would refuse them.
EMSCRIPTEN_KEEPALIVE const char* studioCheck(const char* radius, const char* height,
                                             const char* sectors, const char* stacks) {
    Values values;
    lastText = checkValues(radius, height, sectors, stacks, values);
    return lastText.c_str();
}

// Makes the cone of these values and fills the preview's buffers. Returns
// "" on success; otherwise the lines of the bad values, or cone-mesh's words
// for a cone that did not fit in memory, and the last good cone stays.
EMSCRIPTEN_KEEPALIVE const char* studioSet(const char* radiusText, const char* heightText,
                                           const char* sectorText, const char* stackText,
                                           int smooth, int upAxis) {
    Values values;
    lastText = checkValues(radiusText, heightText, sectorText, stackText, values);
    if (!lastText.empty()) {
        return lastText.c_str();
    }
    if (upAxis < 1 || upAxis > 3) {
        lastText = "unknown axis (x, y or z)\n";
        return lastText.c_str();
    }
    const int sectors = static_cast<int>(values.sectors);
    const int stacks = static_cast<int>(values.stacks);
    // cone-mesh's words, and what the page can hold: the largest cones fit
    // where the browser lets the memory grow to its maximum.
    const std::string outOfMemory =
        "out of memory for a cone of " + std::to_string(sectors) + " x " + std::to_string(stacks) +
        " (the page's memory grows to " + std::to_string(emscripten_get_heap_max() >> 20) +
        " MiB at most, as the browser allows; the preview keeps its last cone)\n";
    // Made beside the last good cone; when both do not fit, the old one is
    // let go for a second try and made again if that fails too (it fitted
    // before), so the page always keeps a cone.
    const auto make = [&](float radius, float height, int n, int m, bool smoothShading,
                          int axis) -> std::unique_ptr<Cone> {
        try {
            auto made = std::make_unique<Cone>(radius, height, n, m, smoothShading, axis);
            // Without memory the generator keeps a small cone of its own.
            if (made->getSectorCount() == n && made->getStackCount() == m &&
                made->getVertexCount() > 0) {
                return made;
            }
        } catch (const std::bad_alloc&) {
        }
        return nullptr;
    };
    auto made = make(values.radius, values.height, sectors, stacks, smooth != 0, upAxis);
    if (!made && currentCone) {
        const Cone& old = *currentCone;
        const float oldRadius = old.getBaseRadius(), oldHeight = old.getHeight();
        const int oldSectors = old.getSectorCount(), oldStacks = old.getStackCount();
        const bool oldSmooth = old.getSmoothShading();
        const int oldAxis = old.getUpAxis();
        currentCone.reset();
        made = make(values.radius, values.height, sectors, stacks, smooth != 0, upAxis);
        if (!made) {
            currentCone = make(oldRadius, oldHeight, oldSectors, oldStacks, oldSmooth, oldAxis);
        }
    }
    if (!made) {
        lastText = outOfMemory;
        return lastText.c_str();
    }
    currentCone = std::move(made);
    if (!uploadCone()) {
        lastText = outOfMemory;
    }
    return lastText.c_str();
}

// The counts, "vertices triangles indices", and the report as cone-mesh
// prints it.
EMSCRIPTEN_KEEPALIVE const char* studioCounts() {
    lastText = currentCone ? std::to_string(currentCone->getVertexCount()) + " " +
                                 std::to_string(currentCone->getTriangleCount()) + " " +
                                 std::to_string(currentCone->getIndexCount())
                           : "";
    return lastText.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* studioReport() {
    lastText = currentCone ? currentCone->report() : "";
    return lastText.c_str();
}

// One frame of the preview: the cone turned by yaw then pitch (degrees), seen
// from `zoom` times a distance that frames it; mode 0 fill, 1 lines, 2 points.
EMSCRIPTEN_KEEPALIVE void studioDraw(int width, int height, float yaw, float pitch, float zoom,
                                     int textured, int mode) {
    if (width <= 0 || height <= 0 || !gpuUsable()) {
        return;
    }
    emscripten_webgl_make_context_current(context);
    glViewport(0, 0, width, height);
    if (mode == 0) {
        setPolygonMode(PolygonMode::Fill);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    } else {
        // As the demo: the lines and points of the hidden side show too.
        setPolygonMode(mode == 1 ? PolygonMode::Line : PolygonMode::Point);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawingLines = mode == 1;
    if (coneVao == 0 || drawnIndexCount == 0) {
        return;
    }
    if (drawingLines && !edgesInBuffer && currentCone) {
        // The buffers hold the current cone whenever drawnIndexCount is set.
        glBindVertexArray(coneVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, coneIbo);
        uploadTriangleIndices(currentCone->getIndices(), currentCone->getIndexCount());
        glBindVertexArray(0);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            drawnIndexCount = 0;
            return;
        }
        edgesInBuffer = true;
    }

    // The preview's buffers hold the last cone that was made, whose size
    // frames the view.
    static float size = 1.0f;
    if (currentCone) {
        size = std::fmax(2.0f * currentCone->getBaseRadius(), currentCone->getHeight());
    }
    const float distance = 2.2f * size * zoom;
    cone::Mat4 projection;
    perspective(projection, static_cast<float>(width) / static_cast<float>(height),
                distance * 0.01f, distance + 2.0f * size);
    cone::Mat4 modelView;
    modelView.identity().rotateY(yaw).rotateX(pitch).translate(0.0f, 0.0f, -distance);
    // Only turned and moved: the rotation part turns the normals.
    cone::Mat4 normalMatrix = modelView;
    normalMatrix[12] = 0.0f;
    normalMatrix[13] = 0.0f;
    normalMatrix[14] = 0.0f;
    const cone::Mat4 modelViewProjection = projection * modelView;

    glUseProgram(lightingProgram);
    glUniformMatrix4fv(uniformMatrixModelView, 1, GL_FALSE, modelView.data());
    glUniformMatrix4fv(uniformMatrixModelViewProjection, 1, GL_FALSE, modelViewProjection.data());
    glUniformMatrix4fv(uniformMatrixNormal, 1, GL_FALSE, normalMatrix.data());
    glUniform1i(uniformTextureUsed, textured ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gridTexture);
    glBindVertexArray(coneVao);
    drawTriangles(static_cast<GLsizei>(drawnIndexCount));
    glBindVertexArray(0);
}

// Writes the current cone to `path` in the program's memory file system,
// as cone-mesh --format FORMAT [--ascii] [--lines] [--texture grid512.bmp]
// writes it. "" on success, otherwise the exporter's or the reader's words.
EMSCRIPTEN_KEEPALIVE const char* studioExport(const char* path, const char* format, int ascii,
                                              int lines, int textured) {
    lastText.clear();
    if (!currentCone) {
        lastText = "no cone";
        return lastText.c_str();
    }
    cone::ExportOptions options;
    if (!cone::parseMeshFormat(format, options.format, lastText))
        return lastText.c_str();
    // The page's ticks stand beside every format: those a format does not
    // take (cone-mesh refuses them) do not apply there.
    const auto takes = [&](cone::ExportOption option) {
        return cone::formatTakes(options.format, option);
    };
    options.binary = ascii == 0 || !takes(cone::ExportOption::Ascii);
    options.lines = lines != 0 && takes(cone::ExportOption::Lines);
    try {
        cone::Bmp bmp;
        cone::TextureImage texture;
        if (textured != 0 && takes(cone::ExportOption::Texture)) {
            if (!bmp.read(GRID_FILE)) {
                lastText =
                    "cannot read texture '" + std::string(GRID_FILE) + "': " + bmp.errorMessage();
                return lastText.c_str();
            }
            texture = {bmp.width(), bmp.height(), bmp.bitCount() / 8, bmp.rgbPixels()};
            options.texture = &texture;
        }
        std::string error;
        cone::ExportSummary summary;
        lastLeftOut = 0;
        if (!cone::exportCone(*currentCone, path, options, summary, error)) {
            lastText = error;
        } else {
            lastLeftOut = summary.trianglesLeftOut;
        }
    } catch (const std::bad_alloc&) {
        lastText = "out of memory";
    }
    return lastText.c_str();
}

// The line cone-mesh adds to its report for the last download, "" when it
// adds none: a welded file leaves out the triangles without area.
EMSCRIPTEN_KEEPALIVE const char* studioLeftOut() {
    lastText = lastLeftOut > 0
                   ? "Left Out: " + std::to_string(lastLeftOut) + " triangles without area"
                   : "";
    return lastText.c_str();
}

} // extern "C"

int main() {
    return 0;
}
