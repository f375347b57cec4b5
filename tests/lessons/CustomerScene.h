// Small scenes for the customer tests, built in code: a flat walkable ground with its navigation surface,
// marker points, customers shaped like the prefab, a player with its customer stack, and a stand-in counter.
#pragma once

#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/CustomerStackManager.h"
#include "lessons/CustomerStates.h"
#include "lessons/IACustomer.h"
#include "lessons/ICustomerCashPoint.h"
#include "platform/anim/Animator.h"
#include "platform/base/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/object/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerController.h"
#include "presentation/HapticManager.h"
#include "support/LogCapture.h"
#include "support/PlayerRig.h"
#include "support/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shoreline::customertest {

// Stands in for a cash counter: where to stand, and every payment with the payer's state at that moment.
class FakeCashCounter : public ICustomerCashPoint {
    SHORELINE_COMPONENT_TYPE(FakeCashCounter)
public:
    struct Payment {
        int count;
        glm::vec3 at;
        CustomerStates payerState;
        bool payerRunning;
    };
    Ref<Transform> standHere;
    std::vector<Payment> payments;

    Transform* GetCustomerPosition() const override { return standHere.Get(); }
    void SpawnCoinsOnCounter(int count, glm::vec3 spawnPos) override {
        // The payer is the customer standing nearest the coins.
        IACustomer* payer = nullptr;
        for (IACustomer* c : FindObjectsOfTypeHere())
            if (!payer || glm::distance(c->transform().position(), spawnPos) <
                              glm::distance(payer->transform().position(), spawnPos))
                payer = c;
        payments.push_back({count, spawnPos, payer ? payer->GetCurrentState() : CustomerStates::IDLE,
                            payer && payer->m_Animator && payer->m_Animator->GetBool("Run")});
    }

private:
    static std::vector<IACustomer*> FindObjectsOfTypeHere() {
        return Engine::Current().FindObjectsOfType<IACustomer>();
    }
};

using test::PlayerRig;

class CustomerTest : public ::testing::Test {
    // Made anew by each SetUp, so a test may TearDown and SetUp again for a fresh start.
    std::optional<test::TimeScope> m_time;
    std::optional<test::LogCapture> m_log;

protected:
    static constexpr int kCustomerLayer = 12;
    static constexpr float kDt = 1.f / 60.f;

    void SetUp() override {
        m_time.emplace();
        m_log.emplace();
        Random::InitState(20240601);
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        engine.reset();
        m_log.reset();
        m_time.reset();
    }

    // Flat ground of the given size around the origin, its surface built, and the haptics service.
    void BuildGround(glm::vec2 size = {40.f, 40.f}) {
        engine->BeginBatch();
        GameObject& ground = engine->CreateGameObject("Ground");
        ground.transform().localPosition = {0.f, -0.25f, 0.f};
        ground.AddComponent<BoxCollider>().size = {size.x, 0.5f, size.y};
        surface = &engine->CreateGameObject("Surface").AddComponent<NavMeshSurface>();
        haptics = &engine->CreateGameObject("HapticManager").AddComponent<HapticManager>();
        engine->EndBatch();
        surface->BuildNavMesh();
    }

    Transform* Point(const std::string& name, glm::vec3 at) {
        GameObject& go = engine->CreateGameObject(name);
        go.transform().localPosition = at;
        return &go.transform();
    }

    // A customer as the prefab builds it: agent, animator, a disabled pickup trigger on layer 12 and a
    // kinematic body.
    IACustomer* Customer(const std::string& name, glm::vec3 at, GameObject* parent = nullptr) {
        engine->BeginBatch();
        GameObject& go = engine->CreateGameObject(name, parent ? &parent->transform() : nullptr);
        go.layer = kCustomerLayer;
        go.transform().localPosition = at;
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.radius = 0.4f;
        auto& animator = go.AddComponent<Animator>();
        auto& body = go.AddComponent<Rigidbody>();
        body.isKinematic = true;
        auto& trigger = go.AddComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 0.8f;
        trigger.center = {0.f, 1.f, 0.f};
        trigger.SetEnabled(false);
        auto& customer = go.AddComponent<IACustomer>();
        customer.m_AIAgent = agent;
        customer.m_Animator = animator;
        customer.m_PickupCollider = Ref<Collider>(&trigger);
        engine->EndBatch();
        return &customer;
    }

    // A spawner whose one prefab is a customer under an inactive "Templates" root; `configure` sets its
    // points and limits in the same batch, before the spawner starts.
    CustomerSpawner& SpawnerOfOneTemplate(const std::function<void(CustomerSpawner&)>& configure) {
        engine->BeginBatch();
        GameObject& templates = engine->CreateGameObject("Templates");
        templates.SetActive(false);
        engine->EndBatch();
        IACustomer* look = Customer("CustomerTemplate", {0.f, 0.f, 0.f}, &templates);
        engine->BeginBatch();
        auto& spawner = engine->CreateGameObject("Spawner").AddComponent<CustomerSpawner>();
        spawner.m_CustomerPrefabs = {Ref<IACustomer>(look)};
        configure(spawner);
        engine->EndBatch();
        return spawner;
    }

    PlayerRig Player(glm::vec3 at, int startingCapacity = 2) {
        return test::PlayerRigBuilder(*engine)
            .At(at)
            .WithCustomerStack({.startingCapacity = startingCapacity, .upwardsDelta = 0.5f})
            .WithController()
            .Build();
    }

    // What the player's routing does when its body touches a customer's pickup volume.
    void Touch(const PlayerRig& player, IACustomer& customer) {
        player.controller->OnTriggerEnter(*customer.m_PickupCollider);
    }

    // A customer already in the waiting area, open for pickup.
    IACustomer* WaitingCustomer(const std::string& name, glm::vec3 at, Transform* waitPoint,
                                Transform* exit) {
        IACustomer* c = Customer(name, at);
        c->AssignWaitingPoint(waitPoint, exit);
        EXPECT_GT(RunUntil([&] { return c->GetCurrentState() == CustomerStates::WAITING; }, 10.f), 0.f);
        return c;
    }

    void Frame() { engine->Step(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Steps until done() holds or the time runs out; the game seconds it took, or -1.
    float RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.f); ++i) {
            Frame();
            if (done()) return (i + 1) * kDt;
        }
        return -1.f;
    }

    static float Flat(glm::vec3 a, glm::vec3 b) {
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }

    int CountLines(const std::string& text) const { return m_log->Count(text); }

    std::unique_ptr<Engine> engine;
    NavMeshSurface* surface = nullptr;
    HapticManager* haptics = nullptr;
};

} // namespace shoreline::customertest
