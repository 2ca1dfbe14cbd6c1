/*
 * Defines the global window, input, view and GL state, along with the two cones, which differ only
 * in shading. The matrices, font and cones are built before main, while the plain variables stay
 * zero until initAppState assigns their starting values.
 */
#include "app/AppState.h"

#include <cstdio>

// One translation unit defines all global objects, so their construction
// order is the order written here.
cone::Mat4 modelViewMatrix;
cone::Mat4 projectionMatrix;
cone::BitmapFont overlayFont;
cone::Cone flatCone(1.0f, 2.0f, 36, 18, false, 2);
cone::Cone smoothCone(1.0f, 2.0f, 36, 18, true, 2);

GLFWwindow* mainWindow = nullptr;

int windowWidth;
int windowHeight;
int framebufferWidth;
int framebufferHeight;
bool leftButtonDown;
bool rightButtonDown;
double cursorX;
double cursorY;
float orbitYaw;
float orbitPitch;
float viewDistance;
int renderMode;

GLuint flatConeVao;
GLuint smoothConeVao;
GLuint flatConeVbo;
GLuint smoothConeVbo;
GLuint flatConeIbo;
GLuint smoothConeIbo;
GLuint gridTexture;

void initAppState() {
    windowWidth = 1500;
    windowHeight = 500;
    framebufferWidth = 1500;
    framebufferHeight = 500;
    leftButtonDown = false;
    rightButtonDown = false;
    cursorX = 0.0;
    cursorY = 0.0;
    orbitYaw = 0.0f;
    orbitPitch = 0.0f;
    viewDistance = 4.0f;
    renderMode = 0;
    // Zero is GL's "no object" name; these assignments delete nothing, so resetting after the
    // objects exist would lose their handles.
    flatConeVao = 0;
    smoothConeVao = 0;
    flatConeVbo = 0;
    smoothConeVbo = 0;
    flatConeIbo = 0;
    smoothConeIbo = 0;
    gridTexture = 0;

    smoothCone.printReport(stdout);
}
