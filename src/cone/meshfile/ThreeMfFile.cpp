// 3MF: the welded mesh (detail/Welding.h) as one object of a 3MF core
// package, [Content_Types].xml, _rels/.rels and 3D/3dmodel.model, each
// deflated in a ZIP archive (detail/Zip.h). The model's text is made a
// block at a time and deflated as it comes, so only its compressed bytes
// are held before the file is opened.
//
// A 3MF object is a closed solid: every edge in two triangles, wound
// counter-clockwise seen from outside. The welded mesh of a closed shape is
// one (its points once, the triangles without area left out); an open
// shape is refused before anything is made (checkExportOptions).
#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>
#include <cone/meshfile/detail/MeshWriters.h>
#include <cone/meshfile/detail/Welding.h>
#include <cone/meshfile/detail/Zip.h>

#include <string>
#include <vector>

namespace cone {
namespace detail {

namespace {

const char* const CONTENT_TYPES =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    " <Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    " <Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";

const char* const RELATIONSHIPS =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
    "</Relationships>\n";

// The model's text goes to the deflater in blocks of this size.
constexpr std::size_t TEXT_BLOCK = std::size_t(1) << 20;

// Text for an XML attribute or element: the description and the version
// hold none of XML's special characters today, but nothing here relies on it.
std::string xmlText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The model's text, made in place a block at a time as the other formats
// make theirs in the file's buffer.
class ModelText {
public:
    explicit ModelText(ZipEntry& entry) : entry_(entry), block_(TEXT_BLOCK) {}

    char* room() {
        if (block_.size() - used_ < BufferedOutput::ELEMENT_ROOM)
            flush();
        return block_.data() + used_;
    }
    void advance(char* end) { used_ = static_cast<std::size_t>(end - block_.data()); }
    void put(const std::string& text) {
        flush();
        entry_.push(text);
    }
    void finish() {
        flush();
        entry_.finish();
    }

private:
    void flush() {
        entry_.push(block_.data(), used_);
        used_ = 0;
    }

    ZipEntry& entry_;
    std::vector<char> block_;
    std::size_t used_ = 0;
};

char* putVertex(char* p, const float* position) {
    p = putText(p, "    <vertex x=\"");
    p = putFloatText(p, position[0]);
    p = putText(p, "\" y=\"");
    p = putFloatText(p, position[1]);
    p = putText(p, "\" z=\"");
    p = putFloatText(p, position[2]);
    return putText(p, "\"/>\n");
}

char* putTriangle(char* p, const unsigned int* corner) {
    p = putText(p, "    <triangle v1=\"");
    p = putUnsigned(p, corner[0]);
    p = putText(p, "\" v2=\"");
    p = putUnsigned(p, corner[1]);
    p = putText(p, "\" v3=\"");
    p = putUnsigned(p, corner[2]);
    return putText(p, "\"/>\n");
}

// The model part; returns the triangles written.
unsigned int putModel(const Cone& cone, const SurfacePoints& points, const char* unit,
                      ModelText& text) {
    text.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<model unit=\"" +
             std::string(unit) +
             "\" xml:lang=\"en-US\" "
             "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
             " <metadata name=\"Application\">" +
             xmlText(generatorName()) + "</metadata>\n <metadata name=\"Title\">" +
             xmlText(describeCone(cone)) +
             "</metadata>\n"
             " <resources>\n"
             "  <object id=\"1\" type=\"model\" name=\"cone\">\n"
             "   <mesh>\n"
             "   <vertices>\n");
    const float* positions = cone.getVertices();
    for (unsigned int point = 0; point < points.count(); ++point)
        text.advance(putVertex(text.room(), positions + 3 * std::size_t(points.vertexAt(point))));
    text.put("   </vertices>\n   <triangles>\n");
    const unsigned int* indices = cone.getIndices();
    unsigned int written = 0;
    unsigned int corner[3];
    for (unsigned int t = 0; t < cone.getTriangleCount(); ++t) {
        if (cornerPoints(points, indices + 3 * std::size_t(t), corner)) {
            text.advance(putTriangle(text.room(), corner));
            ++written;
        }
    }
    text.put("   </triangles>\n"
             "   </mesh>\n"
             "  </object>\n"
             " </resources>\n"
             " <build>\n"
             "  <item objectid=\"1\"/>\n"
             " </build>\n"
             "</model>\n");
    text.finish();
    return written;
}

void putWhole(ZipEntry& entry, const char* text) {
    entry.push(std::string(text));
    entry.finish();
}

} // namespace

bool writeThreeMf(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
                  ExportSummary& summary, std::string& reason) {
    const SurfacePoints points(cone);
    if (!points.check(reason))
        return false;
    ZipEntry types("[Content_Types].xml");
    putWhole(types, CONTENT_TYPES);
    ZipEntry relationships("_rels/.rels");
    putWhole(relationships, RELATIONSHIPS);
    ZipEntry model("3D/3dmodel.model");
    ModelText text(model);
    summary.triangles = putModel(cone, points, meshUnitName(options.unit), text);
    summary.trianglesLeftOut = cone.getTriangleCount() - summary.triangles;

    const std::vector<const ZipEntry*> entries = {&types, &relationships, &model};
    if (!fitsZip(entries, reason) || !out.open(reason))
        return false;
    writeZip(entries, out);
    return true;
}

} // namespace detail
} // namespace cone
