// Payload records <-> save values.
#include "platform/data/Records.h"

namespace shoreline {

namespace {
// Enums are stored as their number, so renumbering enumerators changes what existing saves mean.
SaveValue ToValue(const TypeDesc& type, void* v) {
    switch (type.kind) {
    case FieldKind::Bool:
        return SaveValue(*static_cast<bool*>(v));
    case FieldKind::Int:
    case FieldKind::Enum:
        return SaveValue(*static_cast<int*>(v));
    case FieldKind::Float:
        return SaveValue(*static_cast<float*>(v));
    case FieldKind::String:
        return SaveValue(*static_cast<std::string*>(v));
    case FieldKind::Struct:
        return StructToRecord(type, v);
    default:
        return SaveValue(); // other kinds are not part of payloads
    }
}

void FromValue(const SaveValue& value, const TypeDesc& type, void* v) {
    switch (type.kind) {
    case FieldKind::Bool:
        if (value.IsBool()) *static_cast<bool*>(v) = value.AsBool();
        break;
    case FieldKind::Int:
    case FieldKind::Enum:
        if (value.IsInt()) *static_cast<int*>(v) = value.AsInt();
        break;
    case FieldKind::Float:
        // A stored integer 3 is accepted as 3.0f. The reverse is not: a stored float leaves an Int
        // field untouched.
        if (value.IsFloat())
            *static_cast<float*>(v) = value.AsFloat();
        else if (value.IsInt())
            *static_cast<float*>(v) = static_cast<float>(value.AsInt());
        break;
    case FieldKind::String:
        if (value.IsString()) *static_cast<std::string*>(v) = value.AsString();
        break;
    case FieldKind::Struct:
        // The result is dropped: a nested value that is not a record leaves the inner struct as it
        // was.
        RecordToStruct(value, type, v);
        break;
    default:
        break;
    }
}
} // namespace

SaveValue StructToRecord(const TypeDesc& type, const void* value) {
    SaveValue record = SaveValue::MakeRecord();
    for (auto& f : type.fields)
        record.SetField(f.name, ToValue(*f.type, f.access(const_cast<void*>(value))));
    return record;
}

// The described fields drive the walk, so stored names that match no field are ignored. A false
// return concerns the outermost value alone, and nothing has been written by then.
bool RecordToStruct(const SaveValue& record, const TypeDesc& type, void* value) {
    if (!record.IsRecord()) return false;
    for (auto& f : type.fields)
        if (const SaveValue* field = record.FindField(f.name)) FromValue(*field, *f.type, f.access(value));
    return true;
}

} // namespace shoreline
