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

    SaveValue() = default; // bool false
    SaveValue(bool value) : m_value(value) {}
    SaveValue(int value) : m_value(value) {}
    SaveValue(float value) : m_value(value) {}
    SaveValue(std::string value) : m_value(std::move(value)) {}
    SaveValue(const char* value) : m_value(std::string(value)) {}
    SaveValue(Record fields) : m_value(std::move(fields)) {}
    // Without these, a double or a long would silently pick bool or be ambiguous.
    SaveValue(double) = delete;
    SaveValue(long) = delete;

    static SaveValue MakeRecord() { return SaveValue(Record{}); }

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

} // namespace shoreline
