// Strict loading of JSON data assets into described structs.
#include "platform/data/DataAsset.h"

#include "platform/data/FieldJson.h"
#include "platform/object/Engine.h"
#include "platform/object/Module.h"

#include <fstream>
#include <sstream>

namespace shoreline {

namespace {
// Holds the report for the engine it belongs to, so each test engine and each restarted session
// starts clean.
class BrokenDataAssets : public EngineModule {
public:
    void Step(FramePhase, float) override {}
    std::string message;
};
} // namespace

void ReportBrokenDataAsset(const std::string& message) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    std::string& first = engine->GetModule<BrokenDataAssets>().message;
    if (first.empty()) first = message;
}

const std::string& BrokenDataAssetError(const Engine& engine) {
    static const std::string kNone;
    const auto* reports = engine.FindModule<BrokenDataAssets>();
    return reports ? reports->message : kNone;
}

bool LoadDataAssetInto(const std::filesystem::path& file, const TypeDesc& type, void* out,
                       std::string* error) {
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
