// The painted practice ground under a lane: an asphalt pad around everything its car drives and its
// cones stand on, with white edge lines, built once from the lane's courses and placeholders.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class LaneMarkings : public Component {
    SHORELINE_COMPONENT_TYPE(LaneMarkings)
public:
    glm::vec4 m_AsphaltColor{0.3f, 0.31f, 0.33f, 1.f};
    glm::vec4 m_LineColor{0.96f, 0.96f, 0.92f, 1.f};
    // Asphalt beyond the outermost point of the courses and placeholders, in metres.
    float m_Margin = 1.5f;
    float m_LineWidth = 0.2f;
    // Paint height over the sand; below the placeholders' own painted spots.
    float m_Height = 0.004f;

    static void Describe(Fields<LaneMarkings>& f) {
        f("m_AsphaltColor", &LaneMarkings::m_AsphaltColor)("m_LineColor", &LaneMarkings::m_LineColor);
        f("m_Margin", &LaneMarkings::m_Margin)("m_LineWidth", &LaneMarkings::m_LineWidth)(
            "m_Height", &LaneMarkings::m_Height);
    }

    // The pad's rectangle in the lane's local XZ plane (min and max corners), valid after Start.
    glm::vec2 PadMin() const { return m_PadMin; }
    glm::vec2 PadMax() const { return m_PadMax; }
    bool HasPad() const { return m_HasPad; }

protected:
    void Start() override;

private:
    // In the lane's local XZ plane: its placeholders, its car's courses and their ends.
    std::vector<glm::vec2> CoursePoints() const;
    void Paint(const char* name, glm::vec2 centre, glm::vec2 size, const glm::vec4& color, float height);

    glm::vec2 m_PadMin{0.f}, m_PadMax{0.f};
    bool m_HasPad = false;
};

} // namespace shoreline
