// JSON reading and writing of described fields, shared by scenes, data assets, tools and scripts.
// Engine-internal: includes nlohmann/json, so game code never includes this header.
#pragma once

#include "platform/data/FieldRegistry.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace shoreline {

struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolves a reference string for a Ref field; returns null when nothing matches (the reader reports it).
using RefResolver = std::function<Object*(const std::string& ref, const TypeDesc& refType)>;

// Reads `json` into the value at `dst`. Throws FieldError with a message about the value only;
// callers add file, object and field.
void ReadField(const nlohmann::json& json, const TypeDesc& type, void* dst, const RefResolver& resolveRef);
// A described field's own limits (FieldDesc::above); throws FieldError when the value breaks one.
void CheckLimits(const FieldDesc& field, void* value);
nlohmann::json WriteField(const TypeDesc& type, const void* src);
std::string DescribeJsonType(const nlohmann::json& j);

} // namespace shoreline
