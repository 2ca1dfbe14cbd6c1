// The cones' vertex arrays and buffers as the driver holds them: sizes and
// contents follow the cones, a rebuild keeps the names, each vertex array
// carries its own index buffer, and releasing is safe to repeat.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "AppTestSupport.h"

using cone::Cone;
using cone::Mat4;

namespace {

using apptest::AppFixture;

// Compares the OpenGL objects of the two global cones with the cones' own arrays by reading sizes,
// bytes and attribute state back from the driver. The table pairs each cone with the addresses of
// its global names, so a helper sees the names that are current after a rebuild or a release. The
// tests expect the fixture to have built the buffers already, then drive buildConeBuffers() and
// releaseGpuObjects(), which work on those same globals. A test that changes shared state, such as
// culling or the attribute locations, has to put it back itself.
struct ConeObjects {
    const char* name;
    const Cone* cone;
    GLuint* vao;
    GLuint* vbo;
    GLuint* ibo;
};

// The order counts: the test with the unset attribute locations takes element 1 as the smooth
// cone.
std::vector<ConeObjects> coneObjects() {
    return {{"flat", &flatCone, &flatConeVao, &flatConeVbo, &flatConeIbo},
            {"smooth", &smoothCone, &smoothConeVao, &smoothConeVbo, &smoothConeIbo}};
}

// The size starts at -1, so a failed query cannot pass for an empty buffer. Callers pass
// GL_ARRAY_BUFFER even for index buffers, because binding to the element target would change
// whichever vertex array is bound.
GLint bufferSize(GLenum target, GLuint buffer) {
    glBindBuffer(target, buffer);
    GLint size = -1;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, 0);
    return size;
}

// Reads index buffers as well as vertex buffers: a buffer object is not tied to one target in
// desktop OpenGL, and the array target is not part of a vertex array's state. A buffer of size 0
// gives an empty vector.
std::vector<std::uint8_t> bufferBytes(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bytes;
}

// Both buffers of a cone hold exactly the cone's current arrays.
void expectBuffersMatchCone(const ConeObjects& c) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> vertices = bufferBytes(*c.vbo);
    // Has to be an ASSERT: with differing sizes, the memcmp below could read past the end of the
    // cone's array. It leaves only this helper, so the calling test carries on.
    ASSERT_EQ(vertices.size(), c.cone->getInterleavedVertexSize());
    EXPECT_EQ(std::memcmp(vertices.data(), c.cone->getInterleavedVertices(), vertices.size()), 0);
    const std::vector<std::uint8_t> indices = bufferBytes(*c.ibo);
    ASSERT_EQ(indices.size(), c.cone->getIndexSize());
    EXPECT_EQ(std::memcmp(indices.data(), c.cone->getIndices(), indices.size()), 0);
}

using ConeBuffersTest = AppFixture;

TEST_F(ConeBuffersTest, HoldEachConesArraysAndLeaveNothingBound) {
    for (const ConeObjects& c : coneObjects()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(glIsVertexArray(*c.vao));
        EXPECT_TRUE(glIsBuffer(*c.vbo));
        EXPECT_TRUE(glIsBuffer(*c.ibo));
        EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, *c.vbo),
                  static_cast<GLint>(c.cone->getInterleavedVertexSize()));
        expectBuffersMatchCone(c);
    }
    // 32 bytes are one interleaved vertex: 3 position, 3 normal and 2 texture floats of 4 bytes.
    // 2629 vertices make 84128 bytes and 740 make 23680.
    EXPECT_EQ(flatCone.getInterleavedVertexSize(), 2629u * 32u);
    EXPECT_EQ(smoothCone.getInterleavedVertexSize(), 740u * 32u);

    // Four names give six pairs. Vertex arrays are compared only with each other further down,
    // since they have a name space of their own and may share a number with a buffer.
    const std::vector<GLuint> names = {flatConeVbo, flatConeIbo, smoothConeVbo, smoothConeIbo};
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_NE(names[i], names[j]);
        }
    }
    EXPECT_NE(flatConeVao, smoothConeVao);

    GLint binding = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &binding);
    EXPECT_EQ(binding, 0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
    EXPECT_EQ(binding, 0);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConeBuffersTest, VertexArraysRecordIndexBufferAndAttributeLayout) {
    struct AttributeCase {
        GLint location;
        GLint components;
        std::uintptr_t offset;
    };
    // Each offset is the size of what comes before it in the vertex: the normal follows 3 floats
    // (12 bytes), the texture coordinate 6 floats (24 bytes), and its 2 floats end at the stride
    // of 32.
    const AttributeCase attributes[] = {
        {attribVertexPosition, 3, 0}, {attribVertexNormal, 3, 12}, {attribVertexTexCoord, 2, 24}};

    for (const ConeObjects& c : coneObjects()) {
        SCOPED_TRACE(c.name);
        glBindVertexArray(*c.vao);
        GLint elementBinding = 0;
        // The element binding is state of the bound vertex array, so this reads what the build
        // recorded in it, not a global binding.
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBinding);
        EXPECT_EQ(static_cast<GLuint>(elementBinding), *c.ibo);

        for (const AttributeCase& a : attributes) {
            SCOPED_TRACE(a.location);
            // A location of -1 would turn into a huge unsigned index in the cast below.
            ASSERT_GE(a.location, 0);
            const GLuint index = static_cast<GLuint>(a.location);
            GLint value = -1;
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
            EXPECT_EQ(value, GL_TRUE);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
            EXPECT_EQ(value, a.components);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
            EXPECT_EQ(value, GL_FLOAT);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
            EXPECT_EQ(value, GL_FALSE);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
            EXPECT_EQ(value, 32);
            // The buffer was recorded when the attribute pointer was set, so it can be read here
            // although the array target itself is unbound.
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
            EXPECT_EQ(static_cast<GLuint>(value), *c.vbo);
            void* pointer = nullptr;
            glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            // With a buffer attached, the attribute pointer is a byte offset into that buffer, not
            // an address.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), a.offset);
        }
    }
    glBindVertexArray(0);
}

TEST_F(ConeBuffersTest, RebuildKeepsNamesAndFollowsNewSizes) {
    const std::vector<GLuint> before = {flatConeVao,   flatConeVbo,   flatConeIbo,
                                        smoothConeVao, smoothConeVbo, smoothConeIbo};
    // Shrinking and growing again: each rebuild must re-specify the stores.
    for (int stacks : {1, 7, 18}) {
        SCOPED_TRACE(stacks);
        flatCone.setStackCount(stacks);
        smoothCone.setStackCount(stacks);
        // One call refills both cones, so both stack counts are set before it. Setting a count
        // changes only the cone, not the driver's copy.
        buildConeBuffers();

        const std::vector<GLuint> after = {flatConeVao,   flatConeVbo,   flatConeIbo,
                                           smoothConeVao, smoothConeVbo, smoothConeIbo};
        // The vertex arrays refer to their buffers by name, so a buffer with a new name would
        // leave them reading the old one.
        EXPECT_EQ(after, before);
        for (const ConeObjects& c : coneObjects()) {
            SCOPED_TRACE(c.name);
            // The element count of each array times 4 bytes.
            EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, *c.vbo),
                      static_cast<GLint>(c.cone->getVertexCount() * 8u * 4u));
            EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, *c.ibo),
                      static_cast<GLint>(c.cone->getIndexCount() * 4u));
            expectBuffersMatchCone(c);
        }
    }
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConeBuffersTest, VertexArrayDrawsWithItsOwnIndexBuffer) {
    apptest::OffscreenTarget target;
    ASSERT_TRUE(target.isComplete());
    glViewport(0, 0, gltest::WINDOW_WIDTH, gltest::WINDOW_HEIGHT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Every binding the cone could borrow is gone: only the vertex array's
    // own element binding can feed the draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The element binding belongs to the vertex array bound at this moment, so no cone's array may
    // be bound here or it would lose its index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);

    // Identity matrices: the cone (radius 1, height 2) fills clip space.
    Mat4 identity;
    // The glUniform calls below write to the current program, so it has to be made current first.
    glUseProgram(lightingProgram);
    glUniformMatrix4fv(uniformMatrixModelView, 1, GL_FALSE, identity.data());
    glUniformMatrix4fv(uniformMatrixModelViewProjection, 1, GL_FALSE, identity.data());
    glUniformMatrix4fv(uniformMatrixNormal, 1, GL_FALSE, identity.data());
    glUniform1i(uniformTextureUsed, 0);
    // With culling off, faces count as drawn whatever their winding.
    glDisable(GL_CULL_FACE);
    for (const ConeObjects& c : coneObjects()) {
        SCOPED_TRACE(c.name);
        // Cleared for each cone, or the second count would include the first cone's pixels.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindVertexArray(*c.vao);
        // Without its element binding the draw would read indices from
        // address 0 of client memory.
        GLint elementBinding = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBinding);
        ASSERT_EQ(static_cast<GLuint>(elementBinding), *c.ibo);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.cone->getIndexCount()), GL_UNSIGNED_INT,
                       nullptr);
        glBindVertexArray(0);
        EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));

        const std::vector<std::uint8_t> pixels = target.readAll();
        std::size_t lit = 0;
        // Four bytes per pixel, judged by the first one alone, which relies on a clear colour
        // without red. In a target of 1500 by 500, the 3000000 bytes are 750000 pixels, and more
        // than 150000 of them must be lit.
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            lit += pixels[i] > 0 ? 1 : 0;
        }
        // The cone spans the middle of the target: a large share of it.
        EXPECT_GT(lit, pixels.size() / 4 / 5);
    }
    glEnable(GL_CULL_FACE);
    glUseProgram(0);
}

TEST_F(ConeBuffersTest, ReleaseDeletesEverythingAndIsSafeToRepeat) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name becomes a texture only once it is bound. Without this, glIsTexture would be
    // false even before the release and the check below would prove nothing.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    gridTexture = texture;
    // Copies of the names, because the release sets the globals to 0.
    const GLuint buffers[] = {flatConeVbo, flatConeIbo, smoothConeVbo, smoothConeIbo};
    const GLuint arrays[] = {flatConeVao, smoothConeVao};

    releaseGpuObjects();
    for (GLuint name : buffers) {
        EXPECT_FALSE(glIsBuffer(name)) << name;
    }
    for (GLuint name : arrays) {
        EXPECT_FALSE(glIsVertexArray(name)) << name;
    }
    EXPECT_FALSE(glIsTexture(texture));
    for (GLuint name : {flatConeVao, flatConeVbo, flatConeIbo, smoothConeVao, smoothConeVbo,
                        smoothConeIbo, gridTexture}) {
        EXPECT_EQ(name, 0u);
    }

    // Every global name is 0 by now, and OpenGL's delete calls silently ignore 0.
    releaseGpuObjects();
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));

    // A later build starts from scratch.
    buildConeBuffers();
    for (const ConeObjects& c : coneObjects()) {
        EXPECT_TRUE(glIsVertexArray(*c.vao));
        expectBuffersMatchCone(c);
    }
}

TEST_F(ConeBuffersTest, UnlinkedProgramLeavesArraysWithoutAttributes) {
    // Arrays kept from the earlier build would still have their attributes enabled, so the build
    // below has to create new ones.
    releaseGpuObjects();
    const GLint saved[3] = {attribVertexPosition, attribVertexNormal, attribVertexTexCoord};
    attribVertexPosition = -1;
    attribVertexNormal = -1;
    attribVertexTexCoord = -1;
    buildConeBuffers();
    // Restored before any check runs, so the later tests get the real locations back even when one
    // here fails.
    attribVertexPosition = saved[0];
    attribVertexNormal = saved[1];
    attribVertexTexCoord = saved[2];

    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindVertexArray(smoothConeVao);
    // 0 to 2 are the locations that the linked program gives its three attributes.
    for (GLuint index = 0; index < 3; ++index) {
        GLint enabled = GL_TRUE;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << index;
    }
    glBindVertexArray(0);
    // The data still went up.
    expectBuffersMatchCone(coneObjects()[1]);
}

} // namespace
