// Free levels earned by activity: running time raises the "Running Speed" level, carrying time the
// "Carry Capacity" level. Two sliders fill toward the next level, their panels pulse and glow while they
// fill, and a banner with confetti announces each award. The free part adds to the bought upgrades.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"
#include "platform/object/Component.h"

namespace shoreline {

class Image;
class ProgressionTracker;
class Slider;
class Text;

SHORELINE_ENUM(ProgressionUpgradeType, RUNNING, STACKING)

class ProgresionUpgradesManager : public Component, public SceneSingleton<ProgresionUpgradesManager> {
    SHORELINE_COMPONENT_TYPE(ProgresionUpgradesManager)
public:
    using ProgressionUpgradeType = shoreline::ProgressionUpgradeType;

    static constexpr float kPulseEvery = 0.4f;
    static constexpr float kGlowEvery = 1.0f;
    static constexpr float kBannerTime = 3.f;
    static constexpr const char* kHideBannerInvoke = "DisableUpgradeReward";
    // Raised for every free level, once it is stored and before the banner shows: the player takes its new
    // speed or capacity. Static, so the player can listen whichever of the two is created first.
    static inline Event<ProgressionUpgradeType> OnProgressionLevelEvent;

    Ref<shoreline::ProgressionTracker> m_ProgressionTracker;
    Ref<Slider> m_RunningSlider;
    Ref<Slider> m_StackingSlider;
    Ref<Text> m_Text_RunningLevel;
    Ref<Text> m_Text_StackingLevel;
    // Speed added per running level.
    float m_RunningUpgradeDelta = 0.5f;
    int m_StackingCapacityDelta = 1; // carried in the data; no rule reads it
    // Seconds of activity: the threshold of level L is base * growth^L, counted from the game's start.
    int m_BaseCost_RUNNING = 10;
    int m_BaseCost_STACKING = 10;
    float m_GrowthRate_Run = 1.05f;
    float m_GrowthRate_Stack = 1.05f;
    Ref<Transform> m_Panel_Running;
    Ref<Transform> m_Panel_Stacking;
    Ref<Image> m_Glow_Running;
    Ref<Image> m_Glow_Stacking;
    Ref<Transform> m_UpgradeRewardVFX;
    Ref<Text> m_UpgradeRewardNameText;

    static void Describe(Fields<ProgresionUpgradesManager>& f) {
        using M = ProgresionUpgradesManager;
        f("m_ProgressionTracker", &M::m_ProgressionTracker)("m_RunningSlider", &M::m_RunningSlider)(
            "m_StackingSlider", &M::m_StackingSlider)("m_Text_RunningLevel", &M::m_Text_RunningLevel)(
            "m_Text_StackingLevel", &M::m_Text_StackingLevel);
        f("m_RunningUpgradeDelta", &M::m_RunningUpgradeDelta)("m_StackingCapacityDelta",
                                                              &M::m_StackingCapacityDelta);
        f("m_BaseCost_RUNNING", &M::m_BaseCost_RUNNING)("m_BaseCost_STACKING", &M::m_BaseCost_STACKING)(
            "m_GrowthRate_Run", &M::m_GrowthRate_Run)("m_GrowthRate_Stack", &M::m_GrowthRate_Stack);
        f("m_Panel_Running", &M::m_Panel_Running)("m_Panel_Stacking", &M::m_Panel_Stacking)(
            "m_Glow_Running", &M::m_Glow_Running)("m_Glow_Stacking", &M::m_Glow_Stacking);
        f("m_UpgradeRewardVFX", &M::m_UpgradeRewardVFX)("m_UpgradeRewardNameText",
                                                        &M::m_UpgradeRewardNameText);
    }

    shoreline::ProgressionTracker* ProgressionTracker() const { return m_ProgressionTracker.Get(); }

    // The slider gets the range 0 .. end - start and the value current - start.
    void InitialiseSLidersOnStart(ProgressionUpgradeType type, float startingValue, float endValue,
                                  float currentValue);
    // After an award: the range 0 .. end - the activity's time so far, value 0.
    void ResetSlider(ProgressionUpgradeType type, float endValue);
    // One frame of an activity: the slider, the pulse and glow, and the award when it is full.
    void UpdateRunningSlider();
    void UpdateStackingSlider();

    // Seconds of activity at which the current level becomes the next, and at which it was reached
    // (0 at level 1).
    float GetCostOfUpgradeFor(ProgressionUpgradeType type) const;
    float GetPrviousLevelCostOf(ProgressionUpgradeType type) const;
    float ThresholdOf(ProgressionUpgradeType type, int level) const;
    // The free part the player's speed and carry stack add to their bought upgrades.
    float GetRunningSpeedDelta() const {
        return m_RunningUpgradeDelta * static_cast<float>(m_UpgradeLevel_Running);
    }
    int GetStackingCapacityDelta() const { return m_UpgradeLevel_Stacking; }
    int RunningLevel() const { return m_UpgradeLevel_Running; }
    int StackingLevel() const { return m_UpgradeLevel_Stacking; }

    // Awards one free level: stored, shown, applied to the player at once, announced.
    void _HandleUpgrade(ProgressionUpgradeType type);
    void ShowUpgradeRewardPanel(const std::string& text);
    void DisableUpgradeReward();

protected:
    void Awake() override;
    void Start() override;

private:
    void ReadLevels();
    void RefreshLabels();
    void StepSlider(ProgressionUpgradeType type, float& animationTimer, float& glowTimer);
    Slider* SliderOf(ProgressionUpgradeType type) const;
    static void Pulse(Transform& panel);
    static void Glow(Ref<Image> glow);
    void SpawnConfetti();

    int m_UpgradeLevel_Running = 1;
    int m_UpgradeLevel_Stacking = 1;
    float animationTimer_RUNNING = 0.f;
    float animationTimer_STACKING = 0.f;
    float glowTimer_RUNNING = 0.f;
    float glowTimer_STACKING = 0.f;
};

} // namespace shoreline
