// Activity time: restored at start, advanced while the activity lasts, stored when one stops and when
// the app pauses, loses focus or quits.
#include "upgrades/ProgressionTracker.h"

#include "core/SaveKeys.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "upgrades/ProgresionUpgradesManager.h"

namespace shoreline {

// Keeps two running totals of activity seconds, one for running and one for carrying, and drives
// the sliders of ProgresionUpgradesManager from them. The start and stop calls only switch flags;
// Update does the counting, and both activities may count in the same frame. The totals are not
// reset by an award, because the thresholds are totals too.
SHORELINE_REGISTER_COMPONENT(ProgressionTracker);

void ProgressionTracker::Start() {
    m_ProgresionUpgradesManager = ProgresionUpgradesManager::Instance();
    // The timers are restored before the sliders are set up, since each slider's first value is
    // its timer minus the previous threshold.
    if (const SettingsStore* store = SettingsStore::Instance()) {
        m_TimerForRunning = store->GetFloat(SaveKeys::KEY_PROGRESSION_SPRINTSPEED, 0.f);
        m_TimerForStacking = store->GetFloat(SaveKeys::KEY_PROGRESSION_STACKCAPACITY, 0.f);
    }
    ProgresionUpgradesManager* manager = m_ProgresionUpgradesManager.Get();
    if (!manager) return;
    using Type = ProgresionUpgradesManager::ProgressionUpgradeType;
    for (auto [type, timer] :
         {std::pair{Type::RUNNING, m_TimerForRunning}, std::pair{Type::STACKING, m_TimerForStacking}})
        manager->InitialiseSLidersOnStart(type, manager->GetPrviousLevelCostOf(type),
                                          manager->GetCostOfUpgradeFor(type), timer);
}

void ProgressionTracker::Update() {
    ProgresionUpgradesManager* manager = m_ProgresionUpgradesManager.Get();
    const float dt = Time::deltaTime();
    if (m_IsRunning) {
        // The time is added before the slider update, which may award a level and measure the next
        // range from this timer. Without a manager the time is still counted.
        m_TimerForRunning += dt;
        if (manager) manager->UpdateRunningSlider();
    }
    if (m_IsStacking) {
        m_TimerForStacking += dt;
        if (manager) manager->UpdateStackingSlider();
    }
}

void ProgressionTracker::StoppedRunning() {
    m_IsRunning = false;
    StoreTimers();
}

void ProgressionTracker::StoppedStacking() {
    m_IsStacking = false;
    StoreTimers();
}

// Both totals are written whichever activity stopped, so one that is still going is saved up to
// this moment as well.
void ProgressionTracker::StoreTimers() {
    SettingsStore* store = SettingsStore::Instance();
    if (!store) return;
    store->SetFloat(SaveKeys::KEY_PROGRESSION_SPRINTSPEED, m_TimerForRunning);
    store->SetFloat(SaveKeys::KEY_PROGRESSION_STACKCAPACITY, m_TimerForStacking);
}

void ProgressionTracker::OnApplicationPause(bool paused) {
    if (paused) StoreTimers();
}

// A window that lost focus may be closed or killed without another word.
void ProgressionTracker::OnApplicationFocus(bool focus) {
    if (!focus) StoreTimers();
}

void ProgressionTracker::OnApplicationQuit() { StoreTimers(); }

} // namespace shoreline
