#include <cone/meshfile/detail/Welding.h>

#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>

#include <cstdint>

namespace cone {
namespace detail {

namespace {

constexpr unsigned int UNSET = ~0u;

} // namespace

SurfacePoints::SurfacePoints(const Cone& cone) {
    const std::size_t vertexCount = cone.getVertexCount();
    if (vertexCount == 0)
        return;
    const unsigned int n = static_cast<unsigned int>(cone.getSectorCount());
    const unsigned int m = static_cast<unsigned int>(cone.getStackCount());
    const unsigned int apex = m * n;
    const unsigned int baseCentre = apex + 1;
    const std::size_t sideVertexCount = cone.getSmoothShading()
                                            ? (std::size_t(m) + 1) * (std::size_t(n) + 1)
                                            : std::size_t(4) * n * m;
    if (vertexCount != sideVertexCount + n + 1) {
        matches_ = false;
        return;
    }

    pointOf_.resize(vertexCount);
    unsigned int* point = pointOf_.data();
    if (cone.getSmoothShading()) {
        // Ring by ring, sectors 0 ... n, the last being the seam.
        for (unsigned int r = 0; r < m; ++r) {
            for (unsigned int s = 0; s < n; ++s)
                *point++ = r * n + s;
            *point++ = r * n;
        }
        for (unsigned int s = 0; s <= n; ++s)
            *point++ = apex;
    } else {
        // Quad by quad: lower left, upper left, lower right, upper right.
        for (unsigned int r = 0; r < m; ++r) {
            const unsigned int upper = r + 1 == m ? UNSET : (r + 1) * n;
            for (unsigned int s = 0; s < n; ++s) {
                const unsigned int right = s + 1 == n ? 0 : s + 1;
                *point++ = r * n + s;
                *point++ = upper == UNSET ? apex : upper + s;
                *point++ = r * n + right;
                *point++ = upper == UNSET ? apex : upper + right;
            }
        }
    }
    *point++ = baseCentre;
    for (unsigned int s = 0; s < n; ++s)
        *point++ = s;

    vertexAt_.assign(std::size_t(baseCentre) + 1, UNSET);
    for (std::size_t v = 0; v < vertexCount; ++v)
        if (vertexAt_[pointOf_[v]] == UNSET)
            vertexAt_[pointOf_[v]] = static_cast<unsigned int>(v);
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
        std::uint64_t hash = 0;
        for (std::size_t i = 0; i < w; ++i)
            hash = (hash ^ fileBits(&row[i])) * 0x9e3779b97f4a7c15u;
        std::size_t slot = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
        for (;; slot = (slot + 1) & mask) {
            const unsigned int held = slots[slot];
            if (held == 0) {
                slots[slot] = static_cast<unsigned int>(firstRows.size()) + 1;
                numbers[v] = static_cast<unsigned int>(firstRows.size());
                firstRows.push_back(static_cast<unsigned int>(v));
                break;
            }
            const float* other = values + w * firstRows[held - 1];
            bool same = true;
            for (std::size_t i = 0; i < w && same; ++i)
                same = fileBits(&row[i]) == fileBits(&other[i]);
            if (same) {
                numbers[v] = held - 1;
                break;
            }
        }
    }
    return firstRows;
}

} // namespace detail
} // namespace cone
