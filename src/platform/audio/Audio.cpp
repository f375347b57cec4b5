// One SDL audio device feeding the mixer from its callback; every call from the game takes the
// device lock for the few instructions it needs.
#include "platform/audio/Audio.h"

#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"
#include "platform/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace shoreline {

namespace {

// Sound and volume are kept next to the mixer's voice so that Open can start the loop again on a
// new mixer.
struct Loop {
    uint32_t id;
    Sound sound;
    float volume;
    uint32_t voice; // the mixer's, 0 without a device
};

// Room for this many loops at once before the list grows (a few cars' engines play at a time).
constexpr size_t kLoopRoom = 32;

// State that outlives the device: levels, loops and the record work without one, and Open carries
// levels and loops over to the mixer.
struct AudioData {
    SDL_AudioDeviceID device = 0;
    // True only if Open started SDL's audio subsystem; one that someone else started is not shut
    // down here.
    bool startedSubsystem = false;
    std::unique_ptr<Mixer> mixer;
    std::vector<Sound> played;
    std::array<int, kSoundCount> counts{};
    // In the order they started; a loop's slot is taken out when it stops, so starting one allocates nothing.
    std::vector<Loop> loops;
    // Ids begin at 1 and skip 0 when they wrap, so 0 is never a running loop.
    uint32_t nextLoop = 1;
    bool music = false;
    float effects = 1.f, musicVolume = 0.6f;
    bool muted = false, focusMuted = false;
};

AudioData& Data() {
    static AudioData data = [] {
        AudioData d;
        d.played.reserve(Audio::kRecordLimit);
        d.loops.reserve(kLoopRoom);
        return d;
    }();
    return data;
}

// The pointer goes into the vector and is valid only until a loop is added or removed.
Loop* FindLoop(uint32_t id) {
    for (Loop& loop : Data().loops)
        if (loop.id == id) return &loop;
    return nullptr;
}

// SDL calls this on its own audio thread, so the mixer is shared with the game. The size arrives
// in bytes: 4096 bytes are 1024 mono float samples.
void Callback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

// Runs `fn` on the mixer under the device lock, when there is one.
template <class Fn> void WithMixer(Fn&& fn) {
    AudioData& d = Data();
    // Without a device the change is simply not forwarded; what the callers stored in Data()
    // reaches the mixer at the next Open.
    if (!d.device || !d.mixer) return;
    // While the lock is held the callback does not run, so fn should stay short or the sound will
    // stutter.
    SDL_LockAudioDevice(d.device);
    fn(*d.mixer);
    SDL_UnlockAudioDevice(d.device);
}

void ApplyLevels(Mixer& m) {
    const AudioData& d = Data();
    m.effectsVolume = d.effects;
    m.musicVolume = d.musicVolume;
    // Two separate causes of silence: regaining focus must not undo a mute the player chose.
    m.muted = d.muted || d.focusMuted;
    m.musicOn = d.music;
}

void Record(Sound sound) {
    AudioData& d = Data();
    // When full, the older half is dropped in one go rather than one entry per sound. The counts
    // are not reduced, so they may exceed what the list still holds.
    if (d.played.size() >= Audio::kRecordLimit)
        d.played.erase(d.played.begin(), d.played.begin() + Audio::kRecordLimit / 2);
    d.played.push_back(sound);
    if (size_t(sound) < d.counts.size()) ++d.counts[size_t(sound)];
}

} // namespace

bool Audio::Open() {
    AudioData& d = Data();
    if (d.device) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warn(std::string("No sound: ") + SDL_GetError());
            return false;
        }
        d.startedSubsystem = true;
    }
    std::array<std::vector<float>, kSoundCount> effects;
    for (int i = 0; i < kSoundCount; ++i)
        effects[size_t(i)] = Synth::Effect(static_cast<Sound>(i));
    // The mixer must exist before the device opens, as its address is handed to the callback.
    d.mixer = std::make_unique<Mixer>(std::move(effects), Synth::BeachMusic());
    SDL_AudioSpec want{}, have{};
    want.freq = Synth::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = d.mixer.get();
    // With no changes allowed, SDL converts to the hardware's format itself and the callback gets
    // exactly what was asked for. The device starts out paused.
    d.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!d.device) {
        Log::Warn(std::string("No sound device: ") + SDL_GetError());
        d.mixer.reset();
        if (d.startedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.startedSubsystem = false;
        return false;
    }
    // No lock is needed yet: the callback stays silent until the unpause below. Loops started
    // without a device get their voices here.
    ApplyLevels(*d.mixer);
    for (Loop& loop : d.loops)
        loop.voice = d.mixer->Play(loop.sound, loop.volume, true);
    SDL_PauseAudioDevice(d.device, 0);
    return true;
}

void Audio::Close() {
    AudioData& d = Data();
    // Closing the device first ends the callback, so the mixer can then be destroyed.
    if (d.device) SDL_CloseAudioDevice(d.device);
    d.device = 0;
    d.mixer.reset();
    // The loops stay listed, ready for the next Open, but their voices died with the mixer.
    for (Loop& loop : d.loops)
        loop.voice = 0;
    if (d.startedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.startedSubsystem = false;
}

bool Audio::IsOpen() { return Data().device != 0; }

void Audio::Play(Sound sound, float volume) {
    // Recorded whether or not a device is open, so Played also works in silent runs.
    Record(sound);
    WithMixer([&](Mixer& m) { m.Play(sound, volume); });
}

uint32_t Audio::StartLoop(Sound sound, float volume) {
    AudioData& d = Data();
    Record(sound);
    // Ids wrap after four billion loops; one still playing from then is skipped over.
    uint32_t id = d.nextLoop;
    while (FindLoop(id))
        id = id == UINT32_MAX ? 1 : id + 1;
    d.nextLoop = id == UINT32_MAX ? 1 : id + 1;
    Loop loop{id, sound, volume, 0};
    WithMixer([&](Mixer& m) { loop.voice = m.Play(sound, volume, true); });
    // Added even when no mixer took it; its voice is then 0 until Open assigns one.
    d.loops.push_back(loop);
    return id;
}

void Audio::StopLoop(uint32_t id) {
    AudioData& d = Data();
    auto it = std::find_if(d.loops.begin(), d.loops.end(), [id](const Loop& loop) { return loop.id == id; });
    if (it == d.loops.end()) return;
    // Copied out before the entry is erased. An unknown or already stopped id has returned above.
    const uint32_t voice = it->voice;
    WithMixer([&](Mixer& m) { m.Stop(voice); });
    d.loops.erase(it);
}

void Audio::SetLoopVolume(uint32_t id, float volume) {
    Loop* loop = FindLoop(id);
    if (!loop) return;
    loop->volume = volume;
    const uint32_t voice = loop->voice;
    WithMixer([&](Mixer& m) { m.SetVoiceVolume(voice, volume); });
}

int Audio::LoopsPlaying(Sound sound) {
    int n = 0;
    for (const Loop& loop : Data().loops)
        n += loop.sound == sound;
    return n;
}

void Audio::SetMusic(bool on) {
    Data().music = on;
    WithMixer(ApplyLevels);
}
bool Audio::MusicOn() { return Data().music; }

void Audio::SetEffectsVolume(float volume) {
    // Out of range values are clamped, so 1.5 is stored as 1. The value is stored first because
    // ApplyLevels reads it from Data().
    Data().effects = std::clamp(volume, 0.f, 1.f);
    WithMixer(ApplyLevels);
}
void Audio::SetMusicVolume(float volume) {
    Data().musicVolume = std::clamp(volume, 0.f, 1.f);
    WithMixer(ApplyLevels);
}
void Audio::SetMuted(bool muted) {
    Data().muted = muted;
    WithMixer(ApplyLevels);
}
void Audio::SetFocusMuted(bool muted) {
    Data().focusMuted = muted;
    WithMixer(ApplyLevels);
}
float Audio::EffectsVolume() { return Data().effects; }
float Audio::MusicVolume() { return Data().musicVolume; }
bool Audio::Muted() { return Data().muted; }
bool Audio::Silent() { return Data().muted || Data().focusMuted; }

const std::vector<Sound>& Audio::Played() { return Data().played; }
int Audio::PlayedCount(Sound sound) {
    // Counts since the last ClearPlayed, including plays already trimmed from the list; a value
    // outside the table gives 0.
    return size_t(sound) < Data().counts.size() ? Data().counts[size_t(sound)] : 0;
}
void Audio::ClearPlayed() {
    Data().played.clear();
    Data().counts = {};
}

} // namespace shoreline
