// A tiny game on disk for the session and the script runner: a boot scene that loads the play scene a
// moment after it starts (as a real game boots), and a play scene with a hero and a camera whose name
// has a space in it.
#pragma once

#include "platform/app/GameSession.h"
#include "platform/base/Log.h"
#include "platform/data/FieldRegistry.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace shoreline::test {

class DelayedLoad : public Component {
    SHORELINE_COMPONENT_TYPE(DelayedLoad)
public:
    float delay = 0.3f;
    int buildIndex = 1;
    static void Describe(Fields<DelayedLoad>& f) {
        f("delay", &DelayedLoad::delay)("buildIndex", &DelayedLoad::buildIndex);
    }

protected:
    void Update() override {
        if (m_loaded || Time::time() < delay) return;
        m_loaded = true;
        SceneManager::LoadScene(buildIndex);
    }

private:
    bool m_loaded = false;
};

// What a tester reads of a component at run time: a scene setting with axes, and state values that only the
// game changes (frames seen, pointer presses, how far a drag went, focus).
class Probe : public Component {
    SHORELINE_COMPONENT_TYPE(Probe)
public:
    glm::vec3 m_Offset{3.f, 4.f, 5.f};
    std::string m_Label = "probe";
    static void Describe(Fields<Probe>& f) {
        f("m_Offset", &Probe::m_Offset)("m_Label", &Probe::m_Label);
        f.State("ticks", [](const Probe& p) { return p.m_Ticks; });
        f.State("presses", [](const Probe& p) { return p.m_Presses; });
        f.State("dragged", [](const Probe& p) { return p.m_Dragged; });
        f.State("focused", [](const Probe& p) { return p.m_Focused; });
    }

protected:
    void Update() override {
        ++m_Ticks;
        const InputState& input = Input::State();
        if (input.PointerDown()) {
            ++m_Presses;
            Debug::Log("Probe saw a press");
        }
        if (input.PointerHeld() || input.PointerUp())
            m_Dragged =
                std::max(m_Dragged, glm::distance(input.PointerPosition(), input.PointerPressPosition()));
    }
    void OnApplicationFocus(bool focused) override { m_Focused = focused; }

private:
    int m_Ticks = 0;
    int m_Presses = 0;
    float m_Dragged = 0.f;
    bool m_Focused = true;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "assets/scenes");
        Write("assets/scenes/build.json", R"({"scenes": ["boot", "play"]})");
        Write("assets/scenes/boot.json",
              R"({"objects": [{"id": "boot", "name": "Boot", "components": [{"type": "DelayedLoad"}]}]})");
        Write("assets/scenes/play.json", R"({"objects": [
            {"id": "hero", "name": "Hero", "position": [1, 0, 2], "components": [{"type": "Probe"}]},
            {"id": "crate1", "name": "Crate", "position": [10, 0, 0]},
            {"id": "crate2", "name": "Crate", "position": [20, 0, 0]},
            {"id": "crate3", "name": "Crate", "position": [30, 0, 0], "active": false},
            {"id": "cam", "name": "Main Camera", "position": [0, 5, -3], "rotation": [30, 0, 0],
             "scale": [2, 2, 2],
             "children": [{"id": "lens", "name": "Lens", "position": [0, 0, 1]}]}
        ]})");
        options = SessionOptions{root / "data", root / "assets", 1, 0};
    }
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root / relative) << text;
    }

    TempDir root{"app-test"};
    SessionOptions options;
};

} // namespace shoreline::test
