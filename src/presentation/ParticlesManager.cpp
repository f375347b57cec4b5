// Spawns named particle effects from the scene's templates.
// The map is filled at start in list order, so a later duplicate entry for one effect replaces the first.
#include "presentation/ParticlesManager.h"

#include "platform/object/Engine.h"
#include "platform/render/ParticleSystem.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(ParticlesManager);

void ParticlesManager::Awake() {
    RegisterInstance(*this);
    // Filled already here so a station spawning from its own Start finds the effects.
    BuildConfigMap();
}

void ParticlesManager::Start() { BuildConfigMap(); }

void ParticlesManager::BuildConfigMap() {
    m_ParticlesToConfigDict.clear();
    for (const Config& config : m_Configs)
        m_ParticlesToConfigDict[config.ParticleName] = config;
}

ParticleSystem* ParticlesManager::SpawnParticle(Particles particle, const glm::vec3& position) {
    auto it = m_ParticlesToConfigDict.find(particle);
    if (it == m_ParticlesToConfigDict.end()) return nullptr;
    const ParticleSystem* vfx = it->second.ParticlesVFX.Get();
    if (!vfx) return nullptr;
    GameObject& copy = Instantiate(vfx->gameObject(), position, glm::quat(1.f, 0.f, 0.f, 0.f));
    copy.transform().SetPosition(position + it->second.Offset);
    ParticleSystem* system = copy.GetComponent<ParticleSystem>();
    if (system) system->Play();
    return system;
}

} // namespace shoreline
