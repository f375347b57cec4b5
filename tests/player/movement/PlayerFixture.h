// A small player rig built in code for the movement and routing tests: the hub's upgrade catalogue, a
// joystick fed through the input state, and a player body with its handler, controller, animator and stack.
#pragma once

#include "core/GameSDK.h"
#include "platform/input/Input.h"
#include "platform/ui/Joystick.h"
#include "platform/object/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "player/MovementHandler.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"
#include "upgrades/GetUpgrades.h"
#include "upgrades/UpgradeManager.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace shoreline::playertest {

// Plain pointers into the test's engine, which holds the objects. They dangle once TearDown resets
// the engine, so a rig must not outlive its test.
struct PlayerRig {
    GameObject* body = nullptr;
    MovementHandler* handler = nullptr;
    PlayerController* controller = nullptr;
    Animator* animator = nullptr;
    PlayerStackManager* stack = nullptr;
};

class PlayerTest : public ::testing::Test {
protected:
    // Time, input and the default logger are global and survive from test to test, so they are put
    // into a known state before the engine exists.
    void SetUp() override {
        Time::Reset();
        Input::State().Reset();
        // Holds the last 64 messages; older ones drop out, so a chatty test can lose its first
        // lines.
        m_log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
        // Message text only, without time or level, so tests can compare whole lines.
        m_log->set_pattern("%v");
        spdlog::default_logger()->sinks().push_back(m_log);
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        // The engine goes first, while the input state and the log sink are still in place for
        // whatever its objects do as they are destroyed.
        engine.reset();
        Input::State().Reset();
        auto& sinks = spdlog::default_logger()->sinks();
        // Without this, each test would leave one more sink on the shared logger.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_log), sinks.end());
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
        PlayerRig r;
        engine->BeginBatch();
        joystick = &engine->CreateGameObject("Joystick").AddComponent<Joystick>();
        r.body = &engine->CreateGameObject("Player");
        r.body->tag = "Player";
        r.handler = &r.body->AddComponent<MovementHandler>();
        r.handler->m_Joystick = joystick;
        r.handler->m_RotationSpeed = rotationSpeed;
        r.animator = &r.body->AddComponent<Animator>();
        // The stack hangs on a child of the body and serves as its own stack parent, so carried
        // items move and turn with the player.
        GameObject& stackObject = engine->CreateGameObject("Stack", &r.body->transform());
        r.stack = &stackObject.AddComponent<PlayerStackManager>();
        r.stack->m_StackParent = stackObject.transform();
        r.stack->m_UpwardsDelta = 0.5f;
        r.stack->m_StartingCapacity = 4;
        r.controller = &r.body->AddComponent<PlayerController>();
        r.controller->m_MovementHandler = r.handler;
        r.controller->m_PlayerStackManager = r.stack;
        r.controller->m_PlayerAnimator = r.animator;
        r.controller->m_BaseMoveSpeed = baseSpeed;
        engine->EndBatch();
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
    // The offset counts from the press point, not from the last drag: after a press at (400, 300),
    // a throw of (1, 0) and then (0, 1) ends straight above the press point, one radius away. Call
    // Press first, and BuildPlayer before that, since the radius comes from the joystick. Throws
    // longer than 1 are not clamped here.
    void Drag(glm::vec2 throw01) {
        Input::State().SetPointerPosition(m_press + throw01 * joystick->ScreenRadius());
    }
    // Releases the pointer where it is, so letting go adds no movement of its own.
    void Lift() { Input::State().SetPointer(Input::State().PointerPosition(), false); }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        for (std::string line : m_log->last_formatted()) {
            // The sink's formatter ends each message with a line break, which would spoil string
            // comparisons.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // Heading in degrees, from -180 to 180: facing +Z gives 0 and facing +X gives 90. Pitch drops
    // out because only x and z are used.
    static float Yaw(const Transform& t) {
        const glm::vec3 f = t.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    std::unique_ptr<Engine> engine;
    Joystick* joystick = nullptr;
    UpgradeManager* upgrades = nullptr;
    GetUpgrades* getUpgrades = nullptr;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_log;
    glm::vec2 m_press{0.f};
};

} // namespace shoreline::playertest
