// The player component: touch handling, the move speed from the upgrades (capped at 20), the run
// animation, the sway of the carried stack, and running time for the activity progression. Contact
// routing and references come from IdleArcadePlayer.
#pragma once

#include "core/SceneSingleton.h"
#include "player/IdleArcadePlayer.h"

namespace shoreline {

class Animator;
class GetUpgrades;

class PlayerController : public IdleArcadePlayer, public SceneSingleton<PlayerController> {
    SHORELINE_COMPONENT_TYPE(PlayerController)
public:
    static constexpr float kMaxMoveSpeed = 20.f;
    static constexpr const char* kRunParameter = "Run";
    static constexpr const char* kStackSwayTweenId = "PoopStackRotation";

    Ref<Animator> m_PlayerAnimator;
    float m_BaseMoveSpeed = 6.f;
    // Movement gate; set at start, no rule clears it.
    bool CanMove = false;

    static void Describe(Fields<PlayerController>& f) {
        DescribeBase(f);
        f("m_PlayerAnimator", &PlayerController::m_PlayerAnimator)("m_BaseMoveSpeed",
                                                                   &PlayerController::m_BaseMoveSpeed);
    }

    Animator* PlayerAnimator() const { return m_PlayerAnimator.Get(); }
    bool IsTouching() const { return m_IsTouching; }

    // The handler's speed becomes base + delta, at most 20. Each call replaces the previous speed.
    void UpdatePlayerMoveSpeedBy(float delta);
    // Base + the bought speed level + the running progression's free part, at most 20. At start, after a
    // speed purchase, after a running award and when re-enabled.
    void RefreshMoveSpeed();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    bool MovePlayer();
    void StopMovement();
    void ReportRunning(bool running);
    void Subscribe();
    void Unsubscribe();
    int SpeedLevel() const;

    Ref<GetUpgrades> m_GetUpgrades;
    bool m_IsTouching = false;
    // Keys or the gamepad steer with no finger down; they count as a touch while they do.
    bool m_TouchFromKeys = false;
    bool m_MovedLastFrame = false;
    bool m_ReportedRunning = false;
};

} // namespace shoreline
