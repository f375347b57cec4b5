// Poses a low-poly humanoid procedurally from its Animator and its speed.
// Blends move toward their targets at a fixed rate so pose changes never snap.
#include "platform/anim/CharacterRig.h"

#include "platform/anim/Animator.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CharacterRig);

namespace {

constexpr const char* kPartNames[CharacterRig::PartCount] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};
constexpr float kTwoPi = 6.28318530718f;

Transform* FindDeep(Transform& root, std::string_view name) {
    for (Transform* child : root.children()) {
        if (child->gameObject().name == name) return child;
        if (Transform* t = FindDeep(*child, name)) return t;
    }
    return nullptr;
}

float Approach(float current, float target, float rate, float dt) {
    return current + (target - current) * (1.f - std::exp(-rate * dt));
}

glm::quat Pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1.f, 0.f, 0.f)); }

} // namespace

void CharacterRig::FindParts() {
    for (int i = 0; i < PartCount; ++i) {
        Transform* t = FindDeep(transform(), kPartNames[i]);
        m_parts[i] = t;
        if (t) {
            m_restPosition[i] = t->localPosition;
            m_restRotation[i] = t->localRotation;
        }
    }
    // A part hung on another part (a head on the body) moves with it and is not lowered again.
    for (int i = 0; i < PartCount; ++i) {
        m_nested[i] = false;
        const Transform* t = m_parts[i].Get();
        for (const Transform* up = t ? t->parent() : nullptr; up && !m_nested[i]; up = up->parent())
            for (int j = 0; j < PartCount; ++j)
                if (j != i && m_parts[j].Get() == up) m_nested[i] = true;
    }
}

float CharacterRig::SeatDrop() const {
    const Transform* leg = m_parts[LegL].Get();
    return leg ? std::max(m_restPosition[LegL].y, 0.f) : 0.f;
}

void CharacterRig::Awake() {
    if (!m_Animator) {
        Animator* a = GetComponentInChildren<Animator>(true);
        m_Animator = a ? a : GetComponentInParent<Animator>();
    }
    FindParts();
    m_lastPosition = transform().position();
    m_hasLast = true;
}

void CharacterRig::LateUpdate() {
    if (s_posing) {
        Pose(Time::deltaTime());
        return;
    }
    m_hasLast = false; // a pose after a stretch without any would take the distance for speed
}

void CharacterRig::ResetPose() {
    m_speed = m_phase = m_idleTime = m_gait = m_carry = m_seated = 0.f;
    // The next pose measures from where the character is then, not from where it left.
    m_hasLast = false;
    for (int i = 0; i < PartCount; ++i)
        if (Transform* t = m_parts[i].Get()) {
            t->localPosition = m_restPosition[i];
            t->localRotation = m_restRotation[i];
        }
    // A pool that renewed the model's handles left the part references stale: look again.
    FindParts();
}

void CharacterRig::Pose(float dt) {
    if (dt <= 0.f) return; // paused: hold the pose
    glm::vec3 position = transform().position();
    if (m_hasLast) {
        glm::vec3 delta = position - m_lastPosition;
        delta.y = 0.f;
        // A teleport (warp, respawn) is not a sprint.
        float measured = std::min(glm::length(delta) / dt, 50.f);
        m_speed = Approach(m_speed, measured, 12.f, dt);
    }
    m_lastPosition = position;
    m_hasLast = true;

    const Animator* anim = m_Animator.Get();
    float speed = m_speed;
    bool moving = speed > 0.2f;
    bool carry = false, seated = false;
    float carryLayer = 0.f;
    if (anim) {
        if (anim->HasParameter("Speed")) speed = anim->GetFloat("Speed");
        bool told = anim->GetBool("Run") || anim->GetBool("Walk");
        moving = told || speed > 0.2f;
        if (told && speed < 0.2f) speed = m_NominalSpeed;
        carry = anim->GetBool("Carry") || anim->GetBool("CustomerCarry");
        carryLayer = anim->GetLayerWeight(1);
        seated = anim->GetBool("Seated") || anim->GetBool("Drive");
    }
    if (seated) moving = false;

    m_gait = Approach(m_gait, moving ? 1.f : 0.f, 10.f, dt);
    m_carry = Approach(m_carry, std::max(carry ? 1.f : 0.f, carryLayer), 12.f, dt);
    m_seated = Approach(m_seated, seated ? 1.f : 0.f, 12.f, dt);
    if (moving) m_phase = std::fmod(m_phase + dt * speed / std::max(m_StrideLength, 0.05f) * kTwoPi, kTwoPi);
    m_idleTime += dt;

    const float amplitude = m_SwingAngle * std::clamp(speed / std::max(m_RunSpeed, 0.1f), 0.4f, 1.f) * m_gait;
    const float swing = std::sin(m_phase) * amplitude;
    const float breathe = std::sin(m_idleTime * 2.2f);

    // Negative pitch swings a hanging limb forward (+Z).
    float legL = swing, legR = -swing;
    float armSwingL = -swing * 0.8f, armSwingR = swing * 0.8f;
    float armL = glm::mix(armSwingL + 3.f * breathe, -80.f, m_carry);
    float armR = glm::mix(armSwingR + 3.f * breathe, -80.f, m_carry);
    legL = glm::mix(legL, -85.f, m_seated);
    legR = glm::mix(legR, -85.f, m_seated);
    armL = glm::mix(armL, -50.f, m_seated);
    armR = glm::mix(armR, -50.f, m_seated);
    const float pitches[PartCount] = {0.f, 2.f * breathe * (1.f - m_gait), armL, armR, legL, legR};

    // Seated, the hips come down onto the character's origin (the seat), so the torso and head sit
    // as low as a driver's instead of standing a whole leg length above the seat.
    const float drop = SeatDrop() * m_seated;
    for (int i = 0; i < PartCount; ++i) {
        Transform* t = m_parts[i].Get();
        if (!t) continue;
        t->localRotation = m_restRotation[i] * Pitch(pitches[i]);
        t->localPosition = m_restPosition[i];
        if (!m_nested[i]) t->localPosition.y -= drop;
    }
    if (Transform* body = m_parts[Body].Get()) {
        float bob = std::abs(std::sin(m_phase)) * 0.06f * m_gait + 0.008f * breathe * (1.f - m_gait);
        body->localPosition.y += bob;
        // Lean into the run.
        body->localRotation = m_restRotation[Body] * Pitch(6.f * m_gait * std::min(speed / m_RunSpeed, 1.f));
    }
}

} // namespace shoreline
