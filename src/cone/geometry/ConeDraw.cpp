// Fixed-function drawing of a Cone straight from its client-side arrays,
// through OpenGL 1.1 vertex arrays. Needs a current compatibility-profile
// context; the program's own core-profile scene draws through GPU buffers
// instead. Kept apart from Cone.cpp so that the generator links no GL.
#include <cone/geometry/Cone.h>

#include <glad/gl.h>

namespace cone {

namespace {

// Client-side pointers are read as buffer offsets while a buffer object is
// bound, which would make the driver read outside the caller's buffers. The
// bindings are therefore cleared for the draw and put back afterwards.
class ClientArrayBindings {
public:
    ClientArrayBindings() {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        if (arrayBuffer != 0) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        if (elementBuffer != 0) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
    }
    ~ClientArrayBindings() {
        if (arrayBuffer != 0) {
            glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        }
        if (elementBuffer != 0) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
        }
    }
    ClientArrayBindings(const ClientArrayBindings&) = delete;
    ClientArrayBindings& operator=(const ClientArrayBindings&) = delete;

private:
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
};

} // namespace

void Cone::drawTriangles(std::size_t first, std::size_t count) const {
    const ClientArrayBindings bindings;
    const float* records = getInterleavedVertices();

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, interleavedStride, records);
    glNormalPointer(GL_FLOAT, interleavedStride, records + 3);
    glTexCoordPointer(2, GL_FLOAT, interleavedStride, records + 6);

    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   getIndices() + first);

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void Cone::draw() const {
    drawTriangles(0, mesh.indexCount);
}

void Cone::drawSide() const {
    const ConeIndexRange part = getPartRange(ConePart::Side);
    drawTriangles(part.first, part.count);
}

void Cone::drawBase() const {
    const ConeIndexRange part = getPartRange(ConePart::Base);
    drawTriangles(part.first, part.count);
}

void Cone::drawTop() const {
    const ConeIndexRange part = getPartRange(ConePart::Top);
    drawTriangles(part.first, part.count);
}

void Cone::drawCuts() const {
    const ConeIndexRange part = getPartRange(ConePart::Cuts);
    drawTriangles(part.first, part.count);
}

void Cone::drawInner() const {
    const ConeIndexRange part = getPartRange(ConePart::Inner);
    drawTriangles(part.first, part.count);
}

void Cone::drawLines(const float* lineColor) const {
    glColor4fv(lineColor);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, lineColor);
    // Lines are drawn in their flat colour; the filled passes expect
    // lighting and texturing back on afterwards.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    {
        const ClientArrayBindings bindings;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, getVertices());
        glDrawElements(GL_LINES, static_cast<GLsizei>(mesh.lineIndexCount), GL_UNSIGNED_INT,
                       getLineIndices());
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
}

void Cone::drawFilledWithLines(const float* lineColor) const {
    // Pushing the fill back keeps the lines on its surface from z-fighting.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    draw();
    glDisable(GL_POLYGON_OFFSET_FILL);
    drawLines(lineColor);
}

} // namespace cone
