// A hash of the game's state: the stores, game time and every object's transform, fields and run-time values.
// Split in parts (one per root object, one per store) so two runs that part ways can say where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shoreline {

class Engine;
class SaveFile;
class SettingsStore;

// A 64-bit hash in the FNV style, taken a word at a time (a checkpoint hashes the whole scene, so speed
// matters): stable across platforms and builds, enough to tell states and damaged bytes apart.
struct Hash64 {
    uint64_t value = 0xcbf29ce484222325ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            Mix(word);
        }
        if (size > 0) {
            uint64_t word = 0;
            std::memcpy(&word, p, size);
            Mix(word ^ (uint64_t(size) << 56));
        }
    }
    template <class T> void Pod(const T& v) { Bytes(&v, sizeof v); }
    void Text(std::string_view s) {
        Pod(static_cast<uint64_t>(s.size()));
        Bytes(s.data(), s.size());
    }

private:
    void Mix(uint64_t word) {
        value = (value ^ word) * 0x9e3779b97f4a7c15ull;
        value ^= value >> 31;
    }
};

struct StateDigest {
    uint64_t total = 0;
    // "time", "settings store", "save file", then "object NAME" per root object in scene order (a repeated
    // name gets "#2", "#3", ...).
    std::vector<std::pair<std::string, uint64_t>> parts;
    bool operator==(const StateDigest&) const = default;
};

class StateHash {
public:
    // Any store may be null (not open): its part is then left out. Floats are hashed by their bits, so
    // the hash only matches a run that is bit for bit the same.
    static StateDigest Of(Engine& engine, const SettingsStore* settings, const SaveFile* save);
    // The parts whose hashes differ, or that only one side has, in the recorded order.
    static std::vector<std::string> Differences(const StateDigest& recorded, const StateDigest& now);
    static std::string Hex(uint64_t hash);
};

} // namespace shoreline
