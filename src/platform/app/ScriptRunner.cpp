// Scenario scripts: parsing (all errors before the game starts) and execution in game time.
#include "platform/app/ScriptRunner.h"

#include "platform/app/Paths.h"
#include "platform/app/Screen.h"
#include "platform/data/FieldJson.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/store/SaveFile.h"
#include "platform/time/Time.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

namespace shoreline {

using nlohmann::json;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kArriveDistance = 0.75f;

struct CommandSpec {
    const char* name;
    size_t minArgs;
    size_t maxArgs;
};
const CommandSpec kCommands[] = {
    {"wait", 1, 1},  {"walk", 2, 4},     {"stick", 3, 3}, {"key", 2, 2},        {"click", 2, 2},
    {"get", 1, 3},   {"expect", 3, 16},   {"dev", 1, 8},   {"restart", 0, 0},    {"kill", 0, 0},
    {"quit", 0, 0},  {"screenshot", 1, 1},
};
const char* kOps[] = {"==", "!=", "<", "<=", ">", ">=", "~="};

bool ParseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A value path is 1-3 words: coins | settings.int KEY | settings.float KEY | save KEY |
// object PATH active|position | field PATH Component.field | count Component.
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
    if (head == "settings.int" || head == "settings.float" || head == "save") return need(2, (head + " KEY").c_str());
    if (head == "object") {
        if (!need(3, "object OBJECT_PATH active|position")) return false;
        if (words[2] != "active" && words[2] != "position") {
            error = "object values are 'active' or 'position', not '" + words[2] + "'";
            return false;
        }
        return true;
    }
    if (head == "field") {
        if (!need(3, "field OBJECT_PATH Component.field")) return false;
        if (words[2].find('.') == std::string::npos) {
            error = "expected Component.field, got '" + words[2] + "'";
            return false;
        }
        return true;
    }
    if (head == "count") return need(2, "count Component");
    error = "unknown value path '" + head + "'";
    return false;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Splits an expect's words into path, op and expected value.
bool SplitExpect(const std::vector<std::string>& args, std::vector<std::string>& path, std::string& op,
                 std::string& value) {
    for (size_t i = 1; i + 1 < args.size(); ++i)
        for (const char* o : kOps)
            if (args[i] == o) {
                path.assign(args.begin(), args.begin() + static_cast<long>(i));
                op = args[i];
                value.clear();
                for (size_t k = i + 1; k < args.size(); ++k) value += (k > i + 1 ? " " : "") + args[k];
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

GameObject* FindObject(Engine& engine, const std::string& path) { return engine.FindByPath(path); }

} // namespace

struct ScriptRunner::Runtime {
    SessionOptions options;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Window> window; // only when the script takes screenshots
    bool wantsWindow = false;
    bool quit = false;
    bool broken = false; // the game failed underneath the script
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

bool ScriptRunner::ParseText(const std::string& text, const std::string& fileName, std::string& error) {
    m_file = fileName;
    m_commands.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string body = line.substr(0, line.find('#'));
        std::vector<std::string> words = SplitWords(body);
        if (words.empty()) continue;
        auto fail = [&](const std::string& message) {
            error = fileName + ":" + std::to_string(number) + ": " + message;
            return false;
        };
        ScriptCommand c{number, body, words[0], {words.begin() + 1, words.end()}};
        while (!c.text.empty() && (c.text.back() == ' ' || c.text.back() == '\r')) c.text.pop_back();
        const CommandSpec* spec = nullptr;
        for (auto& s : kCommands)
            if (c.name == s.name) spec = &s;
        if (!spec) return fail("unknown command '" + c.name + "'");
        if (c.args.size() < spec->minArgs || c.args.size() > spec->maxArgs)
            return fail("wrong number of arguments for '" + c.name + "'");
        float f;
        auto numbers = [&](size_t from, size_t to) {
            for (size_t i = from; i < to && i < c.args.size(); ++i)
                if (!ParseFloat(c.args[i], f)) return fail("'" + c.args[i] + "' is not a number");
            return true;
        };
        std::string pathError;
        if (c.name == "wait" && !numbers(0, 1)) return false;
        if (c.name == "wait" && f < 0) return fail("cannot wait a negative time");
        if (c.name == "walk") {
            if (!numbers(0, 2)) return false;
            if (c.args.size() > 2 && (c.args[2] != "timeout" || c.args.size() != 4))
                return fail("expected: walk X Z [timeout S]");
            if (c.args.size() == 4 && !numbers(3, 4)) return false;
        }
        if (c.name == "stick" && !numbers(0, 3)) return false;
        if (c.name == "click" && !numbers(0, 2)) return false;
        if (c.name == "key") {
            if (KeyFromName(c.args[0]) == KeyCode::None) return fail("unknown key '" + c.args[0] + "'");
            if (c.args[1] != "down" && c.args[1] != "up" && c.args[1] != "tap")
                return fail("expected down, up or tap, got '" + c.args[1] + "'");
        }
        if (c.name == "get" && !CheckPath(c.args, m_bindings, pathError)) return fail(pathError);
        if (c.name == "expect") {
            std::vector<std::string> path;
            std::string op, value;
            if (!SplitExpect(c.args, path, op, value)) return fail("expected: expect PATH OP VALUE");
            if (!CheckPath(path, m_bindings, pathError)) return fail(pathError);
        }
        if (c.name == "dev") {
            if (!m_dev) return fail("'dev' needs --dev");
            if (!m_bindings.devActions.count(c.args[0])) return fail("unknown dev action '" + c.args[0] + "'");
        }
        m_commands.push_back(std::move(c));
    }
    return true;
}

bool ScriptRunner::ResolveValue(const std::string& pathText, GameSession& session, std::string& out,
                                std::string& error) {
    std::vector<std::string> words = SplitWords(pathText);
    if (words.size() == 1 && m_bindings.valueAliases.count(words[0]))
        words = SplitWords(m_bindings.valueAliases.at(words[0]));
    Engine& engine = session.engine();
    const std::string& head = words[0];
    json value;
    if (head == "settings.int") {
        value = session.settings().HasKey(words[1]) ? json(session.settings().GetInt(words[1])) : json(nullptr);
    } else if (head == "settings.float") {
        value = session.settings().HasKey(words[1]) ? json(session.settings().GetFloat(words[1])) : json(nullptr);
    } else if (head == "save") {
        // What is on disk: the point of a save check is what survives.
        SaveFile file(Paths::DataDir() / "gameData.es3");
        std::string loadError;
        if (!file.LoadReadOnly(loadError)) value = nullptr;
        else if (auto v = file.Get(words[1])) value = v->ToString();
        else value = nullptr;
    } else if (head == "object") {
        GameObject* go = FindObject(engine, words[1]);
        if (!go) {
            error = "no object '" + words[1] + "'";
            return false;
        }
        if (words[2] == "active") value = go->activeInHierarchy();
        else {
            glm::vec3 p = go->transform().position();
            value = json::array({p.x, p.y, p.z});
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
        const ComponentType* type = ComponentRegistry::Get().Find(typeName);
        Component* comp = nullptr;
        for (auto& c : go->components())
            if (typeName == c->TypeName()) comp = c.get();
        if (!type || !comp) {
            error = "'" + words[1] + "' has no " + typeName;
            return false;
        }
        // Nested struct fields: Component.field.sub
        const std::vector<FieldDesc>* fields = &type->fields;
        void* owner = comp;
        const FieldDesc* f = nullptr;
        std::istringstream parts(fieldPath);
        std::string part;
        while (std::getline(parts, part, '.')) {
            f = nullptr;
            for (auto& fd : *fields)
                if (fd.name == part) f = &fd;
            if (!f) {
                error = typeName + " has no field '" + part + "'";
                return false;
            }
            void* member = f->access(owner);
            if (f->type->kind == FieldKind::Struct) {
                fields = &f->type->fields;
                owner = member;
            } else {
                owner = member;
                fields = nullptr;
            }
            if (!fields) break;
        }
        value = WriteField(*f->type, owner);
    } else if (head == "count") {
        int n = 0;
        for (Scene* s : {&engine.activeScene(), &engine.persistentScene()})
            for (auto& o : s->objects())
                for (auto& c : o->components())
                    if (words[1] == c->TypeName() && c->isActiveAndEnabled()) ++n;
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
    if (rt.window->Open(rt.session->engine(), options)) return true;
    out << m_file << ": cannot open a window for screenshots: " << rt.window->error() << "\n";
    rt.window.reset();
    return false;
}

bool ScriptRunner::Execute(const ScriptCommand& c, Runtime& rt, std::ostream& out) {
    InputState& input = Input::State();
    auto step = [&]() {
        if (rt.window) rt.window->PollEvents(rt.session->engine());
        rt.session->Step(kFrame);
        if (rt.window) rt.window->Present();
        if (rt.session->failed()) {
            out << m_file << ":" << c.line << ": the game stopped: " << rt.session->error() << "\n";
            rt.broken = true;
            return false;
        }
        return true;
    };
    auto frames = [&](float seconds) {
        const float end = Time::time() + seconds;
        while (Time::time() < end - 1e-5f)
            if (!step()) return false;
        return true;
    };
    auto fail = [&](const std::string& message) {
        ++m_failed;
        out << "FAIL " << m_file << ":" << c.line << ": " << c.text << ": " << message << "\n";
        return true;
    };
    auto num = [&](size_t i) { return std::stof(c.args[i]); };

    if (c.name == "wait") return frames(num(0));
    if (c.name == "stick") {
        input.SetGamepadConnected(true, false);
        input.SetGamepadStick({num(0), num(1)});
        bool ok = frames(num(2));
        input.SetGamepadStick({0.f, 0.f});
        return ok;
    }
    if (c.name == "walk") {
        const glm::vec2 target{num(0), num(1)};
        const float timeout = c.args.size() == 4 ? num(3) : 30.f;
        const float start = Time::time();
        std::vector<glm::vec3> corners;
        float nextPlan = 0.f;
        size_t corner = 0;
        input.SetGamepadConnected(true, false);
        while (true) {
            GameObject* player = FindObject(rt.session->engine(), m_bindings.playerPath);
            if (!player) return fail("no player object '" + m_bindings.playerPath + "'");
            glm::vec3 p = player->transform().position();
            if (glm::distance(glm::vec2(p.x, p.z), target) <= kArriveDistance) break;
            if (Time::time() - start > timeout) {
                input.SetGamepadStick({0.f, 0.f});
                return fail("not there after " + c.args.back() + " s (at " + std::to_string(p.x) + ", " +
                            std::to_string(p.z) + ")");
            }
            if (Time::time() >= nextPlan) {
                // Re-plan now and then, as a player glancing at the way would.
                corners.clear();
                if (auto* nav = rt.session->engine().FindModule<NavigationWorld>())
                    nav->CalculatePath(p, {target.x, p.y, target.y}, corners);
                if (corners.empty()) corners.push_back({target.x, p.y, target.y});
                corner = corners.size() > 1 ? 1 : 0;
                nextPlan = Time::time() + 0.5f;
            }
            while (corner + 1 < corners.size() &&
                   glm::distance(glm::vec2(p.x, p.z), glm::vec2(corners[corner].x, corners[corner].z)) < 0.4f)
                ++corner;
            glm::vec2 d = glm::vec2(corners[corner].x, corners[corner].z) - glm::vec2(p.x, p.z);
            float len = glm::length(d);
            // The stick's vertical axis is world +Z (north), horizontal is +X (east).
            input.SetGamepadStick(len > 1e-4f ? d / len : glm::vec2(0.f));
            if (!step()) return false;
        }
        input.SetGamepadStick({0.f, 0.f});
        ++m_passed;
        out << "ok " << m_file << ":" << c.line << ": " << c.text << "\n";
        return step();
    }
    if (c.name == "key") {
        KeyCode key = KeyFromName(c.args[0]);
        if (c.args[1] == "down" || c.args[1] == "tap") input.SetKey(key, true);
        if (c.args[1] == "tap" && !step()) return false;
        if (c.args[1] == "up" || c.args[1] == "tap") input.SetKey(key, false);
        return step();
    }
    if (c.name == "click") {
        // Script coordinates are pixels from the top-left, like a screenshot.
        glm::vec2 pos{num(0), static_cast<float>(Screen::height()) - num(1)};
        input.SetPointer(pos, true);
        if (!step()) return false;
        input.SetPointer(pos, false);
        return step();
    }
    if (c.name == "get") {
        std::string path;
        for (size_t i = 0; i < c.args.size(); ++i) path += (i ? " " : "") + c.args[i];
        std::string value, error;
        if (!ResolveValue(path, *rt.session, value, error)) return fail(error);
        out << json{{"line", c.line}, {"get", path}, {"value", json::parse(value)}}.dump() << "\n";
        return true;
    }
    if (c.name == "expect") {
        std::vector<std::string> pathWords;
        std::string op, expectedText;
        SplitExpect(c.args, pathWords, op, expectedText);
        std::string path;
        for (size_t i = 0; i < pathWords.size(); ++i) path += (i ? " " : "") + pathWords[i];
        std::string value, error;
        if (!ResolveValue(path, *rt.session, value, error)) return fail(error);
        if (Compare(json::parse(value), op, ParseExpected(expectedText))) {
            ++m_passed;
            out << "ok " << m_file << ":" << c.line << ": " << c.text << "\n";
            return true;
        }
        return fail("actual " + value);
    }
    if (c.name == "dev") {
        std::vector<std::string> args(c.args.begin() + 1, c.args.end());
        std::string error = m_bindings.devActions.at(c.args[0])(args);
        if (!error.empty()) return fail(error);
        return step();
    }
    if (c.name == "restart" || c.name == "kill") {
        if (rt.window) rt.window->Close();
        rt.window.reset();
        if (c.name == "restart") rt.session->Quit();
        else rt.session->Abandon();
        rt.session.reset();
        input.Reset();
        rt.session = std::make_unique<GameSession>(rt.options);
        if (!rt.session->Start()) {
            out << m_file << ":" << c.line << ": the game did not start again: " << rt.session->error() << "\n";
            rt.broken = true;
            return false;
        }
        return OpenWindow(rt, out);
    }
    if (c.name == "screenshot") {
        if (!rt.window) return fail("no window to take a screenshot of");
        // Draw one more frame and read it back before it is shown.
        rt.window->PollEvents(rt.session->engine());
        rt.session->Step(kFrame);
        bool saved = SaveScreenshot(c.args[0]);
        rt.window->Present();
        if (!saved) return fail("could not write " + c.args[0]);
        out << "screenshot " << c.args[0] << "\n";
        return true;
    }
    if (c.name == "quit") {
        rt.quit = true;
        return true;
    }
    return fail("unhandled command");
}

int ScriptRunner::Run(const SessionOptions& options, std::ostream& out) {
    m_passed = m_failed = 0;
    Runtime rt;
    rt.options = options;
    Input::State().Reset();
    rt.session = std::make_unique<GameSession>(options);
    if (!rt.session->Start()) {
        out << rt.session->error() << "\n";
        rt.session->Abandon();
        return 2;
    }
    for (const ScriptCommand& c : m_commands) rt.wantsWindow = rt.wantsWindow || c.name == "screenshot";
    if (rt.wantsWindow && !getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!OpenWindow(rt, out)) {
        rt.session->Quit();
        out << "0 passed, 1 failed\n";
        return 1;
    }
    for (const ScriptCommand& c : m_commands) {
        if (!Execute(c, rt, out)) break;
        if (rt.quit) break;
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
