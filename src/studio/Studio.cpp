// The mesh page's program (build/web/studio.html): one cone made by the
// generator, drawn with the demo's lighting program, buffers and texture,
// and written by the exporter exactly as cone-mesh writes it. The page's
// script calls the functions below; each returns at once, so the page
// redraws in the same task as the change that asked for it.
//
// The values arrive as the text of the page's fields, by the fields' ids
// (studioField): each the name of a row of the table of cone fields
// (<cone/geometry/ConeFields.h>) that cone-mesh reads its options with, so
// the page reads and checks them as cone-mesh does, in its words. A cone is
// always made afresh from all of them, as cone-mesh makes it: the generator's axis
// setter turns the arrays it has, which would give other floats than a cone
// made on that axis.
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include "gpu/GlDialect.h"

#include <cone/geometry/Cone.h>
#include <cone/geometry/ConeFields.h>
#include <cone/image/Bmp.h>
#include <cone/math/Matrices.h>
#include <cone/meshfile/ConeExport.h>

#include "cone-mesh/Texture.h"
#include "gpu/ConeBuffers.h"
#include "gpu/LightingProgram.h"
#include "gpu/Texture.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using cone::Cone;

namespace {

// The file that cone-mesh's --texture grid512.bmp names, preloaded beside
// the program (cone-studio.data), read by the same BMP reader.
const char* const GRID_FILE = "grid512.bmp";

std::unique_ptr<Cone> currentCone;
std::string lastText;         // what the last call that returns text returned
unsigned int lastLeftOut = 0; // triangles without area left out of the last download

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
// What the preview has in its context (beside the lighting program), as it
// stands before anything is made there: a restored context starts again
// from this.
struct PreviewObjects {
    GLuint coneVao = 0;
    GLuint coneVbo = 0;
    GLuint coneIbo = 0;
    GLuint gridTexture = 0;
    bool ready = false;               // the program and the texture exist in the context
    unsigned int drawnIndexCount = 0; // of the cone in the preview's buffers
    bool edgesInBuffer = false;
};
PreviewObjects preview;
// The line mode's edges are two thirds of the index buffer and a third of a
// change's upload: they are put in only while the preview draws lines.
bool drawingLines = false;

// The caps row's words and the page's ticks that stand for them.
struct CapTick {
    const char* word;
    const char* id;
    bool cone::ConeShape::*on;
};
const CapTick CAP_TICKS[] = {{"base", "cap-base", &cone::ConeShape::baseCap},
                             {"top", "cap-top", &cone::ConeShape::topCap},
                             {"cuts", "cap-cuts", &cone::ConeShape::cutCaps}};

// The up select's option that hands the direction field's text to the up
// row; an axis word is the row's text itself.
const char* const DIRECTION_OPTION = "direction";
const char* const DIRECTION_ID = "direction";

// cone-mesh's defaults, as the page's fields hold them.
std::map<std::string, std::string> defaultFields() {
    const cone::ConeParameters defaults;
    std::map<std::string, std::string> texts;
    for (std::size_t i = 0; i < cone::coneFieldCount(); ++i) {
        const cone::ConeField& row = cone::coneFields()[i];
        texts[row.name] = cone::coneFieldText(row, defaults);
    }
    texts[DIRECTION_ID] = "";
    for (const CapTick& cap : CAP_TICKS) {
        texts[cap.id] = defaults.shape.*cap.on ? "1" : "0";
    }
    return texts;
}

// The fields' text by their ids, as the page last handed them over: each
// row of the table of cone fields under its name (numbers as typed, the
// selects' values, "1" or "0" for a tick), beside the page's own that make
// up a row's text (rowText). Those not handed over keep cone-mesh's
// defaults.
std::map<std::string, std::string> fields = defaultFields();

// A row's text as the page's fields give it, and the field that holds it,
// which a refusal of the text marks.
struct RowText {
    std::string text;
    std::string id;
};

RowText rowText(const cone::ConeField& row) {
    if (row.kind == cone::ConeFieldKind::Up && fields[row.name] == DIRECTION_OPTION) {
        return {fields[DIRECTION_ID], DIRECTION_ID};
    }
    if (row.kind == cone::ConeFieldKind::Caps) {
        std::string caps;
        for (const CapTick& cap : CAP_TICKS) {
            if (fields[cap.id] == "1") {
                caps += (caps.empty() ? "" : ",") + std::string(cap.word);
            }
        }
        return {caps.empty() ? "none" : caps, row.name};
    }
    return {fields[row.name], row.name};
}

// What the values together refuse, once each is good (a sweep too thin for
// its sectors, a wall without a cavity): its line, "" for none.
std::string refusalTogether(const cone::ConeParameters& values, const std::vector<RowText>& texts) {
    std::vector<std::string> given;
    for (const RowText& text : texts) {
        given.push_back(text.text);
    }
    std::string message;
    const cone::ConeField* row = nullptr;
    if (cone::checkConeParameters(values, message, given.data(), &row)) {
        return "";
    }
    const std::size_t index = static_cast<std::size_t>(row - cone::coneFields());
    return texts[index].id + "\t" + message + "\n";
}

// Every bad value's line, "ID<tab>line", in the rows' order, as cone-mesh
// says each: every field's own refusal and the counts' bounds for the
// others, or else what the values refuse together. Empty when all are
// good, `values` then the cone's.
//
// The sectors field left empty is cone-mesh without --sectors, as the max
// error's is without --max-error: not given, so that the max error can
// choose the count alone (the default's 36 stand without one); both given
// are refused as cone-mesh refuses both options.
std::string checkValues(cone::ConeParameters& values) {
    const cone::ConeField* rows = cone::coneFields();
    const std::size_t count = cone::coneFieldCount();
    const cone::ConeField* sectors = cone::findConeField("sectors");
    std::vector<RowText> texts;
    std::vector<std::string> bad(count);
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back(rowText(rows[i]));
        if (&rows[i] == sectors && texts[i].text.empty()) {
            continue;
        }
        // A count that cannot be read is none, which leaves the bounds that
        // depend on it unknown: the stacks' only minimum is checked then.
        if (!cone::readConeField(rows[i], texts[i].text, values, bad[i]) && rows[i].count) {
            *rows[i].count(values) = 0;
        }
    }
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) {
        if (bad[i].empty()) {
            cone::checkConeCount(rows[i], values, bad[i], &texts[i].text);
        }
        if (!bad[i].empty()) {
            lines += texts[i].id + "\t" + bad[i] + "\n";
        }
    }
    if (!lines.empty()) {
        return lines;
    }
    lines = refusalTogether(values, texts);
    values.sectors = cone::coneSectorCount(values);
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

// The middle of the cone's axis, halfway from the base centre to the apex
// or top disc centre: the origin unless the shape moves the origin to one end.
void axisMiddle(const Cone& cone, float (&middle)[3]) {
    const cone::ConeShape& shape = cone.getShape();
    float up[3] = {shape.direction[0], shape.direction[1], shape.direction[2]};
    const float length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (length > 0.0f) {
        for (float& u : up) {
            u /= length;
        }
    } else {
        up[0] = up[1] = up[2] = 0.0f;
        up[cone.getUpAxis() - 1] = 1.0f;
    }
    const float along = shape.origin == cone::ConeOrigin::Base  ? 0.5f * cone.getHeight()
                        : shape.origin == cone::ConeOrigin::Top ? -0.5f * cone.getHeight()
                                                                : 0.0f;
    for (int i = 0; i < 3; ++i) {
        middle[i] = along * up[i];
    }
}

// The cone of these values, or null when there was no memory for it: the
// generator then throws, or keeps a small cone of its own (or one without
// vertices).
std::unique_ptr<Cone> tryMakeCone(const cone::ConeParameters& values) {
    try {
        auto made = std::make_unique<Cone>(cone::makeCone(values));
        if (cone::isConeOf(*made, values)) {
            return made;
        }
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

// Whether GL calls reach a context: none is made without WebGL 2, and a
// lost one drops every call until the browser restores it.
bool gpuUsable() {
    return preview.ready && context > 0 && !emscripten_is_webgl_context_lost(context);
}

// The current cone into the preview's buffers. False when the GL had no
// memory for it: the preview then draws nothing until the next cone.
bool uploadCone() {
    preview.drawnIndexCount = 0;
    if (!currentCone || !gpuUsable()) {
        return true;
    }
    emscripten_webgl_make_context_current(context);
    fillConeBuffers(*currentCone, preview.coneVao, preview.coneVbo, preview.coneIbo, drawingLines);
    preview.edgesInBuffer = drawingLines;
    glBindVertexArray(0);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        return false;
    }
    preview.drawnIndexCount = currentCone->getIndexCount();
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
    preview.gridTexture = loadTextureFromBmp(GRID_FILE, true, error);
    if (preview.gridTexture == 0) {
        std::fprintf(stderr, "cone-studio: cannot load texture '%s': %s\n", GRID_FILE,
                     error.c_str());
        return 0;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthFunc(GL_LEQUAL);
    preview.ready = true;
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
    preview = PreviewObjects();
    lightingProgram = 0;
    emscripten_webgl_make_context_current(context);
    return createGpuObjects();
}

// One field's text, by its id, for the next studioCheck or studioSet.
EMSCRIPTEN_KEEPALIVE void studioField(const char* id, const char* text) {
    fields[id] = text;
}

// The ids of the fields the program says lines about, in the order of its
// lines, each with the words that name its value there: "ID<tab>words" a
// line. The page names the values it refuses itself with the same words.
EMSCRIPTEN_KEEPALIVE const char* studioFieldWords() {
    lastText.clear();
    for (std::size_t i = 0; i < cone::coneFieldCount(); ++i) {
        const cone::ConeField& row = cone::coneFields()[i];
        lastText += std::string(row.name) + "\t" + row.what + "\n";
        if (row.kind == cone::ConeFieldKind::Up) {
            lastText += std::string(DIRECTION_ID) + "\t" + row.what + "\n";
        }
    }
    return lastText.c_str();
}

// The bad values' lines ("" when all are good), as studioSet would refuse them.
EMSCRIPTEN_KEEPALIVE const char* studioCheck() {
    cone::ConeParameters values;
    lastText = checkValues(values);
    return lastText.c_str();
}

// Makes the cone of the fields and fills the preview's buffers. Returns ""
// on success; otherwise the lines of the bad values, or cone-mesh's words
// for a cone that did not fit in memory (a line of no field: "<tab>words"),
// and the last good cone stays.
EMSCRIPTEN_KEEPALIVE const char* studioSet() {
    cone::ConeParameters values;
    lastText = checkValues(values);
    if (!lastText.empty()) {
        return lastText.c_str();
    }
    // cone-mesh's words, and what the page can hold: the largest cones fit
    // where the browser lets the memory grow to its maximum.
    const std::string outOfMemory =
        "\t" + cone::outOfMemoryFor(values) + " (the page's memory grows to " +
        std::to_string(emscripten_get_heap_max() >> 20) +
        " MiB at most, as the browser allows; the preview keeps its last cone)\n";
    // Made beside the last good cone; when both do not fit, the old one is
    // let go for a second try and made again if that fails too (it fitted
    // before), so the page always keeps a cone.
    auto made = tryMakeCone(values);
    if (!made && currentCone) {
        const cone::ConeParameters old = cone::coneParameters(*currentCone);
        currentCone.reset();
        made = tryMakeCone(values);
        if (!made) {
            currentCone = tryMakeCone(old);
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

// The current cone's sector count, the sectors field's or the max error's;
// 0 for none.
EMSCRIPTEN_KEEPALIVE int studioSectors() {
    return currentCone ? currentCone->getSectorCount() : 0;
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
        // An open shape shows its inside through the opening: every
        // triangle is drawn then, not only those facing the eye.
        if (currentCone && !cone::isClosedShape(currentCone->getShape())) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
    } else {
        // As the demo: the lines and points of the hidden side show too.
        setPolygonMode(mode == 1 ? PolygonMode::Line : PolygonMode::Point);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawingLines = mode == 1;
    if (preview.coneVao == 0 || preview.drawnIndexCount == 0) {
        return;
    }
    if (drawingLines && !preview.edgesInBuffer && currentCone) {
        // The buffers hold the current cone whenever drawnIndexCount is set.
        glBindVertexArray(preview.coneVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, preview.coneIbo);
        uploadTriangleIndices(currentCone->getIndices(), currentCone->getIndexCount());
        glBindVertexArray(0);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            preview.drawnIndexCount = 0;
            return;
        }
        preview.edgesInBuffer = true;
    }

    // The preview's buffers hold the last cone that was made, whose size
    // frames the view.
    static float size = 1.0f;
    static float middle[3] = {0.0f, 0.0f, 0.0f};
    if (currentCone) {
        const Cone& shown = *currentCone;
        size = std::fmax(2.0f * std::fmax(shown.getBaseRadius(), shown.getShape().topRadius),
                         shown.getHeight());
        axisMiddle(shown, middle);
    }
    const float distance = 2.2f * size * zoom;
    cone::Mat4 projection;
    perspective(projection, static_cast<float>(width) / static_cast<float>(height),
                distance * 0.01f, distance + 2.0f * size);
    // The view turns about the middle of the cone's axis, wherever the
    // origin sits on it.
    cone::Mat4 modelView;
    modelView.identity()
        .translate(-middle[0], -middle[1], -middle[2])
        .rotateY(yaw)
        .rotateX(pitch)
        .translate(0.0f, 0.0f, -distance);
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
    glBindTexture(GL_TEXTURE_2D, preview.gridTexture);
    glBindVertexArray(preview.coneVao);
    drawTriangles(static_cast<GLsizei>(preview.drawnIndexCount));
    glBindVertexArray(0);
}

// Writes the current cone to `path` in the program's memory file system,
// as cone-mesh --format FORMAT [--ascii] [--lines] [--tangents] [--groups]
// [--texture grid512.bmp] [--unit UNIT] writes it. "" on success, otherwise
// the export rules', the exporter's or the reader's words.
EMSCRIPTEN_KEEPALIVE const char* studioExport(const char* path, const char* format, int ascii,
                                              int lines, int groups, int textured,
                                              const char* unit) {
    lastText.clear();
    if (!currentCone) {
        lastText = "no cone";
        return lastText.c_str();
    }
    cone::ExportOptions options;
    cone::MeshFormat chosen = cone::MeshFormat::Ply;
    if (!cone::parseMeshFormat(format, chosen, lastText))
        return lastText.c_str();
    options.format = chosen;
    if (!cone::parseMeshUnit(unit, options.unit, lastText))
        return lastText.c_str();
    // The page's ticks stand beside every format: those a format does not
    // take (cone-mesh refuses them) do not apply there; its unit, 3MF's
    // alone, likewise.
    const auto takes = [&](cone::ExportOption option) {
        return cone::formatTakes(chosen, option);
    };
    if (!takes(cone::ExportOption::Unit))
        options.unit = cone::MeshUnit::FormatDefault;
    options.binary = ascii == 0 || !takes(cone::ExportOption::Ascii);
    options.lines = lines != 0 && takes(cone::ExportOption::Lines);
    // The cone holds tangents when the page's tick asked for them, as
    // cone-mesh's --tangents makes it; only glTF and PLY take them.
    // cone-mesh makes the others' cone without, which their headers tell.
    const bool withTangents = currentCone->getShape().tangents;
    options.tangents = withTangents && takes(cone::ExportOption::Tangents);
    // Groups are the one tick refused where the format has none, in the
    // export rule's words, as cone-mesh refuses --groups: a file asked for
    // by its parts that holds one mesh would pass for what it is not.
    options.groups = groups != 0;
    if (!cone::checkExportOptions(options, currentCone->getShape(), lastText)) {
        return lastText.c_str();
    }
    try {
        std::unique_ptr<Cone> withoutTangents;
        const Cone* exported = currentCone.get();
        if (withTangents && !options.tangents) {
            cone::ConeParameters values = cone::coneParameters(*currentCone);
            values.shape.tangents = false;
            withoutTangents = tryMakeCone(values);
            if (!withoutTangents) {
                throw std::bad_alloc();
            }
            exported = withoutTangents.get();
        }
        cone::Bmp bmp;
        cone::TextureImage texture;
        if (textured != 0 && takes(cone::ExportOption::Texture)) {
            if (!bmp.read(GRID_FILE)) {
                lastText =
                    "cannot read texture '" + std::string(GRID_FILE) + "': " + bmp.errorMessage();
                return lastText.c_str();
            }
            if (!textureOfBmp(bmp, GRID_FILE, texture, lastText)) {
                return lastText.c_str();
            }
            options.texture = &texture;
        }
        std::string error;
        cone::ExportSummary summary;
        lastLeftOut = 0;
        if (!cone::exportCone(*exported, path, options, summary, error)) {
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
