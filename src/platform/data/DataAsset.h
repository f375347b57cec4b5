// Data assets: JSON files under assets/data/ read strictly into a described struct.
#pragma once

#include "platform/data/FieldRegistry.h"

#include <filesystem>
#include <string>

namespace shoreline {

class Engine;

// Errors name the file and the field, e.g. "upgrades.json: Upgrades[2].BaseCost: expected a number".
bool LoadDataAssetInto(const std::filesystem::path& file, const TypeDesc& type, void* out,
                       std::string* error);

template <class T>
bool LoadDataAsset(const std::filesystem::path& file, T& out, std::string* error = nullptr) {
    return LoadDataAssetInto(file, TypeOf<T>(), &out, error);
}

// A shipped data asset the game cannot use is as broken as a bad scene: the component that read it
// reports the message (file and field) here, and the session running the current engine stops with it,
// exit status 2, like a scene that failed to load. The first report wins; nothing is logged here, so
// the player sees one message.
void ReportBrokenDataAsset(const std::string& message);
// The first report made in this engine, or empty.
const std::string& BrokenDataAssetError(const Engine& engine);

} // namespace shoreline
