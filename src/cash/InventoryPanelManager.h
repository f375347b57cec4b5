// The on-screen inventory: one panel per currency with its count, and the short punch of the coin
// counter whenever any count changes. The coin panel always shows; the others only while positive.
// A rise that comes with flying items counts up as they land, with a "+N" pop beside the counter.
#pragma once

#include "core/ICurrencyPanels.h"
#include "platform/data/FieldRegistry.h"
#include "platform/tween/Tween.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <string>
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
    // The "+N" beside the coin counter; optional.
    Ref<Text> m_AddedCoinsText;
    // How long the "+N" stays after the last coin landed, and how far it rises meanwhile (canvas units).
    float m_AddedShowTime = 0.9f;
    float m_AddedRise = 18.f;
    // A rise whose items never land (lost, or the pool was empty) is shown after this long.
    float m_LandingTimeout = 2.5f;

    static void Describe(Fields<InventoryPanelManager>& f) {
        f("m_InventoryPanels", &InventoryPanelManager::m_InventoryPanels)(
            "m_AddedCoinsText", &InventoryPanelManager::m_AddedCoinsText);
        f("m_AddedShowTime", &InventoryPanelManager::m_AddedShowTime)("m_AddedRise",
                                                                      &InventoryPanelManager::m_AddedRise);
        f("m_LandingTimeout", &InventoryPanelManager::m_LandingTimeout);
    }

    void EnableCurrencyPanelInLayout(Currencies currency) override;
    void UpdateCurrencyText(Currencies currency, int count) override;

    // An item set off towards the currency's icon: the matching part of a rise waits for it.
    void ExpectIncoming(Currencies currency);
    // An item reached the icon: its share of the waiting rise shows.
    void ItemLanded(Currencies currency);
    // What the counter shows now, and the ledger's count it is heading for.
    long long ShownCount(Currencies currency) const;
    int ItemsInFlight(Currencies currency) const;

    // Idle-game short form: plain digits below 10,000, then 12.3K, 123K, 4.5M, 1.2B (cut, never rounded
    // up, so a count never reads higher than it is).
    static std::string FormatCount(long long count);

    bool IsPunching() const { return m_PunchTween.IsPlaying(); }

protected:
    void LateUpdate() override;

private:
    // The map and the punch tween, on first use (the ledger may call before this component starts).
    void EnsureBuilt();
    void BuildPunchTween();
    const InventoryPanel* PanelFor(Currencies currency) const;
    void Show(Currencies currency, long long value);
    void Punch();
    void PopAdded(long long amount);

    struct Counter {
        long long shown = 0;
        long long target = 0;
        int inFlight = 0;
        // A rise shown at once in this frame; taken back if its items set off in the same frame.
        long long shownAtOnce = 0;
        uint64_t shownAtOnceFrame = 0;
        float sinceLanding = 0.f;
        bool known = false;
    };
    std::map<Currencies, Counter> m_Counters;
    long long m_AddedAmount = 0;
    float m_AddedAge = 0.f;
    glm::vec2 m_AddedRestPosition{0.f};
    bool m_AddedRestKnown = false;

    std::map<Currencies, InventoryPanel> m_CurrencyToInventoryDict;
    bool m_Built = false;
    Tween m_PunchTween;
    Ref<Transform> m_PunchTarget;
    glm::vec3 m_PunchRestScale{1.f};
};

} // namespace shoreline
