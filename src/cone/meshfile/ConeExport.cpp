// exportCone: the rules, then the format's own writer (detail/MeshWriters.h).
#include <cone/meshfile/ConeExport.h>

#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>
#include <cone/meshfile/detail/MeshWriters.h>

#include <new>
#include <string>

namespace cone {

namespace {

// Relies on options.format holding a value, since the switch dereferences it untested; writeFile
// calls here only after checkExportOptions has refused an empty one.
bool writeMesh(const Cone& cone, const ExportOptions& options, detail::BufferedOutput& out,
               ExportSummary& summary, std::string& reason) {
    // Tested here and not among the option rules because checkExportOptions is given only the
    // options and the shape, while the tangents belong to the cone itself.
    if (options.tangents && cone.getTangents() == nullptr) {
        reason = "the cone has no tangents to write: make it with ConeShape::tangents";
        return false;
    }
    switch (*options.format) {
    case MeshFormat::Obj:
        return detail::writeObj(cone, options, out, summary, reason);
    case MeshFormat::Ply:
        return detail::writePly(cone, options, out, summary, reason);
    case MeshFormat::Stl:
        return detail::writeStl(cone, options, out, summary, reason);
    case MeshFormat::Glb:
    case MeshFormat::Gltf:
        return detail::writeGltf(cone, options, out, summary, reason);
    case MeshFormat::ThreeMf:
        return detail::writeThreeMf(cone, options, out, summary, reason);
    }
    reason = "unknown format";
    return false;
}

// The options' format, else the path's (none without a path: the rules
// then refuse the options).
bool formatOf(const char* path, ExportOptions& options, std::string& reason) {
    // A format already set wins over the extension: Ply with the path "a.stl" writes PLY.
    if (options.format || path == nullptr)
        return true;
    // Ply is only a starting value: a match overwrites it, and without one it is never stored in
    // the options.
    MeshFormat format = MeshFormat::Ply;
    if (!meshFormatFromPath(path, format, reason))
        return false;
    options.format = format;
    return true;
}

// The format, the rules, then the writer, into `out`; a refusal's words in
// `reason`.
bool writeFile(const Cone& cone, const char* path, const ExportOptions& options,
               detail::BufferedOutput& out, ExportSummary& summary, std::string& reason) {
    ExportOptions resolved = options;
    ExportSummary written;
    // The order matters: the rules need the format filled in, the writer needs options that passed
    // them, and commit runs only once the writer has returned true. The summary is handed over
    // last, so a failure at any step leaves the caller's as it was cleared.
    if (!formatOf(path, resolved, reason) ||
        !checkExportOptions(resolved, cone.getShape(), reason) ||
        !writeMesh(cone, resolved, out, written, reason) || !out.commit(reason))
        return false;
    summary = written;
    return true;
}

} // namespace

bool exportCone(const Cone& cone, const char* path, const ExportOptions& options,
                std::string& error) {
    ExportSummary summary;
    return exportCone(cone, path, options, summary, error);
}

bool exportCone(const Cone& cone, const char* path, const ExportOptions& options,
                ExportSummary& summary, std::string& error) {
    try {
        error.clear();
        summary = ExportSummary{};
        std::string reason;
        // Destroyed before a failure returns: the new file is gone and the
        // target as it was.
        detail::BufferedOutput out(path);
        // A null path goes in as an empty one, because null tells formatOf that there is no path
        // to look at. Without a format the refusal then speaks of the extension of ''.
        if (writeFile(cone, path ? path : "", options, out, summary, reason))
            return true;
        error = "cannot write " +
                (out.toStandardOutput() ? std::string("standard output")
                                        : "'" + std::string(path ? path : "") + "'") +
                ": " + reason;
        return false;
    } catch (const std::bad_alloc&) {
        error = "cannot write: out of memory";
        return false;
    }
}

bool exportConeToMemory(const Cone& cone, const ExportOptions& options, std::string& bytes,
                        ExportSummary& summary, std::string& error) {
    error.clear();
    summary = ExportSummary{};
    try {
        detail::BufferedOutput out(bytes);
        // The refusal goes straight into error, without the "cannot write" prefix and target name
        // that exportCone adds.
        if (writeFile(cone, nullptr, options, out, summary, error))
            return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    // Reached by a refusal and by exhausted memory alike. By now `out` has been destroyed with the
    // try block, so nothing it does at its end can come after the clearing.
    bytes.clear();
    bytes.shrink_to_fit();
    return false;
}

} // namespace cone
