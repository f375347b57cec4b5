// One linked GL shader program with cached uniform locations.
#include <epoxy/gl.h>

#include "platform/render/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include <vector>

namespace shoreline {

namespace {
// Compiles a vertex and a fragment shader, links them into one program and sends uniform values to
// it by name. Build leaves either a usable program or id 0 with the reason in the error text. Set
// looks the name up in this program but writes to whichever program is bound, so Use has to come
// first.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        // One extra zeroed char keeps the text terminated and data() valid even when the driver
        // reports a log length of 0.
        std::vector<char> log(size_t(len) + 1);
        glGetShaderInfoLog(shader, len, nullptr, log.data());
        error += (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

void GlProgram::Release() {
    if (m_program) glDeleteProgram(m_program);
    m_program = 0;
    // Locations belong to the program just deleted; another link may number its uniforms
    // differently.
    m_locations.clear();
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    m_error.clear();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, m_error);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, m_error);
    // Checked only after both stages have compiled, so one failed build reports the errors of
    // both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        m_error = std::string(name) + ": " + m_error;
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glLinkProgram(m_program);
    // Still attached, the shaders are only marked for deletion here; GL frees them together with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len) + 1);
        glGetProgramInfoLog(m_program, len, nullptr, log.data());
        m_error = std::string(name) + ": link: " + log.data();
        glDeleteProgram(m_program);
        m_program = 0;
        return false;
    }
    return true;
}

void GlProgram::Use() const { glUseProgram(m_program); }

int GlProgram::Location(const char* uniform) {
    auto it = m_locations.find(uniform);
    if (it != m_locations.end()) return it->second;
    int loc = glGetUniformLocation(m_program, uniform);
    // A name the program lacks gives -1, which is cached too; GL silently ignores writes to
    // location -1.
    m_locations.emplace(uniform, loc);
    return loc;
}

void GlProgram::Set(const char* u, float v) { glUniform1f(Location(u), v); }
void GlProgram::Set(const char* u, int v) { glUniform1i(Location(u), v); }
void GlProgram::Set(const char* u, const glm::vec2& v) { glUniform2fv(Location(u), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* u, const glm::vec3& v) { glUniform3fv(Location(u), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* u, const glm::vec4& v) { glUniform4fv(Location(u), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* u, const glm::mat4& v) {
    // No transpose: glm stores matrices by column, as GL expects.
    glUniformMatrix4fv(Location(u), 1, GL_FALSE, glm::value_ptr(v));
}

} // namespace shoreline
