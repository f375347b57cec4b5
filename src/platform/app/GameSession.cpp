// Session start-up and shutdown in the order the stores need.
#include "platform/app/GameSession.h"

#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Random.h"
#include "platform/data/DataAsset.h"
#include "platform/store/SaveFile.h"
#include "platform/store/StoreFileNames.h"
#include "platform/time/Time.h"

namespace shoreline {

namespace {
// Commits the settings store's batch once per frame, after everything else ran.
class SettingsCommitModule : public EngineModule {
public:
    ModuleOrder Order() const override { return ModuleOrder::SettingsCommit; }
    void Step(FramePhase phase, float) override {
        if (phase == FramePhase::EndFrame && store) store->EndFrame();
    }
    SettingsStore* store = nullptr;
};
} // namespace

GameSession::GameSession(SessionOptions options) : m_options(std::move(options)) {
    Paths::SetDataDir(m_options.dataDir);
    std::filesystem::create_directories(m_options.dataDir);
    Time::Reset();
    Random::InitState(m_options.seed);
    m_settings = std::make_unique<SettingsStore>(m_options.dataDir / kSettingsFileName);
    SettingsStore::SetInstance(m_settings.get());
    m_loader = std::make_unique<SceneLoader>(m_options.assetsDir);
    m_engine = std::make_unique<Engine>();
    m_engine->GetModule<SettingsCommitModule>().store = m_settings.get();
    m_loader->Install(*m_engine);
}

std::optional<std::string> GameSession::StoreProblem() const {
    if (!m_settings || m_settings->Problem().empty()) return std::nullopt;
    return m_settings->File().filename().string() + ": " + m_settings->Problem();
}

GameSession::~GameSession() {
    if (!m_ended) Quit();
}

const std::string& GameSession::error() const {
    if (!m_startError.empty()) return m_startError;
    if (m_engine && !BrokenDataAssetError(*m_engine).empty()) return BrokenDataAssetError(*m_engine);
    return m_loader->lastError();
}

bool GameSession::Start() {
    m_engine->activeScene().buildIndex = m_options.firstBuildIndex;
    if (!m_loader->LoadBuildIndex(*m_engine, m_options.firstBuildIndex, m_startError)) return false;
    return true;
}

void GameSession::Step(float realDeltaSeconds) { m_engine->Step(realDeltaSeconds); }

void GameSession::Quit() {
    if (m_ended) return;
    m_ended = true;
    m_engine->SendApplicationQuit();
    m_engine.reset(); // OnDisable/OnDestroy may still write settings
    m_settings->Save();
    SettingsStore::SetInstance(nullptr);
    m_settings.reset();
}

void GameSession::Abandon() {
    if (m_ended) return;
    m_ended = true;
    // Freeze both stores first: the uncommitted batch is dropped and nothing the teardown writes reaches
    // the disk, which is what a crash at this point would leave behind.
    SettingsStore::SetWritesFrozen(true);
    SaveFile::SetWritesFrozen(true);
    m_engine.reset();
    SettingsStore::SetInstance(nullptr);
    m_settings.reset();
    SettingsStore::SetWritesFrozen(false);
    SaveFile::SetWritesFrozen(false);
}

void GameSession::SetFocus(bool focused) {
    m_engine->SendApplicationFocus(focused);
    if (!focused) m_settings->Save();
}

void GameSession::SetPaused(bool paused) {
    m_engine->SendApplicationPause(paused);
    if (paused) m_settings->Save();
}

} // namespace shoreline
