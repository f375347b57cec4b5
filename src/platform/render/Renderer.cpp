// Draws the 3D world each frame with as few draw calls as the scene allows: one instanced draw per
// mesh shape and pass. Software GL is fill-bound, so big receivers (planes, sea, sky) go last and
// fail the depth test wherever something already covers them.
#include <epoxy/gl.h>

#include "platform/render/Renderer.h"

#include "platform/base/Log.h"
#include "platform/base/Screen.h"
#include "platform/base/WorkerPool.h"
#include "platform/object/Transform.h"
#include "platform/render/GlProgram.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderShaders.h"
#include "platform/render/RenderView.h"
#include "platform/render/RenderWorld.h"
#include "platform/time/Time.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <thread>

namespace shoreline {

namespace {

constexpr int kShapeCount = 7;
// Meshes per job when collecting is spread over threads; fewer meshes than two jobs' worth are
// collected on the render thread alone.
constexpr int kCollectChunk = 256;
// Primed collect workers spin this long for the frame's collect before they sleep again.
constexpr int kCollectSpinMicroseconds = 1000;
constexpr int kSeaCells = 128;
// The sea is cut into blocks of cells so the part behind the camera is never sent.
constexpr int kSeaBlocks = 8;
constexpr int kSeaBlockCells = kSeaCells / kSeaBlocks;
// Highest crest above the sea level: the sum of the wave amplitudes in the sea shader.
constexpr float kSeaWaveHeight = 0.36f;
// Rays of the view at or below this slope (y of the unit direction) see the sky's horizon colour,
// which is also the colour the frame is cleared to.
constexpr float kSkyFadeFrom = -0.02f;
// Planes are ground and signs' backs: drawn after everything that may cover them, never cast.
constexpr MeshShape kDrawOrder[kShapeCount] = {MeshShape::Box,        MeshShape::Cylinder, MeshShape::Cone,
                                               MeshShape::BandedCone, MeshShape::Capsule,  MeshShape::Sphere,
                                               MeshShape::Plane};

struct Instance {
    glm::vec4 row0, row1, row2;
    glm::vec4 color;
};
static_assert(sizeof(Instance) == 64);

// A visible instance and its place in the near-to-far order.
struct Sorted {
    float distance;
    Instance instance;
};

// A visible instance's place in the order: sorting these moves 8 bytes instead of 68, and ties keep
// the order the instances were collected in.
struct OrderKey {
    float distance;
    uint32_t index;
    bool operator<(const OrderKey& other) const {
        return distance < other.distance || (distance == other.distance && index < other.index);
    }
};

// What collecting a run of the meshes found. The beach is collected in runs on several threads, and
// the runs joined in order, so the frame's lists are the same as one thread's.
struct CollectPart {
    std::vector<Sorted> visible[kShapeCount];
    std::vector<Sorted> late[kShapeCount];
    std::vector<Instance> casters[kShapeCount];
    std::vector<Instance> stillCasters[kShapeCount];
    std::vector<MeshRenderer*> stillOwners;
    int culled = 0;
    bool rebuild = false; // the cached map of still casters no longer matches them

    void Clear() {
        for (int i = 0; i < kShapeCount; ++i) {
            visible[i].clear();
            late[i].clear();
            casters[i].clear();
            stillCasters[i].clear();
        }
        stillOwners.clear();
        culled = 0;
        rebuild = false;
    }
    void Append(const CollectPart& run) {
        for (int i = 0; i < kShapeCount; ++i) {
            visible[i].insert(visible[i].end(), run.visible[i].begin(), run.visible[i].end());
            late[i].insert(late[i].end(), run.late[i].begin(), run.late[i].end());
            casters[i].insert(casters[i].end(), run.casters[i].begin(), run.casters[i].end());
            stillCasters[i].insert(stillCasters[i].end(), run.stillCasters[i].begin(),
                                   run.stillCasters[i].end());
        }
        stillOwners.insert(stillOwners.end(), run.stillOwners.begin(), run.stillOwners.end());
        culled += run.culled;
        rebuild = rebuild || run.rebuild;
    }
};

struct ParticleInstance {
    glm::vec4 positionSize;
    glm::vec4 color;
};

struct LineVertex {
    glm::vec3 position;
    glm::vec4 color;
};

struct MeshGpu {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei vertexCount = 0; // indices when ibo is set
};

// The unit sea grid, its triangles ordered block by block so any run of blocks is one index range.
void SeaGrid(std::vector<glm::vec3>& vertices, std::vector<uint16_t>& indices) {
    const int n = kSeaCells + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            vertices.push_back({float(x) / kSeaCells - 0.5f, 0.f, float(z) / kSeaCells - 0.5f});
    for (int bz = 0; bz < kSeaBlocks; ++bz)
        for (int bx = 0; bx < kSeaBlocks; ++bx)
            for (int z = bz * kSeaBlockCells; z < (bz + 1) * kSeaBlockCells; ++z)
                for (int x = bx * kSeaBlockCells; x < (bx + 1) * kSeaBlockCells; ++x) {
                    const auto at = [n](int cx, int cz) { return uint16_t(cz * n + cx); };
                    // Counter-clockwise seen from above (+Y), as MeshBuilder::Grid.
                    for (uint16_t i :
                         {at(x, z), at(x + 1, z + 1), at(x + 1, z), at(x, z), at(x, z + 1), at(x + 1, z + 1)})
                        indices.push_back(i);
                }
}

struct Frustum {
    std::array<glm::vec4, 6> planes;
    explicit Frustum(const glm::mat4& m) {
        glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
            r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (auto& p : planes)
            p /= glm::length(glm::vec3(p));
    }
    bool Sees(const glm::vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// Counts the fragments a pass writes into `out` while measuring; nothing otherwise.
class FragmentCount {
public:
    FragmentCount(GLuint query, bool on, long& out) : m_query(on ? query : 0), m_out(out) {
        if (m_query) glBeginQuery(GL_SAMPLES_PASSED, m_query);
    }
    ~FragmentCount() {
        if (!m_query) return;
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(m_query, GL_QUERY_RESULT, &samples);
        m_out += long(samples);
    }
    FragmentCount(const FragmentCount&) = delete;
    FragmentCount& operator=(const FragmentCount&) = delete;

private:
    GLuint m_query;
    long& m_out;
};

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Adds the wall and CPU time of one pass to its slots when timing is on: the driver finishes what
// came before, then this pass.
class PassTime {
public:
    PassTime(RenderStats& stats, bool on, float RenderStats::PassTimes::*slot)
        : m_stats(stats), m_on(on), m_slot(slot) {
        if (!m_on) return;
        glFinish();
        m_start = std::chrono::steady_clock::now();
        m_cpu = ProcessCpuMs();
    }
    ~PassTime() {
        if (!m_on) return;
        glFinish();
        m_stats.wallMs.*m_slot +=
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        m_stats.cpuMs.*m_slot += float(ProcessCpuMs() - m_cpu);
    }
    PassTime(const PassTime&) = delete;
    PassTime& operator=(const PassTime&) = delete;

private:
    RenderStats& m_stats;
    bool m_on;
    float RenderStats::PassTimes::*m_slot;
    std::chrono::steady_clock::time_point m_start;
    double m_cpu = 0.0;
};

// The view's four corner rays, from the near plane to the far plane.
struct CornerRays {
    glm::vec3 from[4], to[4];
    explicit CornerRays(const glm::mat4& viewProj) {
        const glm::mat4 inverse = glm::inverse(viewProj);
        const glm::vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
        for (int i = 0; i < 4; ++i) {
            const glm::vec4 a = inverse * glm::vec4(corners[i], -1.f, 1.f);
            const glm::vec4 b = inverse * glm::vec4(corners[i], 1.f, 1.f);
            from[i] = glm::vec3(a) / a.w;
            to[i] = glm::vec3(b) / b.w;
        }
    }
};

// True when the sky pass would only repeat the clear colour: every ray of the view slopes down at
// least to where the gradient starts. The rays allowed form a convex cone, so the corners decide.
bool SkyHidden(const CornerRays& rays, const glm::vec3& eye) {
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 dir = rays.to[i] - eye;
        if (dir.y > kSkyFadeFrom * glm::length(dir)) return false;
    }
    return true;
}

// True when the top face of the unit box under `boxToWorld` covers the whole view above `height`:
// each corner ray meets it, inside its edges, before the far plane and no lower than that height.
// The face and the view's footprint on its plane are convex, so the corners decide; and nothing
// seen is farther from `eye` than `farthest`, the farthest corner's meeting point.
bool TopCoversView(const glm::mat4& boxToWorld, const CornerRays& rays, float height, const glm::vec3& eye,
                   float& farthest) {
    const glm::mat4 toBox = glm::inverse(boxToWorld);
    farthest = 0.f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = glm::vec3(toBox * glm::vec4(rays.from[i], 1.f));
        const glm::vec3 b = glm::vec3(toBox * glm::vec4(rays.to[i], 1.f));
        if (a.y <= 0.5f || b.y >= 0.5f) return false;
        const float t = (0.5f - a.y) / (b.y - a.y);
        const glm::vec3 hit = a + (b - a) * t;
        if (std::abs(hit.x) > 0.5f || std::abs(hit.z) > 0.5f) return false;
        const glm::vec3 world = glm::mix(rays.from[i], rays.to[i], t);
        if (world.y < height) return false;
        farthest = std::max(farthest, glm::distance(world, eye));
    }
    return true;
}

// Transform::localToWorldMatrix, bit for bit, without the products that only add zeros: the bottom
// rows of every matrix in the chain are 0, 0, 0, 1, and translate, rotate and scale of the local
// matrix each touch only their own columns. Collecting runs this for every mesh of the beach.
glm::mat4 ObjectToWorld(const Transform& t) {
    const glm::mat3 r = glm::mat3_cast(t.localRotation);
    const glm::vec3 s = t.localScale;
    if (!t.parent())
        return glm::mat4(glm::vec4(r[0] * s.x, 0.f), glm::vec4(r[1] * s.y, 0.f), glm::vec4(r[2] * s.z, 0.f),
                         glm::vec4(t.localPosition, 1.f));
    const glm::mat4 p = ObjectToWorld(*t.parent());
    const glm::vec3 p0{p[0]}, p1{p[1]}, p2{p[2]}, p3{p[3]};
    const auto turn = [&](const glm::vec3& v) { return p0 * v.x + p1 * v.y + p2 * v.z; };
    return glm::mat4(glm::vec4(turn(r[0] * s.x), 0.f), glm::vec4(turn(r[1] * s.y), 0.f),
                     glm::vec4(turn(r[2] * s.z), 0.f), glm::vec4(turn(t.localPosition) + p3, 1.f));
}

// Screen pixels under every triangle ImGui hands the driver, overlaps counted each time.
long UiPixels(const ImDrawData& data) {
    double area = 0.0;
    const float scale = data.FramebufferScale.x * data.FramebufferScale.y;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;
            for (unsigned i = cmd.IdxOffset; i + 2 < cmd.IdxOffset + cmd.ElemCount; i += 3) {
                const ImDrawIdx* at = &list.IdxBuffer[int(i)];
                const ImVec2 a = list.VtxBuffer[int(cmd.VtxOffset + at[0])].pos,
                             b = list.VtxBuffer[int(cmd.VtxOffset + at[1])].pos,
                             c = list.VtxBuffer[int(cmd.VtxOffset + at[2])].pos;
                area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
            }
        }
    }
    return long(area * scale);
}

void SetInstanceAttribs(GLintptr offset) {
    for (int i = 0; i < 4; ++i) {
        glVertexAttribPointer(GLuint(2 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(offset + GLintptr(i) * 16));
    }
}

} // namespace

struct Renderer::Impl {
    bool ready = false;
    bool failed = false;
    std::string error;
    RenderStats stats;
    int depthBits = 0;

    GlProgram shadow, sea, sky, particle, line;
    // The lit programs by shadow lookup (none, one tap, three taps), with or without fog and with
    // or without painted bands, built on first use: a frame pays only for the per-pixel work its
    // settings, its view and its meshes ask for.
    GlProgram litPrograms[3][2][2];
    bool litFailed[3][2][2] = {};
    MeshGpu meshes[kShapeCount];
    MeshGpu seaGrid;
    std::vector<GLsizei> seaCounts;
    std::vector<const void*> seaOffsets;
    GLuint instanceVbo = 0;
    GLsizeiptr instanceCapacity = 0;
    GLuint particleVao = 0, particleQuad = 0, particleVbo = 0;
    GLsizeiptr particleCapacity = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLsizeiptr lineCapacity = 0;
    GLuint skyVao = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    // Depth of the still casters alone, copied under the moving ones each frame.
    GLuint cacheFbo = 0, cacheTex = 0;
    int shadowSize = 0;
    bool cacheValid = false;
    int cacheCount = 0;
    glm::mat4 cacheLight{0.f};
    unsigned lastGeneration = 0;

    GLuint fragmentQuery = 0;

    // Seen this frame: most instances near to far, so the depth test rejects what they hide before
    // it is shaded; big receivers (the sand, the block plots) after everything else.
    CollectPart frame;
    // The runs of a collect spread over threads, and the threads.
    std::vector<CollectPart> runs;
    WorkerPool collectPool;
    std::vector<Instance> upload;
    std::vector<OrderKey> order;
    std::vector<ParticleInstance> particles;
    std::vector<LineVertex> lines;

    // Where each shape's lists start in this frame's instance buffer.
    struct Offsets {
        size_t visible[kShapeCount], late[kShapeCount], casters[kShapeCount], still[kShapeCount];
    };

    bool Build(const RenderSettings& settings);
    void Release();
    void EnsureShadowMap(int size);
    GlProgram* Lit(int taps, bool fog, bool bands = false);
    // Whether one big box's top hides everything below the wave crests (the sea), and if so how far
    // the farthest pixel of the view can be.
    void GroundCover(const RenderSettings& settings, const RenderView& view, const glm::mat4& viewProj);
    float groundFarthest = 0.f;
    // The shadow square's camera for this view (identity with shadows off).
    glm::mat4 LightViewProj(const RenderSettings& settings, const RenderView& view);
    // Sorts meshes into the view's and the light's lists; rebuild turns true when the cached map
    // of still casters no longer matches them.
    void Collect(const RenderView& eye, const Frustum& view, const Frustum* light,
                 const RenderSettings& settings, bool& rebuild);
    // Collects meshes [begin, end) of `world` into `out`.
    void CollectRange(const RenderWorld& world, size_t begin, size_t end, const RenderView& eye,
                      const Frustum& view, const Frustum* light, const RenderSettings& settings,
                      CollectPart& out);
    // How many threads collect a world of `meshes` (1: the render thread alone).
    static int CollectThreads(const RenderSettings& settings, size_t meshes);
    // Hands the cached map a new generation when it is redrawn this frame.
    void UpdateShadowCache(RenderWorld* world, bool useCache, bool rebuild, const glm::mat4& lightViewProj);
    // One upload for every pass of the frame; true when moving casters are drawn over the cache.
    bool UploadInstances(Offsets& at);
    void DrawCasters(const std::vector<Instance>* lists, const size_t* at, const RenderSettings& settings);
    // Fills the shadow map; returns the depth texture the lit pass reads.
    GLuint ShadowPass(const RenderSettings& settings, const glm::mat4& lightViewProj, const Offsets& at,
                      bool moving, bool useCache);
    void LitPass(const RenderSettings& settings, const RenderView& view, const glm::mat4& viewProj,
                 const glm::mat4& lightViewProj, GLuint shadowMap, const Offsets& at);
    void SeaPass(const RenderSettings& settings, const RenderView& view, const glm::mat4& viewProj,
                 const Frustum& frustum);
    void SkyPass(const RenderSettings& settings, const RenderView& view, const glm::mat4& viewProj);
    void ParticlePass(const RenderView& view, const glm::mat4& viewProj, const Frustum& frustum,
                      RenderWorld* world);
    void LinePass(const glm::mat4& viewProj);
    void Draw(const RenderSettings& settings, const RenderView& view);
};

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::gpuReady() const { return m_impl->ready; }

void Renderer::FinishGpu() {
    if (m_impl->ready && SDL_GL_GetCurrentContext()) glFinish();
}
const std::string& Renderer::lastError() const { return m_impl->error; }
const RenderStats& Renderer::stats() const { return m_impl->stats; }
int Renderer::depthBits() const { return m_impl->depthBits; }

void Renderer::AddLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color) {
    m_impl->lines.push_back({a, color});
    m_impl->lines.push_back({b, color});
}

bool Renderer::EnsureGpu() {
    if (m_impl->ready) return true;
    if (m_impl->failed) return false;
    if (!SDL_GL_GetCurrentContext()) {
        m_impl->error = "no current GL context";
        return false;
    }
    if (!m_impl->Build(settings)) {
        m_impl->failed = true;
        Log::Error("Renderer: " + m_impl->error);
        return false;
    }
    m_impl->ready = true;
    return true;
}

void Renderer::ReleaseGpu() {
    if (m_impl->ready && SDL_GL_GetCurrentContext()) m_impl->Release();
    m_impl->ready = false;
}

namespace {
int ShadowTaps(const RenderSettings& settings) {
    return !settings.shadows ? 0 : settings.softShadows ? 3 : 1;
}
int TapsSlot(int taps) { return taps >= 3 ? 2 : taps; }
} // namespace

GlProgram* Renderer::Impl::Lit(int taps, bool fog, bool bands) {
    const int slot = TapsSlot(taps);
    GlProgram& program = litPrograms[slot][fog ? 1 : 0][bands ? 1 : 0];
    bool& buildFailed = litFailed[slot][fog ? 1 : 0][bands ? 1 : 0];
    if (program.id()) return &program;
    if (buildFailed) return nullptr;
    const std::string head = std::string("#version 330 core\n") + (fog ? "#define FOG\n" : "") +
                             (bands ? "#define BANDS\n" : "") + "#define SHADOW_TAPS " +
                             std::to_string(slot == 2 ? 3 : slot) + "\n";
    const std::string vs = head + shaders::kInstanceAttribs + shaders::kLitVertexBody;
    const std::string fs = head + shaders::kLitFragmentBody;
    if (!program.Build("lit", vs.c_str(), fs.c_str())) {
        buildFailed = true;
        error = program.error();
        Log::Error("Renderer: " + error);
        return nullptr;
    }
    return &program;
}

bool Renderer::Impl::Build(const RenderSettings& settings) {
    struct {
        GlProgram* program;
        const char* name;
        const char* vs;
        const char* fs;
    } programs[] = {{&shadow, "shadow", shaders::kShadowVertex, shaders::kShadowFragment},
                    {&sea, "sea", shaders::kSeaVertex, shaders::kSeaFragment},
                    {&sky, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
                    {&particle, "particle", shaders::kParticleVertex, shaders::kParticleFragment},
                    {&line, "line", shaders::kLineVertex, shaders::kLineFragment}};
    for (auto& p : programs)
        if (!p.program->Build(p.name, p.vs, p.fs)) {
            error = p.program->error();
            return false;
        }
    // The first frame's lit programs now, so a driver that cannot build them fails here, loudly.
    for (bool fog : {true, false})
        if (!Lit(ShadowTaps(settings), fog)) return false;
    glGenQueries(1, &fragmentQuery);

    glGenBuffers(1, &instanceVbo);
    auto uploadMesh = [](MeshGpu& gpu, const void* vertices, GLsizeiptr vertexBytes, GLsizei stride,
                         const std::vector<uint16_t>& indices) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        gpu.vertexCount = GLsizei(indices.size());
    };
    static_assert(sizeof(MeshVertex) == 6 * sizeof(float));
    for (int i = 0; i < kShapeCount; ++i) {
        const IndexedMesh mesh = MeshBuilder::Index(MeshBuilder::Build(static_cast<MeshShape>(i)));
        uploadMesh(meshes[i], mesh.vertices.data(), GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)),
                   sizeof(MeshVertex), mesh.indices);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint a = 2; a < 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        SetInstanceAttribs(0);
    }
    std::vector<glm::vec3> vertices;
    std::vector<uint16_t> indices;
    SeaGrid(vertices, indices);
    uploadMesh(seaGrid, vertices.data(), GLsizeiptr(vertices.size() * sizeof(glm::vec3)), sizeof(glm::vec3),
               indices);
    seaCounts.reserve(kSeaBlocks * kSeaBlocks);
    seaOffsets.reserve(kSeaBlocks * kSeaBlocks);

    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleQuad);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    for (GLuint a = 1; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>(GLintptr(a - 1) * 16));
    }

    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glGenBuffers(1, &lineVbo);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, color)));

    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(0);

    if (settings.shadows) EnsureShadowMap(settings.shadowMapSize);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "GL error " + std::to_string(err) + " while creating the renderer's objects";
        return false;
    }
    // Ground paint lies millimetres above the sand: fewer than 24 bits and it z-fights. A window
    // without any depth buffer may answer with an error: a warning, not a failed start.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &bits);
    if (glGetError() != GL_NO_ERROR) bits = 0;
    depthBits = bits;
    if (depthBits < 24)
        Log::Warn("Renderer: the window's depth buffer has " + std::to_string(bits) + " bits");
    return true;
}

namespace {

void MakeDepthTarget(GLuint& tex, GLuint& fbo, int size) {
    if (!tex) {
        glGenTextures(1, &tex);
        glGenFramebuffers(1, &fbo);
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Linear compare gives 2×2 percentage-closer filtering for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

void Renderer::Impl::EnsureShadowMap(int size) {
    size = std::clamp(size, 256, 4096);
    if (shadowTex && shadowSize == size) return;
    shadowSize = size;
    MakeDepthTarget(shadowTex, shadowFbo, size);
    MakeDepthTarget(cacheTex, cacheFbo, size);
    cacheValid = false;
}

void Renderer::Impl::Release() {
    for (GlProgram* p : {&shadow, &sea, &sky, &particle, &line})
        p->Release();
    for (auto& byTaps : litPrograms)
        for (auto& byFog : byTaps)
            for (GlProgram& p : byFog)
                p.Release();
    if (fragmentQuery) glDeleteQueries(1, &fragmentQuery);
    fragmentQuery = 0;
    auto release = [](MeshGpu& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        m = {};
    };
    for (MeshGpu& m : meshes)
        release(m);
    release(seaGrid);
    GLuint buffers[] = {instanceVbo, particleQuad, particleVbo, lineVbo};
    glDeleteBuffers(4, buffers);
    GLuint arrays[] = {particleVao, lineVao, skyVao};
    glDeleteVertexArrays(3, arrays);
    for (GLuint* tex : {&shadowTex, &cacheTex})
        if (*tex) glDeleteTextures(1, tex);
    for (GLuint* fbo : {&shadowFbo, &cacheFbo})
        if (*fbo) glDeleteFramebuffers(1, fbo);
    instanceVbo = particleQuad = particleVbo = lineVbo = particleVao = lineVao = skyVao = 0;
    shadowTex = shadowFbo = cacheTex = cacheFbo = 0;
    cacheValid = false;
    shadowSize = 0;
    instanceCapacity = particleCapacity = lineCapacity = 0;
}

int Renderer::Impl::CollectThreads(const RenderSettings& settings, size_t meshes) {
    const int jobs = int((meshes + kCollectChunk - 1) / kCollectChunk);
    static const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return jobs < 2 ? 1 : std::clamp(std::min(settings.collectThreads, cores), 1, jobs);
}

void Renderer::Impl::Collect(const RenderView& eye, const Frustum& view, const Frustum* light,
                             const RenderSettings& settings, bool& rebuild) {
    frame.Clear();
    RenderWorld* world = RenderWorld::Find();
    if (!world) return;
    const size_t count = world->meshes.size();
    const int threads = CollectThreads(settings, count);
    if (threads == 1) {
        CollectRange(*world, 0, count, eye, view, light, settings, frame);
    } else {
        const int jobs = int((count + kCollectChunk - 1) / kCollectChunk);
        if (int(runs.size()) < jobs) runs.resize(size_t(jobs));
        collectPool.Run(threads, jobs, [&](int, int j) {
            CollectPart& run = runs[size_t(j)];
            run.Clear();
            CollectRange(*world, size_t(j) * kCollectChunk, std::min(count, size_t(j + 1) * kCollectChunk),
                         eye, view, light, settings, run);
        });
        for (int j = 0; j < jobs; ++j)
            frame.Append(runs[size_t(j)]);
    }
    stats.culled += frame.culled;
    rebuild = rebuild || frame.rebuild;
}

void Renderer::Impl::CollectRange(const RenderWorld& world, size_t begin, size_t end, const RenderView& eye,
                                  const Frustum& view, const Frustum* light, const RenderSettings& settings,
                                  CollectPart& out) {
    const bool cache = light && settings.shadowCache;
    const unsigned generation = cache ? world.shadowGeneration : 0u;
    for (size_t k = begin; k < end; ++k) {
        MeshRenderer* mr = world.meshes[k];
        const glm::mat4 m = mr->MeshToWorld(ObjectToWorld(mr->transform()));
        MeshRenderer::ShadowTrack& track = mr->shadowTrack;
        // Only shadows need to know what keeps still. With them off a mesh keeps the count it had;
        // one that moved meanwhile starts again when they come back.
        if (light) {
            if (m == track.lastMatrix && mr->shape == track.lastShape) {
                if (track.stillFrames < settings.shadowSettleFrames) ++track.stillFrames;
            } else {
                track.lastMatrix = m;
                track.lastShape = mr->shape;
                track.stillFrames = 0;
            }
        }
        const glm::vec3 centre{m[3]};
        const float scale = std::sqrt(
            std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                      glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
        const int shape = static_cast<int>(mr->shape);
        if (shape < 0 || shape >= kShapeCount) continue;
        const float radius = MeshBuilder::BoundingRadius(mr->shape) * scale;
        const bool seen = view.Sees(centre, radius);
        const bool casts = light && mr->castShadows && mr->shape != MeshShape::Plane &&
                           radius >= settings.shadowCasterMinRadius && light->Sees(centre, radius);
        const bool settled = cache && casts && track.stillFrames >= settings.shadowSettleFrames;
        const bool baked = generation != 0 && track.bakedInto == generation;
        // Moved, switched off or newly settled: the cached map no longer shows exactly the still set.
        if (baked != settled) out.rebuild = true;
        if (!seen && !casts) {
            ++out.culled;
            continue;
        }
        const glm::mat4 t = glm::transpose(m);
        const Instance inst{t[0], t[1], t[2], mr->color};
        if (seen) {
            // Ordered by the sphere's far side: a receiver as big as the beach goes behind all on it.
            const float distance = glm::distance(centre, eye.position) + radius;
            const bool big = radius >= settings.lateReceiverRadius && mr->shape != MeshShape::Plane;
            (big ? out.late : out.visible)[shape].push_back({distance, inst});
        }
        if (settled) {
            out.stillCasters[shape].push_back(inst);
            out.stillOwners.push_back(mr);
        } else if (casts) {
            out.casters[shape].push_back(inst);
        }
    }
}

void Renderer::Impl::DrawCasters(const std::vector<Instance>* lists, const size_t* at,
                                 const RenderSettings& settings) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(settings.shadowOffsetFactor, settings.shadowOffsetUnits);
    // The light's view has no mirror: outside faces wind counter-clockwise. Drawing back faces
    // into the map keeps lit fronts free of acne.
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    for (int i = 0; i < kShapeCount; ++i) {
        if (lists[i].empty()) continue;
        glBindVertexArray(meshes[i].vao);
        SetInstanceAttribs(GLintptr(at[i] * sizeof(Instance)));
        glDrawElementsInstanced(GL_TRIANGLES, meshes[i].vertexCount, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(lists[i].size()));
        ++stats.drawCalls;
        stats.shadowCasters += int(lists[i].size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
}

glm::mat4 Renderer::Impl::LightViewProj(const RenderSettings& settings, const RenderView& view) {
    if (!settings.shadows) return glm::mat4(1.f);
    EnsureShadowMap(settings.shadowMapSize);
    // The shadow square follows where the camera looks on the ground in coarse steps, so the cached
    // map stays valid between steps, and snapped to whole texels so shadow edges do not crawl.
    glm::vec3 focus = view.position + view.forward * settings.shadowFocusAhead;
    if (view.forward.y < -0.05f) {
        const float t = std::min(-view.position.y / view.forward.y, settings.shadowFocusMax);
        focus = view.position + view.forward * std::max(t, 0.f);
    }
    if (settings.shadowSnapStep > 0.f)
        focus = glm::round(focus / settings.shadowSnapStep) * settings.shadowSnapStep;
    const glm::vec3 sunDir = glm::normalize(settings.sunDirection);
    const float r = settings.shadowDistance;
    const glm::vec3 up = std::abs(sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(focus - sunDir * settings.shadowLightBack, focus, up);
    glm::mat4 lightProj = glm::ortho(-r, r, -r, r, 1.f, settings.shadowDepthRange);
    const glm::vec4 origin = lightProj * lightView * glm::vec4(0, 0, 0, 1);
    const float half = float(shadowSize) * 0.5f;
    const glm::vec2 texel = glm::vec2(origin) * half;
    const glm::vec2 snap = (glm::round(texel) - texel) / half;
    lightProj[3][0] += snap.x;
    lightProj[3][1] += snap.y;
    return lightProj * lightView;
}

void Renderer::Impl::UpdateShadowCache(RenderWorld* world, bool useCache, bool rebuild,
                                       const glm::mat4& lightViewProj) {
    if (useCache && rebuild) {
        // A fresh generation disowns every caster baked before, wherever it is now.
        world->shadowGeneration = ++lastGeneration;
        world->shadowCacheStale = false;
        for (MeshRenderer* mr : frame.stillOwners)
            mr->shadowTrack.bakedInto = lastGeneration;
        cacheLight = lightViewProj;
        cacheValid = true;
        cacheCount = int(frame.stillOwners.size());
    } else if (!useCache) {
        if (world) world->shadowGeneration = 0;
        cacheValid = false;
        cacheCount = 0;
    }
    stats.shadowCached = cacheCount;
    stats.shadowCacheRebuilt = useCache && rebuild;
}

bool Renderer::Impl::UploadInstances(Offsets& at) {
    // The visible instances of each shape, its moving casters, and its still casters
    // when the cached map is redrawn.
    upload.clear();
    bool moving = false;
    for (int i = 0; i < kShapeCount; ++i) {
        for (auto* list : {&frame.visible[i], &frame.late[i]}) {
            order.clear();
            for (size_t k = 0; k < list->size(); ++k)
                order.push_back({(*list)[k].distance, uint32_t(k)});
            std::sort(order.begin(), order.end());
            (list == &frame.visible[i] ? at.visible : at.late)[i] = upload.size();
            for (const OrderKey& key : order)
                upload.push_back((*list)[key.index].instance);
        }
        at.casters[i] = upload.size();
        upload.insert(upload.end(), frame.casters[i].begin(), frame.casters[i].end());
        at.still[i] = upload.size();
        if (stats.shadowCacheRebuilt)
            upload.insert(upload.end(), frame.stillCasters[i].begin(), frame.stillCasters[i].end());
        stats.meshInstances += int(frame.visible[i].size() + frame.late[i].size());
        moving = moving || !frame.casters[i].empty();
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const GLsizeiptr bytes = GLsizeiptr(upload.size() * sizeof(Instance));
    if (bytes > instanceCapacity) instanceCapacity = std::max<GLsizeiptr>(bytes * 3 / 2, 64 * 1024);
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW); // grown or orphaned
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, upload.data());
    return moving;
}

GLuint Renderer::Impl::ShadowPass(const RenderSettings& settings, const glm::mat4& lightViewProj,
                                  const Offsets& at, bool moving, bool useCache) {
    glViewport(0, 0, shadowSize, shadowSize);
    shadow.Use();
    shadow.Set("uLightViewProj", lightViewProj);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    if (stats.shadowCacheRebuilt) {
        glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawCasters(frame.stillCasters, at.still, settings);
    }
    // The cached map alone when nothing moving casts; else a copy of it under the moving casters.
    GLuint read = shadowTex;
    const bool cached = useCache && cacheCount > 0;
    if (cached && !moving) {
        read = cacheTex;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        if (cached) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFbo);
            glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        DrawCasters(frame.casters, at.casters, settings);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return read;
}

void Renderer::Impl::LitPass(const RenderSettings& settings, const RenderView& view,
                             const glm::mat4& viewProj, const glm::mat4& lightViewProj, GLuint shadowMap,
                             const Offsets& at) {
    const int taps = ShadowTaps(settings);
    // Nearer than the fog starts, the whole view is drawn by programs without it.
    const bool fog = !(stats.seaHidden && groundFarthest < settings.fogStart);
    stats.fogless = !fog;
    auto use = [&](GlProgram& lit) {
        lit.Use();
        lit.Set("uViewProj", viewProj);
        lit.Set("uSunDir", glm::normalize(settings.sunDirection));
        lit.Set("uSunColor", settings.sunColor);
        lit.Set("uAmbientSky", settings.ambientSky);
        lit.Set("uAmbientGround", settings.ambientGround);
        if (fog) {
            lit.Set("uCameraPos", view.position);
            lit.Set("uFogColor", settings.skyHorizon);
            lit.Set("uFog", glm::vec2(settings.fogStart, settings.fogEnd));
        }
        if (taps) {
            lit.Set("uLightViewProj", lightViewProj);
            lit.Set("uShadow", 0);
            lit.Set("uShadowBias", glm::vec2(settings.shadowBiasFacing, settings.shadowBiasGrazing));
            lit.Set("uShadowLightLeft", settings.shadowLightLeft);
        }
    };
    GlProgram* lit = Lit(taps, fog);
    if (!lit) return;
    use(*lit);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, taps ? shadowMap : 0);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    auto draw = [&](int i, const std::vector<Sorted>& list, size_t first, long& fragments) {
        if (list.empty()) return;
        FragmentCount count(fragmentQuery, settings.measureOverdraw, fragments);
        glBindVertexArray(meshes[i].vao);
        SetInstanceAttribs(GLintptr(first * sizeof(Instance)));
        glDrawElementsInstanced(GL_TRIANGLES, meshes[i].vertexCount, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(list.size()));
        ++stats.drawCalls;
    };
    // The banded cones' own program, only while they are drawn (true when it is in use); without it
    // they show plain.
    const auto banded = [&](MeshShape shape, const std::vector<Sorted>& list) {
        if (shape != MeshShape::BandedCone || list.empty()) return false;
        GlProgram* program = Lit(taps, fog, true);
        if (!program) return false;
        use(*program);
        program->Set("uBands", settings.coneBands);
        program->Set("uBandColor", settings.coneBandColor);
        return true;
    };
    for (MeshShape shape : kDrawOrder) {
        const int i = static_cast<int>(shape);
        const bool isPlane = shape == MeshShape::Plane;
        // A plane is seen from both sides (signs, ground seen from below the sea is never shown).
        if (isPlane) glDisable(GL_CULL_FACE);
        const bool bands = banded(shape, frame.visible[i]);
        draw(i, frame.visible[i], at.visible[i], isPlane ? stats.groundFragments : stats.solidFragments);
        if (bands) use(*lit);
    }
    glEnable(GL_CULL_FACE);
    // The big receivers last, pushed back a hair so the paint and plates lying on them win ties.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(settings.lateReceiverOffsetFactor, settings.lateReceiverOffsetUnits);
    for (MeshShape shape : kDrawOrder) {
        const int i = static_cast<int>(shape);
        const bool bands = banded(shape, frame.late[i]);
        draw(i, frame.late[i], at.late[i], stats.solidFragments);
        if (bands) use(*lit);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::GroundCover(const RenderSettings& settings, const RenderView& view,
                                 const glm::mat4& viewProj) {
    const CornerRays rays(viewProj);
    // Of the tops that cover the view, the nearest is the one seen.
    for (const Sorted& big : frame.late[static_cast<int>(MeshShape::Box)]) {
        const Instance& i = big.instance;
        const glm::mat4 boxToWorld = glm::transpose(glm::mat4(i.row0, i.row1, i.row2, glm::vec4(0, 0, 0, 1)));
        float farthest = 0.f;
        if (TopCoversView(boxToWorld, rays, settings.seaLevel + kSeaWaveHeight, view.position, farthest)) {
            groundFarthest = stats.seaHidden ? std::min(groundFarthest, farthest) : farthest;
            stats.seaHidden = true;
        }
    }
}

void Renderer::Impl::SeaPass(const RenderSettings& settings, const RenderView& view,
                             const glm::mat4& viewProj, const Frustum& frustum) {
    // Looking down on the beach the sand hides all the water: its every wave would only be
    // vertex work and depth tests.
    if (stats.seaHidden) return;
    const float cell = settings.seaSize / float(kSeaCells);
    const glm::vec3 centre{std::round(view.position.x / cell) * cell, settings.seaLevel,
                           std::round(view.position.z / cell) * cell};
    // Runs of blocks that may show, each one index range.
    seaCounts.clear();
    seaOffsets.clear();
    const float block = settings.seaSize / kSeaBlocks;
    const float blockRadius = glm::length(glm::vec2(block * 0.5f, block * 0.5f)) + kSeaWaveHeight;
    const GLsizei blockIndices = kSeaBlockCells * kSeaBlockCells * 6;
    for (int b = 0; b < kSeaBlocks * kSeaBlocks; ++b) {
        const glm::vec3 blockCentre =
            centre +
            glm::vec3((float(b % kSeaBlocks) + 0.5f) * block, 0.f, (float(b / kSeaBlocks) + 0.5f) * block) -
            glm::vec3(settings.seaSize * 0.5f, 0.f, settings.seaSize * 0.5f);
        if (!frustum.Sees(blockCentre, blockRadius)) continue;
        const auto offset =
            reinterpret_cast<const void*>(size_t(b) * size_t(blockIndices) * sizeof(uint16_t));
        if (!seaCounts.empty() &&
            static_cast<const char*>(seaOffsets.back()) + size_t(seaCounts.back()) * sizeof(uint16_t) ==
                offset)
            seaCounts.back() += blockIndices;
        else {
            seaCounts.push_back(blockIndices);
            seaOffsets.push_back(offset);
        }
    }
    if (seaCounts.empty()) return;
    sea.Use();
    sea.Set("uViewProj", viewProj);
    sea.Set("uCentre", centre);
    sea.Set("uSize", settings.seaSize);
    sea.Set("uTime", Time::time());
    sea.Set("uSeaColor", settings.seaColor);
    sea.Set("uShallowColor", settings.shallowColor);
    sea.Set("uSunDir", glm::normalize(settings.sunDirection));
    sea.Set("uSunColor", settings.sunColor);
    sea.Set("uCameraPos", view.position);
    sea.Set("uFogColor", settings.skyHorizon);
    sea.Set("uFog", glm::vec2(settings.fogStart, settings.fogEnd));
    FragmentCount count(fragmentQuery, settings.measureOverdraw, stats.seaFragments);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(seaGrid.vao);
    glMultiDrawElements(GL_TRIANGLES, seaCounts.data(), GL_UNSIGNED_SHORT, seaOffsets.data(),
                        GLsizei(seaCounts.size()));
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
}

void Renderer::Impl::SkyPass(const RenderSettings& settings, const RenderView& view,
                             const glm::mat4& viewProj) {
    if (SkyHidden(CornerRays(viewProj), view.position)) {
        stats.skyHidden = true;
        return;
    }
    // Last among the opaque passes: only pixels nothing else covered remain at depth 1.
    sky.Use();
    sky.Set("uInvViewProj", glm::inverse(viewProj));
    sky.Set("uCameraPos", view.position);
    sky.Set("uSkyTop", settings.skyTop);
    sky.Set("uSkyHorizon", settings.skyHorizon);
    sky.Set("uFadeFrom", kSkyFadeFrom);
    FragmentCount count(fragmentQuery, settings.measureOverdraw, stats.skyFragments);
    glDepthMask(GL_FALSE);
    // Its corners wind against the mirrored view's front faces: with culling on it never showed.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
}

void Renderer::Impl::ParticlePass(const RenderView& view, const glm::mat4& viewProj, const Frustum& frustum,
                                  RenderWorld* world) {
    // Blended over everything opaque, without writing depth.
    particles.clear();
    if (world)
        for (const ParticleSystem* ps : world->particles)
            for (const auto& p : ps->particles()) {
                const float size = ps->SizeAt(p);
                if (size <= 0.f || !frustum.Sees(p.position, size)) continue;
                particles.push_back({glm::vec4(p.position, size), ps->ColorAt(p)});
            }
    stats.particles = int(particles.size());
    if (particles.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    particle.Use();
    particle.Set("uViewProj", viewProj);
    particle.Set("uCameraRight", view.right);
    particle.Set("uCameraUp", view.up);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const GLsizeiptr bytes = GLsizeiptr(particles.size() * sizeof(ParticleInstance));
    if (bytes > particleCapacity) particleCapacity = std::max<GLsizeiptr>(bytes * 3 / 2, 16 * 1024);
    glBufferData(GL_ARRAY_BUFFER, particleCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, particles.data());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(particles.size()));
    ++stats.drawCalls;
}

void Renderer::Impl::LinePass(const glm::mat4& viewProj) {
    if (lines.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    line.Use();
    line.Set("uViewProj", viewProj);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    const GLsizeiptr bytes = GLsizeiptr(lines.size() * sizeof(LineVertex));
    if (bytes > lineCapacity) lineCapacity = std::max<GLsizeiptr>(bytes * 3 / 2, 16 * 1024);
    glBufferData(GL_ARRAY_BUFFER, lineCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, lines.data());
    glDrawArrays(GL_LINES, 0, GLsizei(lines.size()));
    ++stats.drawCalls;
}

void Renderer::Impl::Draw(const RenderSettings& settings, const RenderView& view) {
    const glm::mat4 viewProj = view.projection * view.view;
    const Frustum viewFrustum(viewProj);
    const glm::mat4 lightViewProj = LightViewProj(settings, view);
    const Frustum lightFrustum(lightViewProj);
    RenderWorld* world = RenderWorld::Find();
    const bool useCache = settings.shadows && settings.shadowCache && world;
    bool rebuild = useCache && (!cacheValid || lightViewProj != cacheLight || world->shadowCacheStale);
    const bool timed = settings.timePasses;
    Offsets at{};
    bool moving = false;
    {
        PassTime timing(stats, timed, &RenderStats::PassTimes::collect);
        Collect(view, viewFrustum, settings.shadows ? &lightFrustum : nullptr, settings, rebuild);
        UpdateShadowCache(world, useCache, rebuild, lightViewProj);
        moving = UploadInstances(at);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Each triangle's last corner carries its face's light.
    glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    GLuint shadowMap = 0;
    if (settings.shadows) {
        PassTime timing(stats, timed, &RenderStats::PassTimes::shadow);
        shadowMap = ShadowPass(settings, lightViewProj, at, moving, useCache);
    }

    // The camera's view mirrors Z (the world is left-handed), so outside faces wind clockwise.
    glFrontFace(GL_CW);
    glViewport(0, 0, std::max(Screen::width(), 1), std::max(Screen::height(), 1));
    glClearColor(settings.skyHorizon.r, settings.skyHorizon.g, settings.skyHorizon.b, 1.f);
    {
        PassTime timing(stats, timed, &RenderStats::PassTimes::lit);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GroundCover(settings, view, viewProj);
        LitPass(settings, view, viewProj, lightViewProj, shadowMap, at);
    }
    if (settings.sea) {
        PassTime timing(stats, timed, &RenderStats::PassTimes::sea);
        SeaPass(settings, view, viewProj, viewFrustum);
    }
    {
        PassTime timing(stats, timed, &RenderStats::PassTimes::sky);
        SkyPass(settings, view, viewProj);
    }
    {
        PassTime timing(stats, timed, &RenderStats::PassTimes::effects);
        ParticlePass(view, viewProj, viewFrustum, world);
        LinePass(viewProj);
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void Renderer::Step(FramePhase phase, float) {
    Impl& impl = *m_impl;
    if (phase == FramePhase::Tweens) {
        // The collect workers are woken now, before the late updates: a sleeping thread takes
        // longer to wake than its share of the collect.
        const RenderWorld* world = RenderWorld::Find();
        const int threads = world ? Impl::CollectThreads(settings, world->meshes.size()) : 1;
        if (impl.ready && threads > 1) impl.collectPool.Prime(threads, kCollectSpinMicroseconds);
        return;
    }
    if (phase != FramePhase::Render) return;
    // Lines are for one frame, drawn or not.
    struct ClearLines {
        std::vector<LineVertex>& lines;
        ~ClearLines() { lines.clear(); }
    } clearLines{impl.lines};
    if (!EnsureGpu()) return;
    impl.stats = {};

    const bool imgui = ImGui::GetCurrentContext() != nullptr;
    if (imgui) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
    }

    for (auto& hook : m_preDraw)
        hook(*this);
    RenderView view;
    if (RenderView::Main(view)) {
        impl.Draw(settings, view);
    } else {
        glViewport(0, 0, std::max(Screen::width(), 1), std::max(Screen::height(), 1));
        glClearColor(settings.skyHorizon.r, settings.skyHorizon.g, settings.skyHorizon.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (imgui) {
        {
            PassTime timing(impl.stats, settings.timePasses, &RenderStats::PassTimes::uiBuild);
            for (auto& layer : m_layers)
                layer();
            ImGui::Render();
        }
        ImDrawData* data = ImGui::GetDrawData();
        impl.stats.uiVertices = data->TotalVtxCount;
        for (int i = 0; i < data->CmdListsCount; ++i)
            impl.stats.uiDrawCommands += data->CmdLists[i]->CmdBuffer.Size;
        if (settings.measureOverdraw) impl.stats.uiPixels = UiPixels(*data);
        PassTime timing(impl.stats, settings.timePasses, &RenderStats::PassTimes::ui);
        ImGui_ImplOpenGL3_RenderDrawData(data);
    }
}

} // namespace shoreline
