// Component type registry and the generic field walks used by Instantiate.
#include "platform/data/FieldRegistry.h"

#include "platform/base/Log.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"

#include <algorithm>
#include <cstdio>

namespace shoreline {

namespace {
// The map is a function-local static so that it exists on first use: registrar objects fill it
// from their constructors during static initialization, and the order of that across .cpp files is
// unspecified.
std::unordered_map<const void*, RefOps>& RefOpsTable() {
    static std::unordered_map<const void*, RefOps> table;
    return table;
}
// References to plain objects and transforms need no component behind them.
RefTypeRegistrar<GameObject> s_gameObjectRefs;
RefTypeRegistrar<Transform> s_transformRefs;
RefTypeRegistrar<Component> s_componentRefs;
} // namespace

// Registering a key again replaces its entry, so a class registered through both macros ends up
// with one set of operations.
void RegisterRefOps(const void* key, RefOps ops) { RefOpsTable()[key] = ops; }

const RefOps* FindRefOps(const TypeDesc& refType) {
    auto it = RefOpsTable().find(refType.refKey);
    return it == RefOpsTable().end() ? nullptr : &it->second;
}

// Null has two causes here: the target class was not registered, or the object holds nothing that
// passes the class check.
Object* RefFindOn(const TypeDesc& refType, GameObject& go) {
    const RefOps* ops = FindRefOps(refType);
    if (!ops) return nullptr;
    Object* target = ops->find(go);
    return target && ops->accepts(target) ? target : nullptr;
}

// The result tells whether the class is registered, not whether the target fitted: a target of the
// wrong class clears the reference and still returns true.
bool RefAssign(const TypeDesc& refType, void* ref, Object* target) {
    const RefOps* ops = FindRefOps(refType);
    if (!ops) return false;
    ops->assign(ref, target && ops->accepts(target) ? target : nullptr);
    return true;
}

int AxisIndex(std::string_view word) {
    static constexpr std::string_view kAxes[] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i)
        if (word == kAxes[i]) return i;
    return -1;
}

// Example: "m_Offset.x" on a vec3 field splits into two parts. The first sets out.field and moves
// owner to the vector's address; a vec3 is no struct, so level becomes null and the loop stops at
// i = 1. The one part left, "x", becomes axis 0. On failure `out` may already hold the fields
// passed on the way.
bool ResolveFieldPath(const std::vector<FieldDesc>& fields, void* owner, std::string_view ownerName,
                      std::string_view path, FieldPathTarget& out, std::string& error) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t dot = path.find('.', start);
        parts.push_back(
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    out = {};
    const std::vector<FieldDesc>* level = &fields;
    size_t i = 0;
    for (; i < parts.size(); ++i) {
        if (!level) break; // the last field was no struct: what is left must be an axis
        const FieldDesc* found = nullptr;
        for (const FieldDesc& fd : *level)
            if (fd.name == parts[i]) found = &fd;
        if (!found) {
            error = std::string(ownerName) + " has no field '" + std::string(parts[i]) + "'";
            return false;
        }
        out.field = found;
        // Each accessor takes the address of its direct owner, so the value just found becomes the
        // owner for the next part.
        owner = found->access(owner);
        level = found->type->kind == FieldKind::Struct ? &found->type->fields : nullptr;
    }
    out.value = owner;
    if (i < parts.size()) {
        // Whether the value has that axis is the reader's to say: it sees the value.
        out.axis = i + 1 == parts.size() ? AxisIndex(parts[i]) : -1;
        if (out.axis < 0) {
            error = "'" + out.field->name + "' has no part '" + std::string(parts[i]) + "'";
            return false;
        }
    }
    return true;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

// On a duplicate name the first registration stays and the new type is destroyed on return.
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

const ComponentType* ComponentRegistry::TypeOfComponent(const Component& c) const {
    return Find(c.TypeName());
}

// Sorted because the order of an unordered_map is unspecified and would make listings vary.
std::vector<const ComponentType*> ComponentRegistry::All() const {
    std::vector<const ComponentType*> all;
    for (auto& [name, t] : m_types)
        all.push_back(t.get());
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return all;
}

// Ref fields are copied as they are and still name the source's targets; RemapRefs redirects them
// afterwards.
void CopyFields(const std::vector<FieldDesc>& fields, void* dst, const void* src) {
    for (auto& f : fields)
        f.type->copy(f.access(dst), f.access(const_cast<void*>(src)));
}

namespace {
void RemapValue(const TypeDesc& type, void* value, const RefRemap& remap) {
    switch (type.kind) {
    case FieldKind::Ref: {
        Handle h = type.refHandle(value);
        // The key must be packed as RefRemap describes: index 3, generation 2 gives 12884901890.
        // Widening before the shift keeps the index bits.
        auto it = remap.find((uint64_t(h.index) << 32) | h.generation);
        // A handle missing from the map keeps its target, so references to objects outside the
        // remapped set survive.
        if (it != remap.end()) RefAssign(type, value, ObjectSlots::Resolve(it->second));
        break;
    }
    case FieldKind::Vector:
        // Vectors of plain values hold nothing to rewrite, so their elements are not visited.
        if (type.element->kind == FieldKind::Ref || type.element->kind == FieldKind::Struct ||
            type.element->kind == FieldKind::Vector)
            for (size_t i = 0, n = type.vecSize(value); i < n; ++i)
                RemapValue(*type.element, type.vecAt(value, i), remap);
        break;
    case FieldKind::Struct:
        RemapRefs(type.fields, value, remap);
        break;
    default:
        break;
    }
}
} // namespace

void RemapRefs(const std::vector<FieldDesc>& fields, void* owner, const RefRemap& remap) {
    for (auto& f : fields)
        RemapValue(*f.type, f.access(owner), remap);
}

} // namespace shoreline
