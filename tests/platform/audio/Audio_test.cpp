// The made sounds, measured: lengths, levels, pitch by zero crossings, seamless loops; the mixer's
// cap per sound, its limiter, mute and volumes; the headless record of what would play.
// SHORELINE_AUDIO_OUT=dir writes every sound as a WAV there for a listen or a sox check.
#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace shoreline {
namespace {

// Checks sound in three layers. The synth tests measure the real generated buffers with the
// helpers here. The mixer tests instead feed constant-valued blocks from MakeMixer, so each
// expected output can be worked out by hand as tanh of level times volume. The last test drives
// the static Audio interface with no device open. That state outlives a test, so it clears the
// record first and lifts the focus mute at the end.
float Peak(const std::vector<float>& s) {
    float m = 0.f;
    for (float v : s)
        m = std::max(m, std::abs(v));
    return m;
}

// The end is cut to the buffer's length, so the default means "to the last sample", and an empty
// range gives 0 instead of a division by zero. The sum is a double because a float would lose
// small squares once the total grows.
float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0.;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0.f;
}

// Upward zero crossings per second from the first to the last loud sample: the pitch of a tonal sound.
float CrossingsPerSecond(const std::vector<float>& s) {
    // Samples under a fifth of the peak do not set the span, so a faint attack or a long tail
    // cannot drag the rate down.
    const float gate = Peak(s) * 0.2f;
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) >= gate) {
            first = std::min(first, i);
            last = i;
        }
    // True for an empty buffer and for a single loud sample; neither has a length to divide by.
    if (last <= first) return 0.f;
    int n = 0;
    // Only the step from below zero to zero or above counts, so a plain tone gives one per cycle.
    // A sample of exactly 0 counts as above: -1, 0, 1 is one crossing, not two.
    for (size_t i = first + 1; i <= last; ++i)
        n += s[i - 1] < 0.f && s[i] >= 0.f;
    // At a rate of 44100, 20 crossings over 882 samples give 1000 per second.
    return float(n) * float(Synth::kRate) / float(last - first);
}

// Writes 16-bit mono PCM. The folder must already exist, since a file stream does not create one.
void WriteWav(const std::filesystem::path& file, const std::vector<float>& s) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1000 samples give 36 + 2000 = 2036 in a file
    // of 2044 bytes.
    u32(36 + uint32_t(s.size() * 2));
    out.write("WAVEfmt ", 8);
    // In order: format chunk length, PCM, channels, rate, bytes per second, bytes per frame, bits
    // per sample. Another width or channel count must also change the two size fields.
    u32(16), u16(1), u16(1), u32(Synth::kRate), u32(Synth::kRate * 2), u16(2), u16(16);
    out.write("data", 4);
    u32(uint32_t(s.size() * 2));
    // Clamping comes first because a float outside the int16 range has no defined conversion.
    for (float v : s)
        u16(uint16_t(int16_t(std::clamp(v, -1.f, 1.f) * 32767.f)));
}

TEST(SynthTest, EveryEffectIsShortLoudEnoughAndNeverClips) {
    struct Case {
        Sound sound;
        float minSeconds, maxSeconds;
        float minPitch, maxPitch; // zero crossings per second
    };
    // Written by hand, so a new Sound is measured only once it has a row. The engine's length is
    // held to one second within 1%.
    const Case cases[] = {
        {Sound::CoinPickup, 0.1f, 0.4f, 1500.f, 4000.f}, {Sound::CoinLand, 0.03f, 0.15f, 1500.f, 5000.f},
        {Sound::ConePickup, 0.05f, 0.2f, 250.f, 1200.f}, {Sound::ConePlace, 0.08f, 0.3f, 60.f, 600.f},
        {Sound::CarEngine, 0.99f, 1.01f, 40.f, 600.f},   {Sound::BlockOpen, 0.4f, 0.9f, 300.f, 2000.f},
        {Sound::Purchase, 0.2f, 0.6f, 1000.f, 4000.f},   {Sound::TutorialStep, 0.3f, 0.8f, 600.f, 1500.f},
        {Sound::UiClick, 0.01f, 0.06f, 500.f, 2000.f},
    };
    // Null when the variable is unset; the later test of the first character treats an empty value
    // the same way.
    const char* keep = std::getenv("SHORELINE_AUDIO_OUT");
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.sound));
        const std::vector<float> s = Synth::Effect(c.sound);
        const float seconds = float(s.size()) / float(Synth::kRate);
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        EXPECT_LE(Peak(s), 0.7f) << "room left for several at once";
        EXPECT_GE(Peak(s), 0.25f);
        const float pitch = CrossingsPerSecond(s);
        EXPECT_GE(pitch, c.minPitch);
        EXPECT_LE(pitch, c.maxPitch);
        // The engine is left out because it loops: its last sample has to meet its first, not
        // silence, and the seam test checks that.
        if (c.sound != Sound::CarEngine) {
            EXPECT_LT(std::abs(s.back()), 0.02f) << "ends in silence, no click";
        }
        if (keep && *keep) WriteWav(std::filesystem::path(keep) / (EnumName(c.sound) + ".wav"), s);
    }
    if (keep && *keep) WriteWav(std::filesystem::path(keep) / "BeachMusic.wav", Synth::BeachMusic());
}

TEST(SynthTest, TheEngineAndTheMusicLoopWithoutASeam) {
    const std::vector<float> engine = Synth::Effect(Sound::CarEngine);
    const std::vector<float> music = Synth::BeachMusic();
    ASSERT_EQ(music.size(), size_t(Synth::kMusicSeconds * Synth::kRate));
    for (const std::vector<float>* s : {&engine, &music}) {
        // The step across the seam is no bigger than steps inside the sound.
        float largestStep = 0.f;
        for (size_t i = 1; i < s->size(); ++i)
            largestStep = std::max(largestStep, std::abs((*s)[i] - (*s)[i - 1]));
        // When looping, the first sample follows the last, so that pair must pass as an ordinary
        // step. With a largest inner step of 0.1, a seam of up to 0.101 passes.
        EXPECT_LE(std::abs(s->front() - s->back()), largestStep * 1.01f);
    }
    // The music is heard all through: no silent second anywhere in the loop.
    for (size_t second = 0; second < size_t(Synth::kMusicSeconds); ++second)
        EXPECT_GT(Rms(music, second * Synth::kRate, (second + 1) * Synth::kRate), 0.02f) << second;
    EXPECT_EQ(Synth::Effect(Sound::CoinPickup), Synth::Effect(Sound::CoinPickup)) << "the same on every run";
}

// Effects and music have different levels so that a result shows which one was heard. The lengths
// matter too: 1000 samples outlast one 600-sample block but not two, and 4000 make the music wrap
// within one 44100-sample block.
Mixer MakeMixer() {
    std::array<std::vector<float>, kSoundCount> effects;
    for (int i = 0; i < kSoundCount; ++i)
        effects[size_t(i)] = std::vector<float>(1000, 0.5f); // a 1000-sample block at half scale
    return Mixer(std::move(effects), std::vector<float>(4000, 0.25f));
}

TEST(MixerTest, OneSoundPlaysAtMostItsLimitAndTheNewestTakesTheOldestsPlace) {
    Mixer m = MakeMixer();
    for (Sound sound : {Sound::CoinPickup, Sound::ConePlace, Sound::Purchase}) {
        SCOPED_TRACE(EnumName(sound));
        // Nothing is mixed between the calls, so no voice ends by itself and only the cap can hold
        // the count down.
        for (int i = 0; i < 10; ++i)
            EXPECT_NE(m.Play(sound, 1.f), 0u) << "a one-shot over the cap still plays";
        EXPECT_EQ(m.Playing(sound), Mixer::LimitFor(sound));
    }
    // Pins one real number, as the loop above compares the mixer only with its own limits.
    EXPECT_EQ(Mixer::LimitFor(Sound::CoinPickup), 4);
    // Loops over the cap are refused rather than cutting a running engine.
    std::vector<uint32_t> engines;
    for (int i = 0; i < 5; ++i)
        engines.push_back(m.Play(Sound::CarEngine, 1.f, true));
    EXPECT_EQ(m.Playing(Sound::CarEngine), 3);
    EXPECT_EQ(engines[3], 0u);
    // The first loop's id still finds its voice, so the refused requests did not displace it.
    m.Stop(engines[0]);
    EXPECT_EQ(m.Playing(Sound::CarEngine), 2);
}

TEST(MixerTest, VolumesMuteTheLimiterAndTheEndsOfVoices) {
    Mixer m = MakeMixer();
    std::vector<float> out(600);
    m.Play(Sound::CoinLand, 1.f);
    m.effectsVolume = 0.5f;
    m.Mix(out.data(), 600);
    // Half-scale samples at half volume give 0.25 before the limiter.
    EXPECT_NEAR(out[10], std::tanh(0.25f), 1e-5f);
    // Muted voices still advance: the first block used 600 of the 1000 samples and this one uses
    // the other 400.
    m.muted = true;
    m.Mix(out.data(), 600); // the voice runs out during this block
    EXPECT_EQ(Peak(out), 0.f);
    EXPECT_EQ(m.Playing(Sound::CoinLand), 0) << "a one-shot ends with its buffer";
    m.muted = false;
    m.effectsVolume = 1.f;
    // Every voice at once never passes full scale.
    for (int i = 0; i < Mixer::kMaxVoices; ++i)
        m.Play(static_cast<Sound>(i % kSoundCount), 2.f, i % kSoundCount == int(Sound::CarEngine));
    m.Mix(out.data(), 600);
    EXPECT_LE(Peak(out), 1.f);
    // tanh passes 0.99 only from a sum of about 2.65, so the limiter really was driven hard.
    EXPECT_GT(Peak(out), 0.99f);
}

TEST(MixerTest, MusicFadesInAndOutAndLoops) {
    Mixer m = MakeMixer();
    std::vector<float> out(44100);
    m.musicOn = true;
    m.musicVolume = 1.f;
    m.Mix(out.data(), 44100);
    EXPECT_LT(out[100], 0.01f) << "no jump in";
    EXPECT_NEAR(out[44000], std::tanh(0.25f), 1e-4f) << "full after the fade, past the loop's end";
    m.musicOn = false;
    m.Mix(out.data(), 44100);
    EXPECT_GT(out[100], 0.1f);
    // Exactly zero: the fade must finish, not just come close.
    EXPECT_EQ(out[44000], 0.f);
}

TEST(AudioTest, WithoutADeviceEveryRequestIsRecordedAndLoopsAreKept) {
    ASSERT_FALSE(Audio::IsOpen());
    Audio::ClearPlayed();
    Audio::Play(Sound::CoinPickup);
    Audio::Play(Sound::CoinPickup, 0.5f);
    const uint32_t engine = Audio::StartLoop(Sound::CarEngine, 0.4f);
    EXPECT_NE(engine, 0u);
    EXPECT_EQ(Audio::PlayedCount(Sound::CoinPickup), 2);
    EXPECT_EQ(Audio::PlayedCount(Sound::CarEngine), 1);
    EXPECT_EQ(Audio::LoopsPlaying(Sound::CarEngine), 1);
    Audio::StopLoop(engine);
    // Stopping the same id again must change nothing; the count below is 0, not -1.
    Audio::StopLoop(engine);
    EXPECT_EQ(Audio::LoopsPlaying(Sound::CarEngine), 0);
    // Two plays and one loop start; stops are not recorded.
    ASSERT_EQ(Audio::Played().size(), 3u);
    EXPECT_EQ(Audio::Played().back(), Sound::CarEngine);
    Audio::SetEffectsVolume(3.f);
    EXPECT_EQ(Audio::EffectsVolume(), 1.f);
    // Losing focus silences the output but leaves the separate mute setting as it was.
    Audio::SetFocusMuted(true);
    EXPECT_TRUE(Audio::Silent());
    EXPECT_FALSE(Audio::Muted());
    Audio::SetFocusMuted(false);
    EXPECT_FALSE(Audio::Silent());
}

} // namespace
} // namespace shoreline
