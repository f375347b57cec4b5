// The game's icon, drawn by code: a traffic cone on the beach. The window shows it, and the build writes it
// as the PNG the desktop entry names, so both are always the same picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace shoreline {

namespace GameIcon {
// size × size RGBA pixels, rows from the top.
std::vector<uint8_t> Draw(int size);
bool WritePng(const std::filesystem::path& file, int size);
} // namespace GameIcon

} // namespace shoreline
