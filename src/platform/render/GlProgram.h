// One linked GL shader program with cached uniform locations; engine-internal.
// Needs a current GL context for every call except the constructor.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

namespace shoreline {

class GlProgram {
public:
    GlProgram() = default;
    // GL names die with their context, so nothing is freed here; Release frees them early.
    ~GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure returns false and error() holds the driver's log.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    void Release();
    void Use() const;
    unsigned id() const { return m_program; }
    const std::string& error() const { return m_error; }

    void Set(const char* uniform, float v);
    void Set(const char* uniform, int v);
    void Set(const char* uniform, const glm::vec2& v);
    void Set(const char* uniform, const glm::vec3& v);
    void Set(const char* uniform, const glm::vec4& v);
    void Set(const char* uniform, const glm::mat4& v);

private:
    int Location(const char* uniform);
    unsigned m_program = 0;
    std::string m_error;
    std::unordered_map<std::string, int> m_locations;
};

} // namespace shoreline
