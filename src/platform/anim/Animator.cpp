// Animation parameters of one model: named bools and floats plus per-layer weights.
#include "platform/anim/Animator.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Animator);

void Animator::Remember(std::string_view name) {
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) m_names.emplace_back(name);
}

void Animator::SetBool(std::string_view name, bool value) {
    auto it = m_bools.find(name);
    if (it != m_bools.end()) {
        it->second = value;
        return;
    }
    m_bools.emplace(std::string(name), value);
    Remember(name);
}

bool Animator::GetBool(std::string_view name) const {
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
    auto it = m_floats.find(name);
    if (it != m_floats.end()) {
        it->second = value;
        return;
    }
    m_floats.emplace(std::string(name), value);
    Remember(name);
}

float Animator::GetFloat(std::string_view name) const {
    auto it = m_floats.find(name);
    return it != m_floats.end() ? it->second : 0.f;
}

bool Animator::HasParameter(std::string_view name) const {
    return m_bools.find(name) != m_bools.end() || m_floats.find(name) != m_floats.end();
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0) return;
    if (layer >= layerCount()) m_layerWeights.resize(size_t(layer) + 1, 0.f);
    m_layerWeights[size_t(layer)] = std::clamp(weight, 0.f, 1.f);
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.f;
    return m_layerWeights[size_t(layer)];
}

} // namespace shoreline
