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
#include "studio/TriangleSteps.h"
#include "studio/TriangleStepsGl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
// Each cone made has the next number: what was made for a cone (the
// inspector's order of its vertices, their lines in the preview's buffer)
// holds the number of the cone it was made for.
unsigned int coneNumber = 0;
std::string lastText;         // what the last call that returns text returned
unsigned int lastLeftOut = 0; // triangles without area left out of the last download

// What the inspector asks the preview to show (studioInspect). While it is
// closed the preview is the whole cone with nothing over it.
struct Inspection {
    bool open = false;
    unsigned int step = 0; // the triangles drawn, the last of them marked
    bool normals = false;
    bool tangents = false;
    long long chosenVertex = -1;     // -1 for none
    unsigned int chosenTriangle = 0; // from 1; 0 for none
};
Inspection inspection;
VertexOrder vertexOrder;
unsigned int vertexOrderCone = 0;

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
    bool inspectorReady = false;      // the inspector's program exists
    unsigned int vertexLinesCone = 0; // the cone whose normal and tangent lines are in the buffer
};
PreviewObjects preview;
// The line mode's edges are two thirds of the index buffer and a third of a
// change's upload: they are put in only while the preview draws lines.
bool drawingLines = false;

// The last frame's matrices and drawing buffer, which the labels over the
// picture are placed by.
struct PreviewView {
    cone::Mat4 modelView;
    cone::Mat4 modelViewProjection;
    int width = 0;
    int height = 0;
};
PreviewView lastView;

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
    // Without it the preview shows the cone, but not the inspector's marks.
    preview.inspectorReady = createTriangleStepsGl();
    return uploadCone() ? 1 : 0;
}

// The edge of the cube that frames the cone in the preview: its diameter
// or its height, whichever is larger.
float frameSize(const Cone& cone) {
    return std::fmax(2.0f * std::fmax(cone.getBaseRadius(), cone.getShape().topRadius),
                     cone.getHeight());
}

// The current cone's vertices in the order its triangles name them, made
// once for each cone the inspector looks at. Without memory for it the
// inspector shows no vertex's lines or numbers of that cone, and the page
// works on.
const VertexOrder& currentVertexOrder() {
    if (vertexOrderCone != coneNumber) {
        try {
            vertexOrder.build(*currentCone);
        } catch (const std::bad_alloc&) {
            vertexOrder = VertexOrder();
        }
        vertexOrderCone = coneNumber;
    }
    return vertexOrder;
}

// The normal and tangent lines of the current cone into the inspector's
// buffer, once for each cone that shows them: a twelfth of the frame long.
void fillCurrentVertexLines() {
    if (preview.vertexLinesCone == coneNumber) {
        return;
    }
    const Cone& cone = *currentCone;
    const VertexOrder& order = currentVertexOrder();
    const float length = frameSize(cone) / 12.0f;
    // The vertex lines need as much memory as the cone's own buffer; without
    // it (here or in the GL) the preview draws none of this cone's rather
    // than fail it, and does not try again at every frame.
    try {
        if (!fillVertexLines(vertexLines(cone, order, VertexLine::Normal, length),
                             vertexLines(cone, order, VertexLine::Tangent, length))) {
            fillVertexLines({}, {});
        }
    } catch (const std::bad_alloc&) {
        fillVertexLines({}, {});
    }
    preview.vertexLinesCone = coneNumber;
}

// The triangles the preview draws: all of them, or the inspector's step.
unsigned int drawnTriangleCount() {
    const unsigned int all = preview.drawnIndexCount / 3;
    return inspection.open ? std::min(inspection.step, all) : all;
}

// A mark's points scale with the drawing buffer, so that they look the
// same at any pixel ratio.
float markPointSize(float perHeight) {
    return std::fmax(3.0f, perHeight * static_cast<float>(lastView.height) / 480.0f);
}

// What the inspector draws over the cone: the drawn vertices' normals and
// tangents, the current triangle (yellow: its face, its edges, its winding
// and its corners), and the rows chosen in its tables (magenta).
void drawInspection() {
    const Cone& cone = *currentCone;
    const cone::Mat4& matrix = lastView.modelViewProjection;
    const unsigned int step = drawnTriangleCount();
    if (inspection.normals || (inspection.tangents && cone.getTangents() != nullptr)) {
        fillCurrentVertexLines();
        drawVertexLines(matrix, currentVertexOrder().drawnCount(step), inspection.normals,
                        inspection.tangents);
    }
    const MarkColor current = {1.0f, 0.85f, 0.2f, 1.0f};
    const MarkColor chosen = {1.0f, 0.35f, 1.0f, 1.0f};
    const auto markTriangle = [&](unsigned int triangle, MarkColor color) {
        const TriangleMarks marks = triangleMarks(cone, triangle);
        drawMark(matrix, GL_TRIANGLES, marks.corners, {color.r, color.g, color.b, 0.35f});
        drawMark(matrix, GL_LINES, marks.lines, color);
        return marks.corners;
    };
    if (inspection.chosenTriangle > 0 && inspection.chosenTriangle <= cone.getTriangleCount()) {
        markTriangle(inspection.chosenTriangle, chosen);
    }
    if (step > 0) {
        drawMark(matrix, GL_POINTS, markTriangle(step, current), current, markPointSize(7.0f));
    }
    if (inspection.chosenVertex >= 0 && inspection.chosenVertex < cone.getVertexCount()) {
        const float* p = cone.getVertices() + 3 * inspection.chosenVertex;
        drawMark(matrix, GL_POINTS, {p[0], p[1], p[2]}, chosen, markPointSize(11.0f));
    }
}

// Where a point of the cone is in the last frame, in the drawing buffer's
// pixels from its top left; false when it is behind the eye or off the
// picture.
bool onPicture(const float* point, float (&at)[2]) {
    const cone::Mat4& m = lastView.modelViewProjection;
    float clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = m[row] * point[0] + m[4 + row] * point[1] + m[8 + row] * point[2] + m[12 + row];
    }
    if (!(clip[3] > 0.0f) || std::fabs(clip[0]) > clip[3] || std::fabs(clip[1]) > clip[3]) {
        return false;
    }
    at[0] = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(lastView.width);
    at[1] = (0.5f - clip[1] / clip[3] * 0.5f) * static_cast<float>(lastView.height);
    return true;
}

// Whether the vertex's normal points towards the eye in the last frame.
bool facesEye(const Cone& cone, unsigned int vertex) {
    const cone::Mat4& m = lastView.modelView;
    const float* p = cone.getVertices() + 3 * static_cast<std::size_t>(vertex);
    const float* n = cone.getNormals() + 3 * static_cast<std::size_t>(vertex);
    float facing = 0.0f;
    for (int row = 0; row < 3; ++row) {
        const float eyePosition =
            m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
        const float eyeNormal = m[row] * n[0] + m[4 + row] * n[1] + m[8 + row] * n[2];
        facing -= eyePosition * eyeNormal;
    }
    return facing > 0.0f;
}

// What a download of `format` is written with: cone-mesh's export options
// for the page's ticks, and whether the grid is its texture.
struct Download {
    cone::ExportOptions options;
    bool textured = false; // --texture grid512.bmp
};

// The download of `format` ("glb", "ply", ...) with the page's ticks; false
// with the export rule's words where cone-mesh would refuse it.
bool downloadOf(const char* format, int ascii, int lines, int groups, int textured,
                const char* unit, Download& download, std::string& error) {
    cone::ExportOptions& options = download.options;
    cone::MeshFormat chosen = cone::MeshFormat::Ply;
    if (!cone::parseMeshFormat(format, chosen, error) ||
        !cone::parseMeshUnit(unit, options.unit, error)) {
        return false;
    }
    options.format = chosen;
    // The page's ticks stand beside every format: those a format does not
    // take (cone-mesh refuses them) do not apply there; its unit, 3MF's
    // alone, likewise.
    const auto takes = [&](cone::ExportOption option) {
        return cone::formatTakes(chosen, option);
    };
    if (!takes(cone::ExportOption::Unit)) {
        options.unit = cone::MeshUnit::FormatDefault;
    }
    options.binary = ascii == 0 || !takes(cone::ExportOption::Ascii);
    options.lines = lines != 0 && takes(cone::ExportOption::Lines);
    // The cone holds tangents when the page's tick asked for them, as
    // cone-mesh's --tangents makes it; only glTF and PLY take them.
    // cone-mesh makes the others' cone without, which their headers tell.
    options.tangents = currentCone->getShape().tangents && takes(cone::ExportOption::Tangents);
    // Groups are the one tick refused where the format has none, in the
    // export rule's words, as cone-mesh refuses --groups: a file asked for
    // by its parts that holds one mesh would pass for what it is not.
    options.groups = groups != 0;
    download.textured = textured != 0 && takes(cone::ExportOption::Texture);
    return cone::checkExportOptions(options, currentCone->getShape(), error);
}

// The values of the cone a download writes: the current cone's, with
// tangents where its format takes them.
cone::ConeParameters downloadValues(const Download& download) {
    cone::ConeParameters values = cone::coneParameters(*currentCone);
    values.shape.tangents = download.options.tangents;
    return values;
}

// A word as a POSIX shell reads it back: as it is when it holds nothing
// the shell gives a meaning, else in single quotes.
std::string shellWord(const std::string& word) {
    const bool plain = !word.empty() &&
                       word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789_./,:=+-") == std::string::npos;
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// cone-mesh's command line for the file of `values` and `download`, written
// to `output` (whose extension names the format): each field off its
// default as its option, by the rows of the table of cone fields, as
// cone-mesh reads them (a switch by its name alone, the shading as --flat
// or --smooth), then the export options.
std::string coneMeshCommand(const cone::ConeParameters& values, const Download& download,
                            const std::string& output) {
    std::string command = "cone-mesh";
    for (std::size_t i = 0; i < cone::coneFieldCount(); ++i) {
        const cone::ConeField& row = cone::coneFields()[i];
        if (cone::isDefaultField(row, values)) {
            continue;
        }
        const std::string text = cone::coneFieldText(row, values);
        if (row.kind == cone::ConeFieldKind::Switch) {
            command += std::string(" --") + row.name;
        } else if (row.kind == cone::ConeFieldKind::Shading) {
            command += " --" + text;
        } else {
            command += std::string(" --") + row.name + " " + shellWord(text);
        }
    }
    const cone::ExportOptions& options = download.options;
    if (!options.binary) {
        command += " --ascii";
    }
    if (options.lines) {
        command += " --lines";
    }
    if (options.groups) {
        command += " --groups";
    }
    if (options.unit != cone::MeshUnit::FormatDefault) {
        command += std::string(" --unit ") + cone::meshUnitName(options.unit);
    }
    if (options.welding == cone::Welding::Exact) {
        command += " --exact";
    } else if (options.welding == cone::Welding::Welded) {
        command += " --weld";
    }
    if (download.textured) {
        command += std::string(" --texture ") + GRID_FILE;
    }
    return command + " " + shellWord(output);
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
    forgetTriangleStepsGl();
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
    ++coneNumber;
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

// What the inspector shows in the preview from the next frame on: open or
// not, the step (the triangles drawn, at most all), the normals' and the
// tangents' lines, the vertex and the triangle chosen in its tables (-1 and
// 0 for none; others beyond the cone count as none).
EMSCRIPTEN_KEEPALIVE void studioInspect(int open, int step, int normals, int tangents,
                                        int chosenVertex, int chosenTriangle) {
    const unsigned int triangles = currentCone ? currentCone->getTriangleCount() : 0;
    const unsigned int vertices = currentCone ? currentCone->getVertexCount() : 0;
    inspection.open = open != 0;
    inspection.step = std::min(static_cast<unsigned int>(std::max(step, 0)), triangles);
    inspection.normals = normals != 0;
    inspection.tangents = tangents != 0;
    inspection.chosenVertex =
        chosenVertex >= 0 && static_cast<unsigned int>(chosenVertex) < vertices ? chosenVertex : -1;
    inspection.chosenTriangle =
        chosenTriangle > 0 && static_cast<unsigned int>(chosenTriangle) <= triangles
            ? static_cast<unsigned int>(chosenTriangle)
            : 0;
}

// Step `step` in words (TriangleSteps.h), at most the last.
EMSCRIPTEN_KEEPALIVE const char* studioStepInfo(int step) {
    lastText.clear();
    if (currentCone) {
        const unsigned int last = currentCone->getTriangleCount();
        lastText =
            stepInfo(*currentCone, std::min(static_cast<unsigned int>(std::max(step, 0)), last));
    }
    return lastText.c_str();
}

// The rows of the vertex table from vertex `first` (from 0) and of the
// triangle table from triangle `first` (from 1), `count` at most, a line
// each, as the ASCII PLY lists them (TriangleSteps.h).
EMSCRIPTEN_KEEPALIVE const char* studioVertexRows(int first, int count) {
    lastText.clear();
    const unsigned int end = currentCone ? currentCone->getVertexCount() : 0;
    for (long long v = std::max(first, 0);
         v < static_cast<long long>(end) && v < static_cast<long long>(first) + count; ++v) {
        lastText += vertexRow(*currentCone, static_cast<unsigned int>(v)) + "\n";
    }
    return lastText.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* studioTriangleRows(int first, int count) {
    lastText.clear();
    const unsigned int last = currentCone ? currentCone->getTriangleCount() : 0;
    for (long long t = std::max(first, 1);
         t <= static_cast<long long>(last) && t < static_cast<long long>(first) + count; ++t) {
        lastText += triangleRow(*currentCone, static_cast<unsigned int>(t)) + "\n";
    }
    return lastText.c_str();
}

// Where the last frame put the current triangle's corner numbers, in the
// drawing buffer's pixels from its top left: x and y for each corner, -1
// for a corner off the picture or when no triangle is current.
EMSCRIPTEN_KEEPALIVE const float* studioCornerPoints() {
    static float corners[6];
    std::fill(std::begin(corners), std::end(corners), -1.0f);
    const unsigned int step = drawnTriangleCount();
    if (currentCone && inspection.open && step > 0 && lastView.width > 0) {
        for (int corner = 0; corner < 3; ++corner) {
            float point[3];
            float at[2];
            cornerLabelPoint(*currentCone, step, corner, point);
            if (onPicture(point, at)) {
                corners[2 * corner] = at[0];
                corners[2 * corner + 1] = at[1];
            }
        }
    }
    return corners;
}

// The drawn vertices that face the eye on the last frame's picture, for
// their numbers over it: their count (counted no further than one past
// `limit`: a frame of a large cone need not look at every vertex), how
// many follow (none past the limit), then each one's number and its x and
// y in the drawing buffer's pixels from its top left. A vertex number is
// exact in a float: there are at most 2^24.
EMSCRIPTEN_KEEPALIVE const float* studioVertexLabels(int limit) {
    static std::vector<float> labels;
    labels.assign(2, 0.0f);
    if (!currentCone || lastView.width <= 0) {
        return labels.data();
    }
    const Cone& cone = *currentCone;
    const VertexOrder& order = currentVertexOrder();
    const std::size_t drawn = order.drawnCount(drawnTriangleCount());
    const std::size_t most = static_cast<std::size_t>(std::max(limit, 0));
    std::size_t facing = 0;
    for (std::size_t i = 0; i < drawn && facing <= most; ++i) {
        const unsigned int v = order.vertices()[i];
        float at[2];
        if (!facesEye(cone, v) ||
            !onPicture(cone.getVertices() + 3 * static_cast<std::size_t>(v), at)) {
            continue;
        }
        if (++facing <= most) {
            labels.insert(labels.end(), {static_cast<float>(v), at[0], at[1]});
        }
    }
    if (facing > most) {
        labels.resize(2);
    }
    labels[0] = static_cast<float>(facing);
    labels[1] = static_cast<float>((labels.size() - 2) / 3);
    return labels.data();
}

// The current cone's texture coordinates and triangles, for the page to
// draw in the texture's square: the vertex count, the triangle count, and
// the addresses of the (s, t) pairs and of the index list in the
// program's memory. Valid until the next cone.
EMSCRIPTEN_KEEPALIVE const unsigned int* studioTexCoords() {
    static unsigned int arrays[4];
    const Cone* cone = currentCone.get();
    arrays[0] = cone ? cone->getVertexCount() : 0;
    arrays[1] = cone ? cone->getTriangleCount() : 0;
    arrays[2] =
        cone ? static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(cone->getTexCoords()))
             : 0;
    arrays[3] =
        cone ? static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(cone->getIndices())) : 0;
    return arrays;
}

// One frame of the preview: the cone turned by yaw then pitch (degrees), seen
// from `zoom` times a distance that frames it; mode 0 fill, 1 lines, 2 points.
// While the inspector is open, its step's triangles and its marks.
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
        // An open shape shows its inside through the opening, and so does
        // a closed one of which the inspector draws some triangles only:
        // every triangle is drawn then, not only those facing the eye.
        if (currentCone && (!cone::isClosedShape(currentCone->getShape()) ||
                            drawnTriangleCount() < preview.drawnIndexCount / 3)) {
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
        size = frameSize(*currentCone);
        axisMiddle(*currentCone, middle);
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
    lastView = {modelView, modelViewProjection, width, height};

    glUseProgram(lightingProgram);
    glUniformMatrix4fv(uniformMatrixModelView, 1, GL_FALSE, modelView.data());
    glUniformMatrix4fv(uniformMatrixModelViewProjection, 1, GL_FALSE, modelViewProjection.data());
    glUniformMatrix4fv(uniformMatrixNormal, 1, GL_FALSE, normalMatrix.data());
    glUniform1i(uniformTextureUsed, textured ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, preview.gridTexture);
    glBindVertexArray(preview.coneVao);
    drawTriangles(static_cast<GLsizei>(3 * drawnTriangleCount()),
                  static_cast<GLsizei>(preview.drawnIndexCount));
    glBindVertexArray(0);
    if (inspection.open && currentCone && preview.inspectorReady) {
        drawInspection();
    }
}

// Writes the current cone to `path` in the program's memory file system,
// as cone-mesh writes it with the options of downloadOf (the command that
// studioCommand gives). "" on success, otherwise the export rules', the
// exporter's or the reader's words.
EMSCRIPTEN_KEEPALIVE const char* studioExport(const char* path, const char* format, int ascii,
                                              int lines, int groups, int textured,
                                              const char* unit) {
    lastText.clear();
    if (!currentCone) {
        lastText = "no cone";
        return lastText.c_str();
    }
    Download download;
    if (!downloadOf(format, ascii, lines, groups, textured, unit, download, lastText)) {
        return lastText.c_str();
    }
    cone::ExportOptions& options = download.options;
    try {
        // The cone holds tangents when the page's tick asked for them;
        // cone-mesh makes the cone of a format without them without.
        std::unique_ptr<Cone> withoutTangents;
        const Cone* exported = currentCone.get();
        if (currentCone->getShape().tangents && !options.tangents) {
            withoutTangents = tryMakeCone(downloadValues(download));
            if (!withoutTangents) {
                throw std::bad_alloc();
            }
            exported = withoutTangents.get();
        }
        cone::Bmp bmp;
        cone::TextureImage texture;
        if (download.textured) {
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

// The cone-mesh command that writes the file of studioExport with the same
// arguments, named `output`: "cone-mesh [options] OUTPUT", or "<tab>words"
// with the export rule's words for a download that is refused.
EMSCRIPTEN_KEEPALIVE const char* studioCommand(const char* output, const char* format, int ascii,
                                               int lines, int groups, int textured,
                                               const char* unit) {
    lastText.clear();
    if (!currentCone) {
        return lastText.c_str();
    }
    Download download;
    std::string error;
    lastText = downloadOf(format, ascii, lines, groups, textured, unit, download, error)
                   ? coneMeshCommand(downloadValues(download), download, output)
                   : "\t" + error;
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
