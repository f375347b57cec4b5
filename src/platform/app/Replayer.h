// `--replay FILE`: plays a recording back in a fresh data dir holding the player data it started from,
// checks the state hash at every checkpoint, stops at the first frame that differs and says what differs.
#pragma once

#include "platform/app/InputRecording.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace shoreline {

class GameSession;
class SaveFile;

class Replayer {
public:
    using SaveFileSource = std::function<const SaveFile*()>;
    ~Replayer();

    // Reads and checks the file and prepares the data dir: `dataDir` when given (it must be empty or
    // absent, as a replay must not mix in anyone's progress), else a temporary one removed afterwards.
    // Null when the file is refused; `error` is then one line and `status` the exit status.
    static std::unique_ptr<Replayer> Open(const std::filesystem::path& file,
                                          const std::filesystem::path& dataDir,
                                          const std::filesystem::path& assetsDir, std::string& error,
                                          int& status);
    const RecordingHeader& header() const { return m_recording.header; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    // Lines a person should read before the replay starts (another build, a cut-off file); may be empty.
    const std::string& notice() const { return m_notice; }

    void Attach(GameSession& session, SaveFileSource saveFile);
    bool Done() const { return m_played >= m_recording.frames.size() || m_diverged; }
    // Right before Engine::Step: replays what the window told the game and arms the frame's input.
    // Returns the frame's dt.
    float BeforeStep(GameSession& session);
    // False once the state differs from the recording at a checkpoint of this frame.
    bool AfterStep(GameSession& session);
    // The final state, compared with the recording's end when it has one; call while the session runs.
    void End(GameSession& session);
    // Prints the outcome and the final hash; gives the exit status (1 when the replay parted from the run).
    int Report(int status) const;
    uint64_t finalHash() const { return m_finalHash; }
    bool diverged() const { return m_diverged; }
    const std::string& divergence() const { return m_divergence; }

private:
    Replayer() = default;
    bool Check(GameSession& session, const Checkpoint& recorded);

    Recording m_recording;
    std::filesystem::path m_dataDir;
    bool m_ownDataDir = false;
    std::string m_notice;
    bool m_otherBuild = false;
    SaveFileSource m_saveFile;
    const InputState::Frame* m_armed = nullptr;
    size_t m_played = 0;
    size_t m_nextCheckpoint = 0;
    bool m_diverged = false;
    bool m_ended = false;
    std::string m_divergence;
    uint64_t m_finalHash = 0;
};

} // namespace shoreline
