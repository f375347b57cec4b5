// Fuzzes the scene and prefab loader with the game's components registered: any input must load or be
// refused with a message, never crash, hang or leak. Nothing loaded is woken: only the loader is tested.
#include "FuzzSupport.h"

#include "platform/data/SceneLoader.h"
#include "platform/object/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

#include <vector>

using namespace shoreline;

namespace {

// A copy of the shipped prefabs beside the input, which is both a scene and a prefab named "fuzz".
std::filesystem::path Assets() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path assets = fuzz::FreshDir("assets");
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(assets / "prefabs");
        for (const auto& entry : std::filesystem::directory_iterator(SHORELINE_ASSETS_DIR "/prefabs"))
            std::filesystem::copy_file(entry.path(), assets / "prefabs" / entry.path().filename());
        std::filesystem::create_directory_symlink(SHORELINE_ASSETS_DIR "/data", assets / "data");
        return assets;
    }();
    return dir;
}

void LoadWithoutWaking(const std::function<void(Engine&, SceneLoader&)>& load) {
    Time::Reset();
    Engine engine;
    SceneLoader loader(Assets());
    engine.BeginBatch(); // outer batch: nothing built below wakes before it is destroyed again
    load(engine, loader);
    std::vector<GameObject*> built;
    for (const auto& o : engine.activeScene().objects())
        built.push_back(o.get());
    for (GameObject* o : built)
        if (!o->IsDestroyed()) engine.Destroy(*o);
    engine.EndBatch();
    engine.Step(0.f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path assets = Assets();
    fuzz::WriteFile(assets / "scenes" / "fuzz.json", data, size);
    fuzz::WriteFile(assets / "prefabs" / "fuzz.json", data, size);
    std::string error;
    LoadWithoutWaking([&](Engine& engine, SceneLoader& loader) { loader.LoadScene(engine, "fuzz", error); });
    LoadWithoutWaking([&](Engine& engine, SceneLoader& loader) {
        loader.InstantiatePrefab(engine, "fuzz", nullptr, error);
    });
    return 0;
}
