// Opening and closing the upgrade shop from the counter's floor zone.
#include "upgrades/UpgradeZone.h"

#include "core/GameSDK.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "upgrades/UpgradeManager.h"

namespace shoreline {

// Runs a short countdown while the player stands on the zone and shows the shop when it ends.
// BeginZoneInteraction arms it, Update counts it down, and EndZoneInteraction disarms it and hides
// the shop, whether or not it had opened.
SHORELINE_REGISTER_COMPONENT(UpgradeZone);

void UpgradeZone::Start() {
    Catalogue();
    if (Transform* marker = m_ZoneUI.Get()) m_InitialScale = marker->localScale;
}

UpgradeManager* UpgradeZone::Catalogue() {
    if (!m_UpgradeManager)
        if (GameSDK* hub = GameSDK::Instance()) m_UpgradeManager = hub->UpgradeManager();
    return m_UpgradeManager.Get();
}

void UpgradeZone::BeginZoneInteraction() {
    m_InteractionTime = 0.f;
    if (m_ZoneUI) {
        Tweens::Kill(*m_ZoneUI);
        // Scales from the remembered size, not the current one, so stepping on again in mid-tween
        // cannot add up: 1 always grows to 1.25.
        Tweens::Scale(m_ZoneUI, m_InitialScale * kMarkerGrowth, kMarkerTweenTime).SetEase(Ease::OutBack);
    }
    m_StartInteraction = true;
}

void UpgradeZone::Update() {
    if (!m_StartInteraction) return;
    m_InteractionTime += Time::deltaTime();
    if (m_InteractionTime < m_InteractionDelay) return;
    // Disarmed before opening, so staying put does not reopen the shop. At 0.2 s a frame, a 0.5 s
    // delay ends on the third frame.
    m_StartInteraction = false;
    m_InteractionTime = 0.f;
    if (UpgradeManager* catalogue = Catalogue())
        if (IPopupPanel* shop = catalogue->GetBeachShopUpgradesPanel()) shop->ShowPopup();
}

void UpgradeZone::EndZoneInteraction() {
    m_StartInteraction = false;
    if (m_ZoneUI) {
        Tweens::Kill(*m_ZoneUI);
        Tweens::Scale(m_ZoneUI, m_InitialScale, kMarkerTweenTime).SetEase(Ease::InBack);
    }
    if (UpgradeManager* catalogue = Catalogue())
        if (IPopupPanel* shop = catalogue->GetBeachShopUpgradesPanel()) shop->HidePopup();
}

} // namespace shoreline
