// One typed value of the save file: bool, int, float, string, or a record of named fields.
// Game code builds and reads these without seeing how the file encodes them.
#include "platform/store/SaveValue.h"

#include <charconv>
#include <cmath>

namespace shoreline {

// The type test must come first in these accessors: std::get throws when the variant holds another
// alternative. Nothing is converted, so an int 1 reads as false here.
bool SaveValue::AsBool() const { return IsBool() && std::get<bool>(m_value); }
int SaveValue::AsInt() const { return IsInt() ? std::get<int>(m_value) : 0; }
float SaveValue::AsFloat() const { return IsFloat() ? std::get<float>(m_value) : 0.f; }

const std::string& SaveValue::AsString() const {
    // Static because the caller gets a reference, which must outlive this call.
    static const std::string empty;
    return IsString() ? std::get<std::string>(m_value) : empty;
}

const SaveValue::Record& SaveValue::AsRecord() const {
    static const Record empty;
    return IsRecord() ? std::get<Record>(m_value) : empty;
}

// A non-record is searched as AsRecord's empty list. The pointer aims into the record's vector, so
// a later SetField that adds a field can leave it dangling.
const SaveValue* SaveValue::FindField(std::string_view name) const {
    for (const Field& field : AsRecord())
        if (field.name == name) return &field.value;
    return nullptr;
}

SaveValue& SaveValue::SetField(std::string name, SaveValue value) {
    // Whatever the value held before is dropped here.
    if (!IsRecord()) m_value = Record{};
    Record& fields = std::get<Record>(m_value);
    for (Field& field : fields)
        if (field.name == name) {
            field.value = std::move(value);
            return field.value;
        }
    fields.push_back({std::move(name), std::move(value)});
    // Valid only until the next field is added, which may reallocate the vector.
    return fields.back().value;
}

std::string_view SaveValue::TypeName(Type type) {
    switch (type) {
    case Type::Bool:
        return "bool";
    case Type::Int:
        return "int";
    case Type::Float:
        return "float";
    case Type::String:
        return "string";
    case Type::Record:
        return "record";
    }
    return "?";
}

std::string SaveValue::ToString() const {
    switch (GetType()) {
    case Type::Bool:
        return AsBool() ? "true" : "false";
    case Type::Int:
        return std::to_string(AsInt());
    case Type::Float: {
        float f = AsFloat();
        if (std::isnan(f)) return "nan";
        if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
        // The longest shortest-form float, such as -1.17549435e-38, takes 15 characters, so the
        // conversion cannot run out of room. to_chars writes no terminator, hence the string built
        // from the range.
        char text[32];
        auto end = std::to_chars(text, text + sizeof text, f).ptr; // shortest text that reads back exactly
        return std::string(text, end);
    }
    case Type::String: {
        std::string out = "\"";
        for (char c : AsString()) {
            // So a"b prints as "a\"b"; control characters such as newlines pass through unescaped.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    case Type::Record: {
        std::string out = "{";
        for (const Field& field : AsRecord()) {
            // Longer than the opening brace means a field is already written, giving {a: 1, b:
            // true}.
            if (out.size() > 1) out += ", ";
            out += field.name + ": " + field.value.ToString();
        }
        return out + "}";
    }
    }
    return {};
}

bool SaveValue::operator==(const SaveValue& other) const {
    // NaN equals NaN here, so a stored NaN still matches itself after a round trip.
    if (IsFloat() && other.IsFloat()) {
        float a = AsFloat(), b = other.AsFloat();
        return (std::isnan(a) && std::isnan(b)) || a == b;
    }
    // Alternatives must match first, so int 1 differs from float 1. Records compare field by
    // field, in order, through this operator, so the NaN rule holds at any depth.
    return m_value == other.m_value;
}

} // namespace shoreline
