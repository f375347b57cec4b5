// Spawns named particle effects from the scene's templates.
// The map is filled at start in list order, so a later duplicate entry for one effect replaces the first.
#include "presentation/ParticlesManager.h"

#include "platform/object/Engine.h"
#include "platform/render/ParticleSystem.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(ParticlesManager);

void ParticlesManager::Awake() {
    RegisterInstance(*this);
    m_Spawned.reserve(8);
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
    const glm::vec3 where = position + it->second.Offset;
    std::erase_if(m_Spawned, [](const Spawned& s) { return !s.system; });
    for (const Spawned& spawned : m_Spawned) {
        ParticleSystem* system = spawned.system.Get();
        if (spawned.source != vfx->handle() || system->isPlaying()) continue;
        GameObject& copy = system->gameObject();
        copy.transform().SetPosition(where);
        copy.transform().SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        copy.SetActive(true);
        system->Play();
        return system;
    }
    GameObject& copy = Instantiate(vfx->gameObject(), position, glm::quat(1.f, 0.f, 0.f, 0.f));
    copy.transform().SetPosition(where);
    ParticleSystem* system = copy.GetComponent<ParticleSystem>();
    if (system) {
        system->Play();
        m_Spawned.push_back({vfx->handle(), Ref<ParticleSystem>(*system)});
    }
    return system;
}

} // namespace shoreline
