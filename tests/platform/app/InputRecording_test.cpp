// The recording file: what is written is read back bit for bit, a cut-off tail plays up to the last whole
// frame, and a damaged or foreign file is refused with a reason.
#include "platform/app/InputRecording.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace shoreline::test {
namespace {

// Writes one known recording and gives the tests its raw bytes, so they can cut or alter it at
// exact record boundaries and read it again.
class InputRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir / "run.rec";
        header.gameVersion = "1.2.3";
        header.buildId = "abc123";
        header.assetFingerprint = 0x1122334455667788ull;
        // The largest 64-bit value, which would be lost if the seed passed through a signed or
        // floating-point type on its way.
        header.seed = 18446744073709551615ull;
        header.dev = true;
        header.checkpointInterval = 5;
        // The explicit length of 9 keeps the zero byte and what follows it; without it the string
        // would end after the sixth character.
        header.startFiles = {{"settings.sqlite", std::string("SQLite\0\x01\xff", 9)}, {"gameData.es3", "{}"}};
    }

    // Ten frames that change something different each time, a checkpoint after frame 5 and the end.
    std::vector<RecordedFrame> SampleFrames() const {
        std::vector<RecordedFrame> frames(10);
        for (size_t i = 0; i < frames.size(); ++i) {
            RecordedFrame& f = frames[i];
            // Each frame starts as a copy of the one before, so values not set below carry over.
            // Events belong to a single frame and are cleared.
            if (i > 0) f = frames[i - 1];
            f.events.clear();
            f.dt = 0.0166f + 0.0001f * float(i % 3); // a windowed run's uneven frames
            // The negative zero is deliberate: it compares equal to 0, so only a look at its sign
            // bit shows whether it survived.
            f.input.stick = {std::sin(float(i)), -0.f};
            f.input.connected = i >= 2;
            f.input.keys[size_t(KeyCode::W)] = i == 3 ? (InputState::kHeld | InputState::kDown) : 0;
            f.input.keys[size_t(KeyCode::GamepadRight)] = i == 4 ? InputState::kUp : 0;
            // Pressed and released within the same frame, so both bits must be kept together.
            f.input.pointer = i == 6 ? (InputState::kDown | InputState::kUp) : 0;
            f.input.pointerPos = {100.5f + float(i), 200.25f};
            f.input.pressPos = {3.f, float(i)};
            f.input.eventsCaptured = i == 7;
            f.input.rendererCaptured = i == 8;
            // Set once and inherited by frames 7 to 10 through the copy, so the reader must bring
            // back values that did not change as well as those that did.
            if (i == 5) f.screenWidth = 1920, f.screenHeight = 1080, f.dpiScale = 1.5f;
            if (i == 6) f.events = {AppEvent::FocusLost, AppEvent::Minimised};
            if (i == 7) f.events = {AppEvent::Restored, AppEvent::FocusGained};
            f.paused = i == 6;
            f.fullscreen = i >= 8;
            f.timeScale = i == 6 ? 0.f : 1.f;
        }
        return frames;
    }
    static Checkpoint MakeCheckpoint(uint32_t frame) {
        // Hash and parts are derived from the frame number, so the checkpoints for frames 5 and 10
        // cannot be mistaken for each other.
        return {frame, {0xdead0000ull + frame, {{"time", frame}, {"object Player", 7ull * frame}}}};
    }
    void WriteSample() {
        RecordingWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(file, header, error)) << error;
        const auto frames = SampleFrames();
        for (size_t i = 0; i < frames.size(); ++i) {
            writer.WriteFrame(frames[i]);
            // i counts from 0, so the checkpoint follows the fifth frame, the one with index 4.
            if (i + 1 == 5) writer.WriteCheckpoint(MakeCheckpoint(5));
        }
        // The last checkpoint goes into the end record, not among the ordinary checkpoints.
        ASSERT_TRUE(writer.Finish(MakeCheckpoint(10))) << writer.error();
    }
    std::string Bytes() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // bytes are on file before a test reads them.
    void Put(const std::string& bytes) const { std::ofstream(file, std::ios::binary) << bytes; }
    // Where each record starts, past the magic and the format version.
    static std::vector<size_t> RecordStarts(const std::string& bytes) {
        std::vector<size_t> starts;
        // 12 is 8 bytes of magic and 4 of version. A record opens with a kind byte and a 4-byte
        // size, so fewer than 5 remaining bytes cannot start one.
        for (size_t pos = 12; pos + 5 <= bytes.size();) {
            starts.push_back(pos);
            uint32_t size = 0;
            // Copied out because the size field may lie at any offset, where reading it through a
            // cast pointer would be undefined.
            std::memcpy(&size, bytes.data() + pos + 1, 4);
            // 13 is 1 byte of kind, 4 of size and 8 of checksum around the payload: a payload of
            // 20 bytes puts the next record 33 bytes on.
            pos += 13 + size;
        }
        return starts;
    }

    TempDir dir{"rec-test"};
    std::filesystem::path file;
    RecordingHeader header;
};

TEST_F(InputRecordingTest, WhatIsWrittenIsReadBackBitForBit) {
    WriteSample();
    Recording r;
    const RecordingReadResult read = ReadRecording(file, r);
    ASSERT_EQ(read.status, RecordingStatus::Ok) << read.message;
    EXPECT_EQ(r.header, header);
    EXPECT_EQ(r.frames, SampleFrames());
    // == takes -0 for 0; the replay must not.
    EXPECT_TRUE(std::signbit(r.frames[9].input.stick.y));
    // Only the checkpoint after frame 5 is listed here; the one for frame 10 comes back as the
    // end.
    ASSERT_EQ(r.checkpoints.size(), 1u);
    EXPECT_EQ(r.checkpoints[0], MakeCheckpoint(5));
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(*r.end, MakeCheckpoint(10));
    EXPECT_FALSE(r.truncated);
    // Frames that change little cost little: ten frames and their checkpoints stay well under a kilobyte
    // beyond the header's files.
    EXPECT_LT(Bytes().size(), 1000u);
}

TEST_F(InputRecordingTest, ACutOffTailIsReadUpToTheLastWholeFrame) {
    WriteSample();
    const std::string whole = Bytes();
    const std::vector<size_t> starts = RecordStarts(whole);
    // Records: header, frames 1-5, checkpoint, frames 6-10, end.
    ASSERT_EQ(starts.size(), 13u);
    // starts[0] is the header, 1 to 5 are frames 1 to 5, 6 is the checkpoint, 7 to 11 are frames 6
    // to 10 and 12 is the end. Cutting at starts[9] + 6 therefore leaves one payload byte of frame
    // 8, and 7 whole frames before it. Cutting at starts[7] - 3 takes the last three checksum
    // bytes of the checkpoint, so 5 frames remain and no checkpoint.
    const struct {
        const char* name;
        size_t cut;
        size_t frames;
        size_t checkpoints;
    } cases[] = {
        {"inside the end record", starts[12] + 10, 10, 1},
        {"right before the end record", starts[12], 10, 1},
        {"inside frame 8", starts[9] + 6, 7, 1},
        {"inside the size of frame 8", starts[9] + 2, 7, 1},
        {"inside the checksum of the checkpoint", starts[7] - 3, 5, 0},
        {"right after the header", starts[1], 0, 0},
    };
    for (const auto& c : cases) {
        Put(whole.substr(0, c.cut));
        Recording r;
        const RecordingReadResult read = ReadRecording(file, r);
        // A cut-off tail is no error: the status stays Ok and only the truncated flag and the
        // absent end tell of it.
        ASSERT_EQ(read.status, RecordingStatus::Ok) << c.name << ": " << read.message;
        EXPECT_TRUE(r.truncated) << c.name;
        EXPECT_FALSE(r.end.has_value()) << c.name;
        EXPECT_EQ(r.frames.size(), c.frames) << c.name;
        EXPECT_EQ(r.checkpoints.size(), c.checkpoints) << c.name;
        // With no frames, back() would be undefined and c.frames - 1 would wrap around to a huge
        // index.
        if (c.frames > 0) {
            EXPECT_EQ(r.frames.back(), SampleFrames()[c.frames - 1]) << c.name;
        }
    }
}

TEST_F(InputRecordingTest, BadFilesAreRefusedWithAReason) {
    WriteSample();
    const std::string whole = Bytes();
    const std::vector<size_t> starts = RecordStarts(whole);
    auto flip = [&](size_t at) {
        std::string b = whole;
        // Flipping one bit with XOR always changes the byte, whatever its value was.
        b[at] = char(b[at] ^ 0x40);
        return b;
    };
    auto withVersion = [&](uint32_t v) {
        std::string b = whole;
        // The version takes bytes 8 to 11, right after the magic.
        std::memcpy(b.data() + 8, &v, 4);
        return b;
    };
    // A record that checks out but has no business there.
    auto appended = [&](char kind, const std::string& payload) {
        std::string b = whole;
        Hash64 h;
        const auto size = uint32_t(payload.size());
        // The checksum covers kind, size and payload in the order they are stored. With a valid
        // one, the record can be refused only for its kind or its place, not as damaged.
        h.Pod(kind);
        h.Pod(size);
        h.Bytes(payload.data(), payload.size());
        b += kind;
        b.append(reinterpret_cast<const char*>(&size), 4);
        b += payload;
        b.append(reinterpret_cast<const char*>(&h.value), 8);
        return b;
    };
    // Offsets count from a record's start, where the first 5 bytes are kind and size. starts[3] +
    // 5 is thus the first payload byte of frame 3, and the message names frame 2 as the last good
    // one. starts[6] + 9 lies in the checkpoint, so there it names frame 5.
    const struct {
        const char* name;
        std::string bytes;
        RecordingStatus status;
        const char* words;
    } cases[] = {
        {"empty", "", RecordingStatus::NotARecording, "not a Shoreline recording"},
        {"text", "seed 1\nframes 60\n", RecordingStatus::NotARecording, "not a Shoreline recording"},
        {"magic only", whole.substr(0, 8), RecordingStatus::Corrupted, "cut off before its header"},
        {"newer format", withVersion(2), RecordingStatus::WrongVersion,
         "format 2; this build reads format 1"},
        {"cut inside the header", whole.substr(0, starts[0] + 20), RecordingStatus::Corrupted,
         "inside its header"},
        {"a header byte changed", flip(starts[0] + 7), RecordingStatus::Corrupted, "in its header"},
        {"a frame byte changed", flip(starts[3] + 5), RecordingStatus::Corrupted, "after frame 2"},
        {"a checkpoint byte changed", flip(starts[6] + 9), RecordingStatus::Corrupted, "after frame 5"},
        {"a record after the end", appended('F', std::string("\0\0", 2)), RecordingStatus::Corrupted,
         "a bad record after frame 10"},
        {"an unknown record", appended('Z', ""), RecordingStatus::Corrupted, "a bad record"},
    };
    for (const auto& c : cases) {
        Put(c.bytes);
        Recording r;
        const RecordingReadResult read = ReadRecording(file, r);
        EXPECT_EQ(read.status, c.status) << c.name << ": " << read.message;
        EXPECT_NE(read.message.find(c.words), std::string::npos) << c.name << ": " << read.message;
        // The reason must fit on one line.
        EXPECT_EQ(read.message.find('\n'), std::string::npos) << c.name;
    }
    Recording r;
    // A path that does not exist and one that exists but is a directory are told apart by their
    // status.
    EXPECT_EQ(ReadRecording(dir / "nothing-here.rec", r).status, RecordingStatus::Missing);
    EXPECT_EQ(ReadRecording(dir, r).status, RecordingStatus::NotARecording);
}

TEST_F(InputRecordingTest, AFileThatCannotBeWrittenIsNotReportedAsRecorded) {
    RecordingWriter missingDir;
    std::string error;
    EXPECT_FALSE(missingDir.Open(dir / "no/such/dir/run.rec", header, error));
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;

    // Linux fails every write to this device as if the disk were full. Elsewhere the rest is
    // skipped, after the check of the missing directory has already run.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    RecordingWriter full;
    error.clear();
    // The header fits the stream's buffer or not; either way the end must say the disk refused.
    if (full.Open("/dev/full", header, error)) {
        for (const RecordedFrame& f : SampleFrames())
            full.WriteFrame(f);
        // Buffered output may meet the full disk only when it is flushed, so Finish has to report
        // a failure that the frame writes could not yet see.
        EXPECT_FALSE(full.Finish(MakeCheckpoint(10)));
        EXPECT_NE(full.error().find("failed"), std::string::npos) << full.error();
    } else {
        // If even opening failed, the reason must come through the error argument.
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace shoreline::test
