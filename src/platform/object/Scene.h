// A set of GameObjects loaded together; the engine keeps the loaded scene and a persistent one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shoreline {

class GameObject;

class Scene {
public:
    std::string name;
    int buildIndex = -1;

    // Every object of the scene, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
    std::vector<GameObject*> RootObjects() const;
    // "Root/Child/Grandchild" by names; the first match wins.
    GameObject* FindByPath(std::string_view path) const;
    GameObject* FindByDataId(std::string_view id) const;

private:
    friend class Engine;
    std::vector<std::unique_ptr<GameObject>> m_objects;
};

} // namespace shoreline
