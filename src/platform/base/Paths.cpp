// Data and asset locations.
#include "platform/base/Paths.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace shoreline {

namespace {
std::filesystem::path s_dataDir;
const std::filesystem::path kSourceAssets = std::filesystem::path(SHORELINE_SOURCE_DIR) / "assets";

bool HoldsAssets(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "scenes" / "build.json", ec);
}

bool InsideDir(const std::filesystem::path& file, const std::filesystem::path& dir) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(dir, ec);
    if (ec) return false;
    auto f = file.begin();
    for (auto d = root.begin(); d != root.end(); ++d, ++f) {
        if (f == file.end() || *f != *d) return false;
    }
    return true;
}
} // namespace

std::filesystem::path Paths::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "shoreline";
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

std::filesystem::path Paths::FindAssetsDir(std::string& why) {
    if (const char* env = std::getenv("SHORELINE_ASSETS"); env && *env) {
        if (HoldsAssets(env)) return env;
        why = "SHORELINE_ASSETS=" + std::string(env) + " holds no game assets (no scenes/build.json there)";
        return {};
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "shoreline";
        if (HoldsAssets(installed)) return installed;
        // Only a binary of this build tree may use the source tree: a copied or installed one must not
        // quietly depend on where it was built.
        if (InsideDir(exe, SHORELINE_BUILD_DIR) && HoldsAssets(kSourceAssets)) return kSourceAssets;
        why = "cannot find the game's assets: looked in " + installed.string() +
              "; set SHORELINE_ASSETS to the dir that holds scenes/, prefabs/ and data/";
        return {};
    }
    // Without /proc the source tree is the only place to try.
    if (HoldsAssets(kSourceAssets)) return kSourceAssets;
    why = "cannot find the game's assets (" + ec.message() + "); set SHORELINE_ASSETS";
    return {};
}

std::filesystem::path Paths::AssetsDir() {
    // Looked up once: the answer cannot change during a run, and the scene loader asks often.
    static const std::filesystem::path dir = [] {
        std::string why;
        return FindAssetsDir(why);
    }();
    return dir;
}

} // namespace shoreline
