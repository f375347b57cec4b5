// Costs of the stores on the frame: a frame's settings writes with their commit, and a full save.
// Goal: 1,000 settings writes plus the frame's commit within 1 ms.
#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace shoreline;

class BenchDir {
public:
    BenchDir() {
        m_path =
            std::filesystem::temp_directory_path() / ("shoreline-store-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back("KEY_UPGRADE_ITEM_REMAINING_COST_" + std::to_string(i));
    return keys;
}

// range(0): distinct keys the 1,000 writes are spread over. Many writes to few keys is what a frame does;
// 1,000 distinct keys is the worst case, one row per write.
void BM_SettingsFrameOf1000Writes(benchmark::State& state) {
    BenchDir dir;
    SettingsStore store(dir.Path() / "settings.sqlite");
    const std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const std::string& key = keys[static_cast<size_t>(i) % keys.size()];
            if (i % 2)
                store.SetInt(key, ++value);
            else
                store.SetFloat(key, static_cast<float>(++value));
        }
        store.EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SettingsFrameOf1000Writes)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A frame that sets 1,000 keys to the values they already hold (a game re-saving its state every frame):
// the commit compares them with what the file holds and writes nothing.
void BM_SettingsFrameOf1000UnchangedWrites(benchmark::State& state) {
    BenchDir dir;
    SettingsStore store(dir.Path() / "settings.sqlite");
    const std::vector<std::string> keys = Keys(1000);
    auto frame = [&] {
        for (int i = 0; i < 1000; ++i)
            store.SetInt(keys[static_cast<size_t>(i)], i);
        store.EndFrame();
    };
    frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SettingsFrameOf1000UnchangedWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Includes the two fsyncs (file and directory), so it measures the disk as much as the code.
void BM_SaveFileWriteOf20Records(benchmark::State& state) {
    BenchDir dir;
    SaveFile save(dir.Path() / "gameData.es3");
    for (int i = 0; i < 20; ++i) {
        SaveValue payload;
        payload.SetField("CurrentLevel", i);
        payload.SetField("InteractionStatus", i % 2 == 0);
        payload.SetField("Progress", i * 0.25f);
        save.Set("UPGRADE_" + std::to_string(i), payload);
    }
    int level = 0;
    for (auto _ : state) {
        save.Set("UPGRADE_0", SaveValue::Record{{"CurrentLevel", ++level}});
        if (!save.Write()) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SaveFileWriteOf20Records)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
