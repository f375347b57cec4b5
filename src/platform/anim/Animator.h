// Animation parameters of one model: named bools and floats plus per-layer weights, as plain data.
// Game code sets them; a CharacterRig (or anything else) reads them, so headless runs see the same.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shoreline {

class Animator : public Component {
    SHORELINE_COMPONENT_TYPE(Animator)
public:
    // Unknown names read as false / 0, as an animator without that parameter would.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Layer 0 is the base layer and weighs 1; other layers weigh 0 until set. Weights are clamped
    // to [0, 1]; a negative layer index is ignored.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    int layerCount() const { return static_cast<int>(m_layerWeights.size()); }

    // Back to no parameters and the default layer weights, as a new animator: for pooled models.
    // The names' storage is kept, so setting them again allocates nothing.
    void ResetParameters();

    // Parameter names in first-set order, for the inspector.
    const std::vector<std::string>& parameterNames() const { return m_names; }

    bool IsFloatParameter(std::string_view name) const {
        auto it = m_floats.find(name);
        return it != m_floats.end() && it->second.set;
    }

    static void Describe(Fields<Animator>& f) {
        // Every parameter in the order first set, for the inspector: "Carry=true Speed=2.5".
        f.State("parameters", [](const Animator& a) {
            std::string text;
            for (const std::string& name : a.m_names) {
                if (!text.empty()) text += ' ';
                text += name + "=" +
                        (a.IsFloatParameter(name) ? std::to_string(a.GetFloat(name))
                                                  : (a.GetBool(name) ? "true" : "false"));
            }
            return text;
        });
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T> struct Param {
        T value{};
        bool set = false; // false: cleared by ResetParameters, reads as absent
    };
    void Remember(std::string_view name);
    std::unordered_map<std::string, Param<bool>, Hash, std::equal_to<>> m_bools;
    std::unordered_map<std::string, Param<float>, Hash, std::equal_to<>> m_floats;
    std::vector<std::string> m_names;   // set names in first-set order
    std::vector<std::string> m_cleared; // room of names taken off m_names by a reset
    std::vector<float> m_layerWeights{1.f};
};

} // namespace shoreline
