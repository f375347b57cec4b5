// The one description of every component's data fields: name, type and where it lives.
// Loading, Instantiate, the inspector, scripts and `save show` all read components through it.
#pragma once

#include "platform/base/Assert.h"
#include "platform/data/Enum.h"
#include "platform/object/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace shoreline {

class Component;
class GameObject;
class Transform;

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Enum, Ref, Vector, Struct };

struct TypeDesc;

struct FieldDesc {
    std::string name;
    const TypeDesc* type = nullptr;
    std::function<void*(void*)> access; // owner -> member
    // Numbers only: a value at or below this is refused when read (a cell size of 0 would hang a build).
    std::optional<double> above;
};

struct TypeDesc {
    FieldKind kind = FieldKind::Int;
    std::string name;
    void (*copy)(void* dst, const void* src) = nullptr;
    const std::vector<std::string>* enumNames = nullptr; // Enum
    const void* refKey = nullptr;                        // Ref: identifies the target class (see RefOps)
    const char* (*refTargetName)() = nullptr;            // Ref: the target class, for messages
    Handle (*refHandle)(const void* ref) = nullptr;      // Ref: the handle it holds
    const TypeDesc* element = nullptr;                   // Vector
    size_t (*vecSize)(const void*) = nullptr;
    void (*vecResize)(void*, size_t) = nullptr;
    void* (*vecAt)(void*, size_t) = nullptr;
    std::vector<FieldDesc> fields; // Struct
};

template <class T> class Fields;

// A run-time value of a component that is not a scene setting (a stack's count, a customer's state): shown
// read-only by the inspector and read by scenario scripts, never loaded or copied.
using StateValue = std::variant<bool, int, float, std::string>;
struct StateDesc {
    std::string name;
    std::function<StateValue(const Component&)> read;
};

// What reading and writing a Ref<T> field needs to know of T. It needs T complete, so it is registered
// where T is defined: SHORELINE_REGISTER_COMPONENT(T) does it for components, SHORELINE_REGISTER_REF_TYPE(T)
// for other targets (abstract bases, interfaces). That lets a header describe a Ref to a class it only
// forward-declares.
struct RefOps {
    Object* (*find)(GameObject&) = nullptr; // the target on an object, or null
    bool (*accepts)(Object*) = nullptr;
    void (*assign)(void* ref, Object* target) = nullptr;
};
template <class T> struct RefKey {
    static inline const char id = 0;
    static const char* Name() { return __PRETTY_FUNCTION__; }
};
void RegisterRefOps(const void* key, RefOps ops);
// Null when the target class was never registered.
const RefOps* FindRefOps(const TypeDesc& refType);
// Reads of Ref fields through the registered operations; false/null when the target class is unknown.
Object* RefFindOn(const TypeDesc& refType, GameObject& go);
bool RefAssign(const TypeDesc& refType, void* ref, Object* target);

template <class T>
concept Describable = requires(Fields<T>& f) {
    T::Describe(f);
};

template <class M> const TypeDesc& TypeOf();

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };

template <class T> class Fields {
public:
    explicit Fields(std::vector<FieldDesc>& out, bool isComponent, std::vector<StateDesc>* state = nullptr)
        : m_out(out), m_isComponent(isComponent), m_state(state) {}

    template <class M, class C> Fields& operator()(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        SHORELINE_ASSERT(
            std::none_of(m_out.begin(), m_out.end(), [name](const FieldDesc& f) { return f.name == name; }),
            "a field is described twice; loading and the inspector would only ever see the first");
        FieldDesc d;
        d.name = name;
        d.type = &TypeOf<M>();
        if (m_isComponent) {
            if constexpr (std::is_base_of_v<Component, T>)
                d.access = [member](void* o) -> void* {
                    return &(static_cast<T*>(static_cast<Component*>(o))->*member);
                };
        } else {
            d.access = [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); };
        }
        m_out.push_back(std::move(d));
        return *this;
    }
    // The field just described must be greater than `limit`: f("cellSize", &S::cellSize).Above(0).
    Fields& Above(double limit) {
        SHORELINE_ASSERT(!m_out.empty(), "Above() follows the field it limits");
        m_out.back().above = limit;
        return *this;
    }

    // A read-only run-time value: f.State("count", [](const T& c) { return c.Count(); }). Enums read as their
    // names when they have them. Ignored outside components.
    template <class F> Fields& State(const char* name, F read) {
        if constexpr (std::is_base_of_v<Component, T>) {
            if (!m_state) return *this;
            m_state->push_back({name, [read](const Component& c) -> StateValue {
                                    return ToStateValue(read(static_cast<const T&>(c)));
                                }});
        }
        return *this;
    }

private:
    template <class V> static StateValue ToStateValue(const V& v) {
        if constexpr (std::is_same_v<V, bool>)
            return v;
        else if constexpr (NamedEnum<V>)
            return EnumName(v);
        else if constexpr (std::is_enum_v<V>)
            return static_cast<int>(v);
        else if constexpr (std::is_integral_v<V>)
            return static_cast<int>(v);
        else if constexpr (std::is_floating_point_v<V>)
            return static_cast<float>(v);
        else
            return std::string(v);
    }

    std::vector<FieldDesc>& m_out;
    bool m_isComponent;
    std::vector<StateDesc>* m_state;
};

namespace detail {
template <class T> Object* FindRefTarget(GameObject& go);
template <class T> bool AcceptsRefTarget(Object* o) { return dynamic_cast<T*>(o) != nullptr; }
template <class M> std::string TypeNameOf();
} // namespace detail

template <class M> const TypeDesc& TypeOf() {
    static const TypeDesc desc = [] {
        TypeDesc d;
        d.copy = [](void* dst, const void* src) { *static_cast<M*>(dst) = *static_cast<const M*>(src); };
        if constexpr (std::is_same_v<M, bool>) {
            d.kind = FieldKind::Bool, d.name = "bool";
        } else if constexpr (std::is_enum_v<M>) {
            d.kind = FieldKind::Enum;
            if constexpr (NamedEnum<M>) d.enumNames = &EnumNames<M>();
            d.name = "enum";
        } else if constexpr (std::is_integral_v<M>) {
            static_assert(sizeof(M) == sizeof(int), "int fields only");
            d.kind = FieldKind::Int, d.name = "int";
        } else if constexpr (std::is_same_v<M, float>) {
            d.kind = FieldKind::Float, d.name = "float";
        } else if constexpr (std::is_same_v<M, std::string>) {
            d.kind = FieldKind::String, d.name = "string";
        } else if constexpr (std::is_same_v<M, glm::vec2>) {
            d.kind = FieldKind::Vec2, d.name = "vec2";
        } else if constexpr (std::is_same_v<M, glm::vec3>) {
            d.kind = FieldKind::Vec3, d.name = "vec3";
        } else if constexpr (std::is_same_v<M, glm::vec4>) {
            d.kind = FieldKind::Vec4, d.name = "vec4";
        } else if constexpr (std::is_same_v<M, glm::quat>) {
            d.kind = FieldKind::Quat, d.name = "quat";
        } else if constexpr (IsRef<M>::value) {
            using Target = typename IsRef<M>::Target;
            d.kind = FieldKind::Ref, d.name = "Ref";
            d.refKey = &RefKey<Target>::id;
            d.refTargetName = &RefKey<Target>::Name;
            d.refHandle = [](const void* ref) { return static_cast<const M*>(ref)->handle(); };
        } else if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::Element;
            d.kind = FieldKind::Vector, d.name = "vector";
            d.element = &TypeOf<E>();
            d.vecSize = [](const void* v) { return static_cast<const M*>(v)->size(); };
            d.vecResize = [](void* v, size_t n) { static_cast<M*>(v)->resize(n); };
            d.vecAt = [](void* v, size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
        } else if constexpr (Describable<M>) {
            d.kind = FieldKind::Struct, d.name = "struct";
            Fields<M> f(d.fields, false);
            M::Describe(f);
        } else {
            static_assert(sizeof(M) == 0, "this field type cannot be described");
        }
        return d;
    }();
    return desc;
}

// What the registry knows of one component class.
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldDesc> fields;
    std::vector<StateDesc> state;
    const FieldDesc* FindField(std::string_view fieldName) const {
        for (auto& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
    const StateDesc* FindState(std::string_view stateName) const {
        for (auto& s : state)
            if (s.name == stateName) return &s;
        return nullptr;
    }
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();
    template <class T> void Register() {
        auto type = std::make_unique<ComponentType>();
        type->name = T::kTypeName;
        type->create = [] { return std::make_unique<T>(); };
        if constexpr (Describable<T>) {
            Fields<T> f(type->fields, true, &type->state);
            T::Describe(f);
        }
        Add(std::move(type));
    }
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* TypeOfComponent(const Component& c) const;
    std::vector<const ComponentType*> All() const;

private:
    void Add(std::unique_ptr<ComponentType> type);
    std::unordered_map<std::string, std::unique_ptr<ComponentType>> m_types;
};

// A value inside an object reached by a dotted path of field names, as scripts and the inspector write it:
// "m_Payment.remaining" walks into a struct field, and a last ".x" (".y", ".z", ".w") picks one axis of a
// vector field ("m_Offset.x").
struct FieldPathTarget {
    const FieldDesc* field = nullptr; // the last field named
    void* value = nullptr;            // where that field's value lives
    int axis = -1;                    // 0-3 when the path ends in an axis word, else -1
};
// "x" -> 0 ... "w" -> 3, or -1 for a word that names no axis.
int AxisIndex(std::string_view word);
// Walks `path` from `owner`, whose fields are `fields`; `ownerName` (a component type) is for messages.
// False with `error` when a part names nothing.
bool ResolveFieldPath(const std::vector<FieldDesc>& fields, void* owner, std::string_view ownerName,
                      std::string_view path, FieldPathTarget& out, std::string& error);

// Copies every described field of src into dst (same class).
void CopyFields(const std::vector<FieldDesc>& fields, void* dst, const void* src);
// Old handle (index << 32 | generation) -> new handle.
using RefRemap = std::unordered_map<uint64_t, Handle>;
// Rewrites references through `remap`, recursing into vectors and structs.
void RemapRefs(const std::vector<FieldDesc>& fields, void* owner, const RefRemap& remap);

template <class T> RefOps MakeRefOps();

template <class T> struct RefTypeRegistrar {
    RefTypeRegistrar() { RegisterRefOps(&RefKey<T>::id, MakeRefOps<T>()); }
};
template <class T> struct ComponentRegistrar {
    ComponentRegistrar() {
        RegisterRefOps(&RefKey<T>::id, MakeRefOps<T>());
        ComponentRegistry::Get().Register<T>();
    }
};

} // namespace shoreline

// Registers a component class for data loading and Ref fields; put it in the class's .cpp file.
#define SHORELINE_REGISTER_COMPONENT(T)                                                                      \
    static ::shoreline::ComponentRegistrar<T> s_shorelineRegistrar_##T {}
// Makes Ref<T> fields loadable for a class that is not itself registered (an abstract base, an interface).
#define SHORELINE_REGISTER_REF_TYPE(T)                                                                       \
    static ::shoreline::RefTypeRegistrar<T> s_shorelineRefRegistrar_##T {}

#include "platform/object/GameObject.h"

namespace shoreline {
namespace detail {
template <class T> Object* FindRefTarget(GameObject& go) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return &go;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &go.transform();
    } else {
        return go.GetComponent<T>();
    }
}
} // namespace detail

template <class T> RefOps MakeRefOps() {
    RefOps ops;
    ops.find = &detail::FindRefTarget<T>;
    ops.accepts = &detail::AcceptsRefTarget<T>;
    ops.assign = [](void* ref, Object* target) {
        *static_cast<Ref<T>*>(ref) = Ref<T>(target ? dynamic_cast<T*>(target) : nullptr);
    };
    return ops;
}
} // namespace shoreline
