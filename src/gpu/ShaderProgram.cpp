#include "gpu/ShaderProgram.h"

#include <cstdio>

namespace {

// A log block on standard output, flushed, through C stdio as all of the
// program's output (app/Console.h).
void printBlock(const char* header, const char* log) {
    std::fputs(header, stdout);
    std::fputc('\n', stdout);
    std::fputs(log, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Info logs are read into a fixed buffer whatever their length; a longer
// log is cut there, which keeps the first (most telling) errors.
constexpr GLsizei LOG_BUFFER_SIZE = 2048;

void printShaderLogIfFailed(GLuint shader, const char* header) {
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        return;
    }
    char log[LOG_BUFFER_SIZE] = {};
    glGetShaderInfoLog(shader, LOG_BUFFER_SIZE, nullptr, log);
    printBlock(header, log);
}

} // namespace

bool buildShaderProgram(const char* vertexSource, const char* fragmentSource, GLuint& program,
                        const std::function<void(GLuint program)>& whileCurrent) {
    GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    program = glCreateProgram();

    glShaderSource(vertexShader, 1, &vertexSource, nullptr);
    glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);
    printShaderLogIfFailed(vertexShader, "===== Vertex Shader Log =====");
    printShaderLogIfFailed(fragmentShader, "===== Fragment Shader Log =====");

    // Linking goes ahead even after a failed compile: the link log then says
    // why the program is unusable, and the caller still gets a program name.
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);

    glUseProgram(program);
    if (whileCurrent) {
        whileCurrent(program);
    }
    glUseProgram(0);

    // Attached shaders live on inside the program until it is deleted.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        return true;
    }
    char log[LOG_BUFFER_SIZE] = {};
    glGetProgramInfoLog(program, LOG_BUFFER_SIZE, nullptr, log);
    printBlock("===== GLSL Program Log =====", log);
    return false;
}
