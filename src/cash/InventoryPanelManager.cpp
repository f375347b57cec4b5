// Panel lookup, count texts, panel visibility and the coin counter's punch.
#include "cash/InventoryPanelManager.h"

#include "platform/audio/Audio.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace shoreline {

// Keeps, for each currency, the count on screen apart from the count it is heading for, and closes
// the gap as items land. UpdateCurrencyText sets the target, ExpectIncoming registers a departing
// item, and ItemLanded releases that item's share of the waiting rise. LateUpdate shows the full
// target when landings stay away too long, and animates the "+N" text. The lookup map and the
// punch tween are built on first use, so calls may come before the component has started.
SHORELINE_REGISTER_COMPONENT(InventoryPanelManager);

void InventoryPanelManager::EnsureBuilt() {
    if (m_Built) return;
    m_Built = true;
    m_CurrencyToInventoryDict.clear();
    // The map holds copies and keeps the first entry of a currency listed twice; later changes to
    // m_InventoryPanels don't reach it.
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
    // Read while the text is at rest: this scale sets the punch's strength and is what each loop
    // returns to.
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

// Shows the panel whatever its count is; a later UpdateCurrencyText with zero or less hides it
// again, except for COINS.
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
    // The first call creates the counter with `known` false, which makes the count show even if
    // items are in flight. Later, with 10 shown, 3 items flying and a count of 25, only the target
    // moves to 25 and the landings bring the rest.
    Counter& c = m_Counters[currency];
    const long long rise = count - c.shown;
    c.target = count;
    // A fall (spending) always shows at once; so does a rise with nothing on its way to the icon.
    if (!c.known || rise < 0 || c.inFlight == 0) {
        // The first count is the restored one: nothing flies for it.
        c.shownAtOnce = c.known && rise > 0 ? rise : 0;
        c.known = true;
        Show(currency, count);
        c.shownAtOnceFrame = Time::frameCount();
    }
    Punch();

    GameObject* go = panel->LayoutPanel.Get();
    if (!go || go->IsDestroyed()) return;
    if (count > 0 || currency == Currencies::COINS) {
        if (!go->activeSelf()) go->SetActive(true);
    } else if (go->activeSelf()) {
        go->SetActive(false);
    }
}

void InventoryPanelManager::Punch() {
    // A punch already running is not restarted. A tween lost to a kill-all is built again.
    if (!m_PunchTween.IsActive() && m_PunchTarget) {
        // The rest scale must be back before the rebuild, because BuildPunchTween reads the
        // current scale as the new rest; a tween lost in mid-punch would otherwise leave the text
        // enlarged for good.
        if (Transform* t = m_PunchTarget.Get()) t->localScale = m_PunchRestScale;
        BuildPunchTween();
    }
    if (m_PunchTween.IsActive() && !m_PunchTween.IsPlaying()) m_PunchTween.Play();
}

void InventoryPanelManager::Show(Currencies currency, long long value) {
    m_Counters[currency].shown = value;
    if (const InventoryPanel* panel = PanelFor(currency))
        if (Text* text = panel->CurrencyCountText.Get()) text->text = FormatCount(value);
}

void InventoryPanelManager::ExpectIncoming(Currencies currency) {
    EnsureBuilt();
    if (!PanelFor(currency)) return;
    // Say the count went from 100 to 110 and showed at once. The first item to leave in that frame
    // or the next sets the display back to 100, and clearing shownAtOnce keeps the second item
    // from taking the 10 off again.
    Counter& c = m_Counters[currency];
    ++c.inFlight;
    c.sinceLanding = 0.f;
    // The ledger may count before it launches (a cone's reward): that rise waits for its items too.
    if (c.shownAtOnce > 0 && Time::frameCount() - c.shownAtOnceFrame <= 1) {
        Show(currency, c.shown - c.shownAtOnce);
        c.shownAtOnce = 0;
    }
}

void InventoryPanelManager::ItemLanded(Currencies currency) {
    auto it = m_Counters.find(currency);
    // Landings that nobody announced, or that come after the timeout has zeroed inFlight, are
    // ignored without a sound; their rise is already on screen.
    if (it == m_Counters.end() || it->second.inFlight <= 0) return;
    Counter& c = it->second;
    Audio::Play(Sound::CoinLand, 0.7f);
    // The share is rounded up. With 100 shown, a target of 110 and 3 items in flight, the landings
    // bring 4, 4 and 2; inFlight must therefore drop only after the share is worked out.
    const long long waiting = c.target - c.shown;
    if (waiting > 0) {
        // Each landing brings an even share; the last one brings the rest.
        const long long share = (waiting + c.inFlight - 1) / c.inFlight;
        Show(currency, c.shown + share);
        if (currency == Currencies::COINS) PopAdded(share);
        Punch();
    }
    --c.inFlight;
    c.sinceLanding = 0.f;
    if (c.inFlight == 0 && c.shown != c.target) Show(currency, c.target);
}

long long InventoryPanelManager::ShownCount(Currencies currency) const {
    auto it = m_Counters.find(currency);
    return it == m_Counters.end() ? 0 : it->second.shown;
}

int InventoryPanelManager::ItemsInFlight(Currencies currency) const {
    auto it = m_Counters.find(currency);
    return it == m_Counters.end() ? 0 : it->second.inFlight;
}

// The sum goes on while the last pop is younger than m_AddedShowTime, and starts afresh after
// that. The age is advanced in LateUpdate only while the text isn't empty.
void InventoryPanelManager::PopAdded(long long amount) {
    Text* text = m_AddedCoinsText.Get();
    if (!text) return;
    // Landings close together add up into one "+N".
    m_AddedAmount = m_AddedAge < m_AddedShowTime ? m_AddedAmount + amount : amount;
    m_AddedAge = 0.f;
    text->text = "+" + FormatCount(m_AddedAmount);
    text->color.a = 1.f;
    // Taken once, before the first rise. LateUpdate shifts the text, so a later reading could
    // include part of that shift and the text would creep away from its place.
    if (!m_AddedRestKnown) {
        m_AddedRestPosition = text->anchoredPosition;
        m_AddedRestKnown = true;
    }
    text->anchoredPosition = m_AddedRestPosition;
    Transform& t = text->transform();
    // The old punch has to go before the scale is reset, or it would keep writing its own scale
    // and the new punch would start from a wrong one.
    Tweens::Kill(t);
    t.localScale = glm::vec3(1.f);
    Tweens::PunchScale(Ref<Transform>(t), glm::vec3(0.35f), 0.2f, 2, 1.f);
}

void InventoryPanelManager::LateUpdate() {
    const float dt = Time::deltaTime();
    for (auto& [currency, c] : m_Counters) {
        if (c.inFlight > 0) {
            // Both a departure and a landing reset this clock, so the timeout measures silence and
            // not the length of the whole burst.
            c.sinceLanding += dt;
            if (c.sinceLanding < m_LandingTimeout) continue;
            c.inFlight = 0;
        }
        // Show indexes m_Counters with a key that is already there, so nothing is inserted during
        // the loop.
        if (c.shown != c.target) Show(currency, c.target);
    }
    if (Text* text = m_AddedCoinsText.Get(); text && !text->text.empty()) {
        m_AddedAge += dt;
        // The lower bound avoids dividing by zero when m_AddedShowTime is 0. The alpha below is 1
        // up to k = 2/3, and at k = 0.9 it is 0.3.
        const float k = std::clamp(m_AddedAge / std::max(m_AddedShowTime, 1e-3f), 0.f, 1.f);
        text->anchoredPosition = m_AddedRestPosition + glm::vec2(0.f, -m_AddedRise * k);
        // Holds, then fades over the last third.
        text->color.a = std::clamp((1.f - k) * 3.f, 0.f, 1.f);
        if (k >= 1.f) text->text.clear();
    }
}

// For 12,345 the unit is 1000, the whole part 12 and the tenth 345 / 100 = 3, giving "12.3K". A
// zero tenth is left out, so 12,000 gives "12K", and from 100 units up there is no decimal:
// 123,456 gives "123K".
std::string InventoryPanelManager::FormatCount(long long count) {
    if (count > -10000 && count < 10000) return std::to_string(count);
    const char* sign = count < 0 ? "-" : "";
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // doesn't fit the signed type.
    const unsigned long long v =
        count < 0 ? 0ull - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
    static constexpr const char* kSuffix[] = {"K", "M", "B", "T", "Q"};
    unsigned long long unit = 1000;
    int i = 0;
    // Stops at the last suffix, so i stays inside the table; counts beyond it just get more digits
    // before the "Q".
    while (i < 4 && v / unit >= 1000) {
        unit *= 1000;
        ++i;
    }
    const unsigned long long whole = v / unit;
    std::string out = sign + std::to_string(whole);
    if (whole < 100) {
        const unsigned long long tenth = (v % unit) / (unit / 10);
        if (tenth) out += "." + std::to_string(tenth);
    }
    return out + kSuffix[i];
}

} // namespace shoreline
