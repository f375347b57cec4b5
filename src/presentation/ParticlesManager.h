// Spawns named particle effects at a world position from the templates the scene lists, one per
// Particles value; the rewards banner uses it for its confetti.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "presentation/Particles.h"

#include <glm/glm.hpp>

#include <unordered_map>
#include <vector>

namespace shoreline {

class ParticleSystem;

class ParticlesManager : public Component, public SceneSingleton<ParticlesManager> {
    SHORELINE_COMPONENT_TYPE(ParticlesManager)
public:
    struct Config {
        Particles ParticleName = Particles::COIN_PICKUP;
        Ref<ParticleSystem> ParticlesVFX; // template
        glm::vec3 Offset{0.f};

        static void Describe(Fields<Config>& f) {
            f("ParticleName", &Config::ParticleName)("ParticlesVFX", &Config::ParticlesVFX)("Offset",
                                                                                            &Config::Offset);
        }
    };

    std::vector<Config> m_Configs;

    static void Describe(Fields<ParticlesManager>& f) { f("m_Configs", &ParticlesManager::m_Configs); }

    // A playing copy of the effect's template at position + its offset, unrotated; the copy stays in the
    // scene, and once it has played out it is the one the next spawn of that template plays again.
    // Null (and nothing spawned) for an effect without a config or template.
    ParticleSystem* SpawnParticle(Particles particle, const glm::vec3& position);

protected:
    void Awake() override;
    void Start() override;

private:
    void BuildConfigMap();

    std::unordered_map<Particles, Config> m_ParticlesToConfigDict;
    struct Spawned {
        Handle source; // the template it was copied from
        Ref<ParticleSystem> system;
    };
    // Every copy made so far, reused when played out, so a celebration in play creates nothing.
    std::vector<Spawned> m_Spawned;
};

} // namespace shoreline
