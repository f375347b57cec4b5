// Feeds the recorded frames in at the input boundary; nothing below it knows a run is replayed.
#include "platform/app/Replayer.h"

#include "platform/app/AppControls.h"
#include "platform/app/CommandLine.h"
#include "platform/app/GameSession.h"
#include "platform/base/Log.h"
#include "platform/base/Screen.h"
#include "platform/time/Time.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace shoreline {

// Open loads a recording and lays out its start files in a data dir. For each frame BeforeStep
// then restores window state and arms the input, the tap hands that input over, and AfterStep
// counts the frame and compares state hashes where a checkpoint falls. A mismatch sets m_diverged,
// which makes Done true and Report fail. BeforeStep needs a frame left to play, so the loop asks
// Done first. The destructor deletes the data dir only if Open made it.
Replayer::~Replayer() {
    std::error_code ec;
    if (m_ownDataDir) std::filesystem::remove_all(m_dataDir, ec);
}

std::unique_ptr<Replayer> Replayer::Open(const std::filesystem::path& file,
                                         const std::filesystem::path& dataDir,
                                         const std::filesystem::path& assetsDir, std::string& error,
                                         int& status) {
    auto r = std::unique_ptr<Replayer>(new Replayer);
    // 2 means the recording or the given data dir was refused; failures while setting up the data
    // dir change it to 1. It is still 2 on success, so it counts only when null is returned.
    status = 2;
    const RecordingReadResult read = ReadRecording(file, r->m_recording);
    if (read.status != RecordingStatus::Ok) {
        error = read.message;
        return nullptr;
    }
    std::error_code ec;
    if (!dataDir.empty()) {
        if (std::filesystem::exists(dataDir, ec) && !std::filesystem::is_empty(dataDir, ec)) {
            error = "a replay plays in a data dir of its own: " + dataDir.string() + " is not empty";
            return nullptr;
        }
        r->m_dataDir = dataDir;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "shoreline-replay-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` holds the real directory name
        // afterwards.
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a data dir for the replay: " + std::string(std::strerror(errno));
            status = 1;
            return nullptr;
        }
        r->m_dataDir = pattern;
        // Set as soon as the directory exists, so the early returns below remove it when `r` is
        // destroyed.
        r->m_ownDataDir = true;
    }
    std::filesystem::create_directories(r->m_dataDir, ec);
    for (const auto& [name, bytes] : r->m_recording.header.startFiles) {
        std::ofstream out(r->m_dataDir / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            error = "cannot write " + (r->m_dataDir / name).string() + " for the replay";
            status = 1;
            return nullptr;
        }
    }
    const RecordingHeader& h = r->m_recording.header;
    // Another build or other assets do not refuse the replay. They add to the notice, and
    // m_otherBuild later offers them as a cause if the states part.
    if (h.buildId != ThisBuildId() || h.gameVersion != GameVersion()) {
        r->m_otherBuild = true;
        r->m_notice += "replay: recorded by shoreline " + h.gameVersion + " (build " +
                       h.buildId.substr(0, 12) + "); this is " + GameVersion() + " (build " +
                       ThisBuildId().substr(0, 12) + ")\n";
    }
    if (h.assetFingerprint != AssetFingerprint(assetsDir)) {
        r->m_otherBuild = true;
        r->m_notice += "replay: the recording was made with other assets than " + assetsDir.string() + "\n";
    }
    if (r->m_recording.truncated)
        r->m_notice += "replay: " + file.string() + " is cut off after frame " +
                       std::to_string(r->m_recording.frames.size()) +
                       " (the recording run was stopped); playing up to there\n";
    return r;
}

void Replayer::Attach(GameSession& session, SaveFileSource saveFile) {
    m_saveFile = std::move(saveFile);
    session.engine().GetModule<InputTap>().onInput = [this](InputState& input) {
        // Armed input is used once. Without a BeforeStep in between, a further call leaves the
        // input as it is.
        if (m_armed) input.RestoreFrame(*m_armed);
        m_armed = nullptr;
    };
}

float Replayer::BeforeStep(GameSession& session) {
    const RecordedFrame& f = m_recording.frames[m_played];
    for (AppEvent e : f.events) {
        switch (e) {
        case AppEvent::FocusLost:
            session.SetFocus(false);
            break;
        case AppEvent::FocusGained:
            session.SetFocus(true);
            break;
        case AppEvent::Minimised:
            session.SetPaused(true);
            break;
        case AppEvent::Restored:
            session.SetPaused(false);
            break;
        }
    }
    Screen::SetSize(f.screenWidth, f.screenHeight, f.dpiScale);
    // Compared after the events have run, so whatever state they left is brought to the recorded
    // one, and the setter is called only on a difference.
    if (AppControls::Paused() != f.paused) AppControls::SetPaused(f.paused);
    if (AppControls::Fullscreen() != f.fullscreen) AppControls::SetFullscreen(f.fullscreen);
    Time::timeScale = f.timeScale;
    // Points into m_recording, whose frames must not be changed while a step is under way.
    m_armed = &f.input;
    return f.dt;
}

bool Replayer::Check(GameSession& session, const Checkpoint& recorded) {
    const StateDigest now =
        StateHash::Of(session.engine(), &session.settings(), m_saveFile ? m_saveFile() : nullptr);
    // Stored before the comparison, so the hash is there for a diverged run as well.
    m_finalHash = now.total;
    if (now.total == recorded.digest.total) return true;
    m_diverged = true;
    std::string parts;
    const std::vector<std::string> differ = StateHash::Differences(recorded.digest, now);
    // At most eight names are listed: with 11 differences the text ends in "and 3 more".
    for (size_t i = 0; i < differ.size() && i < 8; ++i)
        parts += (i ? ", " : "") + differ[i];
    if (differ.size() > 8) parts += " and " + std::to_string(differ.size() - 8) + " more";
    // The totals can differ although no single part does; the message then names the object order
    // instead of nothing.
    if (parts.empty()) parts = "the order of the scene's objects";
    m_divergence = "replay: the game parted from the recording at frame " + std::to_string(recorded.frame) +
                   ": " + parts + " differ" +
                   (m_otherBuild ? " (the recording comes from another build or other assets)" : "");
    return false;
}

bool Replayer::AfterStep(GameSession& session) {
    ++m_played;
    const auto& checkpoints = m_recording.checkpoints;
    // Steps over checkpoints that lie behind the current frame. With checkpoints at 60 and 120,
    // the first is compared when m_played reaches 60, and the index then waits at 120.
    while (m_nextCheckpoint < checkpoints.size() && checkpoints[m_nextCheckpoint].frame < m_played)
        ++m_nextCheckpoint;
    if (m_nextCheckpoint < checkpoints.size() && checkpoints[m_nextCheckpoint].frame == m_played)
        return Check(session, checkpoints[m_nextCheckpoint++]);
    return true;
}

void Replayer::End(GameSession& session) {
    // After a divergence the hash and message of the frame that parted are kept.
    if (m_ended || m_diverged) return;
    m_ended = true;
    // The end record describes the state after the last frame, so a replay stopped early is only
    // hashed, not compared. Check may still set m_diverged here, so Report must come after End.
    if (m_recording.end && m_played == m_recording.frames.size()) {
        Check(session, *m_recording.end);
        return;
    }
    m_finalHash =
        StateHash::Of(session.engine(), &session.settings(), m_saveFile ? m_saveFile() : nullptr).total;
}

int Replayer::Report(int status) const {
    if (m_diverged) {
        Log::Console(m_divergence);
        return status == 0 ? 1 : status;
    }
    if (status != 0 || !m_ended) return status;
    // A fully played recording without an end record gets neither line, since its final state was
    // compared with nothing; only the hash is printed.
    if (m_played < m_recording.frames.size())
        std::printf("replay: stopped after %zu of %zu frames\n", m_played, m_recording.frames.size());
    else if (m_recording.end)
        std::printf("replay: %zu frames, the same as the recording\n", m_played);
    std::printf("state hash %s after %zu frames\n", StateHash::Hex(m_finalHash).c_str(), m_played);
    return status;
}

} // namespace shoreline
