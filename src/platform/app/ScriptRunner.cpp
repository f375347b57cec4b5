// Scenario scripts: parsing (all errors before the game starts) and execution in game time.
#include "platform/app/ScriptRunner.h"

#include "platform/anim/Animator.h"
#include "platform/app/Window.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Screen.h"
#include "platform/data/FieldJson.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/nav/PathSteering.h"
#include "platform/render/Screenshot.h"
#include "platform/store/SaveFile.h"
#include "platform/store/StoreFileNames.h"
#include "platform/time/Time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <variant>

namespace shoreline {

using nlohmann::json;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kArriveDistance = 0.75f;

const char* kOps[] = {"==", "!=", "<", "<=", ">", ">=", "~="};
// Transform is no component; these are its values a script may read (rotations as Euler degrees, as in
// scene files).
const char* kTransformFields[] = {"position", "localPosition", "rotation",  "localRotation",
                                  "scale",    "localScale",    "lossyScale"};

// Keys the window keeps for itself: a script pressing them would reach nothing.
struct WindowKey {
    KeyCode key;
    const char* use;
};
const WindowKey kWindowKeys[] = {{KeyCode::Escape, "the pause overlay"},
                                 {KeyCode::F11, "fullscreen"},
                                 {KeyCode::F1, "the inspector"},
                                 {KeyCode::F3, "the frame-time graph"}};

bool ParseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

const char* kAxes[] = {"x", "y", "z", "w"};

// `position.x`: the value name and, when one is given, the axis after its last dot.
bool SplitAxis(const std::string& word, std::string& name, int& axis) {
    const size_t dot = word.rfind('.');
    axis = dot == std::string::npos ? -1 : AxisIndex(std::string_view(word).substr(dot + 1));
    name = axis < 0 ? word : word.substr(0, dot);
    return true;
}

// One coordinate of a vector value.
bool PickAxis(json& value, int axis, std::string& error) {
    if (axis < 0) return true;
    if (!value.is_array() || static_cast<size_t>(axis) >= value.size()) {
        error = std::string("the value has no ") + kAxes[axis] + ": " + value.dump();
        return false;
    }
    value = json(value[axis]);
    return true;
}

// A value path is 1-3 words: coins | time | settings.int KEY | settings.float KEY | save KEY |
// object PATH active|position[.x|.y|.z] | field PATH Component.field[.sub][.x] | count Component |
// count object NAME.
bool CheckPath(const std::vector<std::string>& words, const ScriptBindings& b, std::string& error) {
    if (words.empty()) {
        error = "missing value path";
        return false;
    }
    const std::string& head = words[0];
    auto need = [&](size_t n, const char* form) {
        if (words.size() == n) return true;
        error = std::string("expected ") + form;
        return false;
    };
    if (b.valueAliases.count(head)) return need(1, head.c_str());
    if (head == "time") return need(1, "time");
    if (head == "settings.int" || head == "settings.float" || head == "save")
        return need(2, (head + " KEY").c_str());
    if (head == "object") {
        if (!need(3, "object OBJECT_PATH active|position")) return false;
        std::string name;
        int axis = -1;
        SplitAxis(words[2], name, axis);
        if (!(words[2] == "active" || name == "position")) {
            error = "object values are 'active', 'position' or one axis of it (position.x), not '" +
                    words[2] + "'";
            return false;
        }
        return true;
    }
    if (head == "field") {
        if (!need(3, "field OBJECT_PATH Component.field")) return false;
        // Every part named: an empty one ("PlayerController.") would leave no field to read.
        const std::string& dotted = words[2];
        if (dotted.find('.') == std::string::npos || dotted.front() == '.' || dotted.back() == '.' ||
            dotted.find("..") != std::string::npos) {
            error = "expected Component.field, got '" + words[2] + "'";
            return false;
        }
        if (words[2].rfind("Transform.", 0) == 0) {
            std::string name;
            int axis = -1;
            SplitAxis(words[2].substr(10), name, axis);
            for (const char* f : kTransformFields)
                if (name == f) return true;
            error = "Transform has position, localPosition, rotation, localRotation, scale, localScale and "
                    "lossyScale, not '" +
                    name + "'";
            return false;
        }
        return true;
    }
    if (head == "count") {
        if (words.size() == 3 && words[1] == "object") return true;
        return need(2, "count Component or count object NAME");
    }
    error = "unknown value path '" + head + "'";
    return false;
}

struct Word {
    std::string text;
    size_t begin; // offset in the line, for taking the rest of it as written
};

// Words split at blanks; double quotes keep blanks inside a word and are taken off ("Main Camera",
// Root/"Main Camera"). A # outside quotes starts a comment. `end` is where the comment (or line) begins.
bool SplitLine(const std::string& line, std::vector<Word>& words, size_t& end, std::string& error) {
    words.clear();
    bool inWord = false, quoted = false;
    size_t quoteAt = 0;
    end = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        // A # inside a word is part of it: Customer#3 is the third object named Customer.
        if (!quoted && ch == '#' && !inWord) {
            end = i;
            break;
        }
        if (!quoted && std::isspace(static_cast<unsigned char>(ch))) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            words.push_back({"", i});
            inWord = true;
        }
        if (ch == '"') {
            quoted = !quoted;
            quoteAt = i;
        } else {
            words.back().text += ch;
        }
    }
    if (quoted) {
        error = "the quote at column " + std::to_string(quoteAt + 1) + " is not closed";
        return false;
    }
    return true;
}

// Words back into one line, quoted where they would not read back as one word.
std::string JoinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        bool plain = !w.empty();
        for (char ch : w)
            if (std::isspace(static_cast<unsigned char>(ch)) || ch == '#') plain = false;
        out += plain ? w : "\"" + w + "\"";
    }
    return out;
}

std::string FormatSeconds(float s) {
    std::ostringstream text;
    text << s;
    return text.str();
}

// Splits an expect's words (after the command) into path, op and the expected value as written, quotes
// and all, so `== "100"` stays a string.
bool SplitExpect(const std::vector<Word>& args, const std::string& line, size_t end, ScriptCommand& c) {
    for (size_t i = 1; i + 1 < args.size(); ++i)
        for (const char* o : kOps)
            if (args[i].text == o && line.compare(args[i].begin, args[i].text.size(), o) == 0) {
                c.path.clear();
                for (size_t k = 0; k < i; ++k)
                    c.path.push_back(args[k].text);
                c.op = args[i].text;
                c.expected = line.substr(args[i + 1].begin, end - args[i + 1].begin);
                while (!c.expected.empty() && std::isspace(static_cast<unsigned char>(c.expected.back())))
                    c.expected.pop_back();
                return true;
            }
    return false;
}

json ParseExpected(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    if (!j.is_discarded()) return j;
    return text; // a bare word compares as a string
}

bool Compare(const json& actual, const std::string& op, const json& expected) {
    if (actual.is_number() && expected.is_number()) {
        double a = actual.get<double>(), e = expected.get<double>();
        if (op == "==") return a == e;
        if (op == "!=") return a != e;
        if (op == "<") return a < e;
        if (op == "<=") return a <= e;
        if (op == ">") return a > e;
        if (op == ">=") return a >= e;
        if (op == "~=") return std::abs(a - e) <= std::max(0.01, 1e-3 * std::abs(e)); // a centimetre, or 0.1%
    }
    if (actual.is_array() && expected.is_array() && op == "~=") {
        if (actual.size() != expected.size()) return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!Compare(actual[i], "~=", expected[i])) return false;
        return true;
    }
    if (op == "==" || op == "~=") return actual == expected;
    if (op == "!=") return actual != expected;
    return false;
}

// Every object of both scenes, parents before children, in the order they were made.
template <class F> void ForEachObject(Engine& engine, F&& visit) {
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (auto& o : scene->objects())
            visit(*o);
}

// A path as scene files and the inspector write it; `Name#N` is the N-th object (from 1) with that path,
// in the order the objects were made, active or not.
GameObject* FindObject(Engine& engine, const std::string& path) {
    const size_t hash = path.rfind('#');
    if (hash == std::string::npos || hash + 1 >= path.size()) return engine.FindByPath(path);
    int wanted = 0;
    for (size_t i = hash + 1; i < path.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(path[i])) || wanted > 100000)
            return engine.FindByPath(path);
        wanted = wanted * 10 + (path[i] - '0');
    }
    const std::string base = path.substr(0, hash);
    const size_t slash = base.rfind('/');
    const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
    GameObject* parent = slash == std::string::npos ? nullptr : engine.FindByPath(base.substr(0, slash));
    if (slash != std::string::npos && !parent) return nullptr;
    GameObject* found = nullptr;
    int seen = 0;
    ForEachObject(engine, [&](GameObject& o) {
        if (found || o.name != name) return;
        if (parent && o.transform().parent() != &parent->transform()) return;
        if (++seen == wanted) found = &o;
    });
    return found;
}

} // namespace

bool GameReady(const ScriptBindings& bindings, Engine& engine) {
    return bindings.playerPath.empty() || engine.FindByPath(bindings.playerPath) != nullptr;
}

struct ScriptRunner::Runtime {
    SessionOptions options;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Window> window; // only when the script takes screenshots
    bool wantsWindow = false;
    bool quit = false;
    bool broken = false; // the game failed underneath the script
    // Every console line since the run began, for `expect log`; kept across restarts, as a terminal would.
    std::vector<std::string> logLines;
    std::mutex logMutex; // a store's worker thread may log too
    std::unique_ptr<LogListener> logListener;
};

ScriptRunner::ScriptRunner(ScriptBindings bindings, bool devEnabled)
    : m_bindings(std::move(bindings)), m_dev(devEnabled) {}

bool ScriptRunner::Parse(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot open the script";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseText(buffer.str(), file.string(), error);
}

// What a command's parse step sees: the line split into words, and where to say what is wrong.
struct ScriptRunner::ParseContext {
    ScriptCommand& c;
    const std::vector<Word>& words;
    const std::string& line;
    size_t end; // where the comment (or the line) begins
    const ScriptBindings& bindings;
    bool dev;
    const std::string& fileName;
    std::string& error;

    bool Fail(const std::string& message) {
        error = fileName + ":" + std::to_string(c.line) + ": " + message;
        return false;
    }
    bool Number(size_t i) {
        float f = 0.f;
        return Number(i, f);
    }
    bool Number(size_t i, float& out) {
        if (ParseFloat(c.args[i], out)) return true;
        return Fail("'" + c.args[i] + "' is not a number");
    }
    bool Duration(size_t i, const char* what) {
        float f = 0.f;
        if (!Number(i, f)) return false;
        if (f < 0) return Fail(std::string("a ") + what + " cannot be negative, got " + c.args[i]);
        return true;
    }
    bool OneOf(size_t i, std::initializer_list<const char*> allowed, const char* expected) {
        for (const char* w : allowed)
            if (c.args[i] == w) return true;
        return Fail(expected);
    }
};

// What a command's run step reaches: the game, the output, and the tallies.
struct ScriptRunner::RunContext {
    ScriptRunner& runner;
    const ScriptCommand& c;
    Runtime& rt;
    std::ostream& out;
    InputState& input = Input::State();

    bool Step() { return runner.StepFrame(rt, c.line, out); }
    // Game time passes, frame by frame.
    bool Frames(float seconds) {
        const float end = Time::time() + seconds;
        while (Time::time() < end - 1e-5f)
            if (!Step()) return false;
        return true;
    }
    // A failed expectation goes on with the next line; only a broken game stops the script.
    bool Fail(const std::string& message) {
        ++runner.m_failed;
        out << "FAIL " << runner.m_file << ":" << c.line << ": " << c.text << ": " << message << "\n";
        return true;
    }
    bool Pass() {
        ++runner.m_passed;
        out << "ok " << runner.m_file << ":" << c.line << ": " << c.text << "\n";
        return true;
    }
    float Num(size_t i) const { return std::stof(c.args[i]); }
    const ScriptBindings& bindings() const { return runner.m_bindings; }
    const std::string& file() const { return runner.m_file; }
    bool Resolve(std::string& value, std::string& error) {
        return runner.ResolveValue(c.path, *rt.session, value, error);
    }
    bool OpenWindow() { return runner.OpenWindow(rt, out); }
    bool WaitUntilReady() { return runner.WaitUntilReady(rt, c.line, out); }
};

namespace {

using ParseContext = ScriptRunner::ParseContext;
using RunContext = ScriptRunner::RunContext;

bool CheckWait(ParseContext& p) { return p.Duration(0, "wait"); }

bool CheckWalk(ParseContext& p) {
    if (!p.Number(0) || !p.Number(1)) return false;
    if (p.c.args.size() > 2 && (p.c.args[2] != "timeout" || p.c.args.size() != 4))
        return p.Fail("expected: walk X Z [timeout S]");
    return p.c.args.size() != 4 || p.Duration(3, "timeout");
}

bool CheckStick(ParseContext& p) {
    for (size_t i = 0; i < 2; ++i) {
        float f = 0.f;
        if (!p.Number(i, f)) return false;
        if (f < -1.f || f > 1.f) return p.Fail("stick axes go from -1 to 1, got " + p.c.args[i]);
    }
    return p.Duration(2, "stick time");
}

bool CheckPoint(ParseContext& p) { return p.Number(0) && p.Number(1); }

bool CheckDrag(ParseContext& p) {
    for (size_t i = 0; i < 4; ++i)
        if (!p.Number(i)) return false;
    return p.Duration(4, "drag time");
}

bool CheckFocus(ParseContext& p) { return p.OneOf(0, {"lost", "gained"}, "expected: focus lost|gained"); }
bool CheckPause(ParseContext& p) { return p.OneOf(0, {"on", "off"}, "expected: pause on|off"); }
bool CheckSave(ParseContext& p) { return p.OneOf(0, {"keys"}, "expected: save keys"); }

bool CheckKey(ParseContext& p) {
    const KeyCode key = KeyFromName(p.c.args[0]);
    if (key == KeyCode::None) return p.Fail("unknown key '" + p.c.args[0] + "'");
    for (const WindowKey& k : kWindowKeys)
        if (k.key == key)
            return p.Fail(std::string("'") + p.c.args[0] + "' is a window key (" + k.use +
                          "), not one a script can press");
    if (p.c.args[1] != "down" && p.c.args[1] != "up" && p.c.args[1] != "tap")
        return p.Fail("expected down, up or tap, got '" + p.c.args[1] + "'");
    return true;
}

bool CheckGet(ParseContext& p) {
    p.c.path = p.c.args;
    std::string pathError;
    return CheckPath(p.c.path, p.bindings, pathError) || p.Fail(pathError);
}

bool CheckExpect(ParseContext& p) {
    ScriptCommand& c = p.c;
    if (c.args[0] == "log") {
        // expect log "TEXT": some console line since the run began holds TEXT.
        if (c.args.size() != 2 || c.args[1].empty()) return p.Fail("expected: expect log \"TEXT\"");
        c.path = {"log"};
        c.op = "holds";
        c.expected = c.args[1];
        return true;
    }
    if (!SplitExpect({p.words.begin() + 1, p.words.end()}, p.line, p.end, c))
        return p.Fail("expected: expect PATH OP VALUE");
    std::string pathError;
    return CheckPath(c.path, p.bindings, pathError) || p.Fail(pathError);
}

bool CheckDev(ParseContext& p) {
    if (!p.dev) return p.Fail("'dev' needs --dev");
    auto action = p.bindings.devActions.find(p.c.args[0]);
    if (action == p.bindings.devActions.end()) return p.Fail("unknown dev action '" + p.c.args[0] + "'");
    const DevAction::Args args(p.c.args.begin() + 1, p.c.args.end());
    if (action->second.check) {
        std::string message = action->second.check(args);
        if (!message.empty()) return p.Fail(message);
    } else if (!args.empty()) {
        return p.Fail("'dev " + p.c.args[0] + "' takes no arguments");
    }
    return true;
}

bool RunWait(RunContext& x) { return x.Frames(x.Num(0)); }

bool RunStick(RunContext& x) {
    x.input.SetGamepadConnected(true, false);
    x.input.SetGamepadStick({x.Num(0), x.Num(1)});
    const bool ok = x.Frames(x.Num(2));
    x.input.SetGamepadStick({0.f, 0.f});
    return ok;
}

// Walks the player along the navigation's path with the gamepad stick, as a player glancing at the way
// would: the route is planned again now and then, and followed with the autoplay's steering.
bool RunWalk(RunContext& x) {
    const glm::vec3 target{x.Num(0), 0.f, x.Num(1)};
    const float timeout = x.c.args.size() == 4 ? x.Num(3) : 30.f;
    const float start = Time::time();
    PathSteering steering;
    float nextPlan = 0.f;
    x.input.SetGamepadConnected(true, false);
    while (true) {
        GameObject* player = FindObject(x.rt.session->engine(), x.bindings().playerPath);
        if (!player) return x.Fail("no player object '" + x.bindings().playerPath + "'");
        const glm::vec3 p = player->transform().position();
        const glm::vec3 goal{target.x, p.y, target.z};
        if (glm::distance(glm::vec2(p.x, p.z), glm::vec2(target.x, target.z)) <= kArriveDistance) break;
        if (Time::time() - start > timeout) {
            x.input.SetGamepadStick({0.f, 0.f});
            return x.Fail("not there after " + FormatSeconds(timeout) + " s (at " + std::to_string(p.x) +
                          ", " + std::to_string(p.z) + ")");
        }
        if (Time::time() >= nextPlan) {
            std::vector<glm::vec3> corners;
            if (auto* nav = x.rt.session->engine().FindModule<NavigationWorld>())
                nav->CalculatePath(p, goal, corners);
            if (corners.empty())
                steering.ClearPath();
            else
                steering.SetPath(std::move(corners), goal);
            nextPlan = Time::time() + 0.5f;
        }
        // The stick turns the player at once: no turning circle to mind.
        PathSteering::Body body;
        body.position = p;
        body.turnDegreesPerSecond = 0.f;
        // The stick's vertical axis is world +Z (north), horizontal is +X (east).
        x.input.SetGamepadStick(steering.Steer(body, goal, 0.f));
        if (!x.Step()) return false;
    }
    x.input.SetGamepadStick({0.f, 0.f});
    x.Pass();
    return x.Step();
}

bool RunKey(RunContext& x) {
    const KeyCode key = KeyFromName(x.c.args[0]);
    const std::string& how = x.c.args[1];
    if (how == "down" || how == "tap") x.input.SetKey(key, true);
    if (how == "tap" && !x.Step()) return false;
    if (how == "up" || how == "tap") x.input.SetKey(key, false);
    return x.Step();
}

// Script coordinates are pixels from the top-left, like a screenshot.
glm::vec2 ScreenPoint(const RunContext& x, size_t i) {
    return {x.Num(i), static_cast<float>(Screen::height()) - x.Num(i + 1)};
}

bool RunClick(RunContext& x) {
    const glm::vec2 pos = ScreenPoint(x, 0);
    x.input.SetPointer(pos, true);
    if (!x.Step()) return false;
    x.input.SetPointer(pos, false);
    return x.Step();
}

bool RunTap(RunContext& x) {
    // Pressed and released within one frame, as a quick touch can be.
    const glm::vec2 pos = ScreenPoint(x, 0);
    x.input.SetPointer(pos, true);
    x.input.SetPointer(pos, false);
    return x.Step();
}

bool RunDrag(RunContext& x) {
    const glm::vec2 from = ScreenPoint(x, 0), to = ScreenPoint(x, 2);
    const float duration = x.Num(4);
    x.input.SetPointer(from, true);
    if (!x.Step()) return false;
    const float start = Time::time();
    while (Time::time() - start < duration - 1e-5f) {
        const float t = duration > 0.f ? std::min(1.f, (Time::time() - start) / duration) : 1.f;
        x.input.SetPointerPosition(glm::mix(from, to, t));
        if (!x.Step()) return false;
    }
    x.input.SetPointerPosition(to);
    if (!x.Step()) return false;
    x.input.SetPointer(to, false);
    return x.Step();
}

bool RunFocus(RunContext& x) {
    x.rt.session->SetFocus(x.c.args[0] == "gained");
    return x.Step();
}

bool RunPause(RunContext& x) {
    x.rt.session->SetPaused(x.c.args[0] == "on");
    return x.Step();
}

bool RunSave(RunContext& x) {
    // The keys on disk, like `save KEY` reads: what a restart would find.
    SaveFile file(Paths::DataDir() / kSaveFileName);
    std::string loadError;
    json keys = json::array();
    if (file.LoadReadOnly(loadError))
        for (const std::string& key : file.Keys())
            keys.push_back(key);
    x.out << json{{"line", x.c.line}, {"save keys", keys}}.dump() << "\n";
    return true;
}

bool RunGet(RunContext& x) {
    std::string value, error;
    if (!x.Resolve(value, error)) return x.Fail(error);
    x.out << json{{"line", x.c.line}, {"get", JoinWords(x.c.path)}, {"value", json::parse(value)}}.dump()
          << "\n";
    return true;
}

bool RunExpect(RunContext& x) {
    if (x.c.op == "holds") {
        std::lock_guard lock(x.rt.logMutex);
        for (const std::string& line : x.rt.logLines)
            if (line.find(x.c.expected) != std::string::npos) return x.Pass();
        return x.Fail("no console line holds \"" + x.c.expected + "\"");
    }
    std::string value, error;
    if (!x.Resolve(value, error)) return x.Fail(error);
    if (Compare(json::parse(value), x.c.op, ParseExpected(x.c.expected))) return x.Pass();
    return x.Fail("actual " + value);
}

bool RunDev(RunContext& x) {
    std::vector<std::string> args(x.c.args.begin() + 1, x.c.args.end());
    std::string error = x.bindings().devActions.at(x.c.args[0]).run(args);
    if (!error.empty()) return x.Fail(error);
    return x.Step();
}

// restart ends the game as closing it would; kill as a crash would (nothing flushed).
bool RunRestart(RunContext& x) {
    auto& rt = x.rt;
    if (rt.window) rt.window->Close();
    rt.window.reset();
    if (x.c.name == "restart")
        rt.session->Quit();
    else
        rt.session->Abandon();
    rt.session.reset();
    x.input.Reset();
    rt.session = std::make_unique<GameSession>(rt.options);
    if (!rt.session->Start()) {
        x.out << x.file() << ":" << x.c.line << ": the game did not start again: " << rt.session->error()
              << "\n";
        rt.broken = true;
        return false;
    }
    return x.OpenWindow() && x.WaitUntilReady();
}

bool RunScreenshot(RunContext& x) {
    auto& rt = x.rt;
    if (!rt.window) return x.Fail("no window to take a screenshot of");
    // Draw one more frame and read it back before it is shown.
    rt.window->PollEvents(rt.session->engine());
    rt.session->Step(kFrame);
    const bool saved = SaveScreenshot(x.c.args[0]);
    rt.window->Present();
    if (!saved) return x.Fail("could not write " + x.c.args[0]);
    x.out << "screenshot " << x.c.args[0] << "\n";
    return true;
}

bool RunQuit(RunContext& x) {
    x.rt.quit = true;
    return true;
}

// Every command once: its word count, what parsing checks (all of it before the game starts) and what
// running it does. No check: the word count is all there is to check.
struct CommandEntry {
    const char* name;
    size_t minArgs;
    size_t maxArgs;
    bool (*check)(ParseContext&);
    bool (*run)(RunContext&);
};
const CommandEntry kCommands[] = {
    {"wait", 1, 1, CheckWait, RunWait},        {"walk", 2, 4, CheckWalk, RunWalk},
    {"stick", 3, 3, CheckStick, RunStick},     {"key", 2, 2, CheckKey, RunKey},
    {"click", 2, 2, CheckPoint, RunClick},     {"get", 1, 3, CheckGet, RunGet},
    {"expect", 2, 16, CheckExpect, RunExpect}, {"dev", 1, 8, CheckDev, RunDev},
    {"restart", 0, 0, nullptr, RunRestart},    {"kill", 0, 0, nullptr, RunRestart},
    {"quit", 0, 0, nullptr, RunQuit},          {"screenshot", 1, 1, nullptr, RunScreenshot},
    {"focus", 1, 1, CheckFocus, RunFocus},     {"pause", 1, 1, CheckPause, RunPause},
    {"drag", 5, 5, CheckDrag, RunDrag},        {"tap", 2, 2, CheckPoint, RunTap},
    {"save", 1, 1, CheckSave, RunSave},
};

const CommandEntry* FindCommand(const std::string& name) {
    for (const CommandEntry& entry : kCommands)
        if (name == entry.name) return &entry;
    return nullptr;
}

} // namespace

bool ScriptRunner::ParseText(const std::string& text, const std::string& fileName, std::string& error) {
    m_file = fileName;
    m_commands.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<Word> words;
        size_t end = 0;
        std::string splitError;
        if (!SplitLine(line, words, end, splitError)) {
            error = fileName + ":" + std::to_string(number) + ": " + splitError;
            return false;
        }
        if (words.empty()) continue;
        ScriptCommand c;
        c.line = number;
        c.text = line.substr(0, end);
        while (!c.text.empty() && std::isspace(static_cast<unsigned char>(c.text.back())))
            c.text.pop_back();
        c.name = words[0].text;
        for (size_t i = 1; i < words.size(); ++i)
            c.args.push_back(words[i].text);
        ParseContext p{c, words, line, end, m_bindings, m_dev, fileName, error};
        const CommandEntry* entry = FindCommand(c.name);
        if (!entry) return p.Fail("unknown command '" + c.name + "'");
        if (c.args.size() < entry->minArgs || c.args.size() > entry->maxArgs)
            return p.Fail("wrong number of arguments for '" + c.name + "'");
        if (entry->check && !entry->check(p)) return false;
        m_commands.push_back(std::move(c));
    }
    return true;
}

bool ScriptRunner::ResolveValue(std::vector<std::string> words, GameSession& session, std::string& out,
                                std::string& error) {
    if (words.size() == 1 && m_bindings.valueAliases.count(words[0])) {
        std::vector<Word> expanded;
        size_t end = 0;
        SplitLine(m_bindings.valueAliases.at(words[0]), expanded, end, error);
        words.clear();
        for (const Word& w : expanded)
            words.push_back(w.text);
        if (words.empty()) {
            error = "the value alias is empty";
            return false;
        }
    }
    Engine& engine = session.engine();
    const std::string& head = words[0];
    json value;
    if (head == "time") {
        value = Time::time();
    } else if (head == "settings.int") {
        value =
            session.settings().HasKey(words[1]) ? json(session.settings().GetInt(words[1])) : json(nullptr);
    } else if (head == "settings.float") {
        value =
            session.settings().HasKey(words[1]) ? json(session.settings().GetFloat(words[1])) : json(nullptr);
    } else if (head == "save") {
        // What is on disk: the point of a save check is what survives.
        SaveFile file(Paths::DataDir() / kSaveFileName);
        std::string loadError;
        if (!file.LoadReadOnly(loadError))
            value = nullptr;
        else if (auto v = file.Get(words[1]))
            value = v->ToString();
        else
            value = nullptr;
    } else if (head == "object") {
        GameObject* go = FindObject(engine, words[1]);
        if (!go) {
            error = "no object '" + words[1] + "'";
            return false;
        }
        if (words[2] == "active")
            value = go->activeInHierarchy();
        else {
            glm::vec3 p = go->transform().position();
            value = json::array({p.x, p.y, p.z});
            std::string name;
            int axis = -1;
            SplitAxis(words[2], name, axis);
            if (!PickAxis(value, axis, error)) return false;
        }
    } else if (head == "field") {
        GameObject* go = FindObject(engine, words[1]);
        if (!go) {
            error = "no object '" + words[1] + "'";
            return false;
        }
        size_t dot = words[2].find('.');
        std::string typeName = words[2].substr(0, dot);
        std::string fieldPath = words[2].substr(dot + 1);
        if (typeName == "Transform") {
            int axis = -1;
            std::string name;
            SplitAxis(fieldPath, name, axis);
            fieldPath = name;
            const Transform& t = go->transform();
            auto vec = [](const glm::vec3& v) { return json::array({v.x, v.y, v.z}); };
            if (fieldPath == "position")
                value = vec(t.position());
            else if (fieldPath == "localPosition")
                value = vec(t.localPosition);
            else if (fieldPath == "rotation")
                value = vec(t.eulerAngles());
            else if (fieldPath == "localRotation")
                value = vec(t.localEulerAngles());
            else if (fieldPath == "scale" || fieldPath == "localScale")
                value = vec(t.localScale);
            else if (fieldPath == "lossyScale")
                value = vec(t.lossyScale());
            else {
                error = "Transform has no value '" + fieldPath + "'";
                return false;
            }
            if (!PickAxis(value, axis, error)) return false;
            out = value.dump();
            return true;
        }
        const ComponentType* type = ComponentRegistry::Get().Find(typeName);
        Component* comp = nullptr;
        for (auto& c : go->components())
            if (typeName == c->TypeName()) comp = c.get();
        if (!type || !comp) {
            error = "'" + words[1] + "' has no " + typeName;
            return false;
        }
        // Run-time values first: they are what a tester asks for most (a stack's count, a customer's state).
        if (const StateDesc* state = type->FindState(fieldPath)) {
            std::visit([&](const auto& v) { value = v; }, state->read(*comp));
            out = value.dump();
            return true;
        }
        // An animator's parameters are named by the game at run time: Animator.Carry.
        if (const auto* animator = dynamic_cast<const Animator*>(comp);
            animator && animator->HasParameter(fieldPath)) {
            value = animator->IsFloatParameter(fieldPath) ? json(animator->GetFloat(fieldPath))
                                                          : json(animator->GetBool(fieldPath));
            out = value.dump();
            return true;
        }
        // Nested struct fields: Component.field.sub; a last .x/.y/.z/.w picks one axis of a vector.
        FieldPathTarget target;
        if (!ResolveFieldPath(type->fields, comp, typeName, fieldPath, target, error)) return false;
        value = WriteField(*target.field->type, target.value);
        if (!PickAxis(value, target.axis, error)) return false;
    } else if (head == "count" && words.size() == 3) {
        // Objects by name that a player could see: active in the scene.
        int n = 0;
        ForEachObject(engine, [&](GameObject& o) { n += o.name == words[2] && o.activeInHierarchy(); });
        value = n;
    } else if (head == "count") {
        int n = 0;
        ForEachObject(engine, [&](GameObject& o) {
            for (auto& c : o.components())
                if (words[1] == c->TypeName() && c->isActiveAndEnabled()) ++n;
        });
        value = n;
    }
    out = value.dump();
    return true;
}

bool ScriptRunner::OpenWindow(Runtime& rt, std::ostream& out) {
    if (!rt.wantsWindow) return true;
    rt.window = std::make_unique<Window>();
    WindowOptions options;
    options.vsync = false;
    // Through the session, so losing focus flushes the stores as it does in play.
    options.onFocus = [&rt](bool focused) { rt.session->SetFocus(focused); };
    options.onPause = [&rt](bool paused) { rt.session->SetPaused(paused); };
    if (rt.window->Open(rt.session->engine(), options)) return true;
    out << m_file << ": cannot open a window for screenshots: " << rt.window->error() << "\n";
    rt.window.reset();
    return false;
}

bool ScriptRunner::StepFrame(Runtime& rt, int line, std::ostream& out) {
    if (rt.window) rt.window->PollEvents(rt.session->engine());
    rt.session->Step(kFrame);
    if (rt.window) rt.window->Present();
    if (rt.session->failed()) {
        out << m_file << ":" << line << ": the game stopped: " << rt.session->error() << "\n";
        rt.broken = true;
        return false;
    }
    return true;
}

// The game comes up through a loading scene; a script's first line (and the one after a restart) means
// the game as a player first meets it.
bool ScriptRunner::WaitUntilReady(Runtime& rt, int line, std::ostream& out) {
    for (int frame = 0; !GameReady(m_bindings, rt.session->engine()); ++frame) {
        if (frame >= kReadyFrameLimit) {
            out << m_file << (line > 0 ? ":" + std::to_string(line) : std::string())
                << ": the game was not ready after " << FormatSeconds(kReadyFrameLimit * kFrame)
                << " s: no object '" << m_bindings.playerPath << "'\n";
            rt.broken = true;
            return false;
        }
        if (!StepFrame(rt, line, out)) return false;
    }
    // One frame more, so every object of the new scene has run its Start before the script reads it.
    return StepFrame(rt, line, out);
}

bool ScriptRunner::Execute(const ScriptCommand& c, Runtime& rt, std::ostream& out) {
    RunContext x{*this, c, rt, out};
    const CommandEntry* entry = FindCommand(c.name); // parsing let only table commands through
    return entry ? entry->run(x) : x.Fail("unhandled command");
}

int ScriptRunner::Run(const SessionOptions& options, std::ostream& out) {
    m_passed = m_failed = 0;
    Runtime rt;
    rt.options = options;
    rt.logListener = std::make_unique<LogListener>([&rt](std::string_view line) {
        std::lock_guard lock(rt.logMutex);
        rt.logLines.emplace_back(line);
    });
    Input::State().Reset();
    rt.session = std::make_unique<GameSession>(options);
    if (!rt.session->Start()) {
        out << rt.session->error() << "\n";
        rt.session->Abandon();
        return 2;
    }
    for (const ScriptCommand& c : m_commands)
        rt.wantsWindow = rt.wantsWindow || c.name == "screenshot";
    if (rt.wantsWindow && !getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!OpenWindow(rt, out)) {
        rt.session->Quit();
        out << "0 passed, 1 failed\n";
        return 1;
    }
    if (WaitUntilReady(rt, 0, out)) {
        for (const ScriptCommand& c : m_commands) {
            if (!Execute(c, rt, out)) break;
            if (rt.quit) break;
        }
    }
    if (rt.window) rt.window->Close();
    if (rt.broken) {
        ++m_failed;
        if (rt.session) rt.session->Abandon();
    } else {
        rt.session->Quit();
    }
    out << m_passed << " passed, " << m_failed << " failed\n";
    return m_failed == 0 ? 0 : 1;
}

} // namespace shoreline
