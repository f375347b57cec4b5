// The on-screen stick: pointer drags, keys and the gamepad reduced to one direction before any Update runs.
// A small module polls every enabled joystick in the input phase, after the UI has claimed its presses.
#include "platform/ui/Joystick.h"

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/object/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIEventSystem.h"

#include <algorithm>
#include <cmath>

namespace shoreline {
namespace {

class JoystickSystem : public EngineModule {
public:
    ModuleOrder Order() const override { return ModuleOrder::Joystick; }
    void Step(FramePhase phase, float) override {
        if (phase != FramePhase::Input) return;
        // Entries of destroyed joysticks read null; drop them here.
        for (size_t i = 0; i < m_sticks.size();) {
            if (Joystick* j = m_sticks[i].Get()) {
                j->Poll();
                ++i;
            } else {
                m_sticks.erase(m_sticks.begin() + static_cast<long>(i));
            }
        }
    }
    void Collect(std::vector<Joystick*>& out) const {
        for (const Ref<Joystick>& ref : m_sticks)
            if (Joystick* j = ref.Get()) out.push_back(j);
    }
    void Add(Joystick& j) { m_sticks.push_back(Ref<Joystick>(j)); }
    void Remove(Joystick& j) { std::erase(m_sticks, Ref<Joystick>(j)); }

private:
    std::vector<Ref<Joystick>> m_sticks;
};

// While a popup holds the focus the arrows move it instead; WASD still walk.
glm::vec2 KeyboardAxes(const InputState& s, bool arrows) {
    glm::vec2 v{0.f};
    if (s.Key(KeyCode::D) || (arrows && s.Key(KeyCode::RightArrow))) v.x += 1.f;
    if (s.Key(KeyCode::A) || (arrows && s.Key(KeyCode::LeftArrow))) v.x -= 1.f;
    if (s.Key(KeyCode::W) || (arrows && s.Key(KeyCode::UpArrow))) v.y += 1.f;
    if (s.Key(KeyCode::S) || (arrows && s.Key(KeyCode::DownArrow))) v.y -= 1.f;
    float len = glm::length(v);
    return len > 1.f ? v / len : v;
}

} // namespace

SHORELINE_REGISTER_COMPONENT(Joystick);

float Joystick::ScreenRadius() const {
    const Canvas* canvas = GetComponentInParent<Canvas>();
    return radius * (canvas ? canvas->ScaleFactor() : Canvas::DefaultScaleFactor());
}

glm::vec2 Joystick::FixedBase() const {
    if (const UIElement* e = GetComponent<UIElement>()) return e->ScreenRect().center();
    return glm::vec2(2.f * ScreenRadius());
}

glm::vec2 Joystick::ApplyDeadZone(glm::vec2 v) const {
    float len = glm::length(v);
    if (len > 1.f) v /= len, len = 1.f;
    const float dz = std::clamp(deadZone, 0.f, 0.999f);
    if (len <= dz || len == 0.f) return glm::vec2(0.f);
    // Rescaled so the edge of the dead zone reads 0 and the full throw still reads 1.
    return v / len * ((len - dz) / (1.f - dz));
}

glm::vec2 Joystick::Snap(glm::vec2 v) const {
    if ((!snapX && !snapY) || v == glm::vec2(0.f)) return v;
    // Angle from straight up, 0..180 degrees.
    const float angle = glm::degrees(std::acos(std::clamp(v.y / glm::length(v), -1.f, 1.f)));
    glm::vec2 out = v;
    if (snapX) out.x = (angle < 22.5f || angle > 157.5f) ? 0.f : (v.x > 0.f ? 1.f : -1.f);
    if (snapY) out.y = (angle > 67.5f && angle < 112.5f) ? 0.f : (v.y > 0.f ? 1.f : -1.f);
    return out;
}

void Joystick::Poll() {
    const InputState& s = Input::State();
    const float r = std::max(ScreenRadius(), 1e-3f);
    if (!floating) m_base = FixedBase();

    if (s.PointerDown() && !m_held && !s.PointerCaptured()) {
        const glm::vec2 press = s.PointerPressPosition();
        if (floating || glm::length(press - m_base) <= r) {
            m_held = true;
            if (floating) m_base = press;
        }
    }
    // A press and release inside one frame never steers.
    if (m_held && !s.PointerHeld()) m_held = false;

    glm::vec2 pointer{0.f};
    if (m_held) {
        glm::vec2 throw01 = (s.PointerPosition() - m_base) / r;
        if (glm::length(throw01) > 1.f) throw01 = glm::normalize(throw01);
        m_knob = m_base + throw01 * r * handleRange;
        pointer = ApplyDeadZone(throw01);
    } else {
        m_knob = m_base;
    }

    Engine* engine = Engine::TryCurrent();
    const glm::vec2 keys = KeyboardAxes(s, !(engine && UIEventSystem::HoldsKeys(*engine)));
    // The window already gave the pad its own dead zone (stick drift); a second one here would leave a
    // real stick dead for the first quarter of its throw.
    glm::vec2 pad = s.GamepadStick();
    if (glm::length(pad) > 1.f) pad = glm::normalize(pad);
    glm::vec2 best = pointer;
    for (glm::vec2 v : {keys, pad})
        if (glm::length(v) > glm::length(best)) best = v;
    m_direction = Snap(glm::clamp(best, glm::vec2(-1.f), glm::vec2(1.f)));
}

void Joystick::CollectEnabled(std::vector<Joystick*>& out) {
    out.clear();
    if (Engine* engine = Engine::TryCurrent())
        if (auto* system = engine->FindModule<JoystickSystem>()) system->Collect(out);
}

void Joystick::OnEnable() {
    Engine& engine = Engine::Current();
    engine.GetModule<InputModule>();
    engine.GetModule<UIEventSystem>();
    engine.GetModule<JoystickSystem>().Add(*this);
    m_held = false;
    m_direction = glm::vec2(0.f);
    m_base = m_knob = floating ? glm::vec2(0.f) : FixedBase();
}

void Joystick::OnDisable() {
    if (Engine* engine = Engine::TryCurrent())
        if (auto* system = engine->FindModule<JoystickSystem>()) system->Remove(*this);
    m_held = false;
    m_direction = glm::vec2(0.f);
}

} // namespace shoreline
