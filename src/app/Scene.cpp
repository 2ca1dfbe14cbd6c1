// Scene drawing. Matrices are column-major and go to OpenGL untransposed;
// transform calls pre-multiply, so a later call is the outer transform.
#include "app/Scene.h"

#include "gpu/GlDialect.h"

#include <string>

#include "app/AppState.h"
#include "app/Console.h"
#include "app/Handlers.h"
#include "app/Overlay.h"
#include "app/WindowSizeGuard.h"
#include "gpu/ConeBuffers.h"
#include "gpu/LightingProgram.h"
#include "gpu/Texture.h"
#include <cone/font/FontCourier20.h>

using cone::Cone;
using cone::Mat4;

namespace {

constexpr float CONE_SPACING = 2.5f;
const char* const TEXTURE_FILE = "grid512.bmp";

// What a cone does with the texture flag before it draws.
enum class TextureFlag { Off, Keep, On };

void drawCone(const Mat4& view, const Mat4& model, TextureFlag textureFlag, GLuint vao,
              const Cone& cone) {
    modelViewMatrix = view * model;
    const Mat4 modelViewProjection = projectionMatrix * modelViewMatrix;

    // The cones are only turned and moved, never scaled, so the rotation part
    // of the model-view matrix turns normals as it is.
    Mat4 normalMatrix = modelViewMatrix;
    normalMatrix[12] = 0.0f;
    normalMatrix[13] = 0.0f;
    normalMatrix[14] = 0.0f;
    normalMatrix[15] = 1.0f;

    glUniformMatrix4fv(uniformMatrixModelView, 1, GL_FALSE, modelViewMatrix.data());
    glUniformMatrix4fv(uniformMatrixModelViewProjection, 1, GL_FALSE, modelViewProjection.data());
    glUniformMatrix4fv(uniformMatrixNormal, 1, GL_FALSE, normalMatrix.data());

    if (textureFlag != TextureFlag::Keep) {
        glUniform1i(uniformTextureUsed, textureFlag == TextureFlag::On ? 1 : 0);
    }

    glBindVertexArray(vao);
    drawTriangles(static_cast<GLsizei>(cone.getIndexCount()));
}

} // namespace

void createDrawingObjects() {
    createLightingProgram();
    buildConeBuffers();
    overlayFont.load(cone::fontDescriptor, cone::bitmapCourier20);
}

void loadGridTexture() {
    // Standard error, which keeps standard output the program's log.
    std::string textureError;
    gridTexture = loadTextureFromBmp(TEXTURE_FILE, true, textureError);
    if (gridTexture == 0) {
        printErrorLine(std::string("cone-demo: ") + TEXTURE_FILE + ": " + textureError);
    }
}

void setupGlState() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Neither the cull mode nor the front face is set: counter-clockwise
    // triangles face out, and the back faces are culled.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
    clearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
}

void drawFrame() {
    // The driver sizes its buffers from the window itself at the first draw
    // after a swap, not from the resize events seen so far, so the size is
    // read afresh just before, with the window's size held until the clear
    // has made the driver read it too. A window too large to draw gets no
    // frame until the resize handler has brought it back.
    int width = 0;
    int height = 0;
    holdWindowSize();
    glfwGetFramebufferSize(mainWindow, &width, &height);
    if (!fitsDrawableLimit(width, height)) {
        releaseWindowSize();
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    releaseWindowSize();

    Mat4 view;
    view.identity().translate(0.0f, 0.0f, -viewDistance);

    // Rx(pitch) * Ry(yaw): turned about Y first, then about X.
    Mat4 base;
    base.identity().rotateY(orbitYaw).rotateX(orbitPitch);

    // Moved after turning, so each cone turns about its own centre.
    Mat4 leftModel = base;
    leftModel.translate(-CONE_SPACING, 0.0f, 0.0f);
    const Mat4& middleModel = base;
    Mat4 rightModel = base;
    rightModel.translate(CONE_SPACING, 0.0f, 0.0f);

    glUseProgram(lightingProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gridTexture);

    drawCone(view, leftModel, TextureFlag::Off, flatConeVao, flatCone);
    drawCone(view, middleModel, TextureFlag::Keep, smoothConeVao, smoothCone);
    drawCone(view, rightModel, TextureFlag::On, smoothConeVao, smoothCone);

    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);

    drawInfoText();
    glfwSwapBuffers(mainWindow);
}
