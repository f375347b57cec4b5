// Small scenes for the customer tests, built in code: a flat walkable ground with its navigation surface,
// marker points, customers shaped like the prefab, a player with its customer stack, and a stand-in counter.
#pragma once

#include "lessons/CustomerDropPoint.h"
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

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shoreline::customertest {

// Stands in for a cash counter: where to stand, and every payment with the payer's state at that moment.
class FakeCashCounter : public ICustomerCashPoint {
    SHORELINE_COMPONENT_TYPE(FakeCashCounter)
public:
    // State and animation are copied when the payment is made, because the customer may have moved
    // on by the time a test looks at them.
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
        // The call does not say who pays, so the payer is picked by distance: with customers 1 and
        // 3 units from the coins, the nearer one is recorded. On a tie the first one found stays.
        // Tests with several customers should keep the others further away.
        for (IACustomer* c : FindObjectsOfTypeHere())
            if (!payer || glm::distance(c->transform().position(), spawnPos) <
                              glm::distance(payer->transform().position(), spawnPos))
                payer = c;
        // With no customer in the scene the record falls back to IDLE and not running, which looks
        // the same as a payer that really is idle.
        payments.push_back({count, spawnPos, payer ? payer->GetCurrentState() : CustomerStates::IDLE,
                            payer && payer->m_Animator && payer->m_Animator->GetBool("Run")});
    }

private:
    static std::vector<IACustomer*> FindObjectsOfTypeHere() {
        return Engine::Current().FindObjectsOfType<IACustomer>();
    }
};

// Plain pointers into objects the engine owns; they are not valid after TearDown resets it.
struct PlayerRig {
    GameObject* body = nullptr;
    PlayerController* controller = nullptr;
    CustomerStackManager* customers = nullptr;
    Animator* animator = nullptr;
    GameObject* marker = nullptr;
};

class CustomerTest : public ::testing::Test {
protected:
    static constexpr int kCustomerLayer = 12;
    // Seconds and RunUntil multiply by a literal 60, so changing this step means changing them
    // too.
    static constexpr float kDt = 1.f / 60.f;

    void SetUp() override {
        Time::Reset();
        // A fixed seed gives each test the same random sequence from its start.
        Random::InitState(20240601);
        // Holds the last 256 messages. In a longer run the oldest drop out and CountLines no
        // longer sees them.
        m_log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
        // Message text alone, without time or level, so that CountLines can compare whole lines.
        m_log->set_pattern("%v");
        spdlog::default_logger()->sinks().push_back(m_log);
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        // The engine goes first, while the sink is still attached, so messages logged during its
        // destruction are captured too.
        engine.reset();
        auto& sinks = spdlog::default_logger()->sinks();
        // The default logger outlives the test; without this it would gain another sink with every
        // test.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_log), sinks.end());
    }

    // Flat ground of the given size around the origin, its surface built, and the haptics service.
    void BuildGround(glm::vec2 size = {40.f, 40.f}) {
        engine->BeginBatch();
        GameObject& ground = engine->CreateGameObject("Ground");
        // The box is 0.5 high and centred at -0.25, so its top lies exactly at y = 0. The default
        // size reaches from -20 to 20 on x and z.
        ground.transform().localPosition = {0.f, -0.25f, 0.f};
        ground.AddComponent<BoxCollider>().size = {size.x, 0.5f, size.y};
        surface = &engine->CreateGameObject("Surface").AddComponent<NavMeshSurface>();
        haptics = &engine->CreateGameObject("HapticManager").AddComponent<HapticManager>();
        engine->EndBatch();
        // Built after the batch has closed, when the ground and its collider are in place. Ground
        // added later needs another build.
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
        // With a parent, the position given is local to it; without one it is the world position.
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
        // A radius of 0.8 around a centre 1 above the feet covers heights from 0.2 to 1.8.
        trigger.center = {0.f, 1.f, 0.f};
        trigger.SetEnabled(false);
        auto& customer = go.AddComponent<IACustomer>();
        customer.m_AIAgent = agent;
        customer.m_Animator = animator;
        customer.m_PickupCollider = Ref<Collider>(&trigger);
        engine->EndBatch();
        return &customer;
    }

    PlayerRig Player(glm::vec3 at, int startingCapacity = 2) {
        PlayerRig r;
        engine->BeginBatch();
        r.body = &engine->CreateGameObject("Player");
        r.body->tag = "Player";
        r.body->transform().localPosition = at;
        r.animator = &r.body->AddComponent<Animator>();
        GameObject& stack = engine->CreateGameObject("CustomerStack", &r.body->transform());
        r.customers = &stack.AddComponent<CustomerStackManager>();
        r.customers->m_StartingCapacity = startingCapacity;
        r.customers->m_UpwardsDelta = 0.5f;
        r.marker = &engine->CreateGameObject("Max", &stack.transform());
        // Hidden at first, so a test that finds it active knows it was switched on during play.
        r.marker->SetActive(false);
        r.customers->m_MaxText = *r.marker;
        r.controller = &r.body->AddComponent<PlayerController>();
        r.controller->m_PlayerAnimator = r.animator;
        r.controller->m_CustomerStackManager = Ref<ICustomerCarrier>(r.customers);
        engine->EndBatch();
        return r;
    }

    // What the player's routing does when its body touches a customer's pickup volume.
    void Touch(const PlayerRig& player, IACustomer& customer) {
        // Calls the handler directly, without physics: neither distance nor whether the trigger is
        // enabled is checked here, so a test can also touch a customer that is not open for
        // pickup.
        player.controller->OnTriggerEnter(*customer.m_PickupCollider);
    }

    // A customer already in the waiting area, open for pickup.
    IACustomer* WaitingCustomer(const std::string& name, glm::vec3 at, Transform* waitPoint,
                                Transform* exit) {
        IACustomer* c = Customer(name, at);
        c->AssignWaitingPoint(waitPoint, exit);
        // A timeout returns -1 and fails the check, but the test goes on and still gets the
        // customer. The walk needs ground, so call BuildGround first.
        EXPECT_GT(RunUntil([&] { return c->GetCurrentState() == CustomerStates::WAITING; }, 10.f), 0.f);
        return c;
    }

    void Frame() { engine->Step(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 17.9999 still gives 18 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Steps until done() holds or the time runs out; the game seconds it took, or -1.
    float RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.f); ++i) {
            Frame();
            // The condition is tested only after a step, so one that already holds still costs a
            // frame and returns 1/60. Success is therefore always above zero and cannot be
            // mistaken for the timeout.
            if (done()) return (i + 1) * kDt;
        }
        return -1.f;
    }

    static float Flat(glm::vec3 a, glm::vec3 b) {
        // Height is ignored: from (0, 0, 0) to (3, 5, 4) the result is 5.
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }

    int CountLines(const std::string& text) const {
        int n = 0;
        for (std::string line : m_log->last_formatted()) {
            // The formatter ends each message with a line break, which would otherwise defeat the
            // exact comparison below.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            n += line == text ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<Engine> engine;
    NavMeshSurface* surface = nullptr;
    HapticManager* haptics = nullptr;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_log;
};

} // namespace shoreline::customertest
