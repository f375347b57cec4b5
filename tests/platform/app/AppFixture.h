// A tiny game on disk for the session and the script runner: a boot scene that loads the play scene a
// moment after it starts (as a real game boots), and a play scene with a hero and a camera whose name
// has a space in it.
#pragma once

#include "platform/app/GameSession.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace shoreline::test {

class DelayedLoad : public Component {
    SHORELINE_COMPONENT_TYPE(DelayedLoad)
public:
    float delay = 0.3f;
    int buildIndex = 1;
    static void Describe(Fields<DelayedLoad>& f) { f("delay", &DelayedLoad::delay)("buildIndex", &DelayedLoad::buildIndex); }

protected:
    void Update() override {
        if (m_loaded || Time::time() < delay) return;
        m_loaded = true;
        SceneManager::LoadScene(buildIndex);
    }

private:
    bool m_loaded = false;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("shoreline-app-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets/scenes");
        Write("assets/scenes/build.json", R"({"scenes": ["boot", "play"]})");
        Write("assets/scenes/boot.json",
              R"({"objects": [{"id": "boot", "name": "Boot", "components": [{"type": "DelayedLoad"}]}]})");
        Write("assets/scenes/play.json", R"({"objects": [
            {"id": "hero", "name": "Hero", "position": [1, 0, 2]},
            {"id": "cam", "name": "Main Camera", "position": [0, 5, -3], "rotation": [30, 0, 0],
             "scale": [2, 2, 2],
             "children": [{"id": "lens", "name": "Lens", "position": [0, 0, 1]}]}
        ]})");
        options = SessionOptions{root / "data", root / "assets", 1, 0};
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) { std::ofstream(root / relative) << text; }

    std::filesystem::path root;
    SessionOptions options;
};

} // namespace shoreline::test
