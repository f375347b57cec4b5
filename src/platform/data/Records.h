// Converts described structs (payload records) to and from save-file values by field name.
// Fields the stored record lacks keep the struct's defaults, so old saves load into new records.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/store/SaveValue.h"

namespace shoreline {

SaveValue StructToRecord(const TypeDesc& type, const void* value);
// False when `record` is not a record; fields of the wrong type are skipped.
bool RecordToStruct(const SaveValue& record, const TypeDesc& type, void* value);

template <class T> SaveValue ToRecord(const T& value) { return StructToRecord(TypeOf<T>(), &value); }
template <class T> bool FromRecord(const SaveValue& record, T& out) {
    return RecordToStruct(record, TypeOf<T>(), &out);
}

} // namespace shoreline
