// The layer name table and its look-ups both ways.
#include "platform/object/PhysicsLayers.h"

#include <iterator>

namespace shoreline {

namespace {

// Translates between layer numbers and names by scanning one small constant table, so an entry
// added there reaches both look-ups and the list of names.
struct LayerName {
    int layer;
    std::string_view name;
};

// In layer order.
constexpr LayerName kLayers[] = {
    {PhysicsLayer::Default, "Default"},
    {PhysicsLayer::Ground, "Ground"},
    {PhysicsLayer::ConePlaceholder, "ConePlaceholder"},
    {PhysicsLayer::Player, "Player"},
    {PhysicsLayer::CoinPickup, "CoinPickup"},
    {PhysicsLayer::Customer, "Customer"},
    {PhysicsLayer::Car, "Car"},
    {PhysicsLayer::Cone, "Cone"},
    {PhysicsLayer::CurrencyCoin, "CurrencyCoin"},
    {PhysicsLayer::ZoneTrigger, "ZoneTrigger"},
    {PhysicsLayer::UnlockTrigger, "UnlockTrigger"},
};

} // namespace

int PhysicsLayerFromName(std::string_view name) {
    for (const LayerName& l : kLayers)
        if (l.name == name) return l.layer;
    // Zero could not stand for a failed look-up, as it is the number of the Default layer.
    return -1;
}

std::string_view PhysicsLayerName(int layer) {
    for (const LayerName& l : kLayers)
        if (l.layer == layer) return l.name;
    return {};
}

std::string PhysicsLayerNames() {
    std::string out;
    for (const LayerName& l : kLayers) {
        // The separator goes in front of each name but the first, so the text neither starts nor
        // ends with a comma.
        if (!out.empty()) out += ", ";
        out += l.name;
    }
    return out;
}

} // namespace shoreline
