// Particle effects spawned by name from the scene's templates.
#include "platform/data/SceneLoader.h"
#include "platform/object/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/time/Time.h"
#include "presentation/ParticlesManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace shoreline {
namespace {

// Spawns effects through the manager and compares the copies with the templates they come from.
// The fixture builds a small scene in one batch, with two templates under an inactive root and a
// manager whose configs pair an effect with a template and an offset, and takes one step before a
// test body runs. The fixture's tests follow a copy from its spawn through its play to its reuse,
// and read the engine's object count to tell a reused copy from a new one. Two other tests build
// their own engine, one for its order of creation and one to load templates from the assets.
class ParticlesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is static and outlives a test, so it is reset before the engine is built.
        Time::Reset();
        engine = std::make_unique<Engine>();
        engine->BeginBatch();
        // Templates sit under an inactive root, as the scene loader keeps them.
        GameObject& templates = engine->CreateGameObject("[Templates]");
        templates.SetActive(false);
        confetti = &Template(templates, "Confetti", 40);
        coins = &Template(templates, "CoinSparkle", 8);
        manager = &engine->CreateGameObject("ParticlesManager").AddComponent<ParticlesManager>();
        // An entry holds the effect, its template and an offset added to the requested position:
        // confetti asked for at (3, 0, -1) has to appear at (3, 2, -1).
        manager->m_Configs = {{Particles::CONFETTI, confetti, {0.f, 2.f, 0.f}},
                              {Particles::COIN_PICKUP, coins, {0.f, 0.f, 0.f}}};
        engine->EndBatch();
        engine->Step(1.f / 60.f);
    }
    void TearDown() override { engine.reset(); }

    // The tilt is there so that a copy spawned without rotation can be told from one that took
    // over the template's. The burst count marks which template a copy came from, and with
    // playOnAwake off a copy plays only because the spawn started it.
    ParticleSystem& Template(GameObject& root, const char* name, int burst) {
        GameObject& go = engine->CreateGameObject(name, &root.transform());
        go.transform().SetEulerAngles({30.f, 45.f, 0.f});
        ParticleSystem& ps = go.AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.burstCount = burst;
        return ps;
    }

    // The engine owns the scene objects. The raw pointers below point into them and are dead once
    // TearDown resets the engine.
    std::unique_ptr<Engine> engine;
    ParticleSystem* confetti = nullptr;
    ParticleSystem* coins = nullptr;
    ParticlesManager* manager = nullptr;
};

TEST_F(ParticlesManagerTest, SpawnsAPlayingCopyOfTheNamedEffectAtThePositionPlusItsOffset) {
    EXPECT_EQ(ParticlesManager::Instance(), manager);
    ParticleSystem* spawned = manager->SpawnParticle(Particles::CONFETTI, {3.f, 0.f, -1.f});
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(spawned, confetti);
    EXPECT_EQ(spawned->burstCount, 40) << "the confetti template, not another one";
    EXPECT_TRUE(spawned->gameObject().activeInHierarchy());
    EXPECT_TRUE(spawned->isEmitting());
    EXPECT_EQ(spawned->transform().position(), glm::vec3(3.f, 2.f, -1.f));
    // The dot product with the identity quaternion is the rotation's w, which is 1 when nothing is
    // turned. The template's tilt of 30 and 45 degrees would give about 0.89 and fail.
    EXPECT_NEAR(glm::dot(spawned->transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f)), 1.f, 1e-5f)
        << "spawned without rotation whatever the template's";
    EXPECT_FALSE(confetti->isPlaying()) << "the template is left alone";

    ParticleSystem* sparkle = manager->SpawnParticle(Particles::COIN_PICKUP, {0.f, 1.f, 0.f});
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->burstCount, 8);

    // The copies stay in the scene and play out.
    Ref<ParticleSystem> kept(spawned);
    // Thirty steps are half a second of game time, in which the copy must neither vanish nor run
    // out of particles.
    for (int i = 0; i < 30; ++i)
        engine->Step(1.f / 60.f);
    // The Ref is tested before it is used, so a copy destroyed in the meantime fails here instead
    // of being read through a stale pointer.
    ASSERT_TRUE(kept);
    EXPECT_GT(kept->particleCount(), 0);
}

TEST_F(ParticlesManagerTest, APlayedOutCopyPlaysAgainInsteadOfANewOne) {
    ParticleSystem* first = manager->SpawnParticle(Particles::CONFETTI, {1.f, 0.f, 0.f});
    ParticleSystem* second = manager->SpawnParticle(Particles::CONFETTI, {2.f, 0.f, 0.f});
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "a copy still playing is not taken";
    // Stops as soon as both copies are done, and after 180 steps (3 seconds) at the latest, so an
    // effect that never ends fails the assertion below instead of hanging the test.
    for (int i = 0; i < 180 && (first->isPlaying() || second->isPlaying()); ++i)
        engine->Step(1.f / 60.f);
    ASSERT_FALSE(first->isPlaying() || second->isPlaying());

    // Counted while two played-out confetti copies are in the scene. The sparkle has to add one
    // object because neither copy fits it, and the confetti after it has to add none.
    const size_t objects = engine->objectCount();
    ParticleSystem* sparkle = manager->SpawnParticle(Particles::COIN_PICKUP, {});
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->burstCount, 8) << "a played-out confetti is no sparkle";
    EXPECT_EQ(engine->objectCount(), objects + 1);

    ParticleSystem* again = manager->SpawnParticle(Particles::CONFETTI, {5.f, 0.f, 5.f});
    // Either copy will do; which one is taken first is not part of the contract.
    EXPECT_TRUE(again == first || again == second);
    EXPECT_EQ(engine->objectCount(), objects + 1) << "no new object for the confetti";
    EXPECT_EQ(again->transform().position(), glm::vec3(5.f, 2.f, 5.f));
    EXPECT_TRUE(again->isEmitting());
    // No step has run since the spawn, so the burst has to come out within the call itself.
    EXPECT_EQ(again->particleCount(), 40) << "its burst, as a fresh copy's";

    // Copies destroyed by someone else are forgotten, not handed out.
    engine->Destroy(first->gameObject());
    // From here on first, second and again must not be dereferenced, since again is one of the
    // two.
    engine->Destroy(second->gameObject());
    engine->Step(1.f / 60.f);
    ParticleSystem* fresh = manager->SpawnParticle(Particles::CONFETTI, {});
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->gameObject().activeInHierarchy());
    EXPECT_EQ(fresh->burstCount, 40);
}

// A station that celebrates as soon as the scene starts.
class SpawnsAtStart : public Component {
    SHORELINE_COMPONENT_TYPE(SpawnsAtStart)
public:
    // Uses the instance unchecked, so the manager must have taken its slot before this Start runs,
    // although it is created later.
    void Start() override { spawned = ParticlesManager::Instance()->SpawnParticle(Particles::CONFETTI, {}); }
    ParticleSystem* spawned = nullptr;
};

TEST(ParticlesManagerStartTest, EffectsAreReadyForOtherComponentsStarts) {
    Time::Reset();
    Engine engine;
    engine.BeginBatch();
    // Created first, so it starts before the manager does.
    SpawnsAtStart& station = engine.CreateGameObject("Station").AddComponent<SpawnsAtStart>();
    GameObject& templates = engine.CreateGameObject("[Templates]");
    templates.SetActive(false);
    ParticleSystem& confetti =
        engine.CreateGameObject("Confetti", &templates.transform()).AddComponent<ParticleSystem>();
    ParticlesManager& manager = engine.CreateGameObject("ParticlesManager").AddComponent<ParticlesManager>();
    // The configs have to be in place before the batch ends, because the station spawns before the
    // test gets control back.
    manager.m_Configs = {{Particles::CONFETTI, confetti, {}}};
    engine.EndBatch();
    engine.Step(1.f / 60.f);
    EXPECT_NE(station.spawned, nullptr);
}

TEST_F(ParticlesManagerTest, AnEffectWithoutConfigOrTemplateSpawnsNothing) {
    // Covers two ways of having nothing to spawn: confetti has no entry at all, and the coin
    // pickup has an entry with a null template.
    manager->m_Configs = {{Particles::COIN_PICKUP, nullptr, {}}};
    engine->BeginBatch();
    ParticlesManager& other = engine->CreateGameObject("Other").AddComponent<ParticlesManager>();
    other.m_Configs = {{Particles::COIN_PICKUP, nullptr, {}}};
    engine->EndBatch();
    engine->Step(1.f / 60.f);
    // Counted after the second manager exists, so only the two failed spawns could change it.
    const size_t objects = engine->objectCount();
    EXPECT_EQ(other.SpawnParticle(Particles::CONFETTI, {}), nullptr);
    EXPECT_EQ(other.SpawnParticle(Particles::COIN_PICKUP, {}), nullptr);
    EXPECT_EQ(engine->objectCount(), objects);
    EXPECT_EQ(ParticlesManager::Instance(), manager) << "a later manager does not take the slot";
}

TEST(ParticlesManagerPrefabTest, ShippedEffectTemplatesLoadAndPlay) {
    Time::Reset();
    Engine engine;
    SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR).parent_path() / "assets");
    engine.BeginBatch();
    GameObject& templates = engine.CreateGameObject("[Templates]");
    templates.SetActive(false);
    ParticlesManager& manager = engine.CreateGameObject("ParticlesManager").AddComponent<ParticlesManager>();
    for (auto [name, particle] :
         {std::pair{"confetti", Particles::CONFETTI}, {"coin_pickup", Particles::COIN_PICKUP}}) {
        std::string error;
        GameObject* go = loader.InstantiatePrefab(engine, name, &templates.transform(), error);
        ASSERT_NE(go, nullptr) << error;
        // The particle system is looked up on the prefab's root object. A prefab without one there
        // leaves a null template, which shows below as a spawn that returns null.
        manager.m_Configs.push_back({particle, go->GetComponent<ParticleSystem>(), {}});
    }
    engine.EndBatch();
    engine.Step(1.f / 60.f);
    for (Particles particle : {Particles::CONFETTI, Particles::COIN_PICKUP}) {
        ParticleSystem* spawned = manager.SpawnParticle(particle, {0.f, 1.f, 0.f});
        ASSERT_NE(spawned, nullptr);
        engine.Step(1.f / 60.f);
        EXPECT_GT(spawned->particleCount(), 0);
    }
}

} // namespace
} // namespace shoreline
