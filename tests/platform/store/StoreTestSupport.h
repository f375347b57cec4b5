// Helpers for the store tests: a fresh temporary data directory per test, file snapshots,
// and a capture of what the stores log.
#pragma once

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace shoreline::test {

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file in a directory with its bytes: equal snapshots mean nothing was created, moved or changed.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

inline std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot(dir))
        names.push_back(name);
    return names;
}

// A settings file as the first store version wrote it (table keyed by the key text, WAL mode), with
// `count` rows: "int-<i>" holding i and "float-<i>" holding i + 0.25, plus a NaN under "nan".
inline void WriteVersion1Store(const std::filesystem::path& file, int count) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql = "PRAGMA journal_mode = WAL; BEGIN; "
                      "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL "
                      "CHECK(kind IN (0, 1)), value) WITHOUT ROWID; "
                      "PRAGMA application_id = 1397247059; PRAGMA user_version = 1; "
                      "INSERT INTO settings VALUES('nan', 1, NULL); "
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                      std::to_string(count) +
                      ") INSERT INTO settings SELECT 'int-' || i, 0, i FROM n "
                      "UNION ALL SELECT 'float-' || i, 1, i + 0.25 FROM n; COMMIT;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

class StoreTest : public ::testing::Test {
protected:
    // What the stores logged, one "[level] text" line each.
    std::string Logged() const { return m_log.Text(); }

    const std::filesystem::path& Dir() const { return m_dir.path(); }

private:
    TempDir m_dir{"store"};
    LogCapture m_log;
};

} // namespace shoreline::test
