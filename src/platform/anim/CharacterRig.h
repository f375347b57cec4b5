// Poses a low-poly humanoid procedurally: finds the child parts "Body", "Head", "ArmL", "ArmR",
// "LegL" and "LegR" under its object and swings them each frame from the Animator and the speed.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

class Animator;

// Parameters read from the Animator (absent ones read false / 0):
//   bool "Run" or "Walk"      walking; the gait follows the measured speed (or the nominal speed
//                             when the body is held in place)
//   float "Speed"             when set, replaces the measured speed (units per second)
//   bool "Carry", "CustomerCarry" and layer 1's weight   the carry pose: arms forward and up,
//                             blended by the largest of them
//   bool "Seated" or "Drive"  the seated pose: legs forward, hands on a wheel, hips lowered onto
//                             the object's origin (the seat)
// Limbs turn about their object's local X axis, so put each limb's object at its joint (shoulder,
// hip) and move its mesh down with MeshRenderer::offset.
class CharacterRig : public Component {
    SHORELINE_COMPONENT_TYPE(CharacterRig)
public:
    // When unset: the Animator on this object, its children or its parents.
    Ref<Animator> m_Animator;
    // Metres covered by one full stride (two steps).
    float m_StrideLength = 1.4f;
    // Leg swing at full run, in degrees; slower gaits swing less.
    float m_SwingAngle = 40.f;
    float m_RunSpeed = 5.f;
    // Gait speed when "Run"/"Walk" is set but the body does not move.
    float m_NominalSpeed = 3.f;

    static void Describe(Fields<CharacterRig>& f) {
        f("m_Animator", &CharacterRig::m_Animator)("m_StrideLength", &CharacterRig::m_StrideLength);
        f("m_SwingAngle", &CharacterRig::m_SwingAngle)("m_RunSpeed", &CharacterRig::m_RunSpeed);
        f("m_NominalSpeed", &CharacterRig::m_NominalSpeed);
    }

    enum Part { Body, Head, ArmL, ArmR, LegL, LegR, PartCount };
    Transform* part(Part p) const { return m_parts[p].Get(); }
    // Smoothed horizontal speed from the position change, units per second.
    float measuredSpeed() const { return m_speed; }
    // Current blend weights in [0, 1].
    float gaitWeight() const { return m_gait; }
    float carryWeight() const { return m_carry; }
    float seatedWeight() const { return m_seated; }
    // How far the seated pose lowers the parts: the hip height (LegL's rest height).
    float SeatDrop() const;

    // Poses the parts for dt seconds of game time; LateUpdate calls it while posing is on.
    void Pose(float dt);
    // Off where nothing is drawn (a headless run): limbs only show, so every rig skips its pose and
    // starts measuring afresh when posing is on again. On by default.
    static void SetPosingEnabled(bool enabled) { s_posing = enabled; }
    static bool PosingEnabled() { return s_posing; }
    // Standing at rest with no speed or blend carried over, as a new character: for pooled models.
    void ResetPose();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void FindParts();
    Ref<Transform> m_parts[PartCount];
    glm::vec3 m_restPosition[PartCount]{};
    glm::quat m_restRotation[PartCount]{};
    glm::vec3 m_lastPosition{0.f};
    bool m_nested[PartCount]{};
    bool m_hasLast = false;
    float m_speed = 0.f;
    float m_phase = 0.f;
    float m_idleTime = 0.f;
    float m_gait = 0.f;
    float m_carry = 0.f;
    float m_seated = 0.f;
    static inline bool s_posing = true;
};

} // namespace shoreline
