// JSON <-> field values. Strict: a wrong type is an error, never a silent default.
#include "platform/data/FieldJson.h"

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"

#include <climits>
#include <cmath>
#include <limits>

namespace shoreline {

using nlohmann::json;

// Walks a TypeDesc and a JSON value side by side: ReadField stores JSON at a raw address,
// WriteField builds JSON from one, and both recurse through vectors and structs. A mismatch throws
// FieldError, and each enclosing vector or struct puts its index or key in front, so the text
// leads to the bad value. References are looked up by a resolver the caller supplies, since the
// JSON holds only an id. DescribeJsonType words the "got" half of the type errors.
std::string DescribeJsonType(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "something else";
    }
}

namespace {
[[noreturn]] void Expected(const char* what, const json& j) {
    throw FieldError(std::string("expected ") + what + ", got " + DescribeJsonType(j));
}

float ReadFloat(const json& j) {
    if (!j.is_number()) Expected("a number", j);
    double d = j.get<double>();
    if (!std::isfinite(d)) Expected("a finite number", j);
    // Checked while still a double: 1e39 is finite there but above the float maximum of about
    // 3.4e38, so it is refused rather than cast.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw FieldError("number " + j.dump() + " is out of range");
    return static_cast<float>(d);
}

// Unsigned and wide JSON integers would wrap silently in get<int>().
int ReadInt(const json& j) {
    if (!j.is_number_integer()) Expected("an integer", j);
    // The parser stores non-negative integers as unsigned, so 3000000000 is compared with INT_MAX
    // as uint64_t and refused; negative ones take the signed test.
    const bool inRange = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t(INT_MAX)
                                                : j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
    if (!inRange) throw FieldError("integer " + j.dump() + " is out of range");
    return static_cast<int>(j.get<int64_t>());
}

// The length must match exactly: [1, 2] for a Vec3 fails with "expected [x, y, z], got an array".
// Elements are stored as they are read, so a bad third one leaves the first two written.
template <int N> void ReadFloats(const json& j, float* out, const char* what) {
    if (!j.is_array() || j.size() != N) Expected(what, j);
    for (int i = 0; i < N; ++i)
        out[i] = ReadFloat(j[static_cast<size_t>(i)]);
}
} // namespace

// dst must point to an object of the kind that type describes, as the casts check nothing. When
// this throws, whatever was stored before stays, so dst may be half filled.
void ReadField(const json& j, const TypeDesc& type, void* dst, const RefResolver& resolveRef) {
    switch (type.kind) {
    case FieldKind::Bool:
        if (!j.is_boolean()) Expected("true or false", j);
        *static_cast<bool*>(dst) = j.get<bool>();
        break;
    case FieldKind::Int:
        *static_cast<int*>(dst) = ReadInt(j);
        break;
    case FieldKind::Float:
        *static_cast<float*>(dst) = ReadFloat(j);
        break;
    case FieldKind::String:
        if (!j.is_string()) Expected("a string", j);
        *static_cast<std::string*>(dst) = j.get<std::string>();
        break;
    case FieldKind::Vec2:
        ReadFloats<2>(j, &(*static_cast<glm::vec2*>(dst))[0], "[x, y]");
        break;
    case FieldKind::Vec3:
        // A single number fills all three components: 2 gives (2, 2, 2).
        if (j.is_number()) {
            *static_cast<glm::vec3*>(dst) = glm::vec3(ReadFloat(j));
            break;
        }
        ReadFloats<3>(j, &(*static_cast<glm::vec3*>(dst))[0], "[x, y, z]");
        break;
    case FieldKind::Vec4:
        ReadFloats<4>(j, &(*static_cast<glm::vec4*>(dst))[0], "[x, y, z, w]");
        break;
    case FieldKind::Quat: {
        // Scenes write rotations as Euler degrees.
        float e[3];
        // Read into a local array first, so the quaternion changes only when all three angles are
        // good.
        ReadFloats<3>(j, e, "Euler angles [x, y, z]");
        *static_cast<glm::quat*>(dst) = Transform::EulerToQuaternion({e[0], e[1], e[2]});
        break;
    }
    case FieldKind::Enum: {
        int value = 0;
        if (j.is_number_integer()) {
            value = ReadInt(j);
            // Without a name list any int is accepted; with one, the number must be an index into
            // it.
            if (type.enumNames && (value < 0 || value >= static_cast<int>(type.enumNames->size())))
                throw FieldError("enum value " + std::to_string(value) + " out of range");
        } else if (j.is_string() && type.enumNames) {
            auto& names = *type.enumNames;
            auto it = std::find(names.begin(), names.end(), j.get<std::string>());
            if (it == names.end()) {
                std::string list;
                for (auto& n : names)
                    list += (list.empty() ? "" : ", ") + n;
                throw FieldError("unknown value \"" + j.get<std::string>() + "\" (one of " + list + ")");
            }
            // A name's position is its value: with the names ORANGE, BLUE the string "BLUE" stores
            // 1.
            value = static_cast<int>(it - names.begin());
        } else {
            Expected(type.enumNames ? "a value name or an integer" : "an integer", j);
        }
        *static_cast<int*>(dst) = value;
        break;
    }
    case FieldKind::Ref: {
        if (!FindRefOps(type))
            throw FieldError(std::string("references to this class cannot be loaded; register it with "
                                         "SHORELINE_REGISTER_REF_TYPE: ") +
                             type.refTargetName());
        if (j.is_null()) {
            RefAssign(type, dst, nullptr);
            break;
        }
        if (!j.is_string() && !j.is_object()) Expected("an object id", j);
        std::string ref = j.is_string() ? j.get<std::string>() : j.dump();
        // With an empty resolver, as LoadDataAssetInto passes, any reference other than null ends
        // in the error below.
        Object* target = resolveRef ? resolveRef(ref, type) : nullptr;
        if (!target) throw FieldError("no object with id \"" + ref + "\" that has the referenced component");
        RefAssign(type, dst, target);
        break;
    }
    case FieldKind::Vector: {
        if (!j.is_array()) Expected("an array", j);
        type.vecResize(dst, j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                ReadField(j[i], *type.element, type.vecAt(dst, i), resolveRef);
            } catch (const FieldError& e) {
                // Prefixes add up: a string given for BaseCost in element 2 arrives as "[2]:
                // BaseCost: expected a number, got a string".
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        break;
    }
    case FieldKind::Struct: {
        if (!j.is_object()) Expected("an object", j);
        // Only keys present in the JSON are visited: a field left out keeps the value dst already
        // had and is not checked against its limit.
        for (auto& [key, value] : j.items()) {
            const FieldDesc* f = nullptr;
            for (auto& fd : type.fields)
                if (fd.name == key) f = &fd;
            if (!f) throw FieldError("unknown field \"" + key + "\"");
            try {
                ReadField(value, *f->type, f->access(dst), resolveRef);
                // Inside the try, so a limit error also gets the key in front; by then the value
                // is already stored.
                CheckLimits(*f, f->access(dst));
            } catch (const FieldError& e) {
                throw FieldError(key + ": " + e.what());
            }
        }
        break;
    }
    }
}

// The bound is exclusive: with above at 0, a value of 0 throws and 0.5 passes. Kinds other than
// Float and Int are ignored even when a bound is set.
void CheckLimits(const FieldDesc& field, void* value) {
    if (!field.above) return;
    double v = 0;
    if (field.type->kind == FieldKind::Float)
        v = *static_cast<float*>(value);
    else if (field.type->kind == FieldKind::Int)
        v = *static_cast<int*>(value);
    else
        return;
    // Negated rather than written as v <= bound, so that NaN fails too.
    if (!(v > *field.above)) {
        json limit = *field.above;
        throw FieldError("must be greater than " + limit.dump() + ", got " + json(v).dump());
    }
}

// Writes every described field of a struct, including those still at their defaults.
json WriteField(const TypeDesc& type, const void* csrc) {
    void* src = const_cast<void*>(csrc);
    switch (type.kind) {
    case FieldKind::Bool:
        return *static_cast<bool*>(src);
    case FieldKind::Int:
        return *static_cast<int*>(src);
    case FieldKind::Float:
        return *static_cast<float*>(src);
    case FieldKind::String:
        return *static_cast<std::string*>(src);
    case FieldKind::Vec2: {
        auto& v = *static_cast<glm::vec2*>(src);
        return json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
        auto& v = *static_cast<glm::vec3*>(src);
        return json::array({v.x, v.y, v.z});
    }
    case FieldKind::Vec4: {
        auto& v = *static_cast<glm::vec4*>(src);
        return json::array({v.x, v.y, v.z, v.w});
    }
    case FieldKind::Quat: {
        glm::vec3 e = Transform::QuaternionToEuler(*static_cast<glm::quat*>(src));
        return json::array({e.x, e.y, e.z});
    }
    case FieldKind::Enum: {
        int v = *static_cast<int*>(src);
        // A value outside the name list is written as its number instead of indexing past the end.
        if (type.enumNames && v >= 0 && v < static_cast<int>(type.enumNames->size()))
            return (*type.enumNames)[static_cast<size_t>(v)];
        return v;
    }
    case FieldKind::Ref: {
        Object* o = ObjectSlots::Resolve(type.refHandle(src));
        // A handle that resolves to nothing becomes null, which ReadField takes as a cleared
        // reference.
        if (!o) return nullptr;
        if (auto* go = dynamic_cast<GameObject*>(o)) return go->Path();
        // A Transform is written as its object's bare path, like the GameObject itself; other
        // components add ":" and their type name to say which one is meant.
        if (auto* t = dynamic_cast<Transform*>(o)) return t->gameObject().Path();
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().Path() + ":" + c->TypeName();
        return "?";
    }
    case FieldKind::Vector: {
        json arr = json::array();
        for (size_t i = 0, n = type.vecSize(src); i < n; ++i)
            arr.push_back(WriteField(*type.element, type.vecAt(src, i)));
        return arr;
    }
    case FieldKind::Struct: {
        json obj = json::object();
        for (auto& f : type.fields)
            obj[f.name] = WriteField(*f.type, f.access(src));
        return obj;
    }
    }
    return nullptr;
}

} // namespace shoreline
