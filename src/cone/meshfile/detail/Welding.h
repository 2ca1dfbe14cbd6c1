// What the welded files are made of: the points of a cone's surface, and the
// distinct texture coordinates and normals of its vertices.
//
// The cone's arrays hold one vertex per combination of position, normal and
// texture coordinate, so one point of the surface may have several
// vertices: on a full turn the seam column (sector n, s = 1) stands on
// sector 0's points, but its positions come from cos and sin of 2 pi in
// float and differ from them in the last bits; a cone's apex ring has a
// copy per sector, whose zeros carry the signs of that sector's sine and
// cosine; the discs repeat the side's lowest and top rings and the cut faces
// its first and last columns; a flat cone gives each quad four corners of
// its own. Which vertex of the side is which follows from the layout that
// Cone.h documents, so the side's points are numbered from that, not by
// comparing positions (which the seam would defeat, and a tolerance would
// make depend on the cone's size); the vertices after the side (discs, cut
// faces) are joined to the side's rim, and to each other, by their bits.
//
// Point numbers, n sectors and m stacks, c columns (n on a full turn, n + 1
// on a partial sweep): ring r, sector s is r c + s, rings 0 ... m - 1 and on
// a frustum ring m too; a cone's apex is m c; then the points the discs and
// cut faces add (the base centre first, m n + 1, on today's cone), in the
// order their vertices come.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cone {

class Cone;

namespace detail {

class SurfacePoints {
public:
    // Throws std::bad_alloc. A cone without vertices has no points;
    // matchesLayout() is false for arrays shorter than the layout's side.
    explicit SurfacePoints(const Cone& cone);

    bool matchesLayout() const { return matches_; }
    // matchesLayout(), else false with the reason: such a cone is an error,
    // not a file that looks closed and is not.
    bool check(std::string& reason) const;
    unsigned int count() const { return static_cast<unsigned int>(vertexAt_.size()); }
    unsigned int pointOf(unsigned int vertex) const { return pointOf_[vertex]; }
    // The first vertex at the point: the one whose position is written for
    // all of them.
    unsigned int vertexAt(unsigned int point) const { return vertexAt_[point]; }

private:
    bool matches_ = true;
    std::vector<unsigned int> pointOf_;
    std::vector<unsigned int> vertexAt_;
};

// Numbers the distinct rows of `width` floats among `rowCount` rows (row v
// at values + width * v), compared by their bits with negative zero taken
// as zero, in the order they first appear, passing over the rows that
// `used` marks false: numbers[v] is row v's number (unspecified for a row
// passed over); the result holds the first row of each number. Throws
// std::bad_alloc.
std::vector<unsigned int> numberDistinctRows(const float* values, std::size_t rowCount, int width,
                                             const std::vector<bool>& used,
                                             std::vector<unsigned int>& numbers);

// The points of a triangle's corners (three vertex numbers) to out[0 ... 2];
// false when two of them are the same point, which leaves the triangle
// without area: the welded forms leave it out. (The cone has one per
// sector, where its top stack meets the apex.)
inline bool cornerPoints(const SurfacePoints& points, const unsigned int* corners,
                         unsigned int* out) {
    out[0] = points.pointOf(corners[0]);
    out[1] = points.pointOf(corners[1]);
    out[2] = points.pointOf(corners[2]);
    return out[0] != out[1] && out[1] != out[2] && out[2] != out[0];
}

// The cone's triangles that the welded forms keep: those with three points.
unsigned int countTrianglesWithArea(const Cone& cone, const SurfacePoints& points);

} // namespace detail
} // namespace cone
