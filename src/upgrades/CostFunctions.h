// The two price curves of the economy, shared by the upgrade catalogue, linked upgrade zones and the
// activity progression. Prices are charged in whole coins, truncated toward zero.
#pragma once

namespace shoreline {

class CostFunctions {
public:
    // growth ^ currentLevel (single precision) times baseCost; the fraction is kept. Level 1 already
    // applies one factor.
    static float ExponentialCost(int baseCost, int currentLevel, float growth);
    // baseCost + growth * (currentLevel - 1); level 1 costs baseCost. Saturates instead of wrapping.
    static int LinearCost(int baseCost, int currentLevel, int growth);
    // A float price in whole coins, truncated toward zero (22.5 -> 22). Prices beyond the int range,
    // or not a number, read as the largest price, so nothing huge ever becomes cheap.
    static int ToWholeCoins(float cost);
};

} // namespace shoreline
