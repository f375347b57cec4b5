// A whole game session on the helpers' test beach (the first loop's stations plus a second lane and the
// helper dispatcher with its posts), stepped at fixed 1/60 s: helpers are hired the way the shop does it,
// and tests reach stations by path as a script would.
#pragma once

#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "cones/ConvertorMachine.h"
#include "helpers/HelperAI.h"
#include "helpers/HelperManager.h"
#include "helpers/HelperStates.h"
#include "lessons/CarController.h"
#include "lessons/ConeCensus.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/CustomerStackManager.h"
#include "lessons/DrivingLane.h"
#include "lessons/DrivingLanesManager.h"
#include "lessons/IACustomer.h"
#include "platform/anim/Animator.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"
#include "upgrades/GetUpgrades.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shoreline::test {

class HelperSceneTest : public ::testing::Test {
    // First, so they outlive the session.
    std::optional<TempDir> m_root;
    std::optional<InputScope> m_input;

public:
    static constexpr float kStep = 1.f / 60.f;
    using S = HelperState;

    void SetUp() override {
        m_root.emplace("helpers");
        m_input.emplace();
        // The shipped prefabs and data, with the test beach as the game scene.
        const std::filesystem::path assets = Root() / "assets";
        std::filesystem::create_directories(assets / "scenes");
        const std::filesystem::path shipped = Paths::AssetsDir();
        for (const char* dir : {"prefabs", "data"})
            std::filesystem::create_directory_symlink(shipped / dir, assets / dir);
        std::filesystem::copy_file(shipped / "scenes" / "build.json", assets / "scenes" / "build.json");
        std::filesystem::copy_file(shipped / "scenes" / "boot.json", assets / "scenes" / "boot.json");
        std::filesystem::copy_file(std::filesystem::path(SHORELINE_TEST_DIR) / "helpers" /
                                       "helpers_scene.json",
                                   assets / "scenes" / "game.json");
        dataDir = Root() / "data";
    }

    void TearDown() override {
        session.reset();
        m_input.reset();
        m_root.reset();
    }
    const std::filesystem::path& Root() const { return m_root->path(); }

    // Starts a session and steps until the game scene has started.
    void Boot(uint64_t seed = 7) {
        session = std::make_unique<GameSession>(SessionOptions{dataDir, Root() / "assets", seed, 0});
        ASSERT_TRUE(session->Start()) << session->error();
        int sceneFrames = 0;
        for (int frame = 0; frame < 120 && sceneFrames < 2; ++frame) {
            session->Step(kStep);
            ASSERT_FALSE(session->failed()) << session->error();
            if (Find<HelperManager>()) ++sceneFrames;
        }
        ASSERT_EQ(sceneFrames, 2) << "the helpers' scene did not load";
        manager = Find<HelperManager>();
        lane1 = At<DrivingLane>("Lane1");
        lane2 = At<DrivingLane>("Lane2");
        storage = Find<ConeStorage>();
        spawner = Find<CustomerSpawner>();
        player = PlayerController::Instance();
        ASSERT_TRUE(manager && lane1 && lane2 && storage && spawner && player);
    }

    void Quit() {
        session->Quit();
        session.reset();
    }

    template <class T> T* Find() { return session->engine().FindObjectOfType<T>(); }
    template <class T> T* At(const std::string& path) {
        GameObject* go = session->engine().FindByPath(path);
        return go ? go->GetComponent<T>() : nullptr;
    }

    // Hired as the shop does it: the level is raised, then the upgrade's notification.
    std::vector<HelperAI*> Hire(int count) {
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(manager->DebugHireNextHelper());
        return Helpers();
    }
    std::vector<HelperAI*> Helpers() const {
        std::vector<HelperAI*> out;
        for (HelperAI* h : {manager->HelperONE(), manager->HelperTWO(), manager->HelperTHREE()})
            if (h) out.push_back(h);
        return out;
    }

    // The dispatcher off: a test hands out the jobs itself.
    void HoldDispatcher() { manager->SetEnabled(false); }

    void Frame() { session->Step(kStep); }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kStep + 0.5f); ++i)
            Frame();
    }
    // Steps until done() or the time is up; the seconds it took, or -1.
    float RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kStep); ++i) {
            Frame();
            if (done()) return (i + 1) * kStep;
        }
        return -1.f;
    }

    // Every state the helper passes through, in order, also the changes an entry action makes at once.
    size_t Record(HelperAI& helper) {
        auto trail = std::make_shared<std::vector<S>>();
        trail->push_back(helper.GetCurrentHelperState());
        helper.m_HelperStateManager->OnHelperStateChanged.Add(trail.get(),
                                                              [trail](S s) { trail->push_back(s); });
        trails.push_back(trail);
        return trails.size() - 1;
    }
    const std::vector<S>& Trail(size_t i = 0) const { return *trails.at(i); }

    // The oldest customer the spawner has waiting and nobody has reserved, once there is one. The spawner
    // keeps running: it must hear every pick to keep its books.
    IACustomer* WaitingCustomer() {
        IACustomer* found = nullptr;
        RunUntil(
            [&] {
                for (const Ref<IACustomer>& ref : spawner->CustomersWaitingList())
                    if (IACustomer* c = ref.Get();
                        c && !c->HasHelperAssigned && c->GetCurrentState() == CustomerStates::WAITING) {
                        found = c;
                        return true;
                    }
                return false;
            },
            60.f);
        EXPECT_NE(found, nullptr) << "no customer came to wait";
        return found;
    }

    void Warp(HelperAI& helper, glm::vec3 at) {
        if (NavMeshAgent* agent = helper.GetAIAGent()) agent->Warp(at);
        helper.transform().SetPosition(at);
    }

    int FilledSlots(const DrivingLane& lane) const {
        int n = 0;
        for (const auto& ref : lane.m_ConePlaceholdersInLane)
            if (ref && ref->HasConeInPlace()) ++n;
        return n;
    }

    static float Flat(glm::vec3 a, glm::vec3 b) {
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }

    std::filesystem::path dataDir;
    std::unique_ptr<GameSession> session;
    HelperManager* manager = nullptr;
    DrivingLane* lane1 = nullptr;
    DrivingLane* lane2 = nullptr;
    ConeStorage* storage = nullptr;
    CustomerSpawner* spawner = nullptr;
    PlayerController* player = nullptr;
    std::vector<std::shared_ptr<std::vector<S>>> trails;
};

} // namespace shoreline::test
