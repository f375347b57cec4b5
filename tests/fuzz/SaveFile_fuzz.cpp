// Fuzzes the save-file reader: any bytes must read or be refused, and whatever reads must write back and
// read again as the same values.
#include "FuzzSupport.h"

#include "platform/store/SaveFile.h"

#include <cstdlib>

using namespace shoreline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::FreshDir("save");
    fuzz::WriteFile(dir / "gameData.es3", data, size);
    SaveFile save(dir / "gameData.es3");
    std::string error;
    if (save.LoadReadOnly(error)) {
        SaveFile copy(dir / "copy.es3");
        for (const auto& [key, value] : save.All())
            copy.Set(key, value);
        if (!copy.Write()) std::abort();
        SaveFile back(dir / "copy.es3");
        if (!back.LoadReadOnly(error) || back.All().size() != save.All().size()) std::abort();
        for (size_t i = 0; i < save.All().size(); ++i)
            if (back.All()[i].first != save.All()[i].first ||
                back.All()[i].second.ToString() != save.All()[i].second.ToString())
                std::abort();
    }
    // The game's own load: may set the file aside, never crashes.
    SaveFile game(dir / "gameData.es3");
    game.Load();
    return 0;
}
