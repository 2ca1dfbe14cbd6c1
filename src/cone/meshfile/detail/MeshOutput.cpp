// The mesh files' output layer (MeshOutput.h): the buffered file and the
// cone's one-line description. The float text is the math module's
// (math/detail/FloatText.h).
#include <cone/meshfile/detail/MeshOutput.h>

#include <cone/geometry/Cone.h>

#include <cstring>

namespace cone {
namespace detail {

namespace {

std::string floatText(float value) {
    char text[MAX_FLOAT_TEXT];
    return std::string(text, putFloatText(text, value));
}

// The shape's fields that differ from the default, in cone-mesh's words.
std::string describeShape(const ConeShape& shape) {
    const ConeShape plain;
    std::string text;
    if (shape.topRadius != plain.topRadius)
        text += " top-radius " + floatText(shape.topRadius);
    if (shape.sweepDegrees != plain.sweepDegrees)
        text += " sweep " + floatText(shape.sweepDegrees);
    if (shape.startDegrees != plain.startDegrees)
        text += " start " + floatText(shape.startDegrees);
    if (!shape.baseCap || !shape.topCap || !shape.cutCaps) {
        std::string caps;
        if (shape.baseCap)
            caps += ",base";
        if (shape.topCap)
            caps += ",top";
        if (shape.cutCaps)
            caps += ",cuts";
        text += " caps " + (caps.empty() ? std::string("none") : caps.substr(1));
    }
    if (shape.origin != plain.origin)
        text += shape.origin == ConeOrigin::Base ? " origin base" : " origin top";
    if (shape.tangents)
        text += " tangents";
    if (shape.dropZeroArea)
        text += " drop-zero-area";
    return text;
}

} // namespace

std::string describeCone(const Cone& cone) {
    char text[2 * MAX_FLOAT_TEXT + 80];
    char* p = putText(text, "cone radius ");
    p = writeFloat(p, cone.getBaseRadius());
    p = putText(p, " height ");
    p = writeFloat(p, cone.getHeight());
    p = putText(p, " sectors ");
    p = putUnsigned(p, static_cast<unsigned int>(cone.getSectorCount()));
    p = putText(p, " stacks ");
    p = putUnsigned(p, static_cast<unsigned int>(cone.getStackCount()));
    p = cone.getSmoothShading() ? putText(p, " smooth") : putText(p, " flat");
    std::string description(text, p);
    const float* direction = cone.getShape().direction;
    if (direction[0] != 0.0f || direction[1] != 0.0f || direction[2] != 0.0f)
        description += " up " + floatText(direction[0]) + "," + floatText(direction[1]) + "," +
                       floatText(direction[2]);
    else
        description += std::string(" up ") + "XYZ"[cone.getUpAxis() - 1];
    return description + describeShape(cone.getShape());
}

std::vector<TriangleRun> triangleRuns(const Cone& cone, bool groups) {
    if (!groups)
        return {{nullptr, 0, cone.getIndexCount()}};
    std::vector<TriangleRun> runs;
    for (int p = 0; p < CONE_PART_COUNT; ++p) {
        const ConePart part = static_cast<ConePart>(p);
        const ConeIndexRange range = cone.getPartRange(part);
        if (range.count > 0)
            runs.push_back({conePartName(part), range.first, range.count});
    }
    return runs;
}

bool BufferedOutput::open(std::string& reason, std::size_t capacity) {
    buffer_.reset(new char[capacity]);
    capacity_ = capacity;
    if (toStandardOutput_ ? file_.openStandardOutput() : file_.open(path_))
        return true;
    reason = file_.errorText();
    return false;
}

void BufferedOutput::put(const void* data, std::size_t size) {
    if (size >= capacity_ / 4) {
        flush();
        file_.write(data, size);
        return;
    }
    char* p = room(size);
    std::memcpy(p, data, size);
    advance(p + size);
}

void BufferedOutput::flush() {
    if (used_ > 0)
        file_.write(buffer_.get(), used_);
    used_ = 0;
}

bool BufferedOutput::commit(std::string& reason) {
    flush();
    if (file_.commit())
        return true;
    reason = file_.errorText();
    return false;
}

} // namespace detail
} // namespace cone
