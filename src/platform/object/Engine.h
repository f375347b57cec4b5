// The running game world: scenes, the lifecycle dispatch of components, modules and the frame order.
// One Engine is current at a time; game code reaches it through the free functions at the bottom.
#pragma once

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Module.h"
#include "platform/object/Scene.h"
#include "platform/time/RoutineScheduler.h"

#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace shoreline {

// What Engine::Reinstate needs to put one copy back as its original made it; built on first use.
class ReinstatePlan {
public:
    ReinstatePlan();
    ~ReinstatePlan();
    ReinstatePlan(const ReinstatePlan&) = delete;
    ReinstatePlan& operator=(const ReinstatePlan&) = delete;

private:
    friend class Engine;
    struct Data;
    std::unique_ptr<Data> m_data;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent() { return s_current; }

    Scene& activeScene() { return *m_active; }
    Scene& persistentScene() { return *m_persistent; }

    // Objects made while a batch is open get Awake/OnEnable only when the outermost batch closes,
    // so a whole scene is awake before anything starts.
    void BeginBatch() { ++m_batchDepth; }
    void EndBatch();

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // Deep copy with every described field; references that point inside the copied tree are remapped.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    // Puts an inactive copy made by Instantiate(original) back as a fresh copy would be, for pools
    // that reuse objects: every described field, tag, layer, active flag and local pose (the root's
    // too) from the original, references inside the tree pointing inside it again, pending invokes
    // and routines dropped, and every handle into the tree renewed so references held from its last
    // use read as destroyed. Awake and Start are not run again; run-time state that no field holds
    // is the pool's to reset. False (nothing changed) if the copy is live or no longer has the
    // original's shape.
    bool Reinstate(GameObject& copy, const GameObject& original, ReinstatePlan& plan);
    // Builds (or checks) the plan Reinstate follows without changing the copy, so a pool can pay for it
    // when it makes the copy rather than at its first return. False if the trees differ in shape.
    bool PlanReinstate(GameObject& copy, const GameObject& original, ReinstatePlan& plan);
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(GameObject& object);
    // Loads at the end of the current frame, from the build table, through sceneLoader.
    void LoadScene(int buildIndex);
    std::function<void(Engine&, int buildIndex, Scene&)> sceneLoader;

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const Scene* s : {m_active.get(), m_persistent.get()})
            for (auto& o : s->objects()) {
                if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
                if (T* t = o->GetComponent<T>()) return t;
            }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Scene* s : {m_active.get(), m_persistent.get()})
            for (auto& o : s->objects())
                if (!o->IsDestroyed() && (includeInactive || o->activeInHierarchy()))
                    o->GetComponents<T>(out);
        return out;
    }
    GameObject* FindByPath(std::string_view path) const;

    // One frame of the game, in this order: input, fixed steps (FixedUpdate, physics, triggers), Start,
    // Update, post-update modules, routines and delayed calls, tweens, LateUpdate, destroys, cameras,
    // render, end of frame.
    void Step(float realDeltaSeconds);

    void SendApplicationFocus(bool focused);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    RoutineScheduler& routines() { return m_routines; }

    template <class T> T& GetModule() {
        auto it = m_modules.find(std::type_index(typeid(T)));
        if (it != m_modules.end()) return static_cast<T&>(*it->second);
        auto module = std::make_unique<T>();
        T& ref = *module;
        AddModule(std::type_index(typeid(T)), std::move(module));
        return ref;
    }
    template <class T> T* FindModule() const {
        auto it = m_modules.find(std::type_index(typeid(T)));
        return it == m_modules.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void RunPhase(FramePhase phase, float dt);

    // Lifecycle internals, used by GameObject and Component.
    void OnComponentAdded(Component& c);
    void OnActiveChanged(GameObject& root);
    void OnComponentEnabledChanged(Component& c);
    size_t objectCount() const { return m_active->objects().size() + m_persistent->objects().size(); }

private:
    enum List { kFixed = 0, kUpdate = 1, kLate = 2 };
    void AddModule(std::type_index type, std::unique_ptr<EngineModule> module);
    void Activate(GameObject& o);   // delivers Awake/OnEnable to a newly live object
    void Deactivate(GameObject& o); // delivers OnDisable, stops routines
    void RefreshLive(GameObject& o);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void RunList(List list);
    void FlushStarts();
    void ProcessDestroys();
    void DestroyNow(GameObject& o);
    void ForgetPendingStart(Component* c);
    void UnloadActiveScene();
    Scene& SceneOf(GameObject& o);
    void CollectTree(GameObject& o, std::vector<GameObject*>& out);
    // A cleared list for one tree walk; hooks run during the walk may start another, so each level
    // of nesting keeps its own list (a deque, so an inner level never moves an outer one's).
    class TreeScratch {
    public:
        explicit TreeScratch(Engine& e);
        ~TreeScratch() { --m_engine.m_treeDepth; }
        TreeScratch(const TreeScratch&) = delete;
        TreeScratch& operator=(const TreeScratch&) = delete;
        std::vector<GameObject*>& list;

    private:
        Engine& m_engine;
    };

    std::unique_ptr<Scene> m_active;
    std::unique_ptr<Scene> m_persistent;
    std::vector<Component*> m_lists[3];
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_startBatch;
    std::vector<Handle> m_pendingAwake; // objects created inside a batch
    std::vector<Handle> m_destroyObjects;
    std::vector<Handle> m_destroyComponents;
    std::vector<Handle> m_destroyingObjects; // the batch being processed; kept to reuse its room
    std::vector<Handle> m_destroyingComponents;
    std::deque<std::vector<GameObject*>> m_treeScratch;
    size_t m_treeDepth = 0;
    int m_batchDepth = 0;
    int m_pendingScene = -1;
    float m_fixedAccumulator = 0.f;
    RoutineScheduler m_routines;
    std::unordered_map<std::type_index, std::unique_ptr<EngineModule>> m_modules;
    std::vector<EngineModule*> m_moduleOrder;
    Engine* m_previous = nullptr;
    static inline Engine* s_current = nullptr;
};

// Free functions in the style the game's components use.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
void Destroy(GameObject& object);
void Destroy(Component& component);
void DontDestroyOnLoad(GameObject& object);
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}
namespace SceneManager {
void LoadScene(int buildIndex);
int GetActiveSceneBuildIndex();
} // namespace SceneManager

} // namespace shoreline
