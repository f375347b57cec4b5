// The ids of the beach's map blocks in the order they open. They are keys on players' disks (the bought
// flag "<id>Map", the price left under the id itself) and analytics zone ids: never rename one.
#pragma once

#include <array>
#include <string_view>

namespace shoreline {

inline constexpr std::array<std::string_view, 8> kMapBlockIds = {
    "UpgradeCounter",  "QuickTurn",       "BlueConvertor",      "BlueCircleLesson",
    "BlueUTurnLesson", "YellowConvertor", "YellowSlalomLesson", "YellowFigureEightLesson",
};

} // namespace shoreline
