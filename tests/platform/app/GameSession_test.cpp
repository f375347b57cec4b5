// The session's side of focus loss and minimising: the stores are flushed, and a window hands both to
// the session when told to.
#include "platform/app/AppFixture.h"
#include "platform/app/Window.h"
#include "platform/input/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace shoreline::test {
namespace {

class GameSessionTest : public AppFixture {};

// What a crash right after the event leaves on disk.
TEST_F(GameSessionTest, FocusLossAndPauseFlushTheSettingsBeforeACrash) {
    // Each row names an event and whether an uncommitted setting outlives the session after it.
    // The two rows expecting false show that neither SetInt nor Abandon saves the key, so in the
    // other rows the event must have done it.
    const struct {
        const char* name;
        void (*event)(GameSession&);
        bool survives;
    } cases[] = {
        {"nothing", [](GameSession&) {}, false},
        {"focus lost", [](GameSession& s) { s.SetFocus(false); }, true},
        {"paused", [](GameSession& s) { s.SetPaused(true); }, true},
        {"focus gained", [](GameSession& s) { s.SetFocus(true); }, false},
    };
    for (const auto& c : cases) {
        // A key left on disk by the case before would otherwise count as a survivor.
        std::filesystem::remove_all(options.dataDir);
        {
            GameSession session(options);
            ASSERT_TRUE(session.Start()) << session.error();
            session.Step(1.f / 60.f);
            session.settings().SetInt("K", 5); // mid-frame: not committed yet
            c.event(session);
            // Ends the session the way a crash would, without saving what is still pending.
            session.Abandon();
        }
        // Opened only after the block above has destroyed the session, so it reads what reached
        // the disk and not what the session held in memory.
        SettingsStore store(options.dataDir / "settings.sqlite");
        EXPECT_EQ(store.HasKey("K"), c.survives) << c.name;
    }
}

TEST_F(GameSessionTest, AWindowHandsFocusAndMinimiseToItsCallbacks) {
    // The final 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GameSession session(options);
    ASSERT_TRUE(session.Start()) << session.error();
    std::vector<std::string> events;
    WindowOptions windowOptions;
    windowOptions.width = 320;
    windowOptions.height = 180;
    windowOptions.vsync = false;
    // Both callbacks note the event before passing it on, so the test can check the order as well
    // as the effect on the session.
    windowOptions.onFocus = [&](bool focused) {
        events.push_back(focused ? "focus" : "blur");
        session.SetFocus(focused);
    };
    windowOptions.onPause = [&](bool paused) {
        events.push_back(paused ? "pause" : "resume");
        session.SetPaused(paused);
    };
    Window window;
    ASSERT_TRUE(window.Open(session.engine(), windowOptions)) << window.error();
    // Window events are matched by window id. Opening the window left its GL context current,
    // which leads to the id.
    const Uint32 id = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    window.PollEvents(session.engine()); // whatever the driver sends on its own
    events.clear();
    auto push = [&](SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = static_cast<Uint8>(what);
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a
        // negative number on error.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    session.settings().SetInt("K", 5);
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT_MINIMIZED); // already minimised: no second pause
    push(SDL_WINDOWEVENT_RESTORED);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    // One poll has to deliver all five queued events in order, yet only four callbacks are
    // expected.
    window.PollEvents(session.engine());
    EXPECT_EQ(events, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    window.Close();
    session.Abandon();
    // The input state belongs to the process, not the session, so it is cleared for the tests that
    // follow.
    Input::State().Reset();
    EXPECT_TRUE(SettingsStore(options.dataDir / "settings.sqlite").HasKey("K"))
        << "the focus loss flushed it";
}

} // namespace
} // namespace shoreline::test
