// Scenario scripts: what is refused when the script is read, and what a run sees of the game.
#include "platform/app/AppFixture.h"
#include "platform/app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <sstream>

namespace shoreline::test {
namespace {

// Like a game's bindings: `dev mark N` stores N, and only works once the hero is in the scene.
ScriptBindings Bindings(const std::string& playerPath = "Hero") {
    ScriptBindings b;
    // A run waits for this object before its first line; if the path names nothing, it gives up
    // after 10 s and no line runs.
    b.playerPath = playerPath;
    // The first function checks the arguments while the script is parsed, the second does the work
    // during a run. Both answer with a message, and an empty string means there is nothing to
    // report.
    b.devActions["mark"] = {[](const DevAction::Args& args) -> std::string {
                                // The count is tested first, so args[0] is read only when it
                                // exists. Only digits pass: "abc", "-3" and "1.5" are all refused.
                                if (args.size() != 1 ||
                                    args[0].find_first_not_of("0123456789") != std::string::npos)
                                    return "expected: dev mark N";
                                return {};
                            },
                            [](const DevAction::Args& args) -> std::string {
                                // This can only be asked during a run, since parsing happens
                                // without a scene. A mark that ran too early would fail here
                                // instead of storing its number, which is how the tests notice a
                                // script that started before the hero was there.
                                if (!Engine::Current().FindByPath("Hero")) return "the hero is not here yet";
                                // stoi relies on the check above having let only digits through.
                                // Scripts read the value back with `expect settings.int MARK`.
                                SettingsStore::Instance()->SetInt("MARK", std::stoi(args[0]));
                                return {};
                            }};
    // With no check function the parser itself refuses arguments, so "dev plain 3" fails and "dev
    // plain" passes.
    b.devActions["plain"] = {nullptr, [](const DevAction::Args&) { return std::string(); }};
    return b;
}

// One script line and how its error message must begin. Later details of a message, such as a list
// of names, can be left out of the table.
struct ParseCase {
    const char* line;
    const char* error; // empty: the line is fine
};

// Only ParseText is called here, never Run, so each of these messages has to come from the line
// and the bindings alone.
TEST(ScriptParseTest, LinesAreCheckedBeforeTheGameStarts) {
    // Limits are inclusive: -1 and 1 are valid axes while -1.01 is not, and a time of 0 passes
    // where -1 fails. Columns count from 1, so the open quote in `get object "Main` is at column
    // 12.
    const ParseCase cases[] = {
        {"dev mark abc", "expected: dev mark N"},
        {"dev mark", "expected: dev mark N"},
        {"dev mark 3", ""},
        {"dev plain 3", "'dev plain' takes no arguments"},
        {"dev plain", ""},
        {"stick 1.5 0 1", "stick axes go from -1 to 1, got 1.5"},
        {"stick 0 -1.01 1", "stick axes go from -1 to 1, got -1.01"},
        {"stick -1 1 0", ""},
        {"stick 0 1 -1", "a stick time cannot be negative, got -1"},
        {"walk 1 2 timeout -3", "a timeout cannot be negative, got -3"},
        {"wait -0.5", "a wait cannot be negative, got -0.5"},
        {"key Escape tap", "'Escape' is a window key (the pause overlay)"},
        {"key esc down", "'esc' is a window key (the pause overlay)"},
        {"key F11 tap", "'F11' is a window key (fullscreen)"},
        {"key F1 tap", "'F1' is a window key (the inspector)"},
        {"key F3 up", "'F3' is a window key (the frame-time graph)"},
        {"key F2 tap", ""},
        {"key Space tap", ""},
        {R"(get object "Main Camera" position)", ""},
        {R"(get object "Main Camera position)", "the quote at column 12 is not closed"},
        {R"(expect field "Main Camera"/Lens Transform.localPosition ~= [0, 0, 1])", ""},
        {"get field Hero Transform.size", "Transform has position, localPosition"},
        // An empty part once passed here and crashed the game when the line ran.
        {"get field Player PlayerController.", "expected Component.field, got 'PlayerController.'"},
        {"get field Player .speed", "expected Component.field, got '.speed'"},
        {"expect field Player Stack..m_Count == 1", "expected Component.field, got 'Stack..m_Count'"},
        {R"(expect field Hero Text.text == "a # b")", ""},
        {R"(expect object Main Camera position ~= [0, 0, 0])", "expected object OBJECT_PATH active|position"},
        {"expect object Hero position.x ~= 1", ""},
        {"expect object Hero position.q ~= 1", "object values are 'active', 'position' or one axis of it"},
        {"expect field Hero Transform.position.z ~= 2", ""},
        {"expect field Hero Transform.position.q ~= 2", "Transform has position, localPosition"},
        {"expect object Crate#2 active == true # a comment after a numbered name", ""},
        {"get time", ""},
        {"get time now", "expected time"},
        {"get count object Crate", ""},
        {R"(expect log "Picked Customer")", ""},
        {"expect log", "wrong number of arguments for 'expect'"},
        {"expect log a b", "expected: expect log \"TEXT\""},
        {"focus lost", ""},
        {"focus away", "expected: focus lost|gained"},
        {"pause on", ""},
        {"pause maybe", "expected: pause on|off"},
        {"drag 1 2 3 4 0.5", ""},
        {"drag 1 2 3 four 0.5", "'four' is not a number"},
        {"drag 1 2 3 4 -1", "a drag time cannot be negative, got -1"},
        {"tap 5 5", ""},
        {"save keys", ""},
        {"save all", "expected: save keys"},
    };
    for (const ParseCase& c : cases) {
        // A fresh runner for each case keeps a refused line from affecting the next one.
        ScriptRunner runner(Bindings(), true);
        std::string error;
        const bool ok = runner.ParseText(std::string("wait 1\n") + c.line + "\n", "t.txt", error);
        if (*c.error == '\0') {
            EXPECT_TRUE(ok) << c.line << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.line;
            // rfind from position 0 can match only at the start, which makes this a prefix test:
            // the place and the listed text must open the message, and anything may follow.
            EXPECT_EQ(error.rfind(std::string("t.txt:2: ") + c.error, 0), 0u) << c.line << ": " << error;
        }
    }
}

// Runs whole scripts against the game described by the fixture's options. A test may call Run
// several times; each call uses a new runner and replaces the report in `output`.
class ScriptRunTest : public AppFixture {
protected:
    // Gives back the runner's status: 0 when the script went through, 1 when a line failed or the
    // game never became ready.
    int Run(const std::string& script, const ScriptBindings& bindings = Bindings()) {
        ScriptRunner runner(bindings, true);
        std::string error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(runner.ParseText(script, "t.txt", error)) << error;
        std::ostringstream out;
        int status = runner.Run(options, out);
        output = out.str();
        // The input state is shared by the whole process, so a tap or drag from this script could
        // otherwise leak into the next run.
        Input::State().Reset();
        return status;
    }
    std::string output;
};

// `dev mark` fails while the hero is missing, so a status of 0 shows that both the first line and
// the one after `kill` waited for the play scene. The last line shows that the stored 8 outlives a
// restart.
TEST_F(ScriptRunTest, TheFirstLineAndTheLineAfterAKillMeetTheGameInPlay) {
    const int status = Run(R"(dev mark 7
expect settings.int MARK == 7
expect object "Main Camera" position ~= [0, 5, -3]
expect field "Main Camera" Transform.rotation ~= [30, 0, 0]
expect field "Main Camera" Transform.scale ~= [2, 2, 2]
expect field "Main Camera"/Lens Transform.localPosition ~= [0, 0, 1]
expect field "Main Camera/Lens" Transform.lossyScale ~= [2, 2, 2]
expect field Hero Transform.position ~= [1, 0, 2]
get object "Main Camera" position
kill
dev mark 8
restart
expect settings.int MARK == 8
)");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find(R"({"get":"object \"Main Camera\" position","line":9,"value":[0.0,5.0,-3.0]})"),
              std::string::npos)
        << output;
    // Only `expect` lines are counted: seven before the `get` and one after the restart.
    EXPECT_NE(output.find("8 passed, 0 failed"), std::string::npos) << output;
}

TEST_F(ScriptRunTest, ScriptsReadWhatTheInspectorShows) {
    // Crate#3 can be found by path although it is inactive, but `count` gives 2 because it leaves
    // inactive objects out. A drag begins with a press, so `presses` goes from 1 after the tap to
    // 2, and moving from x 10 to 210 adds up to 200 dragged.
    const int status = Run(R"(expect object Hero position.x ~= 1
expect field Hero Transform.position.z ~= 2
expect object Crate#2 position.x ~= 20
expect object Crate#3 active == false
expect count object Crate == 2
expect field Hero Probe.m_Offset.y ~= 4
expect field Hero Probe.m_Offset ~= [3, 4, 5]
wait 1
expect field Hero Probe.ticks > 0
expect time >= 1
tap 10 10
expect field Hero Probe.presses == 1
expect log "Probe saw a press"
drag 10 10 210 10 0.5
expect field Hero Probe.presses == 2
expect field Hero Probe.dragged ~= 200
focus lost
expect field Hero Probe.focused == false
focus gained
expect field Hero Probe.focused == true
save keys
)");
    EXPECT_EQ(status, 0) << output;
    // The script has fifteen `expect` lines; wait, tap, drag, focus and save add nothing to the
    // count, so a new check means a new number here.
    EXPECT_NE(output.find("15 passed, 0 failed"), std::string::npos) << output;
    EXPECT_NE(output.find(R"("save keys":[)"), std::string::npos) << output;
}

// Each path is well formed and passes the parser, so the failure can only come from looking it up
// in the running game.
TEST_F(ScriptRunTest, APathThatNamesNothingFailsInsteadOfReadingSomethingElse) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        // A part after a plain field used to be ignored: this read the whole label.
        {"expect field Hero Probe.m_Label.b == \"probe\"", "'m_Label' has no part 'b'"},
        {"expect field Hero Probe.m_Offset.y.z == 4", "'m_Offset' has no part 'y'"},
        {"expect field Hero Probe.m_Offset.w == 4", "the value has no w"},
        {"expect object Crate#4 active == true", "no object 'Crate#4'"},
        {"expect log \"nobody said this\"", "no console line holds \"nobody said this\""},
    };
    for (const auto& c : cases) {
        // Every script here is one line long, so a status of 1 belongs to that line. Run also
        // fails the test by itself if the line does not parse.
        EXPECT_EQ(Run(std::string(c.line) + "\n"), 1) << c.line;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.line << ":\n" << output;
    }
}

// The hero does exist in this game; only the path to wait for is wrong, so the line would have
// passed had it been run.
TEST_F(ScriptRunTest, AStartThatNeverReachesPlayStopsTheRun) {
    const int status = Run("expect object Hero active == true\n", Bindings("Nobody"));
    EXPECT_EQ(status, 1);
    // The message names the script but no line number, since the start failed before any line was
    // reached.
    EXPECT_NE(output.find("t.txt: the game was not ready after 10 s: no object 'Nobody'"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("ok "), std::string::npos) << "no line runs before the game is up:\n" << output;
}

TEST_F(ScriptRunTest, AWalkThatTimesOutSaysHowLongItTried) {
    // Nothing moves the hero here, so every walk times out.
    const struct {
        const char* walk;
        const char* message;
    } cases[] = {{"walk 40 3", "not there after 30 s"}, {"walk 40 3 timeout 0.5", "not there after 0.5 s"}};
    // The first case shows the limit used when the line gives none, 30 s, and the second that
    // `timeout` replaces it.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(std::string(c.walk) + "\n"), 1);
        // A failure repeats the script line as written between its place and the reason, so the
        // walk text serves both as input and as part of the expected output.
        EXPECT_NE(output.find(std::string("FAIL t.txt:1: ") + c.walk + ": " + c.message), std::string::npos)
            << output;
    }
}

} // namespace
} // namespace shoreline::test
