// Buying priority of the autoplay bot: blocks in sale order as the saving goal, cheaper offers first
// while they cost a small share of it.
#include "autoplay/PurchasePlan.h"

namespace shoreline {

// Picks the bot's next purchase from one observation, holding no state of its own. The saving goal
// comes first, then each station zone and shop row competes with it on price, limited by its share
// of the goal's price. The affordable purchase is that same choice, checked against the coins in
// hand.
float PurchasePlan::ShareOfGoal(Upgradable upgradable) {
    switch (upgradable) {
    case Upgradable::HELPER:
    case Upgradable::HELPER_TWO:
    case Upgradable::HELPER_THREE:
        return 1.f;
    case Upgradable::PLAYER_SPEED:
    case Upgradable::STACK_CAPACITY:
        return 0.5f;
    }
    // With a goal set, a zero share rules out any priced offer.
    return 0.f;
}

std::optional<Purchase> PurchasePlan::SavingGoal(const BotObservation& obs) {
    const BotObservation::BlockOffer* best = nullptr;
    for (const BotObservation::BlockOffer& b : obs.blockOffers)
        if (b.price > 0 && (!best || b.saleOrder < best->saleOrder)) best = &b;
    if (!best) return std::nullopt;
    return Purchase{PurchaseKind::Block, best->id, Upgradable::PLAYER_SPEED, best->price};
}

std::optional<Purchase> PurchasePlan::Next(const BotObservation& obs) {
    const std::optional<Purchase> goal = SavingGoal(obs);
    std::optional<Purchase> best = goal;
    // For a goal of 150, a speed upgrade passes at 75 but not at 80. Maxed rows, priced -1, drop
    // out first. Without a goal the share is ignored. Equal prices keep the earlier choice, so the
    // block wins a tie.
    auto consider = [&](const Purchase& p, float share) {
        if (p.price <= 0) return;
        if (goal && static_cast<float>(p.price) > share * static_cast<float>(goal->price)) return;
        if (!best || p.price < best->price) best = p;
    };
    for (const BotObservation::StationZone& z : obs.stationZones)
        consider({PurchaseKind::StationZone, z.id, Upgradable::PLAYER_SPEED, z.price}, kStationZoneShare);
    if (obs.shop.present)
        for (const BotObservation::ShopRow& r : obs.shop.rows)
            consider({PurchaseKind::ShopRow, obs.shop.id, r.upgradable, r.price}, ShareOfGoal(r.upgradable));
    return best;
}

std::optional<Purchase> PurchasePlan::Affordable(const BotObservation& obs) {
    std::optional<Purchase> next = Next(obs);
    if (next && obs.coins >= next->price) return next;
    return std::nullopt;
}

} // namespace shoreline
