// Helpers shared by the cone tests: copies of a cone's arrays that can be
// compared bit for bit, and the closed-form counts of both shadings.
#pragma once

#include <cone/geometry/Cone.h>

#include <cstring>
#include <vector>

namespace cone {

namespace conetest {

// The six values a cone is built from, as given or as stored.
struct Parameters {
    float radius;
    float height;
    int sectors;
    int stacks;
    bool smooth;
    int axis;

    static Parameters of(const Cone& cone) {
        return {cone.getBaseRadius(), cone.getHeight(),        cone.getSectorCount(),
                cone.getStackCount(), cone.getSmoothShading(), cone.getUpAxis()};
    }
    bool operator==(const Parameters& o) const {
        return radius == o.radius && height == o.height && sectors == o.sectors &&
               stacks == o.stacks && smooth == o.smooth && axis == o.axis;
    }
};

inline Cone build(const Parameters& p) {
    return Cone(p.radius, p.height, p.sectors, p.stacks, p.smooth, p.axis);
}

struct MeshSnapshot {
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<float> interleaved;
    std::vector<unsigned int> indices;
    std::vector<unsigned int> lineIndices;
    unsigned int baseIndex = 0;

    static MeshSnapshot of(const Cone& cone) {
        MeshSnapshot s;
        const unsigned int v = cone.getVertexCount();
        s.vertices.assign(cone.getVertices(), cone.getVertices() + 3 * v);
        s.normals.assign(cone.getNormals(), cone.getNormals() + 3 * cone.getNormalCount());
        s.texCoords.assign(cone.getTexCoords(), cone.getTexCoords() + 2 * cone.getTexCoordCount());
        s.interleaved.assign(cone.getInterleavedVertices(),
                             cone.getInterleavedVertices() +
                                 cone.getInterleavedVertexSize() / sizeof(float));
        s.indices.assign(cone.getIndices(), cone.getIndices() + cone.getIndexCount());
        s.lineIndices.assign(cone.getLineIndices(),
                             cone.getLineIndices() + cone.getLineIndexCount());
        s.baseIndex = cone.getBaseIndex();
        return s;
    }
};

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Bit-for-bit equality, so that -0 and 0 or two NaNs are told apart.
inline bool sameMesh(const MeshSnapshot& a, const MeshSnapshot& b) {
    return sameBits(a.vertices, b.vertices) && sameBits(a.normals, b.normals) &&
           sameBits(a.texCoords, b.texCoords) && sameBits(a.interleaved, b.interleaved) &&
           sameBits(a.indices, b.indices) && sameBits(a.lineIndices, b.lineIndices) &&
           a.baseIndex == b.baseIndex;
}

// Where each array lives: unchanged pointers plus unchanged contents show that
// a setter left the arrays alone.
struct ArrayAddresses {
    const void* vertices;
    const void* normals;
    const void* texCoords;
    const void* interleaved;
    const void* indices;
    const void* lineIndices;

    static ArrayAddresses of(const Cone& cone) {
        return {cone.getVertices(),  cone.getNormals(),
                cone.getTexCoords(), cone.getInterleavedVertices(),
                cone.getIndices(),   cone.getLineIndices()};
    }
    bool operator==(const ArrayAddresses& o) const {
        return vertices == o.vertices && normals == o.normals && texCoords == o.texCoords &&
               interleaved == o.interleaved && indices == o.indices && lineIndices == o.lineIndices;
    }
};

// Overwrites the first element of every array with a value no generator
// produces: it survives only if nothing regenerates the arrays.
inline void poison(Cone& cone) {
    for (const float* array : {cone.getVertices(), cone.getNormals(), cone.getTexCoords(),
                               cone.getInterleavedVertices()}) {
        *const_cast<float*>(array) = -12345.0f;
    }
    *const_cast<unsigned int*>(cone.getIndices()) = 0xdeadu;
    *const_cast<unsigned int*>(cone.getLineIndices()) = 0xdeadu;
}

inline unsigned long long expectedVertexCount(int n, int m, bool smooth) {
    const unsigned long long sn = static_cast<unsigned long long>(n);
    const unsigned long long sm = static_cast<unsigned long long>(m);
    return smooth ? (sm + 1) * (sn + 1) + sn + 1 : 4 * sn * sm + sn + 1;
}

// Everything a caller can see of a cone: parameters and shape, counts,
// every array's bytes (the tangents' too) and where the arrays are.
struct ConeState {
    Parameters parameters;
    ConeShape shape;
    unsigned int vertexCount;
    unsigned int indexCount;
    unsigned int lineIndexCount;
    unsigned int ranges[2];
    MeshSnapshot mesh;
    std::vector<float> tangents;
    ArrayAddresses addresses;

    static ConeState of(const Cone& cone) {
        const float* t = cone.getTangents();
        return {Parameters::of(cone),
                cone.getShape(),
                cone.getVertexCount(),
                cone.getIndexCount(),
                cone.getLineIndexCount(),
                {cone.getTopIndex(), cone.getCutIndex()},
                MeshSnapshot::of(cone),
                t ? std::vector<float>(t, t + 4 * cone.getVertexCount()) : std::vector<float>(),
                ArrayAddresses::of(cone)};
    }
    // Equal as a caller sees it; `sameArrays` also asks for the same storage.
    bool equals(const ConeState& o, bool sameArrays) const {
        return parameters == o.parameters && shape == o.shape && vertexCount == o.vertexCount &&
               indexCount == o.indexCount && lineIndexCount == o.lineIndexCount &&
               ranges[0] == o.ranges[0] && ranges[1] == o.ranges[1] && sameMesh(mesh, o.mesh) &&
               sameBits(tangents, o.tangents) && (!sameArrays || addresses == o.addresses);
    }
};

} // namespace conetest

} // namespace cone
