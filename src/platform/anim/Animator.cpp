// Animation parameters of one model: named bools and floats plus per-layer weights.
#include "platform/anim/Animator.h"

#include <algorithm>

namespace shoreline {

// Stores named parameters in two maps, one for bools and one for floats, whose entries outlive a
// reset. Each entry's set flag says whether the parameter exists, so the getters and HasParameter
// check it as well as the lookup. The first set after creation or a reset also lists the name
// through Remember.
SHORELINE_REGISTER_COMPONENT(Animator);

void Animator::Remember(std::string_view name) {
    // A name set both as a bool and as a float is listed once.
    if (std::find(m_names.begin(), m_names.end(), name) != m_names.end()) return;
    if (!m_cleared.empty()) {
        // Reuse a cleared name's string, so a pooled model's parameters come back without allocating.
        std::string& room = m_cleared.back();
        room.assign(name);
        m_names.push_back(std::move(room));
        // Popped last, because room refers to this element until its string has been moved out.
        m_cleared.pop_back();
        return;
    }
    m_names.emplace_back(name);
}

void Animator::SetBool(std::string_view name, bool value) {
    auto it = m_bools.find(name);
    if (it == m_bools.end()) it = m_bools.emplace(std::string(name), Param<bool>{}).first;
    if (!it->second.set) {
        it->second.set = true;
        Remember(name);
    }
    it->second.value = value;
}

bool Animator::GetBool(std::string_view name) const {
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second.set && it->second.value;
}

void Animator::SetFloat(std::string_view name, float value) {
    auto it = m_floats.find(name);
    if (it == m_floats.end()) it = m_floats.emplace(std::string(name), Param<float>{}).first;
    if (!it->second.set) {
        it->second.set = true;
        Remember(name);
    }
    it->second.value = value;
}

float Animator::GetFloat(std::string_view name) const {
    auto it = m_floats.find(name);
    return it != m_floats.end() && it->second.set ? it->second.value : 0.f;
}

// Tells a parameter set to false or 0 from an absent one, which the getters cannot.
bool Animator::HasParameter(std::string_view name) const {
    auto b = m_bools.find(name);
    if (b != m_bools.end() && b->second.set) return true;
    auto f = m_floats.find(name);
    return f != m_floats.end() && f->second.set;
}

void Animator::ResetParameters() {
    // Entries are blanked, not erased, so the map keeps its nodes and key strings for the next
    // set.
    for (auto& [name, p] : m_bools)
        p = Param<bool>{};
    for (auto& [name, p] : m_floats)
        p = Param<float>{};
    for (std::string& name : m_names)
        m_cleared.push_back(std::move(name));
    m_names.clear();
    std::fill(m_layerWeights.begin(), m_layerWeights.end(), 0.f);
    if (!m_layerWeights.empty()) m_layerWeights[0] = 1.f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0) return;
    // Layers skipped over get weight 0: on a new animator, setting layer 3 to 1.5 grows the list
    // to four weights, 1, 0, 0 and a clamped 1.
    if (layer >= layerCount()) m_layerWeights.resize(size_t(layer) + 1, 0.f);
    m_layerWeights[size_t(layer)] = std::clamp(weight, 0.f, 1.f);
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.f;
    return m_layerWeights[size_t(layer)];
}

} // namespace shoreline
