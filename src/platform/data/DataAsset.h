// Data assets: JSON files under assets/data/ read strictly into a described struct.
#pragma once

#include "platform/data/FieldRegistry.h"

#include <filesystem>
#include <string>

namespace shoreline {

// Errors name the file and the field, e.g. "upgrades.json: Upgrades[2].BaseCost: expected a number".
bool LoadDataAssetInto(const std::filesystem::path& file, const TypeDesc& type, void* out, std::string* error);

template <class T> bool LoadDataAsset(const std::filesystem::path& file, T& out, std::string* error = nullptr) {
    return LoadDataAssetInto(file, TypeOf<T>(), &out, error);
}

} // namespace shoreline
