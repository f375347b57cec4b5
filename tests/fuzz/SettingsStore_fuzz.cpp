// Fuzzes the settings-store reader: any bytes as settings.sqlite (the input's second half, after a line
// "--wal--", as its WAL) must be read, set aside or refused, never crash.
#include "FuzzSupport.h"

#include "platform/store/SettingsStore.h"

#include <cstring>

using namespace shoreline;

// A real store as the first seed, written into the first corpus dir named on the command line.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-' || !std::filesystem::is_directory(arg)) continue;
        const std::filesystem::path seed = std::filesystem::path(arg) / "seed-store.sqlite";
        if (!std::filesystem::exists(seed)) {
            const std::filesystem::path dir = fuzz::FreshDir("seed");
            {
                SettingsStore store(dir / "settings.sqlite");
                store.SetInt("KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS", 388);
                store.SetFloat("KEY_PROGRESSION_SPRINTSPEED", 12.5f);
                store.SetInt("UNLOCKED_FARMS_COUNT_KEY", 2);
            }
            std::filesystem::copy_file(dir / "settings.sqlite", seed);
        }
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::FreshDir("settings");
    const std::filesystem::path file = dir / "settings.sqlite";
    static const char kSplit[] = "\n--wal--\n";
    const uint8_t* split = static_cast<const uint8_t*>(memmem(data, size, kSplit, sizeof kSplit - 1));
    const size_t dbSize = split ? static_cast<size_t>(split - data) : size;
    fuzz::WriteFile(file, data, dbSize);
    if (split) {
        std::filesystem::path wal = file;
        wal += "-wal";
        const size_t at = dbSize + sizeof kSplit - 1;
        fuzz::WriteFile(wal, data + at, size - at);
    }
    std::string error;
    SettingsStore::ReadEntries(file, error);
    {
        SettingsStore store(file);
        for (const auto& entry : store.Entries())
            store.GetInt(entry.key);
        store.SetInt("written", 1);
        store.Save();
    }
    return 0;
}
