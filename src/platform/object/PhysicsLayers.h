// The collision layers by name, in one table that scenes, prefabs and code share: data says
// "layer": "Cone", code says PhysicsLayer::Cone. It sits with GameObject::layer so the loader can read it.
#pragma once

#include <string>
#include <string_view>

namespace shoreline {

struct PhysicsLayer {
    static constexpr int Default = 0; // walls, kiosks and props: solid, and obstacles to navigation
    static constexpr int Ground = 8;  // the sand and the map blocks' surfaces: what navigation walks on
    static constexpr int ConePlaceholder = 9; // a lane's cone slots
    static constexpr int Player = 10;         // the player's body
    static constexpr int CoinPickup = 11;     // coins lying on a cash counter
    static constexpr int Customer = 12;       // the pickup volume of a learner driver
    static constexpr int Car = 13;            // lesson cars
    static constexpr int Cone = 14;           // cones, wherever they are
    static constexpr int CurrencyCoin = 15;   // coins hopping onto a counter: they meet only the ground
    static constexpr int ZoneTrigger = 30;   // interaction zones (storage, drop points, upgrades, convertors)
    static constexpr int UnlockTrigger = 31; // a map block's unlock payment zone
};

// The layer with this name, or -1 when there is none.
int PhysicsLayerFromName(std::string_view name);
// The name of a layer number, or an empty view for a number without one.
std::string_view PhysicsLayerName(int layer);
// Every name, in layer order, for messages: "Default, Ground, ...".
std::string PhysicsLayerNames();

} // namespace shoreline
