// Component base: enable state and the routine/delayed-call conveniences.
// The default Update/LateUpdate/FixedUpdate mark themselves unused so the engine stops calling them.
#include "platform/object/Component.h"

#include "platform/object/Engine.h"

namespace shoreline {

Component::~Component() = default;

Transform& Component::transform() const { return m_gameObject->transform(); }

void Component::SetEnabled(bool value) {
    if (m_enabled == value) return;
    m_enabled = value;
    // The flag is stored before the engine hears of it, because OnComponentEnabledChanged reads
    // m_enabled to choose between enabling and disabling. With no engine running, only the flag
    // changes.
    if (auto* e = Engine::TryCurrent()) e->OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->activeInHierarchy() && (m_flags & kAwoken);
}

bool Component::CompareTag(std::string_view tag) const { return m_gameObject->CompareTag(tag); }

// Reaching a base body shows that the class has no override, and RunList tests the bit after the
// call. An override must not call its base version: that would set the bit too and take the
// component off the list for good.
void Component::FixedUpdate() { m_flags |= kNoFixedUpdate; }
void Component::Update() { m_flags |= kNoUpdate; }
void Component::LateUpdate() { m_flags |= kNoLateUpdate; }

RoutineId Component::StartCoroutine(Routine routine) {
    return RoutineId{Engine::Current().routines().Start(*this, std::move(routine))};
}
void Component::StopCoroutine(RoutineId id) { Engine::Current().routines().Stop(id.value); }
void Component::StopAllCoroutines() { Engine::Current().routines().StopAll(*this); }

void Component::Invoke(std::string_view name, InlineCallback fn, float delay) {
    // Single and repeating calls share one entry point and differ only in the period; -1 is passed
    // for a call that does not repeat.
    Engine::Current().routines().Invoke(*this, name, std::move(fn), delay, -1.f);
}
void Component::InvokeRepeating(std::string_view name, InlineCallback fn, float delay, float period) {
    Engine::Current().routines().Invoke(*this, name, std::move(fn), delay, period);
}
void Component::CancelInvoke(std::string_view name) {
    if (name.empty()) return; // an empty name would mean "all"; that is CancelInvoke()
    Engine::Current().routines().CancelInvoke(*this, name);
}
void Component::CancelInvoke() { Engine::Current().routines().CancelInvoke(*this, {}); }
bool Component::IsInvoking(std::string_view name) const {
    return Engine::Current().routines().IsInvoking(*this, name);
}

} // namespace shoreline
