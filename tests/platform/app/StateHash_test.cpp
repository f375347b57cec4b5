// The state hash: the same run hashes the same, and a change anywhere in the state shows in the part that
// holds it, down to the sign of a zero.
#include "platform/app/AppFixture.h"
#include "platform/app/StateHash.h"
#include "platform/store/SaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace shoreline::test {
namespace {

// Brings a session to the same known point for each test and compares digests taken from there. A
// digest has a total and a list of named parts, so a difference can be traced to the object or
// store that caused it.
class StateHashTest : public AppFixture {
protected:
    // A session past the boot scene, a few frames into the play scene.
    static void Play(GameSession& session) {
        // The ASSERT macros return from the function they stand in, so this helper has to return
        // void.
        ASSERT_TRUE(session.Start()) << session.error();
        // 40 steps of 1/60 s make about 0.67 s of game time. The step is fixed and not read from a
        // clock, so two runs see the same times.
        for (int i = 0; i < 40; ++i)
            session.Step(1.f / 60.f);
        ASSERT_NE(session.engine().FindByPath("Hero"), nullptr);
    }
};

TEST_F(StateHashTest, TheSameRunHashesTheSame) {
    StateDigest first;
    for (int run = 0; run < 2; ++run) {
        // The settings store is part of the digest, so data left by the first run could make the
        // second one differ.
        std::filesystem::remove_all(options.dataDir);
        GameSession session(options);
        Play(session);
        // Without a save file the digest has no "save file" part, as the list of names below
        // shows.
        const StateDigest d = StateHash::Of(session.engine(), &session.settings(), nullptr);
        if (run == 0) {
            first = d;
        } else {
            EXPECT_EQ(d, first);
        }
        // Crates share a name; each is its own part.
        std::vector<std::string> names;
        for (const auto& [name, hash] : d.parts)
            names.push_back(name);
        // The order is checked as well as the names. Lens is missing because a child is hashed
        // within its root object, here Main Camera.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"time", "settings store", "object Hero", "object Crate",
                                            "object Crate#2", "object Crate#3", "object Main Camera"}));
        session.Quit();
    }
}

// Each case changes one thing, compares with the same `before`, and undoes the change.
TEST_F(StateHashTest, AChangeShowsInThePartThatHoldsIt) {
    GameSession session(options);
    Play(session);
    Engine& engine = session.engine();
    SaveFile save(root / "data/gameData.es3");
    const StateDigest before = StateHash::Of(engine, &session.settings(), &save);
    // `differ` is the complete list of parts expected to change, so a change that spills into
    // another part fails too. The negative zero is a case of its own because -0.f == 0.f holds,
    // and comparing values would miss it.
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
        std::vector<std::string> differ;
    } cases[] = {
        {"a second crate moves",
         [&] { engine.activeScene().RootObjects()[2]->transform().localPosition.x += 0.001f; },
         [&] { engine.activeScene().RootObjects()[2]->transform().localPosition.x -= 0.001f; },
         {"object Crate#2"}},
        {"a zero turns negative",
         [&] { engine.FindByPath("Hero")->transform().localPosition.y = -0.f; },
         [&] { engine.FindByPath("Hero")->transform().localPosition.y = 0.f; },
         {"object Hero"}},
        {"a child goes inactive",
         [&] { engine.FindByPath("Main Camera/Lens")->SetActive(false); },
         [&] { engine.FindByPath("Main Camera/Lens")->SetActive(true); },
         {"object Main Camera"}},
        {"a scene setting changes",
         [&] { engine.FindByPath("Hero")->GetComponent<Probe>()->m_Label = "other"; },
         [&] { engine.FindByPath("Hero")->GetComponent<Probe>()->m_Label = "probe"; },
         {"object Hero"}},
        {"a run-time value changes",
         [&] { engine.SendApplicationFocus(false); },
         [&] { engine.SendApplicationFocus(true); },
         {"object Hero"}},
        {"a setting is stored",
         [&] { session.settings().SetInt("COINS", 5); },
         [&] { session.settings().DeleteKey("COINS"); },
         {"settings store"}},
        {"the save file holds a key",
         [&] { save.Set("PLAYER_SPEED", SaveValue(2)); },
         [&] { save.DeleteKey("PLAYER_SPEED"); },
         {"save file"}},
        {"game time passes", [&] { Time::timeScale = 0.5f; }, [&] { Time::timeScale = 1.f; }, {"time"}},
    };
    // No step is taken inside this loop: it would advance the game time, and "time" would then
    // differ in every case.
    for (const auto& c : cases) {
        c.change();
        const StateDigest after = StateHash::Of(engine, &session.settings(), &save);
        EXPECT_NE(after.total, before.total) << c.name;
        EXPECT_EQ(StateHash::Differences(before, after), c.differ) << c.name;
        c.undo();
        // The undone state must hash exactly as before, or the next case would start with a
        // difference that is not its own.
        EXPECT_EQ(StateHash::Of(engine, &session.settings(), &save), before) << c.name << " (undone)";
    }
    // An object made or destroyed shows as a part of its own.
    GameObject& extra = engine.CreateGameObject("Extra");
    // There has been no step since `before`, so the new object is the only difference.
    EXPECT_EQ(StateHash::Differences(before, StateHash::Of(engine, &session.settings(), &save)),
              std::vector<std::string>{"object Extra (new)"});
    Destroy(extra);
    // A destroyed object leaves during a step. The steps also advance time, which is why "time"
    // heads the list below.
    session.Step(1.f / 60.f);
    Destroy(*engine.FindByPath("Hero"));
    session.Step(1.f / 60.f);
    // Extra is in neither digest by now, so it is not reported at all.
    const std::vector<std::string> gone =
        StateHash::Differences(before, StateHash::Of(engine, &session.settings(), &save));
    EXPECT_EQ(gone.front(), "time");
    // The steps may have changed other objects as well, so the hero is searched for instead of
    // comparing the whole list.
    EXPECT_NE(std::find(gone.begin(), gone.end(), "object Hero (gone)"), gone.end());
    session.Quit();
}

} // namespace
} // namespace shoreline::test
