#include <cone/meshfile/detail/Welding.h>

#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>

#include <cstdint>
#include <unordered_map>

namespace cone {
namespace detail {

namespace {

constexpr unsigned int UNSET = ~0u;

// The side's grid as the points it stands on (Cone.h's layout): `columns`
// sectors a ring, n for a full turn, whose seam column n is sector 0 again,
// and n + 1 for a partial sweep, whose last column is the end angle; rings
// 0 (the base rim) to m, the last being one point, the apex, on a cone and a
// ring of its own on a frustum.
struct SideGrid {
    unsigned int n;
    unsigned int m;
    unsigned int columns;
    bool fullTurn;
    bool apex;

    unsigned int point(unsigned int r, unsigned int s) const {
        if (apex && r == m)
            return m * columns;
        return r * columns + (fullTurn && s == n ? 0 : s);
    }
    unsigned int pointCount() const { return apex ? m * columns + 1 : (m + 1) * columns; }
};

// Rows of floats compared by their file bits: negative zero is zero, as the
// files write it.
std::size_t rowHash(const float* row, std::size_t width) {
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < width; ++i)
        hash = (hash ^ fileBits(row + i)) * 0x9e3779b97f4a7c15u;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

bool sameRow(const float* a, const float* b, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        if (fileBits(a + i) != fileBits(b + i))
            return false;
    }
    return true;
}

// A position of the cone's array, as a key by its file bits.
struct PositionKey {
    const float* position;
    bool operator==(const PositionKey& other) const { return sameRow(position, other.position, 3); }
};

struct PositionHash {
    std::size_t operator()(const PositionKey& key) const { return rowHash(key.position, 3); }
};

void numberSide(const SideGrid& grid, bool smooth, unsigned int* point) {
    if (smooth) {
        // Ring by ring, sectors 0 ... n.
        for (unsigned int r = 0; r <= grid.m; ++r) {
            for (unsigned int s = 0; s <= grid.n; ++s)
                *point++ = grid.point(r, s);
        }
        return;
    }
    // Quad by quad: lower left, upper left, lower right, upper right.
    for (unsigned int r = 0; r < grid.m; ++r) {
        for (unsigned int s = 0; s < grid.n; ++s) {
            *point++ = grid.point(r, s);
            *point++ = grid.point(r + 1, s);
            *point++ = grid.point(r, s + 1);
            *point++ = grid.point(r + 1, s + 1);
        }
    }
}

} // namespace

SurfacePoints::SurfacePoints(const Cone& cone) {
    const std::size_t vertexCount = cone.getVertexCount();
    if (vertexCount == 0)
        return;
    const ConeShape& shape = cone.getShape();
    SideGrid grid{};
    grid.n = static_cast<unsigned int>(cone.getSectorCount());
    grid.m = static_cast<unsigned int>(cone.getStackCount());
    grid.fullTurn = !(shape.sweepDegrees < 360.0f);
    grid.columns = grid.fullTurn ? grid.n : grid.n + 1;
    grid.apex = !(shape.topRadius > 0.0f);
    const std::size_t sideVertexCount = cone.getSmoothShading()
                                            ? (std::size_t(grid.m) + 1) * (std::size_t(grid.n) + 1)
                                            : std::size_t(4) * grid.n * grid.m;
    if (vertexCount < sideVertexCount) {
        matches_ = false;
        return;
    }

    pointOf_.resize(vertexCount);
    numberSide(grid, cone.getSmoothShading(), pointOf_.data());
    unsigned int pointCount = grid.pointCount();
    vertexAt_.assign(pointCount, UNSET);
    for (std::size_t v = 0; v < sideVertexCount; ++v)
        if (vertexAt_[pointOf_[v]] == UNSET)
            vertexAt_[pointOf_[v]] = static_cast<unsigned int>(v);

    // The discs and cut faces come after the side, in whatever order the
    // generator gives them; each of their vertices stands on a point of the
    // side's rim (rings 0 and m, and on a partial sweep the first and last
    // columns) or on one of its own, the centres and the axis, which they
    // share. The generator makes these corners from the same numbers as
    // the side's, so they meet it bit for bit, and the rim is where the
    // points are looked up by position.
    std::unordered_map<PositionKey, unsigned int, PositionHash> rim;
    const float* positions = cone.getVertices();
    const auto addRimPoint = [&](unsigned int r, unsigned int s) {
        const unsigned int p = grid.point(r, s);
        rim.emplace(PositionKey{positions + 3 * std::size_t(vertexAt_[p])}, p);
    };
    for (unsigned int s = 0; s <= grid.n; ++s) {
        addRimPoint(0, s);
        addRimPoint(grid.m, s);
    }
    for (unsigned int r = 0; r <= grid.m && !grid.fullTurn; ++r) {
        addRimPoint(r, 0);
        addRimPoint(r, grid.n);
    }
    for (std::size_t v = sideVertexCount; v < vertexCount; ++v) {
        const auto found = rim.emplace(PositionKey{positions + 3 * v}, pointCount);
        if (found.second) {
            vertexAt_.push_back(static_cast<unsigned int>(v));
            ++pointCount;
        }
        pointOf_[v] = found.first->second;
    }
}

bool SurfacePoints::check(std::string& reason) const {
    if (!matches_)
        reason = "the cone's arrays do not have the layout that welding reads";
    return matches_;
}

std::vector<unsigned int> numberDistinctRows(const float* values, std::size_t rowCount, int width,
                                             const std::vector<bool>& used,
                                             std::vector<unsigned int>& numbers) {
    // Open addressing over a table at most half full; a slot holds a row's
    // number + 1, 0 when free.
    std::size_t capacity = 16;
    while (capacity < 2 * rowCount)
        capacity *= 2;
    std::vector<unsigned int> slots(capacity, 0);
    std::vector<unsigned int> firstRows;
    numbers.resize(rowCount);
    const std::size_t mask = capacity - 1;
    const std::size_t w = static_cast<std::size_t>(width);
    for (std::size_t v = 0; v < rowCount; ++v) {
        if (!used[v])
            continue;
        const float* row = values + w * v;
        for (std::size_t slot = rowHash(row, w) & mask;; slot = (slot + 1) & mask) {
            const unsigned int held = slots[slot];
            if (held == 0) {
                slots[slot] = static_cast<unsigned int>(firstRows.size()) + 1;
                numbers[v] = static_cast<unsigned int>(firstRows.size());
                firstRows.push_back(static_cast<unsigned int>(v));
                break;
            }
            if (sameRow(row, values + w * firstRows[held - 1], w)) {
                numbers[v] = held - 1;
                break;
            }
        }
    }
    return firstRows;
}

unsigned int countTrianglesWithArea(const Cone& cone, const SurfacePoints& points) {
    const unsigned int* indices = cone.getIndices();
    unsigned int count = 0;
    unsigned int corner[3];
    for (unsigned int t = 0; t < cone.getTriangleCount(); ++t)
        count += cornerPoints(points, indices + 3 * std::size_t(t), corner);
    return count;
}

} // namespace detail
} // namespace cone
