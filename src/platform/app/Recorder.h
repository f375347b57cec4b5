// `--record FILE`: writes the run's seed, build, starting player data and input, frame by frame, with a
// state-hash checkpoint every second, and says the final state hash when the run ends.
#pragma once

#include "platform/app/InputRecording.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace shoreline {

class GameSession;
class SaveFile;

class Recorder {
public:
    using SaveFileSource = std::function<const SaveFile*()>;

    // Before the session opens the stores, so their files are taken as the run found them. Null with
    // `error` set when the file cannot be written.
    static std::unique_ptr<Recorder> Open(const std::filesystem::path& file,
                                          const std::filesystem::path& dataDir,
                                          const std::filesystem::path& assetsDir, uint64_t seed, bool dev,
                                          std::string& error);

    // Once the session started: taps its input from now on.
    void Attach(GameSession& session, SaveFileSource saveFile);
    // Focus and minimise, as the window reports them between frames.
    void OnAppEvent(AppEvent event) { m_frame.events.push_back(event); }
    // Right before Engine::Step: what the loop and the window decided for this frame.
    void BeforeStep(float dt);
    void AfterStep(GameSession& session);
    // The end record with the final state; call while the session still runs.
    void End(GameSession& session);
    // Prints the final hash (or why the recording failed) and gives the run's exit status.
    int Report(int status) const;
    uint64_t finalHash() const { return m_finalHash; }

    static constexpr uint32_t kCheckpointInterval = 60;

private:
    Checkpoint Take(GameSession& session) const;

    RecordingWriter m_writer;
    std::filesystem::path m_file;
    SaveFileSource m_saveFile;
    RecordedFrame m_frame;
    uint32_t m_played = 0;
    bool m_ended = false;
    bool m_ok = true;
    uint64_t m_finalHash = 0;
};

} // namespace shoreline
