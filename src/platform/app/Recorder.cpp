// Records at the input boundary: the frame's latched input and what the window decided, nothing below.
#include "platform/app/Recorder.h"

#include "platform/app/AppControls.h"
#include "platform/app/CommandLine.h"
#include "platform/app/GameSession.h"
#include "platform/base/Log.h"
#include "platform/base/Screen.h"
#include "platform/time/Time.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace shoreline {

// Open snapshots what a run starts from into the file's header. After that m_frame is filled piece
// by piece: app events between steps, timing and window state in BeforeStep, input from the tap.
// AfterStep writes the frame out and adds a state hash at every 60th one. End closes the file with
// a last hash, which Report prints or replaces with the write error.
std::unique_ptr<Recorder> Recorder::Open(const std::filesystem::path& file,
                                         const std::filesystem::path& dataDir,
                                         const std::filesystem::path& assetsDir, uint64_t seed, bool dev,
                                         std::string& error) {
    RecordingHeader header;
    header.gameVersion = GameVersion();
    header.buildId = ThisBuildId();
    header.assetFingerprint = AssetFingerprint(assetsDir);
    header.seed = seed;
    header.dev = dev;
    header.checkpointInterval = kCheckpointInterval;
    for (const char* name : kStartFileNames) {
        std::ifstream in(dataDir / name, std::ios::binary);
        // A file that cannot be opened is left out of the header, so the replay's data dir will
        // lack it too.
        if (!in) continue;
        header.startFiles.emplace_back(
            name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    auto recorder = std::unique_ptr<Recorder>(new Recorder);
    recorder->m_file = file;
    if (!recorder->m_writer.Open(file, header, error)) return nullptr;
    return recorder;
}

void Recorder::Attach(GameSession& session, SaveFileSource saveFile) {
    m_saveFile = std::move(saveFile);
    // The callback holds a bare `this`, so the recorder must outlive the session's use of the tap.
    session.engine().GetModule<InputTap>().onInput = [this](InputState& input) {
        m_frame.input = input.CaptureFrame();
    };
}

void Recorder::BeforeStep(float dt) {
    m_frame.dt = dt;
    m_frame.timeScale = Time::timeScale;
    m_frame.screenWidth = Screen::width();
    m_frame.screenHeight = Screen::height();
    m_frame.dpiScale = Screen::dpiScale();
    m_frame.paused = AppControls::Paused();
    m_frame.fullscreen = AppControls::Fullscreen();
}

Checkpoint Recorder::Take(GameSession& session) const {
    return {m_played,
            StateHash::Of(session.engine(), &session.settings(), m_saveFile ? m_saveFile() : nullptr)};
}

void Recorder::AfterStep(GameSession& session) {
    m_writer.WriteFrame(m_frame);
    // BeforeStep overwrites its own fields, but events are appended and would be written again
    // with the next frame.
    m_frame.events.clear();
    ++m_played;
    // The count is raised first, so the first checkpoint carries 60 and holds the state after 60
    // whole frames.
    if (m_played % kCheckpointInterval == 0) m_writer.WriteCheckpoint(Take(session));
}

void Recorder::End(GameSession& session) {
    // A second call would write a second end record.
    if (m_ended) return;
    m_ended = true;
    const Checkpoint last = Take(session);
    m_finalHash = last.digest.total;
    m_ok = m_writer.Finish(last);
}

int Recorder::Report(int status) const {
    if (!m_ok) {
        Log::Console("shoreline: " + m_file.string() + ": " + m_writer.error());
        return status == 0 ? 1 : status;
    }
    if (m_ended)
        std::printf("state hash %s after %u frames\n", StateHash::Hex(m_finalHash).c_str(), m_played);
    return status;
}

} // namespace shoreline
