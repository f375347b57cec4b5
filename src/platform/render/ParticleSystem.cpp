// A CPU particle effect with bursts, a steady rate, gravity and colour and size over lifetime.
// It draws from a private random stream so effects never shift the game's seeded one.
#include "platform/render/ParticleSystem.h"

#include "platform/render/RenderWorld.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(ParticleSystem);

namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;
} // namespace

float ParticleSystem::Random01() {
    // xorshift32: cheap, and deterministic per system.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return float(m_rng >> 8) / float(1u << 24);
}

void ParticleSystem::Awake() {
    m_rng ^= handle().index * 2654435761u;
    if (m_rng == 0) m_rng = 1; // xorshift never leaves zero
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() { RenderWorld::Join(RenderWorld::Get().particles, this); }

void ParticleSystem::OnDisable() {
    if (RenderWorld* world = RenderWorld::Find()) RenderWorld::Leave(world->particles, this);
}

void ParticleSystem::Play() {
    m_emitting = true;
    m_cycleTime = 0.f;
    m_rateCarry = 0.f;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    m_emitting = false;
    if (clear) m_particles.clear();
}

void ParticleSystem::Emit(int count) {
    const glm::vec3 origin = transform().position();
    const glm::quat rotation = transform().rotation();
    const float cosSpread = std::cos(glm::radians(std::clamp(spreadAngle, 0.f, 180.f)));
    count = std::min(count, maxParticles - particleCount());
    for (int i = 0; i < count; ++i) {
        // Uniform direction inside the cone around local +Y.
        float y = 1.f - Random01() * (1.f - cosSpread);
        float r = std::sqrt(std::max(0.f, 1.f - y * y));
        float a = 2.f * kPi * Random01();
        glm::vec3 dir{r * std::cos(a), y, r * std::sin(a)};
        m_particles.push_back({origin, rotation * dir * startSpeed, 0.f, std::max(startLifetime, 1e-4f)});
    }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f) return;
    // Age and move first, so particles spawned this step start at the emitter.
    const glm::vec3 pull{0.f, -kGravity * gravity * dt, 0.f};
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += pull;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!m_emitting) return;
    float remaining = dt;
    while (remaining > 0.f && m_emitting) {
        float step = std::min(remaining, std::max(duration, 1e-4f) - m_cycleTime);
        m_rateCarry += rateOverTime * step;
        int n = static_cast<int>(m_rateCarry);
        m_rateCarry -= float(n);
        Emit(n);
        m_cycleTime += step;
        remaining -= step;
        if (m_cycleTime >= std::max(duration, 1e-4f)) {
            if (loop) {
                m_cycleTime = 0.f;
                Emit(burstCount);
            } else {
                m_emitting = false;
            }
        }
    }
}

glm::vec4 ParticleSystem::ColorAt(const Particle& p) const {
    return glm::mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.f, 1.f));
}

float ParticleSystem::SizeAt(const Particle& p) const {
    return glm::mix(startSize, endSize, std::clamp(p.age / p.lifetime, 0.f, 1.f));
}

} // namespace shoreline
