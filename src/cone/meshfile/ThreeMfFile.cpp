// 3MF: the welded mesh (detail/Welding.h) as one object of a 3MF core
// package, [Content_Types].xml, _rels/.rels and 3D/3dmodel.model, each
// deflated in a ZIP archive (detail/Zip.h). The model's text is made and
// deflated in runs on every processor (detail/Deflate.h), so only its
// compressed bytes are held before the file is opened.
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
#include <utility>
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

// A text of one piece.
class WholeText : public PieceText {
public:
    explicit WholeText(std::string text) : text_(std::move(text)) {}
    std::size_t count() const override { return 1; }
    void put(std::size_t, TextBuffer& out) const override { out.append(text_.data(), text_.size()); }

private:
    std::string text_;
};

// The model part as pieces: its start up to the first vertex, a piece per
// point, the text between the vertices and the triangles, a piece per
// triangle of the cone (none for one without area, which the welded mesh
// leaves out), and its end.
class ModelText : public PieceText {
public:
    ModelText(const Cone& cone, const SurfacePoints& points, const char* unit)
        : cone_(cone), points_(points),
          start_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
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
                 "   <vertices>\n") {}

    std::size_t count() const override {
        return std::size_t(points_.count()) + cone_.getTriangleCount() + 3;
    }

    void put(std::size_t piece, TextBuffer& out) const override {
        const std::size_t pointCount = points_.count();
        if (piece == 0) {
            out.append(start_.data(), start_.size());
        } else if (piece <= pointCount) {
            const unsigned int vertex = points_.vertexAt(static_cast<unsigned int>(piece - 1));
            out.advance(putVertex(out.room(BufferedOutput::ELEMENT_ROOM),
                                  cone_.getVertices() + 3 * std::size_t(vertex)));
        } else if (piece == pointCount + 1) {
            out.append(MIDDLE, sizeof MIDDLE - 1);
        } else if (piece < count() - 1) {
            const std::size_t t = piece - pointCount - 2;
            unsigned int corner[3];
            if (cornerPoints(points_, cone_.getIndices() + 3 * t, corner))
                out.advance(putTriangle(out.room(BufferedOutput::ELEMENT_ROOM), corner));
        } else {
            out.append(END, sizeof END - 1);
        }
    }

private:
    static constexpr char MIDDLE[] = "   </vertices>\n   <triangles>\n";
    static constexpr char END[] = "   </triangles>\n"
                                  "   </mesh>\n"
                                  "  </object>\n"
                                  " </resources>\n"
                                  " <build>\n"
                                  "  <item objectid=\"1\"/>\n"
                                  " </build>\n"
                                  "</model>\n";

    const Cone& cone_;
    const SurfacePoints& points_;
    std::string start_;
};

} // namespace

bool writeThreeMf(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
                  ExportSummary& summary, std::string& reason) {
    const SurfacePoints points(cone);
    if (!points.check(reason))
        return false;
    const ZipEntry types{"[Content_Types].xml", deflatePieces(WholeText(CONTENT_TYPES))};
    const ZipEntry relationships{"_rels/.rels", deflatePieces(WholeText(RELATIONSHIPS))};
    const ZipEntry model{"3D/3dmodel.model",
                         deflatePieces(ModelText(cone, points, meshUnitName(options.unit)))};
    summary.triangles = countTrianglesWithArea(cone, points);
    summary.trianglesLeftOut = cone.getTriangleCount() - summary.triangles;

    const std::vector<const ZipEntry*> entries = {&types, &relationships, &model};
    if (!fitsZip(entries, reason) || !out.open(reason))
        return false;
    writeZip(entries, out);
    return true;
}

} // namespace detail
} // namespace cone
