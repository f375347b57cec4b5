// The shipped game on a fresh data dir, run at fixed 1/60 s steps until the game scene is up: the fixture of
// the tests that play the real beach.
#pragma once

#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/object/Engine.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace shoreline::test {

class GameSessionTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.f / 60.f;

    void SetUp() override {
        m_dir.emplace("session");
        session = std::make_unique<GameSession>(SessionOptions{m_dir->path(), Paths::AssetsDir(), 1, 0});
        ASSERT_TRUE(session->Start()) << session->error();
        Run(1.f); // boot, then the game scene
    }
    void TearDown() override {
        session.reset();
        m_dir.reset();
    }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i)
            session->Step(kStep);
    }
    Engine& engine() { return session->engine(); }
    const std::filesystem::path& dir() const { return m_dir->path(); }

    std::unique_ptr<GameSession> session;

private:
    InputScope m_input;
    std::optional<TempDir> m_dir;
};

} // namespace shoreline::test
