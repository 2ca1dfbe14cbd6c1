// The mesh files' output layer (MeshOutput.h): the buffered file and the
// cone's one-line description (the field table's). The float text is the math module's
// (math/detail/FloatText.h).
#include <cone/meshfile/detail/MeshOutput.h>

#include <cone/geometry/Cone.h>
#include <cone/geometry/ConeFields.h>

#include <cstring>

namespace cone {
namespace detail {

std::string describeCone(const Cone& cone) {
    return coneDescription(coneParameters(cone));
}

#ifndef CONE_MESH_VERSION
#error "CONE_MESH_VERSION must name the project's version: the files name it as their maker"
#endif

const char* generatorName() {
    return "cone-mesh " CONE_MESH_VERSION;
}

std::vector<TriangleRun> triangleRuns(const Cone& cone, bool groups) {
    if (!groups)
        return {{nullptr, 0, cone.getIndexCount()}};
    std::vector<TriangleRun> runs;
    for (int p = 0; p < CONE_PART_COUNT; ++p) {
        const ConePart part = static_cast<ConePart>(p);
        const ConeIndexRange range = cone.getPartRange(part);
        // Parts the cone lacks are left out, so no named run is empty.
        if (range.count > 0)
            runs.push_back({conePartName(part), range.first, range.count});
    }
    return runs;
}

bool BufferedOutput::open(std::string& reason, std::size_t capacity) {
    buffer_.reset(new char[capacity]);
    capacity_ = capacity;
    // For memory, opening only drops what the string held before; the buffer is still needed, as
    // the encoders format into it.
    if (memory_ != nullptr) {
        memory_->clear();
        return true;
    }
    if (toStandardOutput_ ? file_.openStandardOutput() : file_.open(path_))
        return true;
    reason = file_.errorText();
    return false;
}

void BufferedOutput::put(const void* data, std::size_t size) {
    // With the default capacity of 1048576 bytes, pieces from 262144 bytes on bypass the buffer;
    // flushing first keeps the output in order.
    if (size >= capacity_ / 4) {
        flush();
        write(data, size);
        return;
    }
    char* p = room(size);
    std::memcpy(p, data, size);
    advance(p + size);
}

void BufferedOutput::flush() {
    if (used_ > 0)
        write(buffer_.get(), used_);
    // Emptied even after a failed write, so that room() still has space to hand out; ok() reports
    // the failure.
    used_ = 0;
}

// Both flush() and the large pieces of put() end here, where memory or file is chosen.
void BufferedOutput::write(const void* data, std::size_t size) {
    if (memory_ != nullptr)
        memory_->append(static_cast<const char*>(data), size);
    else
        file_.write(data, size);
}

bool BufferedOutput::commit(std::string& reason) {
    // The buffer's remainder must go out before the file is committed; in memory, the output is
    // complete after this.
    flush();
    if (memory_ != nullptr || file_.commit())
        return true;
    reason = file_.errorText();
    return false;
}

} // namespace detail
} // namespace cone
