// Strict loading of JSON data assets into described structs.
#include "platform/data/DataAsset.h"

#include "platform/data/FieldJson.h"

#include <fstream>
#include <sstream>

namespace shoreline {

bool LoadDataAssetInto(const std::filesystem::path& file, const TypeDesc& type, void* out, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = file.filename().string() + ": " + message;
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open " + file.string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    try {
        ReadField(j, type, out, {});
    } catch (const FieldError& e) {
        return fail(e.what());
    }
    return true;
}

} // namespace shoreline
