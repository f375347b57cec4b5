// One pooled flying currency item: it bursts out under physics and homes in on the panel icon, or spreads
// out of the icon and homes in on a world point; arriving deactivates it, which returns it to its pool.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"

#include <glm/glm.hpp>

#include <functional>

namespace shoreline {

class Camera;
class Rigidbody;

class CurrencyItem : public Component {
    SHORELINE_COMPONENT_TYPE(CurrencyItem)
public:
    Ref<Rigidbody> m_RB;
    Ref<Transform> m_Target;
    Ref<Transform> m_CanvasTarget;
    bool m_MoveToCanvas = false;
    bool m_MoveFromCanvas = false;
    // Half-width of the random spread of a flight out of the panel.
    static constexpr float canvasDelta = 3.f;
    Ref<Camera> cam;
    // How far in front of the near plane the point under the icon lies. Near enough that the beach
    // never hides an item on its way in (about 16 m of ground lies below the follow camera).
    float canvasDepth = 10.f;
    // World units per second while homing.
    static constexpr float kHomingSpeed = 150.f;

    static void Describe(Fields<CurrencyItem>& f) {
        f("m_RB", &CurrencyItem::m_RB)("cam", &CurrencyItem::cam)("canvasDepth", &CurrencyItem::canvasDepth);
        f("spinSpeed", &CurrencyItem::spinSpeed);
    }

    // Launches the item towards the panel icon `endTransform`: 0.5 s of tumbling, then homing.
    void SetupCurrencyToCanvas(Ref<Transform> startingTransform, Ref<Transform> endTransform);
    // Starts at the panel icon `startingTransform`, spreads out, then homes in on `endTransform`.
    void SetupCurrencyFromCanvas(Ref<Transform> startingTransform, Ref<Transform> endTransform);

    // Told when an item flying into the panel arrives there (the mover sets it on its pooled items),
    // so the panel counts up as coins land.
    std::function<void()> onLandedInPanel;
    // Turns per second about the coin's own axis while it flies: the glint that makes it read as gold.
    float spinSpeed = 2.5f;

    // Screen pixels of a panel icon: a UI element's pivot, else the transform's x and y as pixels.
    static glm::vec2 ScreenPointOf(const Transform& icon);
    // The world point under a screen point, canvasDepth in front of the near plane; false without a camera.
    bool WorldPointUnder(glm::vec2 screen, glm::vec3& world);

protected:
    void OnEnable() override;
    void Update() override;

private:
    Camera* TheCamera();
    Routine StartHomingToCanvas();
    // Back to the pool; `inPanel` when it reached the panel icon.
    void Arrive(bool inPanel = false);
    void Spin();
};

} // namespace shoreline
