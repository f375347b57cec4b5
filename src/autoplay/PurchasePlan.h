// The autoplay bot's shopping list: which offer on the map or in the shop it buys next, and when. The
// whole buying priority lives here, in one table, so a balance run can read what the bot is doing.
#pragma once

#include "autoplay/BotObservation.h"

#include <optional>

namespace shoreline {

enum class PurchaseKind { Block, StationZone, ShopRow };

struct Purchase {
    PurchaseKind kind = PurchaseKind::Block;
    // The trigger, station zone or shop zone to walk to.
    BotObservation::Id id = 0;
    Upgradable upgradable = Upgradable::PLAYER_SPEED; // for a shop row
    int price = 0;
};

class PurchasePlan {
public:
    // The saving goal is the next block in sale order. Anything else is bought first only while its price
    // is at most this share of the goal's price, cheapest first; with every block bought, everything is
    // bought cheapest first. A helper is worth as much as a block (it works every station for good); the
    // player's own speed and carry capacity come next; station levels only when they are small change.
    static float ShareOfGoal(Upgradable upgradable);
    static constexpr float kStationZoneShare = 0.3f;

    // The next block to save for, or none once every block is bought.
    static std::optional<Purchase> SavingGoal(const BotObservation& obs);
    // What to buy next: the cheapest offer worth buying before the goal (or the goal itself). Its price may
    // still be out of reach: then the bot saves for it.
    static std::optional<Purchase> Next(const BotObservation& obs);
    // Next(), when the coins in hand pay for it in full.
    static std::optional<Purchase> Affordable(const BotObservation& obs);
};

} // namespace shoreline
