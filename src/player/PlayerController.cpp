// The player component: touch handling, move speed, run animation and the stack's sway.
// The sway and the run flag stay as they are on frames where the stick is centred but the finger is down.
#include "player/PlayerController.h"

#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"
#include "player/MovementHandler.h"
#include "upgrades/GetUpgrades.h"
#include "upgrades/ProgresionUpgradesManager.h"
#include "upgrades/ProgressionTracker.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(PlayerController);

void PlayerController::Awake() {
    RegisterInstance(*this);
    // The player in the singleton slot takes every free level, enabled or not, as its speed or capacity.
    ProgresionUpgradesManager::OnProgressionLevelEvent.Add(this, [this](ProgressionUpgradeType type) {
        if (Instance() != this) return;
        if (type == ProgressionUpgradeType::RUNNING)
            RefreshMoveSpeed();
        else if (shoreline::PlayerStackManager* stack = PlayerStackManager())
            stack->RefreshCapacity();
    });
}

void PlayerController::OnDestroy() { ProgresionUpgradesManager::OnProgressionLevelEvent.Remove(this); }

void PlayerController::Start() {
    m_GetUpgrades = Ref<GetUpgrades>(GetUpgrades::Instance());
    RefreshMoveSpeed();
    CanMove = true;
    Subscribe();
}

void PlayerController::OnEnable() {
    // Start subscribes the first time. After a re-enable, catch up with what was bought or earned meanwhile.
    if (hasStarted()) {
        Subscribe();
        RefreshMoveSpeed();
    }
}

void PlayerController::OnDisable() {
    Unsubscribe();
    ReportRunning(false);
    // A disabled player cannot see the finger lift: it comes back standing, not walking. No new tween is
    // started here, since this also runs while the scene is torn down.
    if (m_IsTouching) {
        m_IsTouching = false;
        m_TouchFromKeys = false;
        if (Animator* animator = m_PlayerAnimator.Get()) animator->SetBool(kRunParameter, false);
        Tweens::Kill(kStackSwayTweenId);
    }
}

void PlayerController::Subscribe() {
    if (GetUpgrades* upgrades = m_GetUpgrades.Get()) {
        upgrades->OnPlayerSpeedUpgradeEvent.Remove(this);
        upgrades->OnPlayerSpeedUpgradeEvent.Add(this, [this] { RefreshMoveSpeed(); });
    }
}

void PlayerController::Unsubscribe() {
    if (GetUpgrades* upgrades = m_GetUpgrades.Get()) upgrades->OnPlayerSpeedUpgradeEvent.Remove(this);
}

void PlayerController::RefreshMoveSpeed() {
    // The free levels of the activity progression add to the bought one, so neither is lost when the
    // other changes or at a restart.
    const ProgresionUpgradesManager* progression = ProgresionUpgradesManager::Instance();
    const float earned = progression ? progression->GetRunningSpeedDelta() : 0.f;
    UpdatePlayerMoveSpeedBy(static_cast<float>(SpeedLevel()) + earned);
}

void PlayerController::ReportRunning(bool running) {
    if (running == m_ReportedRunning) return;
    m_ReportedRunning = running;
    ProgresionUpgradesManager* progression = ProgresionUpgradesManager::Instance();
    ProgressionTracker* tracker = progression ? progression->ProgressionTracker() : nullptr;
    if (!tracker) return;
    if (running)
        tracker->StartedRunning();
    else
        tracker->StoppedRunning();
}

int PlayerController::SpeedLevel() const {
    // Level 1 (nothing bought) when the catalogue is not there.
    const GetUpgrades* upgrades = m_GetUpgrades.Get();
    return upgrades ? upgrades->GetPlayerSpeedUpgradeLevel() : 1;
}

void PlayerController::UpdatePlayerMoveSpeedBy(float delta) {
    shoreline::MovementHandler* handler = m_MovementHandler.Get();
    if (!handler) return;
    handler->m_MoveSpeed = std::min(m_BaseMoveSpeed + delta, kMaxMoveSpeed);
}

void PlayerController::Update() {
    const bool pointerHeld = Input::GetMouseButton(0);
    if (Input::GetMouseButtonDown(0)) m_IsTouching = true;
    if (Input::GetMouseButtonUp(0)) {
        m_IsTouching = false;
        m_TouchFromKeys = false;
        StopMovement();
    }

    // Keys and the gamepad feed the same stick without a finger: holding them is a touch, letting go
    // is the lift.
    shoreline::MovementHandler* handler = m_MovementHandler.Get();
    const bool keysSteer = !pointerHeld && handler && handler->MovementMagnitude() > 0.f;
    if (keysSteer) {
        if (!m_IsTouching) m_IsTouching = m_TouchFromKeys = true;
    } else if (m_TouchFromKeys) {
        m_TouchFromKeys = false;
        if (!pointerHeld && m_IsTouching) {
            m_IsTouching = false;
            StopMovement();
        }
    }

    const bool moved = CanMove && m_IsTouching && MovePlayer();
    // The first frame without a step ends the walk where it is.
    if (m_MovedLastFrame && !moved && handler) handler->Halt();
    m_MovedLastFrame = moved;
    // Running, for the activity progression, is walking for real: frames that take a step.
    ReportRunning(moved);
}

bool PlayerController::MovePlayer() {
    shoreline::MovementHandler* handler = m_MovementHandler.Get();
    if (!handler || handler->MovementMagnitude() == 0.f) return false;
    handler->Move();

    if (Animator* animator = m_PlayerAnimator.Get(); animator && !animator->GetBool(kRunParameter))
        animator->SetBool(kRunParameter, true);

    if (!Tweens::IsTweening(kStackSwayTweenId)) {
        if (shoreline::PlayerStackManager* stackManager = m_PlayerStackManager.Get()) {
            Transform* stack = &stackManager->transform();
            // A settle from the last stop may still run; it would fight the sway.
            Tweens::Kill(*stack);
            stack->SetLocalEulerAngles({0.f, 0.f, 4.f});
            Tweens::LocalRotate(Ref<Transform>(stack), glm::vec3(0.f, 0.f, -4.f), 0.5f)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Yoyo)
                .SetId(kStackSwayTweenId);
        }
    }
    return true;
}

void PlayerController::StopMovement() {
    if (Animator* animator = m_PlayerAnimator.Get(); animator && animator->GetBool(kRunParameter))
        animator->SetBool(kRunParameter, false);

    Tweens::Kill(kStackSwayTweenId);
    shoreline::PlayerStackManager* stackManager = m_PlayerStackManager.Get();
    if (!stackManager) return;
    Transform* stack = &stackManager->transform();
    Tweens::Kill(*stackManager);
    Tweens::Kill(*stack);
    Tweens::LocalRotate(Ref<Transform>(stack), glm::vec3(0.f, 0.f, 4.f), 0.4f);
}

} // namespace shoreline
