// Sampling the courses every metre is plenty: the pad is a rectangle, only its extremes matter.
#include "lessons/LaneMarkings.h"

#include "lessons/CarController.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/DrivingLane.h"
#include "platform/object/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/SplinePath.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(LaneMarkings);

namespace {

// `t`'s matrix in the space of its ancestor `lane`, built from local placements only: a block's display
// pops in from scale 0, and world matrices taken then would collapse every point onto the lane.
bool InLaneSpace(const Transform& t, const Transform& lane, glm::mat4& out) {
    out = glm::mat4(1.f);
    for (const Transform* at = &t; at; at = at->parent()) {
        if (at == &lane) return true;
        out = glm::translate(glm::mat4(1.f), at->localPosition) * glm::mat4_cast(at->localRotation) *
              glm::scale(glm::mat4(1.f), at->localScale) * out;
    }
    return false;
}

} // namespace

std::vector<glm::vec2> LaneMarkings::CoursePoints() const {
    std::vector<glm::vec2> points;
    const DrivingLane* lane = GetComponent<DrivingLane>();
    if (!lane) return points;
    auto add = [&](const Transform& t, const glm::vec3& local) {
        glm::mat4 m;
        if (!InLaneSpace(t, transform(), m)) return;
        const glm::vec3 p = glm::vec3(m * glm::vec4(local, 1.f));
        points.emplace_back(p.x, p.z);
    };
    for (const Ref<ConePlaceholder>& ref : lane->m_ConePlaceholdersInLane)
        if (const ConePlaceholder* p = ref.Get()) add(p->transform(), glm::vec3(0.f));
    if (const auto* car = dynamic_cast<const CarController*>(lane->AssignedCarController())) {
        // The curve runs through its control points; the margin covers its bulge between them.
        for (const Ref<SplinePath>& ref : car->m_RandomSplinePaths)
            if (const SplinePath* path = ref.Get())
                for (const glm::vec3& point : path->points)
                    add(path->transform(), point);
        for (const Ref<Transform>& end : {car->m_DriveStartPoint, car->m_DriveEndCustomerPoint})
            if (const Transform* t = end.Get()) add(*t, glm::vec3(0.f));
    }
    return points;
}

void LaneMarkings::Start() {
    const std::vector<glm::vec2> points = CoursePoints();
    if (points.empty()) return;
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    m_PadMin = lo - glm::vec2(m_Margin);
    m_PadMax = hi + glm::vec2(m_Margin);
    m_HasPad = true;

    const glm::vec2 centre = (m_PadMin + m_PadMax) * 0.5f;
    const glm::vec2 size = m_PadMax - m_PadMin;
    Paint("Asphalt", centre, size, m_AsphaltColor, m_Height);
    // The edge lines sit just inside the pad's border, a hair above the asphalt.
    const float w = m_LineWidth, lineHeight = m_Height * 2.f;
    Paint("EdgeLineNorth", {centre.x, m_PadMax.y - w * 0.5f}, {size.x, w}, m_LineColor, lineHeight);
    Paint("EdgeLineSouth", {centre.x, m_PadMin.y + w * 0.5f}, {size.x, w}, m_LineColor, lineHeight);
    Paint("EdgeLineEast", {m_PadMax.x - w * 0.5f, centre.y}, {w, size.y}, m_LineColor, lineHeight);
    Paint("EdgeLineWest", {m_PadMin.x + w * 0.5f, centre.y}, {w, size.y}, m_LineColor, lineHeight);
}

void LaneMarkings::Paint(const char* name, glm::vec2 centre, glm::vec2 size, const glm::vec4& color,
                         float height) {
    GameObject& paint = Engine::Current().CreateGameObject(name, &transform());
    paint.transform().localPosition = glm::vec3(centre.x, 0.f, centre.y);
    MeshRenderer& r = paint.AddComponent<MeshRenderer>();
    r.shape = MeshShape::Plane;
    r.color = color;
    r.size = glm::vec3(size.x, 0.01f, size.y);
    r.offset = glm::vec3(0.f, height, 0.f);
    r.castShadows = false;
}

} // namespace shoreline
