// The mesh page's inspector: the cone's own arrays shown as its files list
// them, its triangles one at a time in the order of the index list, and the
// marks and labels the preview draws over them. No GL here (TriangleStepsGl.h
// draws).
//
// Numbering is the files': vertex v is the v-th vertex of the arrays, from
// 0, as a PLY face or a glTF index names it. Triangles are counted from 1,
// as the step that draws them: step K draws the first K triangles of the
// index list, the K-th (indices 3K - 3 ... 3K - 1) its current one.
#pragma once

#include <cone/geometry/Cone.h>

#include <cstddef>
#include <string>
#include <vector>

// The vertices in the order the triangle list first names them, the ones it
// never names (a cut face's points at an apex without its triangles) last:
// the corners of the first K triangles are the first drawnCount(K), so one
// array in this order serves every step.
class VertexOrder {
public:
    void build(const cone::Cone& cone);
    const std::vector<unsigned int>& vertices() const { return order; }
    // Every vertex once the whole list is drawn, the unused ones with it.
    std::size_t drawnCount(unsigned int triangles) const;

private:
    std::vector<unsigned int> order;
    // Vertices first named by the first K triangles, K = 0 ... count.
    std::vector<unsigned int> namedBy;
};

// The vertex's line of cone-mesh's ASCII PLY, its parts apart:
// "x y z<tab>nx ny nz<tab>s t", then "<tab>tx ty tz tw" when the cone holds
// tangents.
std::string vertexRow(const cone::Cone& cone, unsigned int vertex);

// The K-th triangle's three vertices, "a b c", as the PLY's face line after
// its count.
std::string triangleRow(const cone::Cone& cone, unsigned int triangle);

// What step K shows, in words: "triangle 5 of 72: vertices 1, 8, 2
// (indices 12-14); part: side", or "step 0 of 72: no triangle drawn".
std::string stepInfo(const cone::Cone& cone, unsigned int step);

// A short line from each vertex along its normal or its tangent (x, y, z),
// in VertexOrder's order: two points, six floats, a vertex.
enum class VertexLine { Normal, Tangent };
std::vector<float> vertexLines(const cone::Cone& cone, const VertexOrder& order, VertexLine which,
                               float length);

// The marks of one triangle, in the preview's space: its three corners (a
// fill), its edges and, inside it, its winding: a smaller copy of its
// outline with an arrowhead on each edge pointing from corner to corner.
// Points of three floats; the fill's 3 points, then line pairs.
struct TriangleMarks {
    std::vector<float> corners;
    std::vector<float> lines;
};
TriangleMarks triangleMarks(const cone::Cone& cone, unsigned int triangle);

// The corner of the triangle where its number is written: a little inside
// it, toward its middle.
void cornerLabelPoint(const cone::Cone& cone, unsigned int triangle, int corner, float (&at)[3]);
