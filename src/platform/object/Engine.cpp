// Lifecycle dispatch and the frame order.
// Per-phase lists hold only started components that override the step; removals null a slot and the
// list is compacted after it ran, so creating, enabling or destroying things mid-frame is safe.
#include "platform/object/Engine.h"
#include "platform/object/PoolMembers.h"

#include "platform/base/Assert.h"
#include "platform/base/Log.h"
#include "platform/data/FieldRegistry.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace shoreline {

namespace {
// Shares m_flags with Component::Flags, whose values 1 to 64 take the other seven bits. The byte
// is therefore full: another flag needs a wider field.
constexpr uint8_t kLive = 128; // OnEnable delivered and not yet matched by OnDisable
}

Engine::Engine() : m_active(std::make_unique<Scene>()), m_persistent(std::make_unique<Scene>()) {
    m_persistent->name = "DontDestroyOnLoad";
    // Engines nest like a stack: each remembers the one that was current and the destructor puts
    // it back, so they must be destroyed in the reverse order of their creation.
    m_previous = s_current;
    s_current = this;
}

Engine::~Engine() {
    // Everything gets OnDisable/OnDestroy while modules still exist, then modules go in reverse order.
    UnloadActiveScene();
    std::vector<GameObject*> roots = m_persistent->RootObjects();
    for (GameObject* r : roots)
        DestroyNow(*r);
    m_routines.Clear();
    // The map owns the modules but has no useful order, so the owner of each ordered pointer is
    // looked up and reset. With orders 0, 10 and 20 the modules go as 20, 10, 0. Only the pointer
    // is reset inside the loop; the map entries are cleared afterwards.
    for (auto it = m_moduleOrder.rbegin(); it != m_moduleOrder.rend(); ++it) {
        for (auto& [type, m] : m_modules)
            if (m.get() == *it) {
                m.reset();
                break;
            }
    }
    m_modules.clear();
    s_current = m_previous;
}

Engine& Engine::Current() {
    SHORELINE_ASSERT(s_current, "no Engine is running");
    return *s_current;
}

void Engine::AddModule(std::type_index type, std::unique_ptr<EngineModule> module) {
    EngineModule* raw = module.get();
    m_modules.emplace(type, std::move(module));
    m_moduleOrder.push_back(raw);
    // The stable sort keeps modules with equal Order() in the order they were added, which makes
    // their Step order predictable.
    std::stable_sort(m_moduleOrder.begin(), m_moduleOrder.end(),
                     [](EngineModule* a, EngineModule* b) { return a->Order() < b->Order(); });
}

void Engine::RunPhase(FramePhase phase, float dt) {
    for (size_t i = 0; i < m_moduleOrder.size(); ++i)
        m_moduleOrder[i]->Step(phase, dt);
}

GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
    Scene& scene = parent ? SceneOf(parent->gameObject()) : *m_active;
    auto owned = std::make_unique<GameObject>(std::move(name), &scene);
    GameObject& go = *owned;
    scene.m_objects.push_back(std::move(owned));
    if (parent) {
        go.m_transform.m_parent = parent;
        parent->m_children.push_back(&go.m_transform);
    }
    // Inside a batch the object is queued by handle, since it may be gone by EndBatch. Outside one
    // it goes live here, still without components, and those attached later are woken one by one
    // by OnComponentAdded.
    if (m_batchDepth > 0)
        m_pendingAwake.push_back(go.handle());
    else
        RefreshLive(go);
    return go;
}

Scene& Engine::SceneOf(GameObject& o) { return o.m_scene == m_persistent.get() ? *m_persistent : *m_active; }

void Engine::EndBatch() {
    SHORELINE_ASSERT(m_batchDepth > 0, "EndBatch without a matching BeginBatch");
    // Batches nest and only the outermost end wakes anything: at depth 2 this drops to 1 and
    // returns.
    if (--m_batchDepth > 0) return;
    // Awake everything first (in creation order), so Start sees a fully built scene.
    std::vector<Handle> pending;
    // Hooks below may open a batch of their own and queue more objects. Taking the list out first
    // keeps those additions from disturbing this loop. An object can be listed more than once; the
    // kAwoken and kLive bits stop its hooks from being delivered twice.
    pending.swap(m_pendingAwake);
    for (Handle h : pending) {
        auto* o = static_cast<GameObject*>(ObjectSlots::Resolve(h));
        if (!o) continue;
        // An object that was already live only got new components: wake just those.
        if (o->m_liveActive)
            Activate(*o);
        else
            RefreshLive(*o);
    }
}

void Engine::OnComponentAdded(Component& c) {
    GameObject& o = c.gameObject();
    if (m_batchDepth > 0) {
        // An object that is not live needs no entry here: Activate visits all its components when
        // it goes live.
        if (o.m_liveActive) m_pendingAwake.push_back(o.handle());
        return;
    }
    if (!o.m_liveActive) return; // delivered when the object goes live
    c.m_flags |= Component::kAwoken;
    c.Awake();
    // Awake may have deactivated the object or disabled the component, so both are tested again
    // after it.
    if (o.m_liveActive && c.m_enabled) EnableComponent(c);
}

void Engine::OnComponentEnabledChanged(Component& c) {
    // Until the object is live and the component awake, the change stays in m_enabled alone, and
    // Activate acts on it later.
    if (!c.m_gameObject || !c.m_gameObject->m_liveActive || !(c.m_flags & Component::kAwoken)) return;
    if (c.m_enabled)
        EnableComponent(c);
    else
        DisableComponent(c);
}

void Engine::OnActiveChanged(GameObject& root) {
    if (m_batchDepth > 0) return;
    // The tree is listed before any hook runs, because hooks may add or move children while the
    // objects are being refreshed.
    TreeScratch tree(*this);
    CollectTree(root, tree.list);
    for (GameObject* o : tree.list)
        RefreshLive(*o);
}

// A hook called during one tree walk can start another, so each nesting level takes its own list.
// The outer walk at depth 0 uses the first; a walk started inside it finds depth 1 and uses the
// second, which is added if it does not exist yet.
Engine::TreeScratch::TreeScratch(Engine& e)
    : list(e.m_treeDepth < e.m_treeScratch.size() ? e.m_treeScratch[e.m_treeDepth]
                                                  : e.m_treeScratch.emplace_back()),
      m_engine(e) {
    ++m_engine.m_treeDepth;
    list.clear();
}

// Parents come before their children: A with children B and D, where B has a child C, gives A, B,
// C, D. DestroyNow relies on this when it deletes in reverse.
void Engine::CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.m_transform.m_children)
        CollectTree(c->gameObject(), out);
}

// m_liveActive records what the hooks have been told, and this compares it with what should hold
// now. Calling it again without a change does nothing.
void Engine::RefreshLive(GameObject& o) {
    bool shouldBeLive = !o.m_destroyed && o.activeInHierarchy();
    if (shouldBeLive && !o.m_liveActive)
        Activate(o);
    else if (!shouldBeLive && o.m_liveActive)
        Deactivate(o);
}

void Engine::Activate(GameObject& o) {
    // Set before the hooks so that a component added from Awake is woken at once by
    // OnComponentAdded. When the loop reaches that component, kAwoken and kLive are already set
    // and nothing is delivered twice.
    o.m_liveActive = true;
    if (o.m_pool) o.m_pool->SetFree(o.m_poolIndex, false);
    // Index loop: Awake may add components to its own object.
    for (size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        if (!o.m_liveActive) return; // a hook deactivated the object
        if (!(c.m_flags & Component::kAwoken)) {
            c.m_flags |= Component::kAwoken;
            c.Awake();
        }
        if (o.m_liveActive && c.m_enabled) EnableComponent(c);
    }
}

void Engine::Deactivate(GameObject& o) {
    o.m_liveActive = false;
    if (o.m_pool) o.m_pool->SetFree(o.m_poolIndex, true);
    for (size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        if (c.m_flags & kLive) DisableComponent(c);
        // Only routines end with deactivation. Delayed calls are left alone here and are cancelled
        // when the component is destroyed or reinstated.
        m_routines.StopAll(c);
    }
}

void Engine::EnableComponent(Component& c) {
    if (c.m_flags & kLive) return;
    // Set before OnEnable so that a SetEnabled(false) made inside the hook finds the bit and
    // delivers the matching OnDisable.
    c.m_flags |= kLive;
    c.OnEnable();
    if (!(c.m_flags & kLive)) return; // disabled from inside OnEnable
    if (c.m_flags & Component::kStarted)
        AddToLists(c);
    else if (!(c.m_flags & Component::kStartPending)) {
        // The first enable queues for Start, while a re-enable after Start goes straight back to
        // the lists. The pending bit survives a disable, so switching off and on before
        // FlushStarts does not queue the component twice.
        c.m_flags |= Component::kStartPending;
        m_pendingStart.push_back(&c);
    }
}

void Engine::DisableComponent(Component& c) {
    if (!(c.m_flags & kLive)) return;
    c.m_flags &= ~kLive;
    RemoveFromLists(c);
    c.OnDisable();
}

void Engine::AddToLists(Component& c) {
    const uint8_t skip[3] = {Component::kNoFixedUpdate, Component::kNoUpdate, Component::kNoLateUpdate};
    for (int l = 0; l < 3; ++l) {
        // A component that has not yet shown which steps it lacks enters all three lists; each
        // unused base method is called once and then marks itself. The index test prevents a
        // second entry.
        if ((c.m_flags & skip[l]) || c.m_listIndex[l] >= 0) continue;
        c.m_listIndex[l] = static_cast<int32_t>(m_lists[l].size());
        m_lists[l].push_back(&c);
    }
}

void Engine::RemoveFromLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (c.m_listIndex[l] < 0) continue;
        // The slot is nulled, not erased, so the indices stored in other components stay right and
        // a RunList pass in progress keeps its place.
        m_lists[l][static_cast<size_t>(c.m_listIndex[l])] = nullptr;
        c.m_listIndex[l] = -1;
    }
}

void Engine::RunList(List list) {
    const uint8_t skip[3] = {Component::kNoFixedUpdate, Component::kNoUpdate, Component::kNoLateUpdate};
    auto& v = m_lists[list];
    // The count is fixed up front: components added during the pass wait for the next one. The
    // compaction below uses the current size, so it keeps them.
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (!c) continue;
        switch (list) {
        case kFixed:
            c->FixedUpdate();
            break;
        case kUpdate:
            c->Update();
            break;
        case kLate:
            c->LateUpdate();
            break;
        }
        // The base implementation marks itself unused: take it off this list for good.
        if (v[i] == c && (c->m_flags & skip[list])) {
            // Not reached if the hook removed the component from this slot, for then its stored
            // index may already name a newer entry.
            v[i] = nullptr;
            c->m_listIndex[list] = -1;
        }
    }
    // Compact, keeping order, and refresh the stored indices.
    size_t w = 0;
    // For example, A, null, B becomes A, B with indices 0 and 1, and the size drops to 2.
    for (size_t r = 0; r < v.size(); ++r) {
        Component* c = v[r];
        if (!c) continue;
        c->m_listIndex[list] = static_cast<int32_t>(w);
        v[w++] = c;
    }
    v.resize(w);
}

void Engine::FlushStarts() {
    // Start may create objects whose Start must also run before their first Update.
    while (!m_pendingStart.empty()) {
        // New starts collect in m_pendingStart while this batch runs, and the outer loop picks
        // them up. Both lists are members so that ForgetPendingStart can null a component in
        // either.
        m_startBatch.swap(m_pendingStart);
        for (Component* c : m_startBatch) {
            if (!c) continue;
            c->m_flags &= ~Component::kStartPending;
            if (!(c->m_flags & kLive)) continue; // disabled before it started: starts when enabled again
            // Set before Start so that hasStarted() is true inside it. If Start disables and
            // re-enables its own component, EnableComponent has already listed it and AddToLists
            // below adds nothing.
            c->m_flags |= Component::kStarted;
            c->Start();
            if (c->m_flags & kLive) AddToLists(*c);
        }
        m_startBatch.clear();
    }
}

void Engine::Destroy(GameObject& object) {
    if (object.m_destroyed) return;
    // The flag takes effect at once and blocks a second request, but the hooks and the deletion
    // wait for ProcessDestroys, so pointers to the object last until then.
    object.m_destroyed = true;
    m_destroyObjects.push_back(object.handle());
}

void Engine::Destroy(Component& component) {
    if (component.m_flags & Component::kDestroying) return;
    component.m_flags |= Component::kDestroying;
    m_destroyComponents.push_back(component.handle());
}

void Engine::ProcessDestroys() {
    // OnDisable and OnDestroy may request more destroys. These go into the emptied request lists,
    // and the loop repeats until both stay empty.
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        std::vector<Handle>& comps = m_destroyingComponents;
        comps.clear();
        comps.swap(m_destroyComponents);
        for (Handle h : comps) {
            auto* c = static_cast<Component*>(ObjectSlots::Resolve(h));
            // An earlier entry, or the object pass of a previous round, may already have destroyed
            // this one.
            if (!c) continue;
            GameObject& o = c->gameObject();
            DisableComponent(*c);
            if (c->m_flags & Component::kAwoken) c->OnDestroy();
            m_routines.StopAll(*c);
            m_routines.CancelInvoke(*c, {});
            // The start queues hold raw pointers, so the component must leave them before the
            // erase below deletes it.
            ForgetPendingStart(c);
            std::erase_if(o.m_components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        std::vector<Handle>& objs = m_destroyingObjects;
        objs.clear();
        objs.swap(m_destroyObjects);
        for (Handle h : objs)
            if (auto* o = static_cast<GameObject*>(ObjectSlots::Resolve(h))) DestroyNow(*o);
    }
    m_destroyingComponents.clear();
    m_destroyingObjects.clear();
}

void Engine::ForgetPendingStart(Component* c) {
    if (!(c->m_flags & Component::kStartPending)) return;
    // Entries are nulled because FlushStarts may be iterating over the batch; it skips nulls.
    std::replace(m_pendingStart.begin(), m_pendingStart.end(), c, static_cast<Component*>(nullptr));
    std::replace(m_startBatch.begin(), m_startBatch.end(), c, static_cast<Component*>(nullptr));
}

void Engine::DestroyNow(GameObject& root) {
    TreeScratch scratch(*this);
    std::vector<GameObject*>& tree = scratch.list;
    CollectTree(root, tree);
    // The whole tree gets OnDisable before any part of it gets OnDestroy, and nothing is deleted
    // until both passes end, so hooks can still reach the tree's other objects.
    for (GameObject* o : tree) {
        o->m_destroyed = true;
        if (o->m_liveActive) Deactivate(*o);
    }
    for (GameObject* o : tree)
        for (auto& c : o->m_components) {
            if (c->m_flags & Component::kAwoken) c->OnDestroy();
            m_routines.StopAll(*c);
            m_routines.CancelInvoke(*c, {});
            ForgetPendingStart(c.get());
        }
    if (Transform* p = root.m_transform.m_parent) std::erase(p->m_children, &root.m_transform);
    root.m_transform.m_parent = nullptr;
    // Each scene's list gives up the tree's objects in one pass (a search per object made a big
    // scene pay for every destroy), keeping the others' order; then children go first, the root last.
    bool inScene[2] = {false, false};
    for (GameObject* o : tree) {
        o->m_removing = true;
        inScene[o->m_scene == m_persistent.get() ? 1 : 0] = true;
    }
    for (int which = 0; which < 2; ++which) {
        if (!inScene[which]) continue;
        auto& list = (which == 1 ? m_persistent : m_active)->m_objects;
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (list[r]->m_removing) {
                (void)list[r].release(); // owned by `tree` until deleted below
                continue;
            }
            // Survivors slide down over the gaps: with X being removed, a, X, b becomes a, b.
            // Ownership of X was released above, so the resize does not delete it.
            if (w != r) list[w] = std::move(list[r]);
            ++w;
        }
        list.resize(w);
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        delete *it;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.m_transform.root()->gameObject();
    if (root.m_scene == m_persistent.get()) return;
    TreeScratch scratch(*this);
    std::vector<GameObject*>& tree = scratch.list;
    CollectTree(root, tree);
    // Bound before the loop, because the root's m_scene changes in the first iteration. Only
    // ownership moves between the lists; the objects keep their addresses and receive no hooks.
    auto& from = root.m_scene->m_objects;
    for (GameObject* o : tree) {
        auto it = std::find_if(from.begin(), from.end(), [o](auto& p) { return p.get() == o; });
        if (it == from.end()) continue;
        m_persistent->m_objects.push_back(std::move(*it));
        from.erase(it);
        o->m_scene = m_persistent.get();
    }
}

// Only records the request. Step carries it out after the late updates and destroys, so the last
// call before that point wins, and a negative index means no load.
void Engine::LoadScene(int buildIndex) { m_pendingScene = buildIndex; }

void Engine::UnloadActiveScene() {
    for (auto& [type, m] : m_modules)
        m->OnSceneUnloading();
    // A separate list of roots is needed because DestroyNow shrinks the scene's own list.
    std::vector<GameObject*> roots = m_active->RootObjects();
    for (GameObject* r : roots)
        DestroyNow(*r);
}

GameObject* Engine::FindByPath(std::string_view path) const {
    if (GameObject* o = m_active->FindByPath(path)) return o;
    return m_persistent->FindByPath(path);
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
    return Instantiate(original, original.transform().localPosition, original.transform().localRotation,
                       parent);
}

GameObject& Engine::Instantiate(const GameObject& original, const glm::vec3& position,
                                const glm::quat& rotation, Transform* parent) {
    auto& registry = ComponentRegistry::Get();
    RefRemap remap;
    auto key = [](Handle h) { return (uint64_t(h.index) << 32) | h.generation; };
    std::vector<std::pair<const Component*, Component*>> copies;
    // The batch holds back every Awake until the fields are copied, the references remapped and
    // the root placed.
    BeginBatch();
    std::function<GameObject&(const GameObject&, Transform*)> copyTree = [&](const GameObject& src,
                                                                             Transform* p) -> GameObject& {
        GameObject& dst = CreateGameObject(src.name, p);
        dst.tag = src.tag;
        dst.layer = src.layer;
        dst.m_activeSelf = src.m_activeSelf;
        dst.m_transform.localPosition = src.m_transform.localPosition;
        dst.m_transform.localRotation = src.m_transform.localRotation;
        dst.m_transform.localScale = src.m_transform.localScale;
        remap[key(src.handle())] = dst.handle();
        remap[key(src.m_transform.handle())] = dst.m_transform.handle();
        for (auto& c : src.m_components) {
            const ComponentType* type = registry.TypeOfComponent(*c);
            if (!type) {
                Log::Error(std::string("cannot copy unregistered component ") + c->TypeName() + " on " +
                           src.Path());
                // The copy then has fewer components than the original, so WalkPair finds
                // different shapes and Reinstate refuses it.
                continue;
            }
            std::unique_ptr<Component> copy = type->create();
            CopyFields(type->fields, copy.get(), c.get());
            copy->m_enabled = c->m_enabled;
            remap[key(c->handle())] = copy->handle();
            Component* raw = copy.get();
            copies.emplace_back(c.get(), raw);
            dst.AttachComponent(std::move(copy));
        }
        for (Transform* child : src.m_transform.m_children)
            copyTree(child->gameObject(), &dst.m_transform);
        return dst;
    };
    GameObject& root = copyTree(original, parent);
    root.m_transform.localPosition = position;
    root.m_transform.localRotation = rotation;
    // A separate pass, because a component may refer to an object copied after it, such as a first
    // child pointing at the second. Only now does the remap hold the whole tree.
    for (auto& [src, dst] : copies) {
        (void)src;
        RemapRefs(registry.TypeOfComponent(*dst)->fields, dst, remap);
    }
    EndBatch();
    return root;
}

// Keeps the matched pairs between uses so that repeated reinstating skips the lookups. The Handle
// pointers lead into `remap`, so RefRemap must keep its values at fixed addresses while entries
// are added.
struct ReinstatePlan::Data {
    struct ObjectPair {
        const GameObject* src;
        GameObject* dst;
        Handle* objectValue; // the remap's entries for this pair, rewritten when handles renew
        Handle* transformValue;
    };
    struct ComponentPair {
        const Component* src;
        Component* dst;
        const ComponentType* type;
        Handle* value;
    };
    const GameObject* original = nullptr;
    const GameObject* copy = nullptr;
    std::vector<ObjectPair> objects;
    std::vector<ComponentPair> components;
    RefRemap remap;
};

ReinstatePlan::ReinstatePlan() = default;
ReinstatePlan::~ReinstatePlan() = default;

namespace {
// Must pack exactly as the key in Instantiate: index in the high half, generation in the low.
// Index 3 with generation 2 gives 12884901890.
uint64_t RemapKey(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

// Walks both trees side by side, as Instantiate made the copy; false when their shapes differ.
template <class Visit> bool WalkPair(const GameObject& src, GameObject& dst, Visit& visit) {
    const auto& sc = src.transform().children();
    const auto& dc = dst.transform().children();
    // Tested before the visit, so a visitor may use one index for the components of both objects.
    if (sc.size() != dc.size() || src.components().size() != dst.components().size()) return false;
    if (!visit(src, dst)) return false;
    for (size_t i = 0; i < sc.size(); ++i)
        if (!WalkPair(sc[i]->gameObject(), dc[i]->gameObject(), visit)) return false;
    return true;
}
} // namespace

bool Engine::PlanReinstate(GameObject& copy, const GameObject& original, ReinstatePlan& plan) {
    if (copy.m_destroyed || &copy == &original) return false;
    if (plan.m_data && plan.m_data->original == &original && plan.m_data->copy == &copy) {
        // Still the tree the plan was made for: the same objects and components in the same places.
        size_t o = 0, c = 0;
        auto same = [&](const GameObject& src, const GameObject& dst) {
            if (o >= plan.m_data->objects.size() || plan.m_data->objects[o].src != &src ||
                plan.m_data->objects[o].dst != &dst)
                return false;
            ++o;
            for (auto& comp : dst.m_components)
                if (c >= plan.m_data->components.size() || plan.m_data->components[c++].dst != comp.get())
                    return false;
            return true;
        };
        // The count catches a tree that has shrunk: if the plan holds three objects and both trees
        // now have two, each visited pair matches but 2 is not 3, and the plan is rebuilt.
        if (WalkPair(original, copy, same) && o == plan.m_data->objects.size()) return true;
    }
    auto data = std::make_unique<ReinstatePlan::Data>();
    data->original = &original;
    data->copy = &copy;
    auto& registry = ComponentRegistry::Get();
    auto build = [&](const GameObject& src, GameObject& dst) {
        Handle* o = &data->remap[RemapKey(src.handle())];
        Handle* t = &data->remap[RemapKey(src.m_transform.handle())];
        data->objects.push_back({&src, &dst, o, t});
        for (size_t i = 0; i < src.m_components.size(); ++i) {
            const Component& sc = *src.m_components[i];
            Component& dc = *dst.m_components[i];
            const ComponentType* type = registry.TypeOfComponent(sc);
            // Compares the text of the names, not their addresses.
            if (!type || std::string_view(sc.TypeName()) != dc.TypeName()) return false;
            data->components.push_back({&sc, &dc, type, &data->remap[RemapKey(sc.handle())]});
        }
        return true;
    };
    // On failure the new data is dropped and the caller's plan stays as it was.
    if (!WalkPair(original, copy, build)) return false;
    plan.m_data = std::move(data);
    return true;
}

bool Engine::Reinstate(GameObject& copy, const GameObject& original, ReinstatePlan& plan) {
    // Both refusals come before any change, so on false the copy is untouched and the caller must
    // get its object some other way.
    if (copy.m_liveActive || !PlanReinstate(copy, original, plan)) return false;
    ReinstatePlan::Data& d = *plan.m_data;
    for (const auto& p : d.objects) {
        GameObject& dst = *p.dst;
        const GameObject& src = *p.src;
        dst.RenewHandle();
        dst.m_transform.RenewHandle();
        // The pool keeps the object's handle as well, so it is given the new one.
        if (dst.m_pool) dst.m_pool->Rehandle(dst.m_poolIndex, dst.handle());
        *p.objectValue = dst.handle();
        *p.transformValue = dst.m_transform.handle();
        dst.tag = src.tag;
        dst.layer = src.layer;
        // The root stays inactive: the pool places it before it wakes.
        dst.m_activeSelf = &dst == &copy ? false : src.m_activeSelf;
        dst.m_transform.localPosition = src.m_transform.localPosition;
        dst.m_transform.localRotation = src.m_transform.localRotation;
        dst.m_transform.localScale = src.m_transform.localScale;
    }
    // m_flags is not reset: a component that has already run Awake and Start gets only OnEnable
    // when the object wakes again. Delayed calls are cancelled here because Deactivate leaves them
    // running.
    for (const auto& c : d.components) {
        m_routines.StopAll(*c.dst);
        m_routines.CancelInvoke(*c.dst, {});
        c.dst->RenewHandle();
        *c.value = c.dst->handle();
        CopyFields(c.type->fields, c.dst, c.src);
        c.dst->m_enabled = c.src->m_enabled;
    }
    // CopyFields brought in the original's references. They can be redirected only now that every
    // handle in the tree has been renewed and written to the remap.
    for (const auto& c : d.components)
        RemapRefs(c.type->fields, c.dst, d.remap);
    return true;
}

void Engine::Step(float realDeltaSeconds) {
    Time::BeginFrame(realDeltaSeconds);
    RunPhase(FramePhase::Input, Time::deltaTime());
    FlushStarts();

    // The lower bound keeps the division below finite and the loop advancing when fixedDeltaTime
    // is zero or negative.
    const float fixedDt = std::max(Time::fixedDeltaTime, 1e-4f);
    m_fixedAccumulator += Time::deltaTime();
    // Enough steps for the longest allowed frame, plus one for time carried over. With
    // maximumDeltaTime 0.25, timeScale 1 and a step of 0.0625 that is 4 + 1 = 5.
    const int maxSteps =
        static_cast<int>(std::ceil(Time::maximumDeltaTime * std::max(Time::timeScale, 1.f) / fixedDt)) + 1;
    int steps = 0;
    while (m_fixedAccumulator >= fixedDt && steps < maxSteps) {
        Time::BeginFixedStep();
        RunList(kFixed);
        RunPhase(FramePhase::FixedStep, fixedDt);
        Time::EndFixedStep();
        m_fixedAccumulator -= fixedDt;
        ++steps;
    }
    // At the cap, any backlog beyond one step is dropped, so a slow frame does not burden the
    // following ones.
    if (steps == maxSteps) m_fixedAccumulator = std::min(m_fixedAccumulator, fixedDt);

    // Fixed steps may have created components, whose Start must come before their first Update.
    FlushStarts();
    RunList(kUpdate);
    RunPhase(FramePhase::PostUpdate, Time::deltaTime());
    m_routines.Tick(Time::deltaTime(), Time::unscaledDeltaTime());
    RunPhase(FramePhase::Tweens, Time::deltaTime());
    RunList(kLate);
    ProcessDestroys();
    if (m_pendingScene >= 0) {
        int index = m_pendingScene;
        // Cleared before the unload, so a LoadScene called from a hook or from the loader is kept
        // for the next frame.
        m_pendingScene = -1;
        UnloadActiveScene();
        m_active = std::make_unique<Scene>();
        m_active->buildIndex = index;
        if (sceneLoader) {
            // Loaded objects wake together at EndBatch. Their Start waits for the first
            // FlushStarts of the next Step, after this frame has rendered.
            BeginBatch();
            sceneLoader(*this, index, *m_active);
            EndBatch();
        }
    }
    RunPhase(FramePhase::PostLate, Time::deltaTime());
    RunPhase(FramePhase::Render, Time::deltaTime());
    RunPhase(FramePhase::EndFrame, Time::deltaTime());
}

namespace {
template <class Fn> void ForEachLiveComponent(Scene& a, Scene& b, Fn fn) {
    // Receivers are gathered before any call, because a hook may create objects and so change the
    // lists being walked. Destroy requests are deferred, so they leave these pointers valid.
    std::vector<Component*> live;
    for (Scene* s : {&a, &b})
        for (auto& o : s->objects())
            if (o->activeInHierarchy() && !o->IsDestroyed())
                for (auto& c : o->components())
                    if (c->isActiveAndEnabled()) live.push_back(c.get());
    for (Component* c : live)
        fn(*c);
}
} // namespace

void Engine::SendApplicationFocus(bool focused) {
    ForEachLiveComponent(*m_active, *m_persistent, [&](Component& c) { c.OnApplicationFocus(focused); });
}
void Engine::SendApplicationPause(bool paused) {
    ForEachLiveComponent(*m_active, *m_persistent, [&](Component& c) { c.OnApplicationPause(paused); });
}
void Engine::SendApplicationQuit() {
    ForEachLiveComponent(*m_active, *m_persistent, [&](Component& c) { c.OnApplicationQuit(); });
}

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return Engine::Current().Instantiate(original, parent);
}
GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return Engine::Current().Instantiate(original, position, rotation, parent);
}
void Destroy(GameObject& object) { Engine::Current().Destroy(object); }
void Destroy(Component& component) { Engine::Current().Destroy(component); }
void DontDestroyOnLoad(GameObject& object) { Engine::Current().DontDestroyOnLoad(object); }
void SceneManager::LoadScene(int buildIndex) { Engine::Current().LoadScene(buildIndex); }
// Keeps returning the old index after LoadScene until Step has replaced the scene.
int SceneManager::GetActiveSceneBuildIndex() { return Engine::Current().activeScene().buildIndex; }

} // namespace shoreline
