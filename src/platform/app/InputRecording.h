// The recording file of a run: the build that made it, its seed, the player data it started from, and its
// input frame by frame, with state-hash checkpoints so a replay can tell where it parts from the run.
//
// Layout, little-endian:
//   "SHRLREC\n", u32 format version (kRecordingFormat)
//   then records: u8 kind, u32 payload size, payload, u64 Hash64 of kind, size and payload
//   'H' header, the first record: str game version, str build id, u64 asset fingerprint, u64 seed, u8 dev,
//       u32 checkpoint interval, u8 file count, per file: str name, u32 size, bytes (the stores at the start)
//   'F' one frame: u16 what changed since the previous frame (everything in the first), then the parts
//       flagged, in this order: dt f32 | time scale f32 | keys: u8 n, n x (u8 key, u8 bits) |
//       pointer: u8 bits, pos 2 f32, press pos 2 f32 | stick 2 f32 | pad u8 | screen i32, i32, f32 dpi |
//       app u8 (paused, fullscreen) | events: u8 n, n x u8 (focus lost, gained, minimised, restored)
//   'C' checkpoint after a frame: u32 frames played, u64 total, u16 n, n x (str part, u64 hash)
//   'E' end, as a checkpoint, written when the run ends normally; a killed run has none
// str = u16 size, bytes. The writer flushes at every checkpoint and at least once a second, so a killed
// run leaves all but its last moments; the reader takes a cut-off tail up to the last whole frame.
#pragma once

#include "platform/app/StateHash.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputState.h"
#include "platform/object/Module.h"
#include "platform/store/StoreFileNames.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shoreline {

inline constexpr uint32_t kRecordingFormat = 1;

// What the window tells the game between frames, besides input.
enum class AppEvent : uint8_t { FocusLost, FocusGained, Minimised, Restored };

struct RecordedFrame {
    float dt = 1.f / 60.f; // what the frame loop handed to the engine
    float timeScale = 1.f; // as it stood when the frame began (the window's pause sets it)
    InputState::Frame input;
    int screenWidth = 1280;
    int screenHeight = 720;
    float dpiScale = 1.f;
    bool paused = false; // the window's pause (Esc or focus loss)
    bool fullscreen = false;
    std::vector<AppEvent> events; // in the order they came, before the frame
    bool operator==(const RecordedFrame&) const = default;
};

struct RecordingHeader {
    std::string gameVersion;
    std::string buildId;
    uint64_t assetFingerprint = 0;
    uint64_t seed = 1;
    bool dev = false;
    uint32_t checkpointInterval = 60;
    std::vector<std::pair<std::string, std::string>> startFiles; // data-dir file name, its bytes
    bool operator==(const RecordingHeader&) const = default;
};

struct Checkpoint {
    uint32_t frame = 0; // frames played when it was taken
    StateDigest digest;
    bool operator==(const Checkpoint&) const = default;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;
    std::vector<Checkpoint> checkpoints;
    std::optional<Checkpoint> end;
    bool truncated = false; // the file stops inside a record (the recording process was killed)
};

enum class RecordingStatus { Ok, Missing, NotARecording, WrongVersion, Corrupted };
struct RecordingReadResult {
    RecordingStatus status = RecordingStatus::Ok;
    std::string message; // one line for a person, when not Ok
};

// Reads and checks a whole recording; any damaged record refuses the file, a cut-off tail does not.
RecordingReadResult ReadRecording(const std::filesystem::path& file, Recording& out);

// The GNU build id of the running executable (hex), or "unknown" when it has none.
std::string ThisBuildId();
// A hash of every file under the assets dir, names and bytes.
uint64_t AssetFingerprint(const std::filesystem::path& assetsDir);
// The data-dir files a run starts from (the two stores and the settings store's journal), as they are.
inline const char* const kStartFileNames[] = {kSettingsFileName, kSettingsJournalFileName, kSaveFileName};

// Where recording and replay meet the frame: right after the input module latched the frame's input and
// before the UI or the joysticks read it. A recording reads the input here; a replay writes it.
class InputTap : public EngineModule {
public:
    ModuleOrder Order() const override { return ModuleOrder::InputTap; }
    void Step(FramePhase phase, float) override {
        if (phase == FramePhase::Input && onInput) onInput(Input::State());
    }
    std::function<void(InputState&)> onInput;
};

class RecordingWriter {
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Creates the file and writes the header; false with `error` set when it cannot.
    bool Open(const std::filesystem::path& file, const RecordingHeader& header, std::string& error);
    void WriteFrame(const RecordedFrame& frame);
    void WriteCheckpoint(const Checkpoint& checkpoint); // and flushes
    // The end record, then closes the file. False when any write failed since Open (error() says why).
    bool Finish(const Checkpoint& last);
    const std::string& error() const { return m_error; }

private:
    void Record(char kind, const std::string& payload);
    void Flush();

    std::FILE* m_file = nullptr;
    std::string m_pending;
    std::optional<RecordedFrame> m_previous;
    std::chrono::steady_clock::time_point m_lastFlush;
    std::string m_error;
};

} // namespace shoreline
