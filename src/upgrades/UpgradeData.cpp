// Loading and checking the upgrade catalogue.
#include "upgrades/UpgradeData.h"

#include "platform/data/DataAsset.h"

#include <cmath>

namespace shoreline {

// Reads the asset into a local catalogue, checks its rows in order and moves it to the caller only
// when every row passes. The first broken rule ends the check and is the one reported. Upgrades
// without a row are accepted here; UpgradeManager::Init looks for those.
bool UpgradeData::Load(const std::filesystem::path& file, UpgradeData& out, std::string* error) {
    UpgradeData loaded;
    if (!LoadDataAsset(file, loaded, error)) return false;
    auto fail = [&](size_t row, const std::string& field, const std::string& message) {
        if (error)
            *error = file.filename().string() + ": UpgradeConfigs[" + std::to_string(row) + "]." + field +
                     ": " + message;
        return false;
    };
    // Holds the index of the row that described each upgrade, or -1 for none yet, so a duplicate's
    // message can name both rows.
    std::vector<int> rowOf(static_cast<size_t>(EnumCount<Upgradable>()), -1);
    for (size_t i = 0; i < loaded.UpgradeConfigs.size(); ++i) {
        const Config& c = loaded.UpgradeConfigs[i];
        int& seen = rowOf[static_cast<size_t>(c.Upgradable)];
        if (seen >= 0)
            return fail(i, "Upgradable",
                        EnumName(c.Upgradable) + " is already described by UpgradeConfigs[" +
                            std::to_string(seen) + "]");
        seen = static_cast<int>(i);
        if (c.StartingCost < 0) return fail(i, "StartingCost", "must not be negative");
        if (c.LinearRate < 0) return fail(i, "LinearRate", "must not be negative");
        // NaN compares false with everything and would pass the second test alone, so the finite
        // check is needed too.
        if (!std::isfinite(c.GrowthRate) || c.GrowthRate <= 0.f)
            return fail(i, "GrowthRate", "must be above 0");
    }
    out = std::move(loaded);
    return true;
}

} // namespace shoreline
