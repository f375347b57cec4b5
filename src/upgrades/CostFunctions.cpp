// Price curves.
#include "upgrades/CostFunctions.h"

#include <cmath>
#include <limits>

namespace shoreline {

// Computes prices by level without keeping state: a float power curve, a linear integer curve, and
// a conversion that brings float prices into the int range.
float CostFunctions::ExponentialCost(int baseCost, int currentLevel, float growth) {
    return std::pow(growth, static_cast<float>(currentLevel)) * static_cast<float>(baseCost);
}

int CostFunctions::LinearCost(int baseCost, int currentLevel, int growth) {
    // Widened to 64 bits before multiplying so the product cannot overflow; base 100, growth 50,
    // level 3 gives 100 + 50 * 2 = 200.
    const long long wide = static_cast<long long>(baseCost) +
                           static_cast<long long>(growth) * (static_cast<long long>(currentLevel) - 1);
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(wide < lo ? lo : wide > hi ? hi : wide);
}

int CostFunctions::ToWholeCoins(float cost) {
    // 2^31 is exactly representable; every float below it truncates into the int range.
    constexpr float limit = 2147483648.f;
    // NaN needs its own test: it fails both range comparisons and would otherwise reach the cast.
    if (std::isnan(cost) || cost >= limit) return std::numeric_limits<int>::max();
    if (cost <= -limit) return std::numeric_limits<int>::min();
    return static_cast<int>(cost);
}

} // namespace shoreline
