// The save file: typed values and records under string keys, held in memory and written to one JSON
// file atomically, at commit points and shortly after a change, so a crash loses little.
#include "platform/store/SaveFile.h"

#include "platform/base/Log.h"
#include "platform/store/StoreFiles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace shoreline {

namespace {

using Json = nlohmann::ordered_json; // keeps the order of keys and fields as written

// Encode writes this mark and Decode demands it. Changing it would make existing saves count as
// corrupt, and Load would move them aside.
constexpr std::string_view kFormat = "shoreline-save";
// Decode accepts exactly this number: a higher one is reported as Newer, a lower one as Corrupt.
// Raising it needs a way to read version 1 as well, or existing saves are moved aside at the next
// load.
constexpr int kVersion = 1;
// An entry's own value is at depth 0, so a value may sit inside up to 32 records. The limit also
// bounds the recursion in DecodeValue.
constexpr int kMaxDepth = 32; // records in records; deeper than this is not a file we wrote

// Gives an object with "type" and "value", where a record's value is an object of such nodes by
// field name. DecodeValue reads exactly this shape, so the two must change together.
Json EncodeValue(const SaveValue& value) {
    Json node = Json::object();
    node["type"] = SaveValue::TypeName(value.GetType());
    switch (value.GetType()) {
    case SaveValue::Type::Bool:
        node["value"] = value.AsBool();
        break;
    case SaveValue::Type::Int:
        node["value"] = value.AsInt();
        break;
    case SaveValue::Type::Float: {
        // Every float fits a double exactly, so the cast back in DecodeValue gives the same float.
        float f = value.AsFloat();
        // JSON has no NaN or infinity; nlohmann would write null, which would not read back as a float.
        if (std::isfinite(f))
            node["value"] = static_cast<double>(f);
        else
            node["value"] = std::isnan(f) ? "nan" : (f > 0 ? "inf" : "-inf");
        break;
    }
    case SaveValue::Type::String:
        node["value"] = value.AsString();
        break;
    case SaveValue::Type::Record: {
        Json fields = Json::object();
        for (const SaveValue::Field& field : value.AsRecord())
            fields[field.name] = EncodeValue(field.value);
        node["value"] = std::move(fields);
        break;
    }
    }
    return node;
}

// Strict: anything we would not have written is rejected with a reason naming where it is.
bool DecodeValue(const Json& node, int depth, SaveValue& out, std::string& reason) {
    // The comma form used from here on sets `reason` first and then returns what follows the
    // comma.
    if (depth > kMaxDepth) return reason = "records nested too deeply", false;
    if (!node.is_object() || !node.contains("type") || !node.contains("value") || !node["type"].is_string())
        return reason = "value without type", false;
    const std::string& type = node["type"].get_ref<const std::string&>();
    const Json& v = node["value"];
    if (type == "bool" && v.is_boolean()) {
        out = v.get<bool>();
    } else if (type == "int" && (v.is_number_integer() || v.is_number_unsigned())) {
        // Numbers stored as unsigned are compared as unsigned, because a very large one would turn
        // negative if read as int64_t. 2147483647 passes and 2147483648 is rejected.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > INT_MAX
                                   : v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX)
            return reason = "int out of range", false;
        out = static_cast<int>(v.get<int64_t>());
    } else if (type == "float" && v.is_number()) {
        // Beyond a float's range the cast would give infinity, which the next write would keep for good.
        const double d = v.get<double>();
        const double limit = std::numeric_limits<float>::max();
        if (std::isfinite(d) && std::fabs(d) > limit)
            Log::Warn(fmt::format("Save file: float {} is beyond a float's range and reads as {}", v.dump(),
                                  d > 0 ? limit : -limit));
        // 1e39 becomes the largest float, about 3.4e38, instead of infinity.
        out = static_cast<float>(std::isfinite(d) ? std::clamp(d, -limit, limit) : d);
    } else if (type == "float" && v.is_string() && (v == "nan" || v == "inf" || v == "-inf")) {
        // These are the three spellings EncodeValue writes; any other string under "float" ends in
        // the last branch.
        out = v == "nan" ? std::nanf("") : (v == "inf" ? INFINITY : -INFINITY);
    } else if (type == "string" && v.is_string()) {
        out = v.get<std::string>();
    } else if (type == "record" && v.is_object()) {
        SaveValue record = SaveValue::MakeRecord();
        for (const auto& [name, field] : v.items()) {
            SaveValue fieldValue;
            // Each level puts its field name in front, so the reason reads as a path: a bad x
            // inside pos gives "pos: x: bad int value", and Decode adds the key before that.
            if (!DecodeValue(field, depth + 1, fieldValue, reason))
                return reason = name + ": " + reason, false;
            record.SetField(name, std::move(fieldValue));
        }
        // `out` is set only after all fields were read, so a failed record leaves it as it was.
        out = std::move(record);
    } else {
        // Reached for unknown types and also when type and value disagree, such as "int" with 1.5.
        return reason = "bad " + type + " value", false;
    }
    return true;
}

} // namespace

SaveFile::SaveFile(std::filesystem::path file) : m_file(std::move(file)) {}

bool SaveFile::Exists() const {
    std::error_code ec;
    return std::filesystem::exists(m_file, ec);
}

// Checks the frame first, then the entries one by one. On failure `out` may already hold the
// entries before the bad one, so callers must drop it unless the result is Ok.
SaveFile::Parse SaveFile::Decode(const std::string& bytes, Entries& out, std::string& reason) {
    out.clear();
    // Without exceptions a syntax error gives a discarded value, which the next line tests.
    Json doc = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return reason = bytes.empty() ? "empty file" : "not valid JSON", Parse::Corrupt;
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != std::string(kFormat))
        return reason = "not a Shoreline save file", Parse::Corrupt;
    if (!doc.contains("version") || !doc["version"].is_number_integer())
        return reason = "no format version", Parse::Corrupt;
    const Json& version = doc["version"];
    // Tested before the general mismatch, so version 2 is reported as Newer while 0 falls through
    // to Corrupt.
    if (version.get<int64_t>() > kVersion)
        return reason = "written by a newer Shoreline (save version " + version.dump() + ")", Parse::Newer;
    if (version.get<int64_t>() != kVersion)
        return reason = "unknown save version " + version.dump(), Parse::Corrupt;
    if (!doc.contains("entries") || !doc["entries"].is_array()) return reason = "no entries", Parse::Corrupt;
    for (const Json& entry : doc["entries"]) {
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
            return reason = "entry without key", Parse::Corrupt;
        std::string key = entry["key"].get<std::string>();
        SaveValue value;
        // An entry has "type" and "value" beside its "key", so it can be decoded directly as a
        // value.
        if (!DecodeValue(entry, 0, value, reason))
            return reason = "key " + key + ": " + reason, Parse::Corrupt;
        // Keys must be unique because Find returns the first match, and a second entry could never
        // be reached. The scan covers all earlier entries, so the cost grows with the square of
        // their number.
        if (std::any_of(out.begin(), out.end(), [&](const auto& e) { return e.first == key; }))
            return reason = "key " + key + " appears twice", Parse::Corrupt;
        out.emplace_back(std::move(key), std::move(value));
    }
    return Parse::Ok;
}

std::string SaveFile::Encode(const Entries& entries) {
    Json list = Json::array();
    for (const auto& [key, value] : entries) {
        // Moves the two parts into a new object so that "key" comes first in the file;
        // ordered_json keeps the order in which they are added.
        Json node = EncodeValue(value);
        Json entry = Json::object();
        entry["key"] = key;
        entry["type"] = std::move(node["type"]);
        entry["value"] = std::move(node["value"]);
        list.push_back(std::move(entry));
    }
    Json doc = Json::object();
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["entries"] = std::move(list);
    // Replace rather than throw on a string that is not UTF-8: a save must always be writable.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Reads the file and decides whether it may be overwritten. True means good or missing; false
// means `out` is empty. Whether writing is allowed is told by m_fileUnreadable, not by the result:
// after a bad file was moved aside the result is false, yet writes may go on.
bool SaveFile::ReadForUpdate(Entries& out) {
    out.clear();
    std::string bytes, error;
    switch (StoreFiles::ReadAll(m_file, bytes, error)) {
    case StoreFiles::ReadResult::Missing:
        m_fileUnreadable = false;
        return true;
    case StoreFiles::ReadResult::Failed:
        Log::Error(fmt::format("Save file {}: {}; it is left untouched and progress will not be saved",
                               m_file.string(), error));
        // Blocks Write and WriteValueDirect, so a file that merely couldn't be read this time
        // isn't replaced by defaults.
        m_fileUnreadable = true;
        return false;
    case StoreFiles::ReadResult::Ok:
        break;
    }
    std::string reason;
    if (Decode(bytes, out, reason) == Parse::Ok) {
        m_fileUnreadable = false;
        return true;
    }
    // Decode may have left the entries before the bad one; a half-read save must not be taken for
    // a whole one.
    out.clear();
    m_movedAside = StoreFiles::MoveAside(m_file, {}, error);
    // An empty path means the move failed. The bad file is then still in place, so writing has to
    // stay blocked to keep it.
    if (m_movedAside.empty()) {
        Log::Error(fmt::format(
            "Save file {} is unreadable ({}) and could not be moved aside ({}); it is left untouched "
            "and progress will not be saved",
            m_file.string(), reason, error));
        m_fileUnreadable = true;
    } else {
        Log::Error(fmt::format(
            "Save file {} is unreadable ({}); it was moved to {} and the game starts from defaults",
            m_file.string(), reason, m_movedAside.string()));
        m_fileUnreadable = false;
    }
    return false;
}

// Replaces what is in memory, including changes not yet written. After a failure the entries are
// empty but not dirty, so nothing is written until the game changes something.
bool SaveFile::Load() {
    Entries loaded;
    bool ok = ReadForUpdate(loaded);
    m_entries = std::move(loaded);
    m_dirty = false;
    return ok;
}

// Unlike Load, it never moves the file and leaves m_fileUnreadable alone. Entries are cleared
// first, so after a failure there are none left from an earlier load.
bool SaveFile::LoadReadOnly(std::string& error) {
    m_entries.clear();
    m_dirty = false;
    std::string bytes;
    switch (StoreFiles::ReadAll(m_file, bytes, error)) {
    case StoreFiles::ReadResult::Missing:
        error = "no such file";
        return false;
    case StoreFiles::ReadResult::Failed:
        return false;
    case StoreFiles::ReadResult::Ok:
        break;
    }
    // Decoded into a local, so a partial result never reaches m_entries.
    Entries loaded;
    if (Decode(bytes, loaded, error) != Parse::Ok) return false;
    m_entries = std::move(loaded);
    return true;
}

SaveFile::Entries::iterator SaveFile::Find(std::string_view key) {
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == key; });
}

SaveFile::Entries::const_iterator SaveFile::Find(std::string_view key) const {
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == key; });
}

// Runs two clocks: m_sinceChange restarts at every change, m_sinceFirstChange only at the first
// one after a write. Tick uses the first to wait for a quiet moment and the second to limit that
// wait.
void SaveFile::MarkChanged() {
    if (!m_dirty) m_sinceFirstChange = 0;
    m_dirty = true;
    m_sinceChange = 0;
}

// A known key keeps its place and a new one goes to the end, so the file's order stays stable.
// Setting the same value again still counts as a change.
void SaveFile::Set(std::string key, SaveValue value) {
    auto it = Find(key);
    if (it != m_entries.end())
        it->second = std::move(value);
    else
        m_entries.emplace_back(std::move(key), std::move(value));
    MarkChanged();
}

std::optional<SaveValue> SaveFile::Get(std::string_view key) const {
    auto it = Find(key);
    if (it == m_entries.end()) return std::nullopt;
    return it->second;
}

bool SaveFile::HasKey(std::string_view key) const { return Find(key) != m_entries.end(); }

void SaveFile::DeleteKey(std::string_view key) {
    auto it = Find(key);
    // Deleting a key that isn't there changes nothing, so it must not cause a write.
    if (it == m_entries.end()) return;
    m_entries.erase(it);
    MarkChanged();
}

void SaveFile::DeleteAll() {
    if (m_entries.empty()) return;
    m_entries.clear();
    MarkChanged();
}

std::vector<std::string> SaveFile::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        keys.push_back(entry.first);
    return keys;
}

// Writes all entries at once, dirty or not. On failure m_dirty stays set, and that is what makes
// Tick try again.
bool SaveFile::Write() {
    // A freeze is not a failure: nothing is logged and no retry delay is started.
    if (s_writesFrozen) return false;
    if (m_fileUnreadable)
        return WriteFailed("not written, the file on disk could not be read and is kept as it is");
    std::string error;
    if (!StoreFiles::WriteAtomically(m_file, Encode(m_entries), error))
        return WriteFailed("cannot write (" + error + "); the previous save is kept");
    if (m_failedWrites > 0)
        Log::Info(fmt::format("Save file {}: written again after {} failed attempts", m_file.string(),
                              m_failedWrites));
    m_failedWrites = 0;
    m_dirty = false;
    return true;
}

bool SaveFile::WriteFailed(const std::string& why) {
    // Said once per failing spell: a full disk or a read-only dir would otherwise fill the log.
    if (m_failedWrites == 0)
        Log::Error(fmt::format("Save file {}: {}; retrying now and then, quietly until it works",
                               m_file.string(), why));
    // Must run before the counter goes up, since 0 marks the first failure. The wait starts at
    // kWriteDelay and doubles with each further failure, so 1, 2, 4 times that, up to
    // kMaxRetryDelay.
    m_retryDelay = m_failedWrites == 0 ? kWriteDelay : std::min(m_retryDelay * 2.f, kMaxRetryDelay);
    m_sinceFailure = 0;
    ++m_failedWrites;
    return false;
}

// Changes one key in the file without touching m_entries or m_dirty, so changes still waiting in
// memory are not written with it. The next Write puts m_entries on disk as a whole, so a value
// that is to last must be set there too.
bool SaveFile::WriteValueDirect(std::string key, SaveValue value) {
    if (s_writesFrozen) return false;
    Entries onDisk;
    // The result is not needed: a missing file or one moved aside leaves `onDisk` empty, and the
    // new file then holds just this key. Only m_fileUnreadable stops the write.
    ReadForUpdate(onDisk);
    if (m_fileUnreadable) {
        Log::Error(fmt::format("Save file {}: {} not written, the file on disk could not be read",
                               m_file.string(), key));
        return false;
    }
    auto it = std::find_if(onDisk.begin(), onDisk.end(), [&](const auto& e) { return e.first == key; });
    if (it != onDisk.end())
        it->second = std::move(value);
    else
        onDisk.emplace_back(std::move(key), std::move(value));
    std::string error;
    if (!StoreFiles::WriteAtomically(m_file, Encode(onDisk), error)) {
        // Logged each time and not counted in m_failedWrites, so it doesn't affect Tick's retries;
        // the caller learns of it from the result.
        Log::Error(fmt::format("Save file {}: cannot write ({})", m_file.string(), error));
        return false;
    }
    return true;
}

void SaveFile::Tick(float realSeconds) {
    if (!m_dirty || s_writesFrozen) return;
    // While writes are failing only the retry clock counts, so new changes can't bring the next
    // attempt forward.
    if (m_failedWrites > 0) {
        m_sinceFailure += realSeconds;
        if (m_sinceFailure >= m_retryDelay) Write();
        return;
    }
    m_sinceChange += realSeconds;
    m_sinceFirstChange += realSeconds;
    // Steady changes keep resetting the first clock; the second still forces a write once
    // kMaxWriteDelay has passed since the first unsaved change.
    if (m_sinceChange >= kWriteDelay || m_sinceFirstChange >= kMaxWriteDelay) Write();
}

} // namespace shoreline
