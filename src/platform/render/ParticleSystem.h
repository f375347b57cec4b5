// A CPU particle effect (coin sparkles, confetti): bursts and a steady rate of round particles
// that fly, fall, fade and shrink in world space. It simulates headless; only drawing needs a window.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace shoreline {

class ParticleSystem : public Component {
    SHORELINE_COMPONENT_TYPE(ParticleSystem)
public:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float lifetime;
    };

    // One cycle: burstCount particles at its start, then rateOverTime per second until it ends.
    float duration = 1.f;
    float startLifetime = 1.f;
    float startSpeed = 5.f;
    float startSize = 0.3f;
    float endSize = 0.f;
    // Multiplies 9.81 m/s² pulling down.
    float gravity = 1.f;
    int burstCount = 20;
    float rateOverTime = 0.f;
    glm::vec4 startColor{1.f};
    glm::vec4 endColor{1.f, 1.f, 1.f, 0.f};
    bool loop = false;
    bool playOnAwake = true;
    // Half-angle in degrees of the cone around the object's up axis the particles leave along.
    float spreadAngle = 35.f;
    int maxParticles = 500;

    static void Describe(Fields<ParticleSystem>& f) {
        f("duration", &ParticleSystem::duration)("startLifetime", &ParticleSystem::startLifetime);
        f("startSpeed", &ParticleSystem::startSpeed)("startSize", &ParticleSystem::startSize);
        f("endSize", &ParticleSystem::endSize)("gravity", &ParticleSystem::gravity);
        f("burstCount", &ParticleSystem::burstCount)("rateOverTime", &ParticleSystem::rateOverTime);
        f("startColor", &ParticleSystem::startColor)("endColor", &ParticleSystem::endColor);
        f("loop", &ParticleSystem::loop)("playOnAwake", &ParticleSystem::playOnAwake);
        f("spreadAngle", &ParticleSystem::spreadAngle)("maxParticles", &ParticleSystem::maxParticles);
    }

    // Starts a cycle from the beginning (with its burst); particles already alive fly on.
    void Play();
    // Ends emission; alive particles live out their lifetime unless clear is set.
    void Stop(bool clear = false);
    // Spawns count particles now, playing or not.
    void Emit(int count);
    // True while emitting or while any particle is alive.
    bool isPlaying() const { return m_emitting || !m_particles.empty(); }
    bool isEmitting() const { return m_emitting; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }

    // Colour and size of a particle at its age, for drawing.
    glm::vec4 ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    // Advances the simulation; Update calls it with the frame's game time.
    void Simulate(float deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float Random01();
    std::vector<Particle> m_particles;
    float m_cycleTime = 0.f;
    float m_rateCarry = 0.f;
    bool m_emitting = false;
    uint32_t m_rng = 0x9E3779B9u;
};

} // namespace shoreline
