// Thresholds, sliders, awards and the reward banner of the activity progression.
#include "upgrades/ProgresionUpgradesManager.h"

#include "core/GameManager.h"
#include "core/SaveKeys.h"
#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElement.h"
#include "presentation/ParticlesManager.h"
#include "upgrades/CostFunctions.h"
#include "upgrades/ProgressionTracker.h"

namespace shoreline {

// Turns seconds of running and carrying into free levels. ProgressionTracker calls one of the two
// update methods for each frame of an activity; StepSlider moves that activity's slider and, once
// it is full, calls _HandleUpgrade, which stores the new level, refreshes the labels, raises the
// event and shows the banner. The two activities share this path and the one banner, but each has
// its own level, slider and animation timers. Thresholds are computed from the current level, so
// the level has to change before the slider is given its next range.
SHORELINE_REGISTER_COMPONENT(ProgresionUpgradesManager);

namespace {
// Confetti appears this far in front of the camera's near plane.
constexpr float kConfettiDepth = 50.f;
} // namespace

// ProgressionTracker::Start looks up this instance and asks for thresholds based on these levels,
// so both have to be in place before it runs.
void ProgresionUpgradesManager::Awake() {
    RegisterInstance(*this);
    ReadLevels();
    RefreshLabels();
}

void ProgresionUpgradesManager::Start() {
    // With a growth of 1 or less the thresholds stop rising; the first award is then the last one
    // (StepSlider), instead of one award per frame.
    if (m_GrowthRate_Run <= 1.f || m_GrowthRate_Stack <= 1.f)
        Log::Warn("ProgresionUpgradesManager: a growth rate of 1 or less allows one free level only");
}

// Both levels are reloaded together. A missing key or a missing store gives level 1, the lowest
// level, so the methods that use the levels need no case for "not stored yet".
void ProgresionUpgradesManager::ReadLevels() {
    const SettingsStore* store = SettingsStore::Instance();
    m_UpgradeLevel_Running = store ? store->GetInt(SaveKeys::KEY_UPGRADE_LEVEL_SPRINTSPEED, 1) : 1;
    m_UpgradeLevel_Stacking = store ? store->GetInt(SaveKeys::KEY_UPGRADE_LEVEL_STACKING, 1) : 1;
}

void ProgresionUpgradesManager::RefreshLabels() {
    if (Text* running = m_Text_RunningLevel.Get())
        running->text = "Lvl " + std::to_string(m_UpgradeLevel_Running);
    if (Text* stacking = m_Text_StackingLevel.Get())
        stacking->text = "Lvl " + std::to_string(m_UpgradeLevel_Stacking);
}

Slider* ProgresionUpgradesManager::SliderOf(ProgressionUpgradeType type) const {
    return type == ProgressionUpgradeType::RUNNING ? m_RunningSlider.Get() : m_StackingSlider.Get();
}

// By the header's formula and default values, level 1 ends at 10 * 1.05 = 10.5 s and level 2 at 10
// * 1.05^2 = 11.025 s. These are totals of activity time, not the length of one level.
float ProgresionUpgradesManager::ThresholdOf(ProgressionUpgradeType type, int level) const {
    return type == ProgressionUpgradeType::RUNNING
               ? CostFunctions::ExponentialCost(m_BaseCost_RUNNING, level, m_GrowthRate_Run)
               : CostFunctions::ExponentialCost(m_BaseCost_STACKING, level, m_GrowthRate_Stack);
}

float ProgresionUpgradesManager::GetCostOfUpgradeFor(ProgressionUpgradeType type) const {
    return ThresholdOf(type, type == ProgressionUpgradeType::RUNNING ? m_UpgradeLevel_Running
                                                                     : m_UpgradeLevel_Stacking);
}

// Level 1 has no level before it and starts at 0 s. StepSlider compares this with the current
// threshold, and the 0 is what lets the first award through even when the growth rate is 1.
float ProgresionUpgradesManager::GetPrviousLevelCostOf(ProgressionUpgradeType type) const {
    const int level =
        type == ProgressionUpgradeType::RUNNING ? m_UpgradeLevel_Running : m_UpgradeLevel_Stacking;
    return level >= 2 ? ThresholdOf(type, level - 1) : 0.f;
}

// The slider shows progress inside the current level only. At level 2 with the default values, a
// start of 10.5, an end of 11.025 and a current time of 10.8 give a range of 0 to 0.525 and a
// value of 0.3. The range is set before the value, so the value meets the new limits and not the
// old ones.
void ProgresionUpgradesManager::InitialiseSLidersOnStart(ProgressionUpgradeType type, float startingValue,
                                                         float endValue, float currentValue) {
    Slider* slider = SliderOf(type);
    if (!slider) return;
    slider->SetMinValue(0.f);
    slider->SetMaxValue(endValue - startingValue);
    slider->SetValue(currentValue - startingValue);
}

// The new range starts from the time actually measured, not from the threshold just passed. If the
// award for 10.5 s falls on a frame at 10.51 s, the next range is 11.025 - 10.51 = 0.515, so the
// extra 0.01 s counts toward the next level.
void ProgresionUpgradesManager::ResetSlider(ProgressionUpgradeType type, float endValue) {
    Slider* slider = SliderOf(type);
    const shoreline::ProgressionTracker* tracker = m_ProgressionTracker.Get();
    if (!slider) return;
    const float reached = !tracker                                  ? 0.f
                          : type == ProgressionUpgradeType::RUNNING ? tracker->GetSprintSpeedTimerValue()
                                                                    : tracker->GetStackCapacityTimerValue();
    slider->SetMinValue(0.f);
    slider->SetMaxValue(endValue - reached);
    slider->SetValue(0.f);
}

// The tracker adds the frame to its running time before this call, so the time StepSlider reads
// already includes the current frame.
void ProgresionUpgradesManager::UpdateRunningSlider() {
    StepSlider(ProgressionUpgradeType::RUNNING, animationTimer_RUNNING, glowTimer_RUNNING);
}

void ProgresionUpgradesManager::UpdateStackingSlider() {
    StepSlider(ProgressionUpgradeType::STACKING, animationTimer_STACKING, glowTimer_STACKING);
}

void ProgresionUpgradesManager::StepSlider(ProgressionUpgradeType type, float& animationTimer,
                                           float& glowTimer) {
    const float dt = Time::deltaTime();
    const bool running = type == ProgressionUpgradeType::RUNNING;
    Slider* slider = SliderOf(type);
    // The slider grows by the same delta the tracker has just added to its timer, which keeps the
    // two in step between resets.
    if (slider) slider->SetValue(slider->value + dt);

    // Both timers are references to the activity's own members, so they keep their value between
    // frames and stand still while the activity is stopped.
    animationTimer += dt;
    if (animationTimer > kPulseEvery) {
        animationTimer = 0.f;
        if (Transform* panel = (running ? m_Panel_Running : m_Panel_Stacking).Get()) Pulse(*panel);
    }
    glowTimer += dt;
    if (glowTimer >= kGlowEvery) {
        glowTimer = 0.f;
        Glow(running ? m_Glow_Running : m_Glow_Stacking);
    }

    const shoreline::ProgressionTracker* tracker = m_ProgressionTracker.Get();
    const float reached = !tracker  ? 0.f
                          : running ? tracker->GetSprintSpeedTimerValue()
                                    : tracker->GetStackCapacityTimerValue();
    // With a slider, its value decides; without one, the measured time is compared with the
    // threshold, so awards do not depend on the slider being assigned.
    const bool full = slider ? slider->value >= slider->maxValue : reached >= GetCostOfUpgradeFor(type);
    // Thresholds that no longer rise would award a level every frame.
    if (!full || GetCostOfUpgradeFor(type) <= GetPrviousLevelCostOf(type)) return;
    // The award comes first because GetCostOfUpgradeFor reads the level it raises. In the other
    // order the slider would be given the threshold that was just reached.
    _HandleUpgrade(type);
    ResetSlider(type, GetCostOfUpgradeFor(type));
}

// From a scale of 1 the panel goes to 1.1, 1.05 and back to 1 in 0.2 s, well inside the 0.4 s
// between pulses. The last step aims at 1 and not at the starting scale, so a pulse that begins on
// an enlarged panel does not leave it larger.
void ProgresionUpgradesManager::Pulse(Transform& panel) {
    const glm::vec3 start = panel.localScale;
    Ref<Transform> target(panel);
    Tweens::Kill(panel);
    Tweens::Sequence()
        .Append(Tweens::Scale(target, start + glm::vec3(0.1f), 0.1f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(target, start + glm::vec3(0.05f), 0.05f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(target, glm::vec3(1.f), 0.05f).SetEase(Ease::InOutSine));
}

// The two fades together last 1 s, the same as kGlowEvery, so the previous glow may still be
// finishing when the next starts. It is ended first so that two sequences do not work on one
// image.
void ProgresionUpgradesManager::Glow(Ref<Image> glow) {
    if (!glow) return;
    Tweens::Kill(*glow);
    Tweens::Sequence().Append(Tweens::Fade(glow, 1.f, 0.5f)).Append(Tweens::Fade(glow, 0.f, 0.5f));
}

void ProgresionUpgradesManager::_HandleUpgrade(ProgressionUpgradeType type) {
    SettingsStore* store = SettingsStore::Instance();
    const bool running = type == ProgressionUpgradeType::RUNNING;
    const std::string_view key =
        running ? SaveKeys::KEY_UPGRADE_LEVEL_SPRINTSPEED : SaveKeys::KEY_UPGRADE_LEVEL_STACKING;
    // The stored level is the base of the increment; the member is used only when there is no
    // store.
    const int level =
        store ? store->GetInt(key, 1) : (running ? m_UpgradeLevel_Running : m_UpgradeLevel_Stacking);
    if (store) store->SetInt(key, level + 1);
    ReadLevels();
    // ReadLevels falls back to level 1 without a store, so the awarded level has to be written
    // after it.
    if (!store) (running ? m_UpgradeLevel_Running : m_UpgradeLevel_Stacking) = level + 1;
    RefreshLabels();
    // The player's speed and capacity are the bought level's value plus this free part.
    OnProgressionLevelEvent.Raise(type);
    ShowUpgradeRewardPanel(running ? "Running Speed" : "Carry Capacity");
}

void ProgresionUpgradesManager::ShowUpgradeRewardPanel(const std::string& text) {
    // An earlier award's pending hide would cut this banner short: with awards at 0 s and 2 s, the
    // first hide at 3 s would leave the second banner only 1 s.
    CancelInvoke(kHideBannerInvoke);
    if (Text* label = m_UpgradeRewardNameText.Get()) label->text = text;
    Transform* banner = m_UpgradeRewardVFX.Get();
    if (banner) {
        Tweens::Kill(*banner);
        // Scaled to zero before it is activated, so the banner does not appear at its old size
        // before the pop begins.
        banner->localScale = glm::vec3(0.f);
        banner->gameObject().SetActive(true);
        Ref<Transform> target(banner);
        Tweens::Sequence()
            .Append(Tweens::Scale(target, 1.2f, 0.1f).SetEase(Ease::InOutSine))
            .Append(Tweens::Scale(target, 0.9f, 0.1f).SetEase(Ease::InOutSine))
            .Append(Tweens::Scale(target, 1.f, 0.05f).SetEase(Ease::InOutSine));
        SpawnConfetti();
    }
    Invoke(
        kHideBannerInvoke, [this] { DisableUpgradeReward(); }, kBannerTime);
}

// The confetti is placed at the banner's screen position, carried into the world through the main
// camera. If the element, the camera or the particle manager is missing, the banner shows without
// it.
void ProgresionUpgradesManager::SpawnConfetti() {
    const UIElement* element =
        m_UpgradeRewardVFX ? m_UpgradeRewardVFX->gameObject().GetComponent<UIElement>() : nullptr;
    GameManager* game = GameManager::Instance();
    const Camera* camera = game ? game->MainBrainCamera.Get() : nullptr;
    ParticlesManager* particles = ParticlesManager::Instance();
    if (!element || !camera || !particles) return;
    const glm::vec2 screen = element->ScreenPosition();
    const glm::vec3 world =
        camera->ScreenToWorldPoint(glm::vec3(screen.x, screen.y, camera->nearClipPlane + kConfettiDepth));
    particles->SpawnParticle(Particles::CONFETTI, world);
}

void ProgresionUpgradesManager::DisableUpgradeReward() {
    if (Transform* banner = m_UpgradeRewardVFX.Get()) banner->gameObject().SetActive(false);
}

} // namespace shoreline
