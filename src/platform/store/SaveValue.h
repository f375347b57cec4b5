// One typed value of the save file: bool, int, float, string, or a record of named fields.
// Game code builds and reads these without seeing how the file encodes them.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shoreline {

class SaveValue {
public:
    enum class Type { Bool, Int, Float, String, Record };
    struct Field;
    using Record = std::vector<Field>; // fields keep the order they were set in

    // Defined below, once Field is complete: clang with libstdc++ will not build a vector of an
    // incomplete type inside the class, as GCC does.
    SaveValue(); // bool false
    SaveValue(bool value);
    SaveValue(int value);
    SaveValue(float value);
    SaveValue(std::string value);
    SaveValue(const char* value);
    SaveValue(Record fields);
    // Without these, a double or a long would silently pick bool or be ambiguous.
    SaveValue(double) = delete;
    SaveValue(long) = delete;

    static SaveValue MakeRecord();

    Type GetType() const { return static_cast<Type>(m_value.index()); }
    bool IsBool() const { return GetType() == Type::Bool; }
    bool IsInt() const { return GetType() == Type::Int; }
    bool IsFloat() const { return GetType() == Type::Float; }
    bool IsString() const { return GetType() == Type::String; }
    bool IsRecord() const { return GetType() == Type::Record; }

    // A value of another type reads as the type's zero, the way an absent value would.
    bool AsBool() const;
    int AsInt() const;
    float AsFloat() const;
    const std::string& AsString() const;
    const Record& AsRecord() const;

    // Record fields; on a non-record, FindField gives null and SetField turns the value into a record.
    const SaveValue* FindField(std::string_view name) const;
    SaveValue& SetField(std::string name, SaveValue value);

    static std::string_view TypeName(Type type);
    std::string ToString() const; // for humans: `save show`, logs

    bool operator==(const SaveValue& other) const;

private:
    std::variant<bool, int, float, std::string, Record> m_value;
};

struct SaveValue::Field {
    std::string name;
    SaveValue value;
    bool operator==(const Field&) const = default;
};

inline SaveValue::SaveValue() = default;
inline SaveValue::SaveValue(bool value) : m_value(value) {}
inline SaveValue::SaveValue(int value) : m_value(value) {}
inline SaveValue::SaveValue(float value) : m_value(value) {}
inline SaveValue::SaveValue(std::string value) : m_value(std::move(value)) {}
inline SaveValue::SaveValue(const char* value) : m_value(std::string(value)) {}
inline SaveValue::SaveValue(Record fields) : m_value(std::move(fields)) {}
inline SaveValue SaveValue::MakeRecord() { return SaveValue(Record{}); }

} // namespace shoreline
