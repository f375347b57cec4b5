// The `shoreline save show` and `shoreline save reset` commands: a player's view of both stores
// and a way to start over. Kept apart from the app so they can be tested without it.
#include "platform/store/SaveCommands.h"

#include "platform/store/DataDirLock.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>
#include <set>
#include <string>

namespace shoreline {

namespace {

// Counts bytes, and gives 0 for an empty list.
size_t KeyWidth(const std::vector<std::string>& keys) {
    size_t width = 0;
    for (const auto& key : keys)
        width = std::max(width, key.size());
    return width;
}

// `width` must be at least key.size(): the subtraction is unsigned and would wrap to a huge
// padding. Callers get it from KeyWidth over the same keys they print.
void PrintRow(std::ostream& out, int indent, const std::string& key, size_t width, std::string_view type,
              const std::string& value) {
    // Two spaces follow the longest key, and the type column is 8 wide: "int" is followed by 5
    // spaces, and a type of 7 or more letters still gets one.
    out << std::string(indent, ' ') << key << std::string(width - key.size() + 2, ' ') << type
        << std::string(8 - std::min<size_t>(type.size(), 7), ' ') << value << '\n';
}

// Records are printed field by field so nested payloads stay readable.
void PrintValue(std::ostream& out, int indent, const std::string& key, size_t width, const SaveValue& value) {
    if (!value.IsRecord()) {
        PrintRow(out, indent, key, width, SaveValue::TypeName(value.GetType()), value.ToString());
        return;
    }
    // A record's own row has no value unless it is empty; its fields follow on rows of their own
    // through the recursive call.
    PrintRow(out, indent, key, width, "record", value.AsRecord().empty() ? "{}" : "");
    std::vector<std::string> names;
    for (const auto& field : value.AsRecord())
        names.push_back(field.name);
    // Fields line up with their siblings only, so a long name inside one record doesn't widen the
    // rows around it.
    size_t fieldWidth = KeyWidth(names);
    for (const auto& field : value.AsRecord())
        PrintValue(out, indent + 4, field.name, fieldWidth, field.value);
}

// The game's keys of one store that it does not hold, in the game's order.
std::vector<const KnownSaveKey*> MissingKeys(const std::vector<KnownSaveKey>& gameKeys,
                                             KnownSaveKey::Store store,
                                             const std::vector<std::string>& stored) {
    // The result points into `gameKeys`, so that list must outlive it.
    const std::set<std::string> present(stored.begin(), stored.end());
    std::vector<const KnownSaveKey*> missing;
    for (const KnownSaveKey& k : gameKeys)
        if (k.store == store && !present.count(k.key)) missing.push_back(&k);
    return missing;
}

// Stored and missing rows share one column, so the width has to cover both lists before the first
// row is printed.
size_t KeyWidth(const std::vector<std::string>& stored, const std::vector<const KnownSaveKey*>& missing) {
    size_t width = KeyWidth(stored);
    for (const KnownSaveKey* k : missing)
        width = std::max(width, k->key.size());
    return width;
}

void PrintMissing(std::ostream& out, const std::vector<const KnownSaveKey*>& missing, size_t width) {
    for (const KnownSaveKey* k : missing)
        PrintRow(out, 2, k->key, width, "absent", "the game uses " + k->defaultValue);
}

// Loads with LoadReadOnly, not Load, because Load would move an unreadable file aside, and showing
// a save must not change it.
void ShowSaveFile(const std::filesystem::path& file, const std::vector<KnownSaveKey>& gameKeys,
                  std::ostream& out) {
    out << "Save file " << file.string() << ":\n";
    const auto store = KnownSaveKey::Store::SaveFile;
    SaveFile save(file);
    if (!save.Exists()) {
        out << "  (absent)\n";
        // With nothing stored, every game key of this store counts as missing and is listed with
        // its default.
        auto missing = MissingKeys(gameKeys, store, {});
        PrintMissing(out, missing, KeyWidth({}, missing));
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        // Not something the game would set aside: it leaves it alone and cannot keep progress there.
        out << "  (not a file: the game leaves it alone and cannot save there until it is removed)\n";
        return;
    }
    std::string error;
    if (!save.LoadReadOnly(error)) {
        out << "  (unreadable: " << error << "; the game will set it aside at its next start)\n";
        return;
    }
    // No return here: the game's missing keys are still listed below.
    if (save.All().empty()) out << "  (empty)\n";
    const std::vector<std::string> keys = save.Keys();
    auto missing = MissingKeys(gameKeys, store, keys);
    const size_t width = KeyWidth(keys, missing);
    for (const auto& [key, value] : save.All())
        PrintValue(out, 2, key, width, value);
    PrintMissing(out, missing, width);
}

void ShowSettings(const std::filesystem::path& file, const std::vector<KnownSaveKey>& gameKeys,
                  std::ostream& out) {
    out << "Settings store " << file.string() << ":\n";
    const auto store = KnownSaveKey::Store::Settings;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        out << "  (absent)\n";
        auto missing = MissingKeys(gameKeys, store, {});
        PrintMissing(out, missing, KeyWidth({}, missing));
        return;
    }
    // is_regular_file follows links, so a link to a good file would pass it; symlink_status looks
    // at the link itself and catches that case.
    if (!std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
        out << "  (not a file: the game will not start on this data dir until it is removed)\n";
        return;
    }
    std::string error;
    auto entries = SettingsStore::ReadEntries(file, error);
    if (!entries) {
        out << "  (unreadable: " << error << "; the game will set it aside at its next start)\n";
        return;
    }
    if (entries->empty()) out << "  (empty)\n";
    std::vector<std::string> keys;
    for (const auto& entry : *entries)
        keys.push_back(entry.key);
    auto missing = MissingKeys(gameKeys, store, keys);
    const size_t width = KeyWidth(keys, missing);
    for (const auto& entry : *entries) {
        bool isInt = entry.type == SettingsStore::Type::Int;
        // Floats go through SaveValue so that both stores print them in the same form.
        PrintRow(out, 2, entry.key, width, isInt ? "int" : "float",
                 isInt ? std::to_string(entry.intValue) : SaveValue(entry.floatValue).ToString());
    }
    PrintMissing(out, missing, width);
}

} // namespace

int ShowSaveData(const std::filesystem::path& dataDir, std::ostream& out,
                 const std::vector<KnownSaveKey>& gameKeys) {
    // A dir that doesn't exist yet is no problem: both stores are then shown as absent and the
    // status is 0.
    if (auto problem = DataDirLock::Problem(dataDir)) {
        out << "Data dir " << dataDir.string() << " is unusable: " << *problem
            << "\nThe game will not start on it, and keeps no progress there.\n";
        return 1;
    }
    ShowSaveFile(dataDir / kSaveFileName, gameKeys, out);
    ShowSettings(dataDir / kSettingsFileName, gameKeys, out);
    return 0;
}

int ResetSaveData(const std::filesystem::path& dataDir, bool yes, std::istream& in, std::ostream& out) {
    if (!yes) {
        out << "Erase all Shoreline progress in " << dataDir.string() << "? [y/N] " << std::flush;
        std::string answer;
        // At end of input the answer stays empty, which counts as no, so a run without a terminal
        // erases nothing unless `yes` is set.
        std::getline(in, answer);
        // Drops all white space, including a carriage return, so " Y \r" becomes "y" after
        // lowering. The parameter is unsigned char because isspace and tolower are undefined for
        // negative values.
        std::erase_if(answer, [](unsigned char c) { return std::isspace(c); });
        std::transform(answer.begin(), answer.end(), answer.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (answer != "y" && answer != "yes") {
            out << "Nothing was erased.\n";
            return 0;
        }
    }
    // The settings store's WAL can hold its latest commits, so it goes with the database.
    const std::string settings = kSettingsFileName;
    // The suffixes are the ones SQLite gives the files it keeps beside a database, so all of them
    // are built from the settings file's name.
    const std::string files[] = {kSaveFileName, settings, settings + "-wal", settings + "-shm",
                                 settings + "-journal"};
    int status = 0, erased = 0;
    for (const std::string& name : files) {
        std::error_code ec;
        // For a file that isn't there, remove returns false without an error, so it counts neither
        // as erased nor as a failure. After a failure the loop goes on and erases what it can.
        if (std::filesystem::remove(dataDir / name, ec)) {
            ++erased;
        } else if (ec) {
            out << "Could not erase " << (dataDir / name).string() << ": " << ec.message() << '\n';
            status = 1;
        }
    }
    // When any file failed, only the messages above are printed, even if others were erased, so
    // the player is never told that all is gone when it isn't.
    if (status == 0) out << (erased ? "All progress was erased.\n" : "There was no progress to erase.\n");
    return status;
}

} // namespace shoreline
