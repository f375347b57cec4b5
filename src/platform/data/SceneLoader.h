// Builds scenes and prefab instances from JSON files under assets/.
// Loading is strict: the first problem stops it with a message naming file, object path and Component.field.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace shoreline {

class Engine;
class GameObject;
class Scene;
class Transform;

class SceneLoader {
public:
    // assetsDir holds scenes/, prefabs/ and scenes/build.json (the build index table).
    explicit SceneLoader(std::filesystem::path assetsDir);

    // Loads scenes/<name>.json into the engine's active scene. On failure returns false and sets error.
    bool LoadScene(Engine& engine, const std::string& nameOrPath, std::string& error);
    bool LoadBuildIndex(Engine& engine, int buildIndex, std::string& error);
    // Instantiates prefabs/<name>.json under parent (or at the root).
    GameObject* InstantiatePrefab(Engine& engine, const std::string& name, Transform* parent,
                                  std::string& error);
    // Scene names by build index, from scenes/build.json.
    bool ReadBuildTable(std::vector<std::string>& scenes, std::string& error) const;
    // Makes Engine::LoadScene use this loader; errors are kept in lastError() and logged.
    void Install(Engine& engine);
    const std::string& lastError() const { return m_lastError; }

private:
    std::filesystem::path m_assets;
    std::string m_lastError;
};

} // namespace shoreline
