// Walks the stores and the scenes through the field registry, the same view the inspector and scripts have.
#include "platform/app/StateHash.h"

#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace shoreline {

namespace {

// Feeds the type tag before the payload, so an Int 1 and a Bool true don't enter the hash as the
// same kind of value. Records recurse field by field in stored order, so the same fields in
// another order are fed in a different sequence.
void HashSaveValue(Hash64& h, const SaveValue& v) {
    h.Pod(static_cast<uint8_t>(v.GetType()));
    switch (v.GetType()) {
    case SaveValue::Type::Bool:
        h.Pod(static_cast<uint8_t>(v.AsBool()));
        break;
    case SaveValue::Type::Int:
        h.Pod(v.AsInt());
        break;
    case SaveValue::Type::Float:
        h.Pod(v.AsFloat());
        break;
    case SaveValue::Type::String:
        h.Text(v.AsString());
        break;
    case SaveValue::Type::Record:
        // The count marks where a nested record ends. Without it, {a:{b:1}, c:2} and {a:{b:1,
        // c:2}} would feed the same sequence; with it the counts read 2, 1 against 1, 2.
        h.Pod(static_cast<uint64_t>(v.AsRecord().size()));
        for (const SaveValue::Field& f : v.AsRecord()) {
            h.Text(f.name);
            HashSaveValue(h, f.value);
        }
        break;
    }
}

// A reference is hashed by what it points at, by name: handles depend on how many objects the process made
// (a window makes some of its own), names and types do not.
void HashRef(Hash64& h, Handle handle) {
    // A handle that resolves to nothing adds only the byte 0. The other branches start with their
    // own marker, so a reference to an object differs from one to that object's transform,
    // although both feed the same name.
    Object* target = ObjectSlots::Resolve(handle);
    if (!target) {
        h.Pod(uint8_t{0});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        h.Pod(uint8_t{1});
        h.Text(go->name);
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        h.Pod(uint8_t{2});
        h.Text(c->gameObject().name);
        h.Text(c->TypeName());
    } else if (auto* t = dynamic_cast<Transform*>(target)) {
        h.Pod(uint8_t{3});
        h.Text(t->gameObject().name);
    } else {
        h.Pod(uint8_t{4});
    }
}

// `value` must point at storage of exactly the kind `type` describes, because the casts below are
// unchecked. Vectors and structs recurse until they reach plain values or references.
void HashValue(Hash64& h, const TypeDesc& type, void* value) {
    switch (type.kind) {
    case FieldKind::Bool:
        h.Pod(static_cast<uint8_t>(*static_cast<bool*>(value)));
        break;
    case FieldKind::Int:
    case FieldKind::Enum:
        h.Pod(*static_cast<int*>(value));
        break;
    case FieldKind::Float:
        h.Pod(*static_cast<float*>(value));
        break;
    case FieldKind::String:
        h.Text(*static_cast<std::string*>(value));
        break;
    case FieldKind::Vec2:
        h.Pod(*static_cast<glm::vec2*>(value));
        break;
    case FieldKind::Vec3:
        h.Pod(*static_cast<glm::vec3*>(value));
        break;
    case FieldKind::Vec4:
        h.Pod(*static_cast<glm::vec4*>(value));
        break;
    case FieldKind::Quat:
        h.Pod(*static_cast<glm::quat*>(value));
        break;
    case FieldKind::Ref:
        HashRef(h, type.refHandle(value));
        break;
    case FieldKind::Vector: {
        const size_t n = type.vecSize(value);
        // The length goes first so neighbouring vectors can't blend: [1,2],[3] feeds 2,1,2,1,3
        // while [1],[2,3] feeds 1,1,2,2,3.
        h.Pod(static_cast<uint64_t>(n));
        for (size_t i = 0; i < n; ++i)
            HashValue(h, *type.element, type.vecAt(value, i));
        break;
    }
    case FieldKind::Struct:
        // No count is needed here, since the type description fixes which fields come and in what
        // order.
        for (const FieldDesc& f : type.fields)
            HashValue(h, *f.type, f.access(value));
        break;
    }
}

void HashStateValue(Hash64& h, const StateValue& v) {
    // The index of the held alternative goes in first, so equal-looking values of different types
    // stay apart.
    h.Pod(static_cast<uint8_t>(v.index()));
    std::visit(
        [&h](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<V, std::string>)
                h.Text(x);
            else if constexpr (std::is_same_v<V, bool>)
                h.Pod(static_cast<uint8_t>(x));
            else
                h.Pod(x);
        },
        v);
}

// Walks depth first: the object's own data, its components, then its children. Component and child
// order both affect the result.
void HashObject(Hash64& h, GameObject& go) {
    h.Text(go.name);
    h.Text(go.tag);
    h.Pod(go.layer);
    h.Pod(static_cast<uint8_t>(go.activeSelf()));
    const Transform& t = go.transform();
    h.Pod(t.localPosition);
    h.Pod(t.localRotation);
    h.Pod(t.localScale);
    h.Pod(static_cast<uint64_t>(go.components().size()));
    const ComponentRegistry& registry = ComponentRegistry::Get();
    for (const auto& c : go.components()) {
        h.Text(c->TypeName());
        h.Pod(static_cast<uint8_t>(c->enabled()));
        const ComponentType* type = registry.TypeOfComponent(*c);
        // A component type the registry doesn't know still counts through its name and enabled
        // flag; only its fields and state are left out.
        if (!type) continue;
        Component* raw = c.get();
        for (const FieldDesc& f : type->fields)
            HashValue(h, *f.type, f.access(raw));
        for (const StateDesc& s : type->state)
            HashStateValue(h, s.read(*raw));
    }
    // The child count fixes the shape of the tree. A holding B holding C feeds A,1,B,1,C,0, while
    // A holding both B and C feeds A,2,B,0,C,0.
    h.Pod(static_cast<uint64_t>(t.childCount()));
    for (Transform* child : t.children())
        HashObject(h, child->gameObject());
}

} // namespace

// Each part gets its own hash, so a mismatch can be traced to a named part. A null `settings` or
// `save` leaves its part out, which also changes the total.
StateDigest StateHash::Of(Engine& engine, const SettingsStore* settings, const SaveFile* save) {
    StateDigest d;
    {
        Hash64 h;
        h.Pod(Time::timeAsDouble());
        h.Pod(Time::unscaledTimeAsDouble());
        h.Pod(Time::frameCount());
        h.Pod(Time::timeScale);
        d.parts.emplace_back("time", h.value);
    }
    if (settings) {
        Hash64 h;
        for (const SettingsStore::Entry& e : settings->Entries()) {
            h.Text(e.key);
            h.Pod(static_cast<uint8_t>(e.type));
            if (e.type == SettingsStore::Type::Int)
                h.Pod(e.intValue);
            else
                h.Pod(e.floatValue);
        }
        d.parts.emplace_back("settings store", h.value);
    }
    if (save) {
        Hash64 h;
        for (const auto& [key, value] : save->All()) {
            h.Text(key);
            HashSaveValue(h, value);
        }
        d.parts.emplace_back("save file", h.value);
    }
    // Counts root names across both scenes, as Differences matches parts by name. Two roots called
    // Crate become "object Crate" and "object Crate#2".
    std::unordered_map<std::string, int> seen;
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()}) {
        for (GameObject* root : scene->RootObjects()) {
            // Skipped before the counter moves, so a destroyed root doesn't use up a number.
            if (root->IsDestroyed()) continue;
            Hash64 h;
            HashObject(h, *root);
            const int n = ++seen[root->name];
            d.parts.emplace_back("object " + root->name + (n > 1 ? "#" + std::to_string(n) : ""), h.value);
        }
    }
    Hash64 total;
    // Names are hashed along with values, in part order, so the total also changes when roots are
    // renamed or reordered.
    for (const auto& [name, hash] : d.parts) {
        total.Text(name);
        total.Pod(hash);
    }
    d.total = total.value;
    return d;
}

// Compares by part name, not position, so a change of order alone isn't listed. Changed and gone
// parts come first in recorded order, then new ones in current order.
std::vector<std::string> StateHash::Differences(const StateDigest& recorded, const StateDigest& now) {
    std::map<std::string, uint64_t> mine(now.parts.begin(), now.parts.end());
    std::vector<std::string> out;
    for (const auto& [name, hash] : recorded.parts) {
        auto it = mine.find(name);
        if (it == mine.end())
            out.push_back(name + " (gone)");
        else if (it->second != hash)
            out.push_back(name);
        // Removing each matched part leaves only the new ones in the map for the loop below.
        if (it != mine.end()) mine.erase(it);
    }
    for (const auto& [name, hash] : now.parts)
        if (mine.count(name)) out.push_back(name + " (new)");
    return out;
}

std::string StateHash::Hex(uint64_t hash) {
    // Sixteen digits plus the terminator. Zero padding keeps the width fixed: 255 gives
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

} // namespace shoreline
