// A small player rig built in code for the movement and routing tests: the hub's upgrade catalogue, a
// joystick fed through the input state, and a player body with its handler, controller, animator and stack.
#pragma once

#include "core/GameSDK.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Joystick.h"
#include "player/MovementHandler.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"
#include "support/LogCapture.h"
#include "support/PlayerRig.h"
#include "support/ScopedGlobals.h"
#include "upgrades/GetUpgrades.h"
#include "upgrades/UpgradeManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shoreline::playertest {

using test::PlayerRig;

class PlayerTest : public ::testing::Test {
    // Made anew by each SetUp, so a test may TearDown and SetUp again for a fresh start.
    std::optional<test::TimeScope> m_time;
    std::optional<test::InputScope> m_input;
    std::optional<test::LogCapture> m_log;

protected:
    void SetUp() override {
        m_time.emplace();
        m_input.emplace();
        m_log.emplace();
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        engine.reset();
        m_log.reset();
        m_input.reset();
        m_time.reset();
    }

    // The hub with a catalogue that is never read from disk (levels start at 1), and GetUpgrades.
    void BuildUpgrades() {
        engine->BeginBatch();
        GameObject& hub = engine->CreateGameObject("GameSDK");
        GameSDK& sdk = hub.AddComponent<GameSDK>();
        upgrades =
            &engine->CreateGameObject("UpgradeManager", &hub.transform()).AddComponent<UpgradeManager>();
        sdk.m_UpgradeManager = upgrades;
        getUpgrades = &engine->CreateGameObject("GetUpgrades").AddComponent<GetUpgrades>();
        engine->EndBatch();
    }

    PlayerRig BuildPlayer(float baseSpeed = 6.f, float rotationSpeed = 360.f) {
        PlayerRig r = test::PlayerRigBuilder(*engine)
                          .WithConeStack({.startingCapacity = 4, .upwardsDelta = 0.5f})
                          .WithMovement({.baseSpeed = baseSpeed, .rotationSpeed = rotationSpeed})
                          .Build();
        joystick = r.joystick;
        return r;
    }

    void Frame() { engine->Step(1.f / 60.f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Finger on the screen, dragged by `throw01` of the stick's full radius (x right, y up).
    void Press(glm::vec2 at = {400.f, 300.f}) {
        m_press = at;
        Input::State().SetPointer(at, true);
    }
    void Drag(glm::vec2 throw01) {
        Input::State().SetPointerPosition(m_press + throw01 * joystick->ScreenRadius());
    }
    void Lift() { Input::State().SetPointer(Input::State().PointerPosition(), false); }

    std::vector<std::string> LogLines() const { return m_log->Lines(); }

    static float Yaw(const Transform& t) {
        const glm::vec3 f = t.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    std::unique_ptr<Engine> engine;
    Joystick* joystick = nullptr;
    UpgradeManager* upgrades = nullptr;
    GetUpgrades* getUpgrades = nullptr;

private:
    glm::vec2 m_press{0.f};
};

} // namespace shoreline::playertest
