// Component type registry and the generic field walks used by Instantiate.
#include "platform/data/FieldRegistry.h"

#include "platform/base/Log.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"

#include <algorithm>
#include <cstdio>

namespace shoreline {

namespace {
std::unordered_map<const void*, RefOps>& RefOpsTable() {
    static std::unordered_map<const void*, RefOps> table;
    return table;
}
// References to plain objects and transforms need no component behind them.
RefTypeRegistrar<GameObject> s_gameObjectRefs;
RefTypeRegistrar<Transform> s_transformRefs;
RefTypeRegistrar<Component> s_componentRefs;
} // namespace

void RegisterRefOps(const void* key, RefOps ops) { RefOpsTable()[key] = ops; }

const RefOps* FindRefOps(const TypeDesc& refType) {
    auto it = RefOpsTable().find(refType.refKey);
    return it == RefOpsTable().end() ? nullptr : &it->second;
}

Object* RefFindOn(const TypeDesc& refType, GameObject& go) {
    const RefOps* ops = FindRefOps(refType);
    if (!ops) return nullptr;
    Object* target = ops->find(go);
    return target && ops->accepts(target) ? target : nullptr;
}

bool RefAssign(const TypeDesc& refType, void* ref, Object* target) {
    const RefOps* ops = FindRefOps(refType);
    if (!ops) return false;
    ops->assign(ref, target && ops->accepts(target) ? target : nullptr);
    return true;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
    const std::string name = type->name;
    // Two classes with one type name would load as whichever registered first.
    SHORELINE_ASSERT(!m_types.count(name), "a component type name is registered twice");
    if (m_types.count(name)) {
        Log::Error("component type " + name + " registered twice");
        return;
    }
    m_types.emplace(name, std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = m_types.find(std::string(name));
    return it == m_types.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::TypeOfComponent(const Component& c) const { return Find(c.TypeName()); }

std::vector<const ComponentType*> ComponentRegistry::All() const {
    std::vector<const ComponentType*> all;
    for (auto& [name, t] : m_types) all.push_back(t.get());
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return all;
}

void CopyFields(const std::vector<FieldDesc>& fields, void* dst, const void* src) {
    for (auto& f : fields) f.type->copy(f.access(dst), f.access(const_cast<void*>(src)));
}

namespace {
void RemapValue(const TypeDesc& type, void* value, const RefRemap& remap) {
    switch (type.kind) {
    case FieldKind::Ref: {
        Handle h = type.refHandle(value);
        auto it = remap.find((uint64_t(h.index) << 32) | h.generation);
        if (it != remap.end()) RefAssign(type, value, ObjectSlots::Resolve(it->second));
        break;
    }
    case FieldKind::Vector:
        if (type.element->kind == FieldKind::Ref || type.element->kind == FieldKind::Struct ||
            type.element->kind == FieldKind::Vector)
            for (size_t i = 0, n = type.vecSize(value); i < n; ++i) RemapValue(*type.element, type.vecAt(value, i), remap);
        break;
    case FieldKind::Struct: RemapRefs(type.fields, value, remap); break;
    default: break;
    }
}
} // namespace

void RemapRefs(const std::vector<FieldDesc>& fields, void* owner, const RefRemap& remap) {
    for (auto& f : fields) RemapValue(*f.type, f.access(owner), remap);
}

} // namespace shoreline
