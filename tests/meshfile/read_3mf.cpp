// Reads a 3MF file with lib3mf, the 3MF Consortium's own library, in its
// strict mode, and prints what it found as one JSON object: the reader's
// warnings, the model's unit (lib3mf's number: 0 micron ... 5 meter) and
// metadata, each mesh object with its counts, lib3mf's own verdict on
// whether it is manifold and oriented, and its volume (the signed
// tetrahedra from the origin, in double), and the build items. Exit status
// 1 when lib3mf refuses the file, with its error on standard error.
//   read_3mf FILE.3mf
#include <Model/COM/NMR_DLLInterfaces.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace NMR;

namespace {

// Gives the text as a quoted JSON string. A quote or backslash gets a backslash in front and is
// then added by the last branch like an ordinary character. Bytes from 0x80 up pass through
// unchanged, so UTF-8 stays UTF-8.
std::string json(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
        // be negative there, and each would be escaped as a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// lib3mf's UTF-8 getters: asked once for the size, once for the text.
template <typename Getter>
std::string text(Getter get) {
    ULONG needed = 0;
    if (get(nullptr, 0, &needed) != LIB3MF_OK)
        return "";
    // The extra byte and the vector's zero fill leave a terminator even when the size asked for is
    // 0. A getter that fails gives the same empty string as a text that is empty.
    std::vector<char> buffer(needed + 1);
    if (get(buffer.data(), static_cast<ULONG>(buffer.size()), &needed) != LIB3MF_OK)
        return "";
    return std::string(buffer.data());
}

// Adds up a · (b × c) / 6 over the triangles, which is the enclosed volume only for a closed mesh
// with consistent winding. The face (1,0,0), (0,1,0), (0,0,1) adds 1/6; with two corners swapped
// it adds -1/6. The counts must be the mesh's own, since they size the arrays that lib3mf fills.
// The result is 0 when either array cannot be fetched.
double volumeOf(PLib3MFModelMeshObject* mesh, DWORD vertexCount, DWORD triangleCount) {
    std::vector<MODELMESHVERTEX> vertices(vertexCount);
    std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
    if (lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr) != LIB3MF_OK ||
        lib3mf_meshobject_gettriangleindices(mesh, triangles.data(), triangleCount, nullptr) !=
            LIB3MF_OK)
        return 0.0;
    double volume = 0.0;
    for (const MODELMESHTRIANGLE& t : triangles) {
        const float* a = vertices[t.m_nIndices[0]].m_fPosition;
        const float* b = vertices[t.m_nIndices[1]].m_fPosition;
        const float* c = vertices[t.m_nIndices[2]].m_fPosition;
        // One factor of each product is widened first, so that the multiplication itself is done
        // in double and not rounded to float.
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                  6.0;
    }
    return volume;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_3mf FILE.3mf\n");
        return 2;
    }
    PLib3MFModel* model = nullptr;
    PLib3MFModelReader* reader = nullptr;
    // The order counts: the reader comes from the model, and strict mode has to be on before the
    // file is read. The first failure skips the calls after it.
    if (lib3mf_createmodel(&model) != LIB3MF_OK ||
        lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK ||
        lib3mf_reader_setstrictmodeactive(reader, true) != LIB3MF_OK) {
        std::fprintf(stderr, "read_3mf: lib3mf would not start\n");
        return 1;
    }
    if (lib3mf_reader_readfromfileutf8(reader, argv[1]) != LIB3MF_OK) {
        DWORD code = 0;
        LPCSTR message = nullptr;
        lib3mf_getlasterror(reader, &code, &message);
        std::fprintf(stderr, "read_3mf: lib3mf refused %s: error %u %s\n", argv[1],
                     static_cast<unsigned>(code), message ? message : "");
        return 1;
    }
    // The object is collected here and printed only at the end, so a refused file leaves standard
    // output empty.
    std::string out = "{\"warnings\":[";
    DWORD warningCount = 0;
    lib3mf_reader_getwarningcount(reader, &warningCount);
    for (DWORD i = 0; i < warningCount; ++i) {
        DWORD code = 0;
        // The getter also fills in code, so this has to be a statement of its own: within the
        // expression below, code could be read before the call had set it.
        const std::string warning = text([&](LPSTR buffer, ULONG size, ULONG* needed) {
            return lib3mf_reader_getwarningutf8(reader, i, &code, buffer, size, needed);
        });
        out += (i ? "," : "") + json(std::to_string(code) + " " + warning);
    }
    DWORD unit = 0;
    lib3mf_model_getunit(model, &unit);
    out += "],\"unit\":" + std::to_string(unit) + ",\"metadata\":{";
    DWORD metadataCount = 0;
    lib3mf_model_getmetadatacount(model, &metadataCount);
    for (DWORD i = 0; i < metadataCount; ++i) {
        const std::string key = text([&](LPSTR buffer, ULONG size, ULONG* needed) {
            return lib3mf_model_getmetadatakeyutf8(model, i, buffer, size, needed);
        });
        const std::string value = text([&](LPSTR buffer, ULONG size, ULONG* needed) {
            return lib3mf_model_getmetadatavalueutf8(model, i, buffer, size, needed);
        });
        out += (i ? "," : "") + json(key) + ":" + json(value);
    }
    out += "},\"meshes\":[";
    PLib3MFModelResourceIterator* meshes = nullptr;
    lib3mf_model_getmeshobjects(model, &meshes);
    BOOL more = false;
    // The iterator starts before the first object, so it is moved before each use; i serves only
    // to place the commas.
    for (int i = 0; lib3mf_resourceiterator_movenext(meshes, &more) == LIB3MF_OK && more; ++i) {
        PLib3MFModelResource* resource = nullptr;
        lib3mf_resourceiterator_getcurrent(meshes, &resource);
        DWORD vertices = 0, triangles = 0;
        BOOL manifold = false;
        lib3mf_meshobject_getvertexcount(resource, &vertices);
        lib3mf_meshobject_gettrianglecount(resource, &triangles);
        lib3mf_meshobject_ismanifoldandoriented(resource, &manifold);
        const std::string name = text([&](LPSTR buffer, ULONG size, ULONG* needed) {
            return lib3mf_object_getnameutf8(resource, buffer, size, needed);
        });
        // 17 significant digits are enough to get the same double back when the number is parsed.
        char volume[64];
        std::snprintf(volume, sizeof volume, "%.17g", volumeOf(resource, vertices, triangles));
        // The comma has to be a std::string here, because two plain literals cannot be joined with
        // +.
        out += std::string(i ? "," : "") + "{\"name\":" + json(name) +
               ",\"vertices\":" + std::to_string(vertices) +
               ",\"triangles\":" + std::to_string(triangles) +
               ",\"manifold_and_oriented\":" + (manifold ? "true" : "false") +
               ",\"volume\":" + volume + "}";
        // Each pass gets its own reference to the object and gives it back once the name, counts
        // and volume have been taken.
        lib3mf_release(resource);
    }
    lib3mf_release(meshes);
    out += "],\"build_items\":";
    PLib3MFModelBuildItemIterator* items = nullptr;
    lib3mf_model_getbuilditems(model, &items);
    int itemCount = 0;
    while (lib3mf_builditemiterator_movenext(items, &more) == LIB3MF_OK && more)
        ++itemCount;
    lib3mf_release(items);
    out += std::to_string(itemCount) + "}";
    std::puts(out.c_str());
    lib3mf_release(reader);
    lib3mf_release(model);
    return 0;
}
