// Reads `save show` as a player would: the row of one key, its runs of spaces squeezed to one.
#pragma once

#include "core/SaveKeyIndex.h"
#include "platform/store/SaveCommands.h"

#include <filesystem>
#include <sstream>
#include <string>

namespace shoreline::test {

// The row of `key` in a `save show` listing; empty when the key is not listed.
inline std::string SaveShowRow(const std::string& listing, const std::string& key) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word, row;
        if (!(words >> word) || word != key) continue;
        row = word;
        while (words >> word)
            row += " " + word;
        return row;
    }
    return {};
}

// `save show` over the stores of dataDir with the game's key index; exitCode gets its status.
inline std::string SaveShow(const std::filesystem::path& dataDir, int* exitCode = nullptr) {
    std::ostringstream out;
    const int rc = ShowSaveData(dataDir, out, SaveKeyIndex());
    if (exitCode) *exitCode = rc;
    return out.str();
}

} // namespace shoreline::test
