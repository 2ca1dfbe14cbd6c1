// The smallest WebGL 2 page the demo's start-up is measured against
// (bench/web/figures.mjs): one shaded triangle, through the same Emscripten
// GLFW and main-loop driver as the demo, with nothing to load.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten.h>

static GLFWwindow* window;
static GLuint program;
static GLuint vertexArray;

static GLuint compile(GLenum stage, const char* text) {
    GLuint shader = glCreateShader(stage);
    // The null length argument makes GL read the source up to its terminating NUL, so the text
    // must be a plain C string.
    glShaderSource(shader, 1, &text, 0);
    glCompileShader(shader);
    return shader;
}

// Called once per turn of the main loop; it relies on the program and vertex array main has
// already stored in the statics.
static void frame(void) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glfwSwapBuffers(window);
}

int main(void) {
    static const float corners[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    GLuint buffer;
    glfwInit();
    // Hints affect only windows created after them, so all three must come before
    // glfwCreateWindow.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    window = glfwCreateWindow(1500, 500, "triangle", 0, 0);
    glfwMakeContextCurrent(window);
    program = glCreateProgram();
    // Maps each corner from [-1, 1] to [0, 1] for its colour: the lower left (-0.8, -0.8) becomes
    // (0.1, 0.1, 0.5).
    glAttachShader(program, compile(GL_VERTEX_SHADER,
                                    "#version 300 es\n"
                                    "layout(location = 0) in vec2 corner;\n"
                                    "out vec3 shade;\n"
                                    "void main() { shade = vec3(corner * 0.5 + 0.5, 0.5);"
                                    " gl_Position = vec4(corner, 0.0, 1.0); }\n"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    "#version 300 es\n"
                                    "precision highp float;\n"
                                    "in vec3 shade;\n"
                                    "out vec4 color;\n"
                                    "void main() { color = vec4(shade, 1.0); }\n"));
    glLinkProgram(program);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Stores the bound buffer and layout in the vertex array, so frame binds only that. Stride 0
    // means tightly packed: 8 bytes per corner.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 0);
    // Rate 0 follows the browser's animation frames; the final 1 keeps control from returning
    // here, so the return below is not reached.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
