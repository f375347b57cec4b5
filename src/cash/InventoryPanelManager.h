// The on-screen inventory: one panel per currency with its count, and the short punch of the coin
// counter whenever any count changes. The coin panel always shows; the others only while positive.
#pragma once

#include "core/ICurrencyPanels.h"
#include "platform/data/FieldRegistry.h"
#include "platform/tween/Tween.h"

#include <glm/glm.hpp>

#include <map>
#include <vector>

namespace shoreline {

class Text;

class InventoryPanelManager : public ICurrencyPanels {
    SHORELINE_COMPONENT_TYPE(InventoryPanelManager)
public:
    struct InventoryPanel {
        Currencies Currency = Currencies::COINS;
        Ref<GameObject> LayoutPanel;
        Ref<Text> CurrencyCountText;

        static void Describe(Fields<InventoryPanel>& f) {
            f("Currency", &InventoryPanel::Currency)("LayoutPanel", &InventoryPanel::LayoutPanel)(
                "CurrencyCountText", &InventoryPanel::CurrencyCountText);
        }
    };

    std::vector<InventoryPanel> m_InventoryPanels;

    static void Describe(Fields<InventoryPanelManager>& f) {
        f("m_InventoryPanels", &InventoryPanelManager::m_InventoryPanels);
    }

    void EnableCurrencyPanelInLayout(Currencies currency) override;
    void UpdateCurrencyText(Currencies currency, int count) override;

    bool IsPunching() const { return m_PunchTween.IsPlaying(); }

private:
    // The map and the punch tween, on first use (the ledger may call before this component starts).
    void EnsureBuilt();
    void BuildPunchTween();
    const InventoryPanel* PanelFor(Currencies currency) const;

    std::map<Currencies, InventoryPanel> m_CurrencyToInventoryDict;
    bool m_Built = false;
    Tween m_PunchTween;
    Ref<Transform> m_PunchTarget;
    glm::vec3 m_PunchRestScale{1.f};
};

} // namespace shoreline
