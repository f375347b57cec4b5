// The burst, the homing on a moving icon and the spread out of the icon.
#include "cash/CurrencyItem.h"

#include "core/GameManager.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UIElement.h"

#include <glm/gtc/quaternion.hpp>

namespace shoreline {

// Carries one item through one of two flights. Towards the panel, an impulse tumbles it while a
// coroutine waits, then Update steers it to the world point under the icon. Out of the panel, a
// tween spreads it from that point and its completion hands over to Update, which steers it to a
// world target. The two move flags tell Update which homing runs; while both are false, Update
// leaves the position alone. Both flights end in Arrive, which clears the flags and deactivates
// the item.
SHORELINE_REGISTER_COMPONENT(CurrencyItem);

namespace {
// Lands exactly on `to` once the remainder fits in one step, so a fast item can't overshoot and
// swing back. The 1e-6 test keeps the division below away from a zero length when maxStep is 0.
glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float maxStep) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (len <= maxStep || len <= 1e-6f) return to;
    return from + d / len * maxStep;
}
} // namespace

void CurrencyItem::OnEnable() { TheCamera(); }

// Keeps the camera found first and looks again only once that reference is empty. The result can
// still be null, so callers have to check it.
Camera* CurrencyItem::TheCamera() {
    if (Camera* c = cam.Get()) return c;
    if (GameManager* gm = GameManager::Instance()) cam = gm->MainBrainCamera;
    if (!cam) cam = Camera::main();
    return cam.Get();
}

glm::vec2 CurrencyItem::ScreenPointOf(const Transform& icon) {
    if (auto* ui = icon.gameObject().GetComponent<UIElement>()) return ui->ScreenPosition();
    return {icon.position().x, icon.position().y};
}

// On failure `world` is left untouched; SetupCurrencyFromCanvas relies on this to start from the
// item's own position instead.
bool CurrencyItem::WorldPointUnder(glm::vec2 screen, glm::vec3& world) {
    Camera* c = TheCamera();
    if (!c) return false;
    world = c->ScreenToWorldPoint(glm::vec3(screen, c->nearClipPlane + canvasDepth));
    return true;
}

void CurrencyItem::SetupCurrencyToCanvas(Ref<Transform> startingTransform, Ref<Transform> endTransform) {
    (void)startingTransform; // the mover has placed the item there already
    m_MoveToCanvas = false;
    m_MoveFromCanvas = false;
    m_CanvasTarget = endTransform;
    if (Rigidbody* rb = m_RB.Get()) {
        rb->SetIsKinematic(false);
        // Always upwards, so the burst reads as coins jumping out.
        rb->AddForce(
            12.f * glm::vec3(Random::Range(-1.f, 1.f), Random::Range(0.5f, 1.f), Random::Range(-1.f, 1.f)),
            ForceMode::Impulse);
        rb->AddTorque(
            2500.f * glm::vec3(Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)),
            ForceMode::Impulse);
    }
    // Ends a wait left from an earlier launch, which would otherwise make the body kinematic and
    // start homing before this burst has had its 0.5 s.
    StopAllCoroutines();
    StartCoroutine(StartHomingToCanvas());
}

Routine CurrencyItem::StartHomingToCanvas() {
    co_await WaitForSeconds{0.5f};
    // From here Update writes the position itself, so the body must stop answering to forces and
    // gravity.
    if (Rigidbody* rb = m_RB.Get()) rb->SetIsKinematic(true);
    m_MoveToCanvas = true;
}

void CurrencyItem::SetupCurrencyFromCanvas(Ref<Transform> startingTransform, Ref<Transform> endTransform) {
    m_MoveToCanvas = false;
    m_MoveFromCanvas = false;
    m_Target = endTransform;
    if (Rigidbody* rb = m_RB.Get()) rb->SetIsKinematic(true);
    Camera* c = TheCamera();
    Transform* start = startingTransform.Get();
    Transform* end = endTransform.Get();
    Debug::Log((c ? c->gameObject().name : std::string("no camera")) + " " +
               (start ? start->gameObject().name : std::string("none")) + " " +
               (end ? end->gameObject().name : std::string("none")));
    glm::vec3 p = transform().position();
    if (start) WorldPointUnder(ScreenPointOf(*start), p);
    const glm::vec3 spread(Random::Range(-canvasDelta, canvasDelta), Random::Range(-canvasDelta, canvasDelta),
                           Random::Range(-canvasDelta, canvasDelta));
    transform().SetPosition(p);
    transform().SetEulerAngles(glm::vec3(-60.f, 90.f, -90.f));
    Ref<CurrencyItem> self(*this);
    // An earlier tween on this transform would compete for the position, and its completion could
    // start homing too soon.
    Tweens::Kill(transform());
    Tweens::Move(transform(), p + spread, 0.4f).SetEase(Ease::OutQuart).OnComplete([self] {
        if (CurrencyItem* item = self.Get()) item->m_MoveFromCanvas = true;
    });
}

void CurrencyItem::Update() {
    // The step scales with frame time: at 60 frames per second it is 150 / 60 = 2.5 units.
    const float step = kHomingSpeed * Time::deltaTime();
    if (m_MoveToCanvas) {
        Transform* icon = m_CanvasTarget.Get();
        glm::vec3 target;
        // Without an icon or a camera there is nowhere to fly; the item goes straight back to its pool.
        if (!icon || !WorldPointUnder(ScreenPointOf(*icon), target)) {
            Arrive();
            return;
        }
        // Recomputed every frame, so the item follows the icon while the camera moves.
        transform().SetPosition(MoveTowards(transform().position(), target, step));
        Spin();
        if (glm::distance(transform().position(), target) < 1.f) Arrive(true);
    } else if (m_MoveFromCanvas) {
        // The end point is read anew in each frame, so a moving target is followed; if it is gone,
        // the item just retires.
        Transform* end = m_Target.Get();
        if (!end) {
            Arrive();
            return;
        }
        transform().SetPosition(MoveTowards(transform().position(), end->position(), step));
        Spin();
        if (glm::distance(transform().position(), end->position()) < 1.f) Arrive();
    }
}

// The turn is multiplied on the right, so it is about the item's own x axis however it is tilted.
// With spinSpeed 2.5 at 60 frames per second it is 15 degrees a frame; normalizing keeps rounding
// errors from building up in the quaternion.
void CurrencyItem::Spin() {
    if (spinSpeed == 0.f) return;
    // About an axis in the coin's face: it flips, face and rim in turn catch the sun.
    const float angle = glm::radians(360.f * spinSpeed * Time::deltaTime());
    transform().localRotation =
        glm::normalize(transform().localRotation * glm::angleAxis(angle, glm::vec3(1.f, 0.f, 0.f)));
}

// The callback comes last, when the flags are clear and the item is already inactive. An item that
// gives up for want of an icon or camera passes no `inPanel`, so the panel isn't told of a
// landing.
void CurrencyItem::Arrive(bool inPanel) {
    m_MoveToCanvas = false;
    m_MoveFromCanvas = false;
    gameObject().SetActive(false);
    if (inPanel && onLandedInPanel) onLandedInPanel();
}

} // namespace shoreline
