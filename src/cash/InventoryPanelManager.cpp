// Panel lookup, count texts, panel visibility and the coin counter's punch.
#include "cash/InventoryPanelManager.h"

#include "platform/object/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"

#include <string>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(InventoryPanelManager);

void InventoryPanelManager::EnsureBuilt() {
    if (m_Built) return;
    m_Built = true;
    m_CurrencyToInventoryDict.clear();
    for (const InventoryPanel& panel : m_InventoryPanels)
        m_CurrencyToInventoryDict.emplace(panel.Currency, panel);
    BuildPunchTween();
}

void InventoryPanelManager::BuildPunchTween() {
    const InventoryPanel* coins = PanelFor(Currencies::COINS);
    Text* text = coins ? coins->CurrencyCountText.Get() : nullptr;
    if (!text) return;
    Transform& target = text->transform();
    m_PunchTarget = target;
    m_PunchRestScale = target.localScale;
    Ref<Transform> t(target);
    const glm::vec3 rest = m_PunchRestScale;
    // One loop per punch: it pauses itself at the end of each loop, back on the rest scale.
    m_PunchTween = Tweens::PunchScale(t, 0.5f * rest, 0.15f, 2, 1.f).SetLoops(-1);
    Tween self = m_PunchTween;
    m_PunchTween.OnStepComplete([self, t, rest] {
        self.Pause();
        if (Transform* tr = t.Get()) tr->localScale = rest;
    });
    m_PunchTween.Pause();
}

const InventoryPanelManager::InventoryPanel* InventoryPanelManager::PanelFor(Currencies currency) const {
    auto it = m_CurrencyToInventoryDict.find(currency);
    return it == m_CurrencyToInventoryDict.end() ? nullptr : &it->second;
}

void InventoryPanelManager::EnableCurrencyPanelInLayout(Currencies currency) {
    EnsureBuilt();
    const InventoryPanel* panel = PanelFor(currency);
    if (!panel) return;
    if (GameObject* go = panel->LayoutPanel.Get(); go && !go->IsDestroyed()) go->SetActive(true);
}

void InventoryPanelManager::UpdateCurrencyText(Currencies currency, int count) {
    EnsureBuilt();
    const InventoryPanel* panel = PanelFor(currency);
    if (!panel) return;
    if (Text* text = panel->CurrencyCountText.Get()) text->text = std::to_string(count);

    // A punch already running is not restarted. A tween lost to a kill-all is built again.
    if (!m_PunchTween.IsActive() && m_PunchTarget) {
        if (Transform* t = m_PunchTarget.Get()) t->localScale = m_PunchRestScale;
        BuildPunchTween();
    }
    if (m_PunchTween.IsActive() && !m_PunchTween.IsPlaying()) m_PunchTween.Play();

    GameObject* go = panel->LayoutPanel.Get();
    if (!go || go->IsDestroyed()) return;
    if (count > 0 || currency == Currencies::COINS) {
        if (!go->activeSelf()) go->SetActive(true);
    } else if (go->activeSelf()) {
        go->SetActive(false);
    }
}

} // namespace shoreline
