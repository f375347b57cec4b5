// The designer-authored upgrade catalogue (assets/data/upgrades.json): one row per upgrade with its
// starting cost, price curve and maximum level.
#pragma once

#include "core/Upgradable.h"
#include "platform/data/FieldRegistry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace shoreline {

struct UpgradeData {
    struct Config {
        shoreline::Upgradable Upgradable = shoreline::Upgradable::PLAYER_SPEED;
        bool HasCost = true; // carried in the asset; no rule reads it
        int StartingCost = 0;
        shoreline::GrowthFunction GrowthFunction = shoreline::GrowthFunction::Exponential;
        float GrowthRate = 1.f;
        int LinearRate = 10;
        // At this level or above the shop shows "MAX" and stops selling.
        int MaxUpgradeLevel = 10;

        static void Describe(Fields<Config>& f) {
            f("Upgradable", &Config::Upgradable)("HasCost", &Config::HasCost)("StartingCost",
                                                                              &Config::StartingCost)(
                "GrowthFunction", &Config::GrowthFunction)("GrowthRate", &Config::GrowthRate)(
                "LinearRate", &Config::LinearRate)("MaxUpgradeLevel", &Config::MaxUpgradeLevel);
        }
    };

    std::vector<Config> UpgradeConfigs;

    static void Describe(Fields<UpgradeData>& f) { f("UpgradeConfigs", &UpgradeData::UpgradeConfigs); }

    // Strict read of the asset plus the catalogue's own rules: at most one row per upgrade, no negative
    // costs or rates, a finite positive growth rate. On false `error` names the file and the row's field,
    // and `out` is left untouched.
    static bool Load(const std::filesystem::path& file, UpgradeData& out, std::string* error);
};

} // namespace shoreline
