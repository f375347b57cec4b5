// Data and asset locations.
#include "platform/base/Paths.h"

#include <cstdlib>

namespace shoreline {

namespace {
std::filesystem::path s_dataDir;
}

std::filesystem::path Paths::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "shoreline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "shoreline";
    return std::filesystem::current_path() / "shoreline-data";
}

const std::filesystem::path& Paths::DataDir() {
    if (s_dataDir.empty()) s_dataDir = DefaultDataDir();
    std::error_code ec;
    std::filesystem::create_directories(s_dataDir, ec);
    return s_dataDir;
}

void Paths::SetDataDir(const std::filesystem::path& dir) { s_dataDir = dir; }

std::filesystem::path Paths::AssetsDir() {
    if (const char* env = std::getenv("SHORELINE_ASSETS"); env && *env) return env;
    return std::filesystem::path(SHORELINE_SOURCE_DIR) / "assets";
}

} // namespace shoreline
