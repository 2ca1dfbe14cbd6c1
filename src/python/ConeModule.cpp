// The `cone` Python module: the generator and the exporter from Python
// (src/python/cone.pyi is its interface).
//
// Cone()'s arguments are the rows of the library's table of cone fields
// (<cone/geometry/ConeFields.h>), as cone-mesh's options are: each value is
// turned into the text cone-mesh would be given, read by the row and
// checked with the rest, so that Python takes and refuses what cone-mesh
// does, in its words (ValueError). A new row is a new argument here too.
//
// A Cone never changes once made, so its arrays are numpy views of the
// cone's own memory, read-only, each holding the Python object alive.
#include <cone/geometry/Cone.h>
#include <cone/geometry/ConeFields.h>
#include <cone/geometry/ConeMeasure.h>
#include <cone/image/Bmp.h>
#include <cone/math/detail/FloatText.h>
#include <cone/meshfile/ConeExport.h>
#include <cone/meshfile/ExportOptions.h>

#include "cone-mesh/Texture.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef CONE_VERSION
#define CONE_VERSION "unknown"
#endif

namespace py = pybind11;

namespace {

using cone::ConeField;
using cone::ConeParameters;
using Kind = cone::ConeFieldKind;

static_assert(sizeof(unsigned int) == sizeof(std::uint32_t), "the indices are uint32 views");

// Raises `type` with `message`, decoded as the file system's bytes are, so
// that a path that is no UTF-8 still reaches the message.
[[noreturn]] void raise(PyObject* type, const std::string& message) {
    PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()),
                                          "surrogateescape");
    if (text != nullptr) {
        PyErr_SetObject(type, text);
        Py_DECREF(text);
    }
    throw py::error_already_set();
}

std::string typeName(py::handle value) {
    return Py_TYPE(value.ptr())->tp_name;
}

// A new reference from the C API, or the Python error it set.
py::object owned(PyObject* result) {
    if (result == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// --- The arguments ----------------------------------------------------------------

// One argument of Cone(): a row of the table, or the up row's direction.
struct Argument {
    std::string name;
    const ConeField* field;
    bool direction;   // the up row's three numbers, apart from its axis word
    bool keywordOnly; // the shape's fields (and the direction) follow a '*'
};

// The rows' names in Python: '-' as '_', the shading as the bool `smooth`.
std::string pythonName(const ConeField& field) {
    if (field.kind == Kind::Shading)
        return "smooth";
    std::string name = field.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The six-value constructor's own rows: the values every cone has.
bool positional(const ConeField& field) {
    return !field.shape && field.kind != Kind::Tolerance;
}

// The values every cone has (radius, height, the counts, the shading, up)
// first, in the rows' order, as the six-value constructor takes them; then
// the others (the max error, the shape's), keyword-only, the direction
// after the origin where the report and the files say it.
std::vector<Argument> makeArguments() {
    std::vector<Argument> arguments;
    const ConeField* fields = cone::coneFields();
    const std::size_t count = cone::coneFieldCount();
    const ConeField* up = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (positional(fields[i]))
            arguments.push_back({pythonName(fields[i]), &fields[i], false, false});
        if (fields[i].kind == Kind::Up)
            up = &fields[i];
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!positional(fields[i]))
            arguments.push_back({pythonName(fields[i]), &fields[i], false, true});
        if (fields[i].kind == Kind::Origin && up != nullptr)
            arguments.push_back({"direction", up, true, true});
    }
    return arguments;
}

const std::vector<Argument>& arguments() {
    static const std::vector<Argument> all = makeArguments();
    return all;
}

std::size_t rowIndex(const ConeField& field) {
    return static_cast<std::size_t>(&field - cone::coneFields());
}

// --- Python values as the rows' text ---------------------------------------------

[[noreturn]] void wrongType(const Argument& argument, const char* wanted, py::handle value) {
    raise(PyExc_TypeError,
          "Cone() argument '" + argument.name + "' must be " + wanted + ", not " + typeName(value));
}

bool isBool(py::handle value) {
    return PyBool_Check(value.ptr()) || typeName(value) == "numpy.bool_";
}

// The shortest text of the float the double rounds to, as the files write
// it; a finite double beyond a float (or one that would round to 0) keeps
// its own shortest text, which the row then refuses as out of a float's
// range, as cone-mesh would.
std::string floatText(double value) {
    const bool beyondFloat =
        std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX);
    if (beyondFloat || (value != 0.0 && static_cast<float>(value) == 0.0f)) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    char text[cone::detail::MAX_FLOAT_TEXT];
    return std::string(text, cone::detail::writeFloat(text, static_cast<float>(value)));
}

// An int (any integer type: numpy's too) in decimal, a float as floatText.
// `wanted` says what the argument takes.
std::string numberText(const Argument& argument, py::handle value,
                       const char* wanted = "a number") {
    if (isBool(value))
        wrongType(argument, wanted, value);
    if (PyIndex_Check(value.ptr()))
        return py::str(owned(PyNumber_Index(value.ptr())));
    const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
    if (number == nullptr || number->nb_float == nullptr)
        wrongType(argument, wanted, value);
    const double converted = PyFloat_AsDouble(value.ptr());
    if (converted == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    return floatText(converted);
}

std::string countText(const Argument& argument, py::handle value) {
    if (isBool(value) || !PyIndex_Check(value.ptr()))
        wrongType(argument, "an int", value);
    return py::str(owned(PyNumber_Index(value.ptr())));
}

bool boolOf(const Argument& argument, py::handle value) {
    if (!isBool(value))
        wrongType(argument, "a bool", value);
    return PyObject_IsTrue(value.ptr()) == 1;
}

std::string wordText(const Argument& argument, py::handle value) {
    if (!PyUnicode_Check(value.ptr()))
        wrongType(argument, "a str", value);
    return value.cast<std::string>();
}

// "X,Y,Z" from any sequence; one of another length is the row's to refuse.
std::string directionText(const Argument& argument, py::handle value) {
    if (PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) ||
        !PySequence_Check(value.ptr()))
        wrongType(argument, "None or a sequence of three numbers", value);
    const py::sequence numbers = py::reinterpret_borrow<py::sequence>(value);
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i > 0 ? "," : "") + numberText(argument, numbers[i], "three numbers");
    return text;
}

// The text cone-mesh's option of the row would be given for `value`.
std::string argumentText(const Argument& argument, py::handle value) {
    if (argument.direction)
        return directionText(argument, value);
    switch (argument.field->kind) {
    case Kind::Number:
        return numberText(argument, value);
    case Kind::Count:
        return countText(argument, value);
    case Kind::Shading:
        return boolOf(argument, value) ? "smooth" : "flat";
    case Kind::Switch:
        return boolOf(argument, value) ? "1" : "0";
    case Kind::Tolerance:
        return numberText(argument, value, "None or a number");
    case Kind::Up:
    case Kind::Caps:
    case Kind::Origin:
    case Kind::Fit:
        return wordText(argument, value);
    }
    return std::string();
}

// --- Values as Python gives them back ---------------------------------------------

py::object floatOfText(const std::string& text) {
    return owned(PyFloat_FromString(py::str(text).ptr()));
}

bool hasDirection(const ConeParameters& p) {
    const float* d = p.shape.direction;
    return d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f;
}

// The direction's numbers as the up row writes them, or None.
py::object directionOf(const ConeField& up, const ConeParameters& p) {
    if (!hasDirection(p))
        return py::none();
    const std::string text = cone::coneFieldText(up, p);
    py::list numbers;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); start <= text.size(); comma = text.find(',', start)) {
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        numbers.append(floatOfText(text.substr(start, end - start)));
        start = end + 1;
    }
    return py::tuple(numbers);
}

// The argument's value in `p` in its Python type; a number is the float its
// shortest text reads as in Python, so that radius=0.1 gives 0.1 back.
py::object valueOf(const Argument& argument, const ConeParameters& p) {
    if (argument.direction)
        return directionOf(*argument.field, p);
    ConeParameters copy = p;
    switch (argument.field->kind) {
    case Kind::Number:
        return floatOfText(cone::coneFieldText(*argument.field, p));
    case Kind::Count:
        return py::int_(*argument.field->count(copy));
    case Kind::Shading:
    case Kind::Switch:
        return py::bool_(*argument.field->flag(copy));
    case Kind::Up:
        // The axis word: the direction, which overrides it, is its own argument.
        std::fill(std::begin(copy.shape.direction), std::end(copy.shape.direction), 0.0f);
        return py::str(cone::coneFieldText(*argument.field, copy));
    case Kind::Caps:
    case Kind::Origin:
    case Kind::Fit:
        return py::str(cone::coneFieldText(*argument.field, p));
    case Kind::Tolerance:
        return cone::isDefaultField(*argument.field, p)
                   ? py::none()
                   : floatOfText(cone::coneFieldText(*argument.field, p));
    }
    return py::none();
}

// --- Reading a call -----------------------------------------------------------------

// The call's values, one a slot of arguments(), empty for one not given.
std::vector<py::object> collectCall(const py::args& args, const py::kwargs& kwargs) {
    const std::vector<Argument>& all = arguments();
    std::vector<py::object> given(all.size());
    const std::size_t positional = static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [](const Argument& a) { return !a.keywordOnly; }));
    if (args.size() > positional)
        raise(PyExc_TypeError, "Cone() takes at most " + std::to_string(positional) +
                                   " positional arguments (" + std::to_string(args.size()) +
                                   " given)");
    for (std::size_t i = 0; i < args.size(); ++i)
        given[i] = py::reinterpret_borrow<py::object>(args[i]);
    for (const auto& [key, value] : kwargs) {
        const std::string name = py::str(key);
        const auto found = std::find_if(all.begin(), all.end(),
                                        [&name](const Argument& a) { return a.name == name; });
        if (found == all.end())
            raise(PyExc_TypeError, "Cone() got an unexpected keyword argument '" + name + "'");
        py::object& slot = given[static_cast<std::size_t>(found - all.begin())];
        if (slot)
            raise(PyExc_TypeError, "Cone() got multiple values for argument '" + name + "'");
        slot = py::reinterpret_borrow<py::object>(value);
    }
    return given;
}

// None for the direction or the max error is the argument left out.
bool leftOut(const Argument& argument, py::handle value) {
    return value.is_none() && (argument.direction || argument.field->kind == Kind::Tolerance);
}

// The call's values read by their rows in the rows' order (the up row's
// axis word before its direction, which thus wins) and checked together,
// as cone-mesh checks its command line: an argument given is one whose
// text the checks see, so that sectors and max_error both given are
// refused. The sector count is then the one the cone gets, the max error's
// when it has one.
ConeParameters readCall(const py::args& args, const py::kwargs& kwargs) {
    const std::vector<Argument>& all = arguments();
    const std::vector<py::object> given = collectCall(args, kwargs);
    std::vector<std::size_t> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&all](std::size_t a, std::size_t b) {
        return std::make_pair(rowIndex(*all[a].field), all[a].direction) <
               std::make_pair(rowIndex(*all[b].field), all[b].direction);
    });
    ConeParameters p;
    std::vector<std::string> texts(cone::coneFieldCount());
    std::string message;
    for (const std::size_t i : order) {
        if (!given[i] || leftOut(all[i], given[i]))
            continue;
        const std::string text = argumentText(all[i], given[i]);
        if (!cone::readConeField(*all[i].field, text, p, message))
            raise(PyExc_ValueError, message);
        texts[rowIndex(*all[i].field)] = text;
    }
    if (!cone::checkConeParameters(p, message, texts.data()))
        raise(PyExc_ValueError, message);
    p.sectors = cone::coneSectorCount(p);
    return p;
}

// --- The Cone -------------------------------------------------------------------------

struct PyCone {
    ConeParameters parameters;
    cone::Cone cone;
    // Measured on first use: most cones are never asked.
    std::optional<cone::ConeMeasure> measure;
};

PyCone makePyCone(const py::args& args, const py::kwargs& kwargs) {
    const ConeParameters p = readCall(args, kwargs);
    std::optional<cone::Cone> made;
    {
        const py::gil_scoped_release unlocked;
        made.emplace(cone::makeCone(p));
    }
    // Without memory for the mesh asked for, the cone holds a small one of
    // its own instead.
    if (!cone::isConeOf(*made, p))
        raise(PyExc_MemoryError, cone::outOfMemoryFor(p));
    return PyCone{p, std::move(*made), std::nullopt};
}

const cone::ConeMeasure& measureOf(PyCone& self) {
    if (!self.measure) {
        cone::ConeMeasure measure;
        {
            const py::gil_scoped_release unlocked;
            measure = cone::measureCone(self.cone);
        }
        self.measure = measure;
    }
    return *self.measure;
}

// A read-only rows x columns view of `data`, which `owner` keeps alive.
template <typename T>
py::object view(py::handle owner, const T* data, std::size_t rows, std::size_t columns) {
    const auto size = static_cast<py::ssize_t>(sizeof(T));
    py::array_t<T> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)},
                         {static_cast<py::ssize_t>(columns) * size, size}, data, owner);
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return std::move(array);
}

const PyCone& coneOf(py::handle self) {
    return self.cast<const PyCone&>();
}

py::dict countsOf(const PyCone& self) {
    const cone::Cone& c = self.cone;
    py::dict counts;
    counts["vertices"] = c.getVertexCount();
    counts["triangles"] = c.getTriangleCount();
    counts["indices"] = c.getIndexCount();
    counts["line_indices"] = c.getLineIndexCount();
    return counts;
}

py::list partsOf(const PyCone& self) {
    py::list parts;
    for (int i = 0; i < cone::CONE_PART_COUNT; ++i) {
        const auto part = static_cast<cone::ConePart>(i);
        const cone::ConeIndexRange range = self.cone.getPartRange(part);
        if (range.count == 0)
            continue;
        py::dict entry;
        entry["name"] = cone::conePartName(part);
        entry["start"] = range.first;
        entry["count"] = range.count;
        parts.append(entry);
    }
    return parts;
}

py::tuple boundsOf(PyCone& self) {
    const cone::ConeMeasure& m = measureOf(self);
    return py::make_tuple(py::make_tuple(m.minimum[0], m.minimum[1], m.minimum[2]),
                          py::make_tuple(m.maximum[0], m.maximum[1], m.maximum[2]));
}

// --- Export --------------------------------------------------------------------------

// A path as the file system's bytes: str (its surrogate escapes undone),
// bytes or any os.PathLike.
std::string pathBytes(py::handle path) {
    const py::module_ os = py::module_::import("os");
    return os.attr("fsencode")(path).cast<std::string>();
}

std::optional<bool> strictBool(const char* name, py::handle value, bool noneAllowed) {
    if (noneAllowed && value.is_none())
        return std::nullopt;
    if (!isBool(value))
        raise(PyExc_TypeError, std::string("export() argument '") + name + "' must be a bool" +
                                   (noneAllowed ? " or None" : "") + ", not " + typeName(value));
    return PyObject_IsTrue(value.ptr()) == 1;
}

cone::MeshFormat formatOf(const std::string& path, py::handle format) {
    cone::MeshFormat chosen = cone::MeshFormat::Ply;
    std::string error;
    if (!format.is_none()) {
        if (!PyUnicode_Check(format.ptr()))
            raise(PyExc_TypeError,
                  "export() argument 'format' must be a str or None, not " + typeName(format));
        if (!cone::parseMeshFormat(format.cast<std::string>(), chosen, error))
            raise(PyExc_ValueError, error);
    } else if (path == "-") {
        raise(PyExc_ValueError, "standard output ('-') needs a format");
    } else if (!cone::meshFormatFromPath(path, chosen, error)) {
        raise(PyExc_ValueError, error + ": give a format");
    }
    return chosen;
}

// What an export call asks for, with the texture's image once read.
struct ExportCall {
    std::string path;
    cone::ExportOptions options;
    std::string texture; // a BMP file, empty for none
    cone::Bmp bmp;
    cone::TextureImage image;
};

// The BMP read as cone-mesh reads it: a file that cannot be read is an
// OSError, an image that makes no texture a ValueError, in cone-mesh's words.
void readTexture(ExportCall& call) {
    if (!call.bmp.read(call.texture.c_str()))
        raise(PyExc_OSError,
              "cannot read texture '" + call.texture + "': " + call.bmp.errorMessage());
    std::string message;
    if (!textureOfBmp(call.bmp, call.texture, call.image, message))
        raise(PyExc_ValueError, message);
}

void exportTo(const PyCone& self, py::handle path, py::handle format, py::handle ascii,
              py::handle lines, py::handle weld, py::handle tangents, py::handle groups,
              py::handle texture, py::handle unit) {
    ExportCall call;
    call.path = pathBytes(path);
    cone::ExportOptions& options = call.options;
    options.format = formatOf(call.path, format);
    options.binary = !*strictBool("ascii", ascii, false);
    options.lines = *strictBool("lines", lines, false);
    const std::optional<bool> welded = strictBool("weld", weld, true);
    options.welding = !welded ? cone::Welding::FormatDefault
                              : (*welded ? cone::Welding::Welded : cone::Welding::Exact);
    options.tangents = *strictBool("tangents", tangents, false);
    options.groups = *strictBool("groups", groups, false);
    if (!unit.is_none()) {
        if (!PyUnicode_Check(unit.ptr()))
            raise(PyExc_TypeError,
                  "export() argument 'unit' must be a str or None, not " + typeName(unit));
        std::string error;
        if (!cone::parseMeshUnit(unit.cast<std::string>(), options.unit, error))
            raise(PyExc_ValueError, error);
    }
    if (!texture.is_none()) {
        call.texture = pathBytes(texture);
        options.texture = &call.image;
    }
    std::string error;
    if (!cone::checkExportOptions(options, self.cone.getShape(), error))
        raise(PyExc_ValueError, error);
    if (options.tangents && !self.cone.getShape().tangents)
        raise(PyExc_ValueError, "tangents need a cone made with tangents=True");
    if (options.texture != nullptr)
        readTexture(call);
    if (call.path == "-") {
        // The file goes to the process's standard output: what Python holds
        // for it goes first.
        const py::module_ sys = py::module_::import("sys");
        if (!sys.attr("stdout").is_none())
            sys.attr("stdout").attr("flush")();
    }
    bool written = false;
    {
        const py::gil_scoped_release unlocked;
        written = cone::exportCone(self.cone, call.path.c_str(), options, error);
    }
    if (!written)
        raise(PyExc_OSError, error);
}

// --- Docstrings ----------------------------------------------------------------------

// A row's help, its later lines indented under the first.
std::string indentedHelp(const char* help, const std::string& indent) {
    std::string text;
    for (const char* c = help; *c != '\0'; ++c)
        text += *c == '\n' ? "\n" + indent : std::string(1, *c);
    return text;
}

// "radius=1.0, ..., up='y', *, top_radius=0.0, ...": the defaults are the
// table's text of ConeParameters() in their Python types.
std::string signatureText() {
    std::string text;
    bool star = false;
    for (const Argument& argument : arguments()) {
        if (argument.keywordOnly && !star) {
            text += "*, ";
            star = true;
        }
        text += argument.name + "=" +
                py::repr(valueOf(argument, ConeParameters())).cast<std::string>() + ", ";
    }
    return text.substr(0, text.size() - 2);
}

std::string argumentHelp(const Argument& argument) {
    const std::string indent(8, ' ');
    const std::string help = indentedHelp(argument.field->help, indent);
    if (argument.direction)
        return help + "\n" + indent + "(here three numbers (x, y, z); it wins over up)";
    if (argument.field->kind == Kind::Up)
        return help + "\n" + indent +
               "(here an axis word, 'x', 'y' or 'z'; three numbers are direction)";
    if (argument.field->kind == Kind::Shading)
        return help + " (True smooth, False flat)";
    return help;
}

std::string classDoc() {
    std::string doc = "Cone(" + signatureText() +
                      ")\n--\n\n"
                      "A cone mesh, immutable: a changed cone is a new one.\n\n"
                      "Refused values raise ValueError with cone-mesh's words, values of\n"
                      "the wrong type TypeError.\n\nArguments:\n";
    for (const Argument& argument : arguments()) {
        doc += "    " + argument.name + " (default " +
               py::repr(valueOf(argument, ConeParameters())).cast<std::string>() + "):\n" +
               "        " + argumentHelp(argument) + "\n";
    }
    return doc;
}

const char* const EXPORT_DOC =
    "export(self, path, format=None, ascii=False, lines=False, weld=None, tangents=False, "
    "groups=False, texture=None, unit=None)\n--\n\n"
    "Writes the cone as a mesh file, the bytes cone-mesh writes for the same options.\n\n"
    "path: a str or os.PathLike; \"-\" is standard output (which needs a format).\n"
    "format: \"obj\", \"ply\", \"stl\", \"glb\", \"gltf\" or \"3mf\"; None takes it from the\n"
    "    path's extension. 3MF holds closed solids: an open shape raises ValueError.\n"
    "ascii: text PLY or STL instead of binary.\n"
    "lines: the line segments outlining the side too (OBJ, PLY, glTF).\n"
    "weld: None the format's own form (STL and 3MF welded, the others exact); True\n"
    "    each point once and no triangle without area (OBJ, STL, 3MF); False the\n"
    "    cone's own vertices and triangles.\n"
    "tangents: each vertex's tangent (PLY, glTF); the cone must be made with\n"
    "    tangents=True.\n"
    "groups: one group of triangles per part (OBJ, glTF).\n"
    "texture: a BMP file (8, 24 or 32 bits per pixel) as the base colour texture\n"
    "    (glTF).\n"
    "unit: \"micron\", \"millimeter\", \"centimeter\", \"inch\", \"foot\" or \"meter\"\n"
    "    (3MF); None is 3MF's millimetre.\n\n"
    "An option the format does not take raises ValueError; a file that cannot be\n"
    "written (or a texture not read) OSError, naming the path and the reason, the\n"
    "target left as it was.";

// --- The module ----------------------------------------------------------------------

// A read-only numpy view of the cone's memory, the same memory on every
// access, which keeps the cone alive: `rows` of `width` from `data`, None
// where the cone has no such array.
template <typename Data, typename Rows>
void defineArray(py::class_<PyCone>& cls, const char* name, std::size_t width, Data data, Rows rows,
                 const char* doc) {
    cls.def_property_readonly(
        name,
        [=](py::handle self) -> py::object {
            const cone::Cone& c = coneOf(self).cone;
            const auto* values = data(c);
            return values == nullptr ? py::none() : view(self, values, rows(c), width);
        },
        doc);
}

void defineArrays(py::class_<PyCone>& cls) {
    using Cone = cone::Cone;
    const auto vertices = [](const Cone& c) -> std::size_t { return c.getVertexCount(); };
    defineArray(
        cls, "positions", 3, [](const Cone& c) { return c.getVertices(); }, vertices,
        "The vertices' positions, (n, 3) float32.");
    defineArray(
        cls, "normals", 3, [](const Cone& c) { return c.getNormals(); }, vertices,
        "The vertices' unit normals, (n, 3) float32.");
    defineArray(
        cls, "texcoords", 2, [](const Cone& c) { return c.getTexCoords(); }, vertices,
        "The vertices' texture coordinates (s, t), (n, 2) float32.");
    defineArray(
        cls, "tangents", 4, [](const Cone& c) { return c.getTangents(); }, vertices,
        "The vertices' tangents (x, y, z, w), (n, 4) float32; None unless made with\n"
        "tangents=True.");
    defineArray(
        cls, "interleaved", 8, [](const Cone& c) { return c.getInterleavedVertices(); }, vertices,
        "Each vertex's position, normal and texture coordinate in one row, (n, 8)\n"
        "float32: the 32-byte records a vertex buffer takes.");
    defineArray(
        cls, "triangles", 3, [](const Cone& c) { return c.getIndices(); },
        [](const Cone& c) -> std::size_t { return c.getTriangleCount(); },
        "The triangles' vertex indices, counter-clockwise seen from outside, (m, 3)\n"
        "uint32, in the parts' order (see parts).");
    defineArray(
        cls, "lines", 2, [](const Cone& c) { return c.getLineIndices(); },
        [](const Cone& c) -> std::size_t { return c.getLineIndexCount() / 2; },
        "The line segments outlining the side, (k, 2) uint32.");
}

// One attribute per argument, but where the name is already an array's
// (tangents: the array is there or None).
void defineValues(py::class_<PyCone>& cls) {
    for (const Argument& argument : arguments()) {
        if (py::hasattr(cls, argument.name.c_str()))
            continue;
        const Argument* a = &argument;
        cls.def_property_readonly(
            argument.name.c_str(), [a](const PyCone& self) { return valueOf(*a, self.parameters); },
            "The value the cone was made from (see Cone).");
    }
}

void defineMeasures(py::class_<PyCone>& cls) {
    cls.def_property_readonly(
        "report", [](const PyCone& self) { return self.cone.report(); },
        "The cone's report: its values and counts, as cone-mesh prints it.");
    cls.def_property_readonly("counts", countsOf,
                              "The numbers of vertices, triangles, triangle indices and line "
                              "indices.");
    cls.def_property_readonly("parts", partsOf,
                              "Each part with triangles (side, base, top, cuts, inner), in the\n"
                              "triangle list's order: its name, its first index in\n"
                              "triangles.ravel() and its count of indices.");
    cls.def_property_readonly("bounds", boundsOf, "The positions' smallest and largest (x, y, z).");
    cls.def_property_readonly(
        "area", [](PyCone& self) { return measureOf(self).area; },
        "The sum of the triangles' areas.");
    cls.def_property_readonly(
        "volume",
        [](PyCone& self) {
            const cone::ConeMeasure& m = measureOf(self);
            return m.closed ? py::object(py::float_(m.volume)) : py::object(py::none());
        },
        "The volume the triangles enclose (a hollow shell's less its cavity); None\n"
        "for a shape left open (a missing cap or cut face).");
}

// The arguments off their defaults, which make the same cone again; the
// sectors a max error chose are left to it.
std::string reprOf(const PyCone& self) {
    std::string text = "cone.Cone(";
    bool first = true;
    const bool byError = self.parameters.maxError > 0.0f;
    for (const Argument& argument : arguments()) {
        const py::object value = valueOf(argument, self.parameters);
        if (py::repr(value).cast<std::string>() ==
                py::repr(valueOf(argument, ConeParameters())).cast<std::string>() ||
            (byError && argument.field == cone::findConeField("sectors")))
            continue;
        text += (first ? "" : ", ") + argument.name + "=" + py::repr(value).cast<std::string>();
        first = false;
    }
    return text + ")";
}

} // namespace

PYBIND11_MODULE(cone, module) {
    // The signatures are written out (signatureText): the C++ one of
    // Cone(*args, **kwargs) would say nothing.
    py::options options;
    options.disable_function_signatures();
    module.doc() = "Cone meshes: the cone-demo generator and its mesh files (OBJ, PLY, STL, glTF).";
    module.attr("__version__") = CONE_VERSION;

    static const std::string doc = classDoc();
    py::class_<PyCone> cls(module, "Cone", doc.c_str());
    static const std::string initDoc =
        "__init__(self, " + signatureText() + ")\n--\n\nMakes the cone (see Cone).";
    cls.def(py::init(&makePyCone), initDoc.c_str());
    defineArrays(cls);
    defineValues(cls);
    defineMeasures(cls);
    cls.def("export", exportTo, EXPORT_DOC, py::arg("path"), py::arg("format") = py::none(),
            py::arg("ascii") = false, py::arg("lines") = false, py::arg("weld") = py::none(),
            py::arg("tangents") = false, py::arg("groups") = false,
            py::arg("texture") = py::none(), py::arg("unit") = py::none());
    cls.def("__repr__", reprOf);
}
