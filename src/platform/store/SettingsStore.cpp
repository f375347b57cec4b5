// The game's small-settings store: int and float values under string keys, kept in SQLite.
// Reads come from an in-memory copy; writes are committed once per frame, so a crash loses one frame at most.
#include "platform/store/SettingsStore.h"

#include "platform/base/Log.h"
#include "platform/store/StoreFiles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace shoreline {

namespace {

// 'SHLS' in the header marks the file as ours, so a random SQLite file is never taken for a store.
constexpr int kApplicationId = 0x53484C53;
constexpr int kSchemaVersion = 2;
// Version 2 keys rows by an integer id the store keeps in memory: a frame's commit updates rows by id
// and never compares key strings, several times faster than version 1's table keyed by the text.
constexpr std::string_view kCreateTable = "CREATE TABLE settings(id INTEGER PRIMARY KEY, key TEXT NOT NULL "
                                          "UNIQUE, kind INTEGER NOT NULL CHECK(kind IN (0, 1)), value)";
constexpr std::string_view kCreateTableV1 =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
    "NOT NULL CHECK(kind IN (0, 1)), value) "
    "WITHOUT ROWID";
// Rows written by one statement at most; a frame's writes go in statements of 128, 64, ... 1 rows.
constexpr int kMaxRowsLog2 = 7;
// WAL frames after which the WAL is copied back into the database (SQLite's own default).
constexpr int kCheckpointFrames = 1000;
constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

enum class Verdict { Ok, Corrupt, Newer, Failed };

struct Inspection {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    int version = kSchemaVersion;
};

// Damage and foreign content are the file's fault; everything else (busy, I/O, permissions) is not,
// and must never get the file moved aside.
Verdict Classify(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Verdict::Corrupt : Verdict::Failed;
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        m_rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                  &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    int PrepareResult() const { return m_rc; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string Describe(sqlite3* db, int rc) {
    return std::string(sqlite3_errstr(rc)) + " (" + sqlite3_errmsg(db) + ")";
}

// One integer pragma; a file SQLite cannot read fails here with NOTADB.
bool PragmaInt(sqlite3* db, const char* sql, int& value, Inspection& result) {
    Statement stmt(db, sql);
    int rc = stmt.PrepareResult();
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) {
        result = {Classify(rc), Describe(db, rc)};
        return false;
    }
    value = sqlite3_column_int(stmt.get(), 0);
    return true;
}

// Everything that makes a file ours: intact pages, our marker, our version, our exact table, sane rows.
// SQLite opens files lazily, so nothing of this is known until it is asked. Version 1 files are read
// as they are (their rows have no id: 0 is passed); opening them for writing upgrades them.
template <typename OnRow> Inspection Inspect(sqlite3* db, OnRow&& onRow) {
    Inspection result;
    {
        Statement check(db, "PRAGMA quick_check");
        int rc = check.PrepareResult();
        if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return {Classify(rc), Describe(db, rc)};
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!text || std::string_view(text) != "ok")
            return {Verdict::Corrupt, std::string("integrity check failed: ") + (text ? text : "?")};
    }
    int appId = 0, version = 0;
    if (!PragmaInt(db, "PRAGMA application_id", appId, result)) return result;
    if (appId != kApplicationId) return {Verdict::Corrupt, "not a Shoreline settings store"};
    if (!PragmaInt(db, "PRAGMA user_version", version, result)) return result;
    if (version > kSchemaVersion)
        return {Verdict::Newer,
                "written by a newer Shoreline (store version " + std::to_string(version) + ")"};
    if (version != kSchemaVersion && version != 1)
        return {Verdict::Corrupt, "unknown store version " + std::to_string(version)};
    result.version = version;
    const std::string_view expectedTable = version == 1 ? kCreateTableV1 : kCreateTable;
    {
        Statement schema(db, "SELECT sql FROM sqlite_schema WHERE name = 'settings' AND type = 'table'");
        int rc = schema.PrepareResult();
        if (rc == SQLITE_OK) rc = sqlite3_step(schema.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return {Classify(rc), Describe(db, rc)};
        auto sql =
            rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0)) : nullptr;
        if (!sql || std::string_view(sql) != expectedTable)
            return {Verdict::Corrupt, "unexpected table layout"};
    }
    Statement rows(db, version == 1 ? "SELECT 0, key, kind, value FROM settings"
                                    : "SELECT id, key, kind, value FROM settings");
    int rc = rows.PrepareResult();
    if (rc != SQLITE_OK) return {Classify(rc), Describe(db, rc)};
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.get();
        const sqlite3_int64 id = sqlite3_column_int64(s, 0);
        auto key = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        std::string_view keyView(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
        // Ids count up from the largest one in the file, so one near the top of the range is no store's.
        if (version != 1 && (id < 1 || id > (sqlite3_int64(1) << 53)))
            return {Verdict::Corrupt, "bad row id under key " + std::string(keyView)};
        int kind = sqlite3_column_int(s, 2);
        int valueType = sqlite3_column_type(s, 3);
        if (kind == 0 && valueType == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(s, 3);
            if (v < INT_MIN || v > INT_MAX)
                return {Verdict::Corrupt, "int out of range under key " + std::string(keyView)};
            onRow(id, keyView, SettingsStore::Type::Int, static_cast<int>(v), 0.f);
        } else if (kind == 1 && (valueType == SQLITE_FLOAT || valueType == SQLITE_NULL)) {
            // SQLite turns NaN into NULL; NULL under a float is how a NaN comes back.
            const double d = valueType == SQLITE_NULL ? 0.0 : sqlite3_column_double(s, 3);
            const double limit = std::numeric_limits<float>::max();
            if (std::isfinite(d) && std::fabs(d) > limit)
                Log::Warn(
                    fmt::format("Settings store: {} under key {} is beyond a float's range and reads as {}",
                                d, keyView, d > 0 ? limit : -limit));
            float v = valueType == SQLITE_NULL
                          ? std::nanf("")
                          : static_cast<float>(std::isfinite(d) ? std::clamp(d, -limit, limit) : d);
            onRow(id, keyView, SettingsStore::Type::Float, 0, v);
        } else {
            return {Verdict::Corrupt, "bad value under key " + std::string(keyView)};
        }
    }
    if (rc != SQLITE_DONE) return {Classify(rc), Describe(db, rc)};
    return result;
}

std::string FileUri(const std::filesystem::path& file, std::string_view query) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

// Checked before SQLite sees the file: opening a non-database can make SQLite reset the -wal beside it,
// and that WAL must be set aside as it was.
std::optional<std::string> HeaderProblem(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt; // unreadable is not damage; SQLite will report it
    char header[100] = {};
    in.read(header, sizeof header);
    std::streamsize got = in.gcount();
    if (got == 0) return "empty file";
    if (got < static_cast<std::streamsize>(sizeof header)) return "file too short to be a database";
    if (std::string_view(header, 16) != std::string_view("SQLite format 3\0", 16))
        return "not an SQLite database";
    return std::nullopt;
}

uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// SQLite ignores a WAL whose header does not check out, and with it every commit in it, without a word.
// This is that header check (magic, version, checksum), so the loss can at least be told and kept.
std::optional<std::string> WalHeaderProblem(const std::filesystem::path& wal) {
    std::ifstream in(wal, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char h[32] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const std::streamsize got = in.gcount();
    if (got == 0) return std::nullopt; // an empty WAL holds nothing
    if (got < 32) return "its header is cut short";
    const uint32_t magic = Big32(h);
    if (magic != 0x377f0682 && magic != 0x377f0683) return "its header is not a WAL header";
    if (Big32(h + 4) != 3007000) return "unknown WAL version";
    const bool bigEndian = magic & 1;
    uint32_t s1 = 0, s2 = 0;
    for (int i = 0; i < 24; i += 8) {
        auto word = [&](int at) {
            return bigEndian ? Big32(h + at)
                             : uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 |
                                   uint32_t(h[at + 3]) << 24;
        };
        s1 += word(i) + s2;
        s2 += word(i + 4) + s1;
    }
    if (s1 != Big32(h + 24) || s2 != Big32(h + 28)) return "its header checksum is wrong";
    return std::nullopt;
}

bool AnyCompanionExists(const std::filesystem::path& file) {
    std::error_code ec;
    for (std::string_view suffix : kCompanions) {
        std::filesystem::path p = file;
        p += suffix;
        if (std::filesystem::exists(p, ec)) return true;
    }
    return false;
}

// Version 1 to 2 in one transaction: a crash or a failure half way leaves the version 1 file as it was.
int UpgradeFromV1(sqlite3* db) {
    const std::string sql =
        "BEGIN IMMEDIATE; ALTER TABLE settings RENAME TO settings_v1; " + std::string(kCreateTable) +
        "; INSERT INTO settings(key, kind, value) SELECT key, kind, value FROM settings_v1 "
        "ORDER BY key; DROP TABLE settings_v1; PRAGMA user_version = " +
        std::to_string(kSchemaVersion) + "; COMMIT;";
    int rc = Exec(db, sql.c_str());
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    return rc;
}

// Copies the WAL back into the database on a thread of its own, through its own connection: a checkpoint
// ends in fsyncs, which would otherwise land on whichever frame's commit crossed the threshold. Commits
// do not depend on it (they are whole once in the WAL); it only keeps the WAL from growing.
class Checkpointer {
public:
    explicit Checkpointer(std::filesystem::path file) : m_file(std::move(file)) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // False when this cannot be done in the background; the caller then checkpoints itself.
    bool Request() {
        {
            std::lock_guard lock(m_mutex);
            if (m_failed) return false;
            m_requested = true;
        }
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
        m_wake.notify_one();
        return true;
    }

    // Runs `fn` while no background checkpoint is running (waiting for one to finish).
    template <typename Fn> void WhileIdle(Fn&& fn) {
        std::lock_guard running(m_running);
        fn();
    }

private:
    void Run() {
        sqlite3* conn = nullptr;
        int rc = sqlite3_open_v2(m_file.c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            Log::Warn(
                fmt::format("Settings store {}: no background checkpoints ({}); the game's thread does them",
                            m_file.string(), sqlite3_errstr(rc)));
            sqlite3_close_v2(conn);
            std::lock_guard lock(m_mutex);
            m_failed = true;
            return;
        }
        // A connection learns that the file is in WAL mode from its first read; until then a checkpoint
        // does nothing.
        Exec(conn, "PRAGMA schema_version");
        bool warned = false;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_requested || m_stop; });
                if (m_stop) break;
                m_requested = false;
            }
            // PASSIVE never waits for the game's connection; what it leaves is taken next time.
            {
                std::lock_guard running(m_running);
                rc = sqlite3_wal_checkpoint_v2(conn, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && !warned) {
                Log::Warn(fmt::format("Settings store {}: checkpoint failed: {}", m_file.string(),
                                      Describe(conn, rc)));
                warned = true;
            }
        }
        sqlite3_close_v2(conn);
    }

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::mutex m_running; // held by the background thread while it checkpoints
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
    bool m_failed = false;
    std::thread m_thread; // started by the first request: most stores never need one
};

} // namespace

struct SettingsStore::Db {
    sqlite3* conn = nullptr;
    std::unique_ptr<Checkpointer> checkpointer;
    std::unique_ptr<Statement> begin, commit, rollback, remove, clear;
    // upserts[k] writes 2^k rows; one statement per row would cost more than the rows themselves.
    std::array<std::unique_ptr<Statement>, kMaxRowsLog2 + 1> upserts;

    ~Db() {
        if (checkpointer) sqlite3_wal_hook(conn, nullptr, nullptr);
        checkpointer.reset(); // before the close, which checkpoints what is left and removes the WAL
        begin.reset(), commit.reset(), rollback.reset(), remove.reset(), clear.reset();
        for (auto& u : upserts)
            u.reset();
        sqlite3_close_v2(conn);
    }

    bool Prepare() {
        begin = std::make_unique<Statement>(conn, "BEGIN IMMEDIATE");
        commit = std::make_unique<Statement>(conn, "COMMIT");
        rollback = std::make_unique<Statement>(conn, "ROLLBACK");
        remove = std::make_unique<Statement>(conn, "DELETE FROM settings WHERE id = ?1");
        clear = std::make_unique<Statement>(conn, "DELETE FROM settings");
        for (auto* s : {begin.get(), commit.get(), rollback.get(), remove.get(), clear.get()})
            if (s->PrepareResult() != SQLITE_OK) return false;
        return true;
    }

    // Prepared on first use: most frames write a handful of rows and never need the large ones.
    Statement* Upsert(int log2Rows) {
        auto& stmt = upserts[static_cast<size_t>(log2Rows)];
        if (!stmt) {
            std::string sql = "INSERT INTO settings(id, key, kind, value) VALUES";
            for (int i = 0; i < (1 << log2Rows); ++i)
                sql += i ? ",(?,?,?,?)" : "(?,?,?,?)";
            // The id is the key's for good, so a conflict is only ever on the id: update in place.
            sql += " ON CONFLICT(id) DO UPDATE SET kind = excluded.kind, value = excluded.value";
            stmt = std::make_unique<Statement>(conn, sql);
        }
        if (stmt->PrepareResult() != SQLITE_OK) return nullptr;
        return stmt.get();
    }

    // Replaces SQLite's automatic checkpoint, which would run on this thread inside a commit.
    void CheckpointInTheBackground(const std::filesystem::path& file) {
        checkpointer = std::make_unique<Checkpointer>(file);
        sqlite3_wal_hook(
            conn,
            [](void* arg, sqlite3* db, const char*, int frames) {
                auto* self = static_cast<Db*>(arg);
                if (frames < kCheckpointFrames) return SQLITE_OK;
                // Commits coming faster than background checkpoints finish keep the WAL from ever being
                // restarted; far past the threshold this thread does a whole one between two commits,
                // as SQLite itself would have done at the threshold.
                const bool inBackground = self->checkpointer->Request();
                if (!inBackground || frames >= 4 * kCheckpointFrames)
                    self->checkpointer->WhileIdle([db] {
                        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                    });
                return SQLITE_OK;
            },
            this);
    }

    // Steps a statement that returns no rows and resets it for the next use.
    int Run(Statement& stmt) {
        int rc = sqlite3_step(stmt.get());
        sqlite3_reset(stmt.get()); // bindings stay: every use binds all of them again
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {
    std::error_code ec;
    bool existed = std::filesystem::exists(m_file, ec);
    std::string error;
    if (!existed && AnyCompanionExists(m_file)) {
        // A WAL without its database cannot be trusted to belong to the next file of that name.
        StoreFiles::MoveAside(m_file, kCompanions, error);
        Log::Error(
            fmt::format("Settings store {}: leftover journal files without their database were moved aside{}",
                        m_file.string(), error.empty() ? "" : " (" + error + ")"));
    }

    // A link in the data dir could point the store anywhere: it is refused, never followed.
    const bool isLink = std::filesystem::is_symlink(std::filesystem::symlink_status(m_file, ec));
    if (!isLink && existed) {
        if (std::filesystem::file_size(m_file, ec) == 0 && !ec && !AnyCompanionExists(m_file)) {
            // Nothing else leaves an empty file with no journal: a first start that was cut short.
            Log::Info(
                fmt::format("Settings store {} is empty (a first start was cut short); a new one is made",
                            m_file.string()));
            std::filesystem::remove(m_file, ec);
            existed = false;
        }
    }
    if (!isLink && existed && !HeaderProblem(m_file)) { // a bad main file is set aside with its WAL anyway
        std::filesystem::path wal = m_file;
        wal += "-wal";
        if (auto problem = WalHeaderProblem(wal)) {
            std::filesystem::path copy = wal;
            copy += ".corrupt-" + StoreFiles::Timestamp();
            std::filesystem::copy_file(wal, copy, std::filesystem::copy_options::skip_existing, ec);
            Log::Error(fmt::format(
                "Settings store {}: its WAL is damaged ({}); SQLite drops the commits in it. A copy "
                "was kept as {}",
                m_file.string(), *problem, ec ? "(none: " + ec.message() + ")" : copy.string()));
        }
    }

    auto openFile = [this](Inspection& result, const std::filesystem::path& path, int create) {
        auto db = std::make_unique<Db>();
        int rc = sqlite3_open_v2(path.c_str(), &db->conn,
                                 SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOFOLLOW |
                                     SQLITE_OPEN_NOMUTEX, // the main thread's alone
                                 nullptr);
        if (rc != SQLITE_OK) {
            result = {Verdict::Failed, sqlite3_errstr(rc)};
            return std::unique_ptr<Db>();
        }
        sqlite3_busy_timeout(db->conn, 2000);
        return db;
    };
    // A new store is built complete under another name and renamed into place, so a crash during the
    // first start leaves either no store or a whole empty one, never a file that looks damaged.
    auto createFile = [&](Inspection& result) {
        std::filesystem::path fresh = m_file;
        fresh += ".new";
        std::filesystem::remove(fresh, ec); // a cut-short earlier try: ours, never player data
        for (std::string_view suffix : kCompanions) {
            std::filesystem::path p = fresh;
            p += suffix;
            std::filesystem::remove(p, ec);
        }
        {
            std::unique_ptr<Db> made = openFile(result, fresh, SQLITE_OPEN_CREATE);
            if (!made) return std::unique_ptr<Db>();
            std::string create = "BEGIN; " + std::string(kCreateTable) +
                                 "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                                 "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;" +
                                 " PRAGMA journal_mode = WAL;";
            if (int rc = Exec(made->conn, create.c_str()); rc != SQLITE_OK) {
                result = {Verdict::Failed, "cannot create it: " + Describe(made->conn, rc)};
                return std::unique_ptr<Db>();
            }
        } // closed: the WAL is folded in and removed, the file is whole
        if (::rename(fresh.c_str(), m_file.c_str()) != 0) {
            result = {Verdict::Failed,
                      std::string("cannot rename the new store into place: ") + std::strerror(errno)};
            return std::unique_ptr<Db>();
        }
        std::string syncError;
        StoreFiles::SyncDirectory(m_file.parent_path(), syncError);
        return openFile(result, m_file, 0);
    };

    auto load = [this](int64_t id, std::string_view key, Type type, int i, float f) {
        Slot slot;
        slot.value = slot.committed = Value{type, i, f};
        slot.id = id;
        slot.onDisk = id != 0;
        m_cache.emplace(std::string(key), slot);
        m_nextId = std::max(m_nextId, id + 1);
    };
    std::unique_ptr<Db> db;
    Inspection inspection;
    bool keepValues = false; // read from a file that cannot be written: the session still gets them
    bool onFile = true;
    if (existed) {
        if (auto problem = HeaderProblem(m_file)) {
            inspection = {Verdict::Corrupt, *problem};
        } else if ((db = openFile(inspection, m_file, 0))) {
            inspection = Inspect(db->conn, load);
            if (inspection.verdict == Verdict::Ok && inspection.version == 1) {
                if (int rc = UpgradeFromV1(db->conn); rc == SQLITE_OK) {
                    m_cache.clear();
                    inspection = Inspect(db->conn, load);
                    Log::Info(fmt::format("Settings store {}: upgraded to version {}", m_file.string(),
                                          kSchemaVersion));
                } else {
                    inspection = {Verdict::Failed, "cannot upgrade it: " + Describe(db->conn, rc)};
                    keepValues = true;
                }
            }
        }
        if (inspection.verdict != Verdict::Ok) {
            if (!keepValues) m_cache.clear();
            db.reset(); // closed before anything is renamed
        }
        if (inspection.verdict == Verdict::Corrupt || inspection.verdict == Verdict::Newer) {
            m_movedAside = StoreFiles::MoveAside(m_file, kCompanions, error);
            if (m_movedAside.empty()) {
                inspection = {Verdict::Failed, inspection.reason + "; could not move it aside: " + error};
            } else {
                Log::Error(
                    fmt::format("Settings store {} is unreadable ({}); it was moved to {} and the settings "
                                "start from defaults",
                                m_file.string(), inspection.reason, m_movedAside.string()));
                existed = false;
                inspection = {};
            }
        }
    }
    if (isLink) inspection = {Verdict::Failed, "it is a symbolic link"};
    if (inspection.verdict == Verdict::Ok && !db)
        db = existed ? openFile(inspection, m_file, 0) : createFile(inspection);
    if (inspection.verdict != Verdict::Ok) {
        // The game still runs with working settings; only the file is off limits.
        Log::Error(fmt::format(
            "Settings store {}: cannot use it ({}); it is left untouched and settings will not be kept",
            m_file.string(), inspection.reason));
        db = std::make_unique<Db>();
        sqlite3_open_v2(":memory:", &db->conn, SQLITE_OPEN_READWRITE, nullptr);
        existed = false;
        onFile = false;
        for (auto& [key, slot] : m_cache) {
            slot.onDisk = false; // rows of no file now
            if (!slot.id) slot.id = m_nextId++;
        }
        m_problem = inspection.reason;
    }

    if (!onFile) {
        // The in-memory stand-in needs its table.
        std::string create = "BEGIN; " + std::string(kCreateTable) +
                             "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
        if (int rc = Exec(db->conn, create.c_str()); rc != SQLITE_OK)
            Log::Error(
                fmt::format("Settings store {}: cannot create: {}", m_file.string(), Describe(db->conn, rc)));
    }
    // WAL lets `save show` read while the game writes. synchronous=NORMAL: a commit is a write() into
    // the WAL, so once COMMIT returns the data is with the kernel and survives the process being killed;
    // only an OS crash or power cut can lose the last commits (never the file's consistency). FULL
    // would add an fsync to every frame's commit for that case alone; checkpoints and close still fsync.
    Exec(db->conn, "PRAGMA journal_mode = WAL");
    Exec(db->conn, "PRAGMA synchronous = NORMAL");
    if (onFile) db->CheckpointInTheBackground(m_file);
    if (!db->Prepare())
        Log::Error(fmt::format("Settings store {}: cannot prepare statements: {}", m_file.string(),
                               sqlite3_errmsg(db->conn)));
    m_db = std::move(db);
}

SettingsStore::~SettingsStore() {
    Commit();
    if (s_instance == this) s_instance = nullptr;
}

bool SettingsStore::Value::operator==(const Value& other) const {
    if (type != other.type) return false;
    return type == Type::Int
               ? intValue == other.intValue
               : std::bit_cast<uint32_t>(floatValue) == std::bit_cast<uint32_t>(other.floatValue);
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = m_cache.find(key);
    if (it == m_cache.end() || !it->second.present || it->second.value.type != Type::Int) return defaultValue;
    return it->second.value.intValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = m_cache.find(key);
    if (it == m_cache.end() || !it->second.present || it->second.value.type != Type::Float)
        return defaultValue;
    return it->second.value.floatValue;
}

bool SettingsStore::HasKey(std::string_view key) const {
    auto it = m_cache.find(key);
    return it != m_cache.end() && it->second.present;
}

SettingsStore::Slot& SettingsStore::Touch(std::string_view key) {
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        it = m_cache.emplace(std::string(key), Slot{}).first;
        it->second.id = m_nextId++;
    }
    if (!it->second.dirty) {
        it->second.dirty = true;
        m_dirty.push_back(&*it);
    }
    return it->second;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Slot& slot = Touch(key);
    slot.value = {Type::Int, value, 0.f};
    slot.present = true;
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    Slot& slot = Touch(key);
    slot.value = {Type::Float, 0, value};
    slot.present = true;
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = m_cache.find(key);
    if (it == m_cache.end() || !it->second.present) return;
    Touch(key).present = false;
}

void SettingsStore::DeleteAll() {
    m_cache.clear();
    m_dirty.clear();
    m_clearPending = true;
}

void SettingsStore::EndFrame() { Commit(); }

void SettingsStore::Save() { Commit(); }

// A frame's writes wait in the cache and go to disk as one transaction, so however many writes a
// frame makes, it pays for one commit, and a failed commit keeps them for the next try. A key set back
// to the value the file already holds is not written at all.
void SettingsStore::Commit() {
    if ((!m_clearPending && m_dirty.empty()) || s_writesFrozen) return;
    m_writes.clear();
    m_removals.clear();
    for (Cache::value_type* entry : m_dirty) {
        const Slot& slot = entry->second;
        if (slot.present && !(slot.onDisk && slot.value == slot.committed))
            m_writes.push_back(entry);
        else if (!slot.present && slot.onDisk)
            m_removals.push_back(entry);
    }
    int rc = SQLITE_OK;
    if (m_clearPending || !m_writes.empty() || !m_removals.empty()) {
        Db& db = *m_db;
        rc = db.Run(*db.begin);
        if (rc == SQLITE_OK && m_clearPending) rc = db.Run(*db.clear);
        for (auto it = m_removals.begin(); rc == SQLITE_OK && it != m_removals.end(); ++it) {
            sqlite3_bind_int64(db.remove->get(), 1, (*it)->second.id);
            rc = db.Run(*db.remove);
        }
        for (size_t done = 0; rc == SQLITE_OK && done < m_writes.size();) {
            int log2Rows = kMaxRowsLog2;
            while ((size_t(1) << log2Rows) > m_writes.size() - done)
                --log2Rows;
            Statement* stmt = db.Upsert(log2Rows);
            if (!stmt) {
                rc = SQLITE_ERROR;
                break;
            }
            sqlite3_stmt* s = stmt->get();
            for (int row = 0; row < (1 << log2Rows); ++row, ++done) {
                const std::string& key = m_writes[done]->first;
                const Value& value = m_writes[done]->second.value;
                const int param = 4 * row;
                sqlite3_bind_int64(s, param + 1, m_writes[done]->second.id);
                sqlite3_bind_text(s, param + 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                sqlite3_bind_int(s, param + 3, value.type == Type::Int ? 0 : 1);
                if (value.type == Type::Int)
                    sqlite3_bind_int(s, param + 4, value.intValue);
                else if (std::isnan(value.floatValue))
                    sqlite3_bind_null(s, param + 4);
                else
                    sqlite3_bind_double(s, param + 4, value.floatValue);
            }
            rc = db.Run(*stmt);
        }
        if (rc == SQLITE_OK) rc = db.Run(*db.commit);
    }
    if (rc != SQLITE_OK) {
        Db& db = *m_db;
        std::string why = Describe(db.conn, rc);
        if (!sqlite3_get_autocommit(db.conn)) db.Run(*db.rollback);
        if (!m_commitFailing)
            Log::Error(fmt::format("Settings store {}: cannot save ({}); will retry", m_file.string(), why));
        m_commitFailing = true;
        return;
    }
    if (m_commitFailing) Log::Info(fmt::format("Settings store {}: saving works again", m_file.string()));
    m_commitFailing = false;
    m_clearPending = false;
    for (Cache::value_type* entry : m_dirty) {
        Slot& slot = entry->second;
        if (slot.present) {
            slot.dirty = false;
            slot.onDisk = true;
            slot.committed = slot.value;
        } else {
            m_cache.erase(m_cache.find(entry->first));
        }
    }
    m_dirty.clear();
}

std::vector<SettingsStore::Entry> SettingsStore::Entries() const {
    std::vector<Entry> entries;
    for (const auto& [key, slot] : m_cache)
        if (slot.present)
            entries.push_back({key, slot.value.type, slot.value.intValue, slot.value.floatValue});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

std::optional<std::vector<SettingsStore::Entry>> SettingsStore::ReadEntries(const std::filesystem::path& file,
                                                                            std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "no such file";
        return std::nullopt;
    }
    std::filesystem::path wal = file;
    wal += "-wal";
    // With no WAL there is nothing uncheckpointed to read, and immutable mode opens no -wal/-shm of its
    // own; with one, a plain read-only open is needed to see its commits.
    std::string uri = FileUri(file, std::filesystem::exists(wal, ec) ? "mode=ro" : "mode=ro&immutable=1");
    sqlite3* conn = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &conn,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(conn, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        error = sqlite3_errstr(rc);
        return std::nullopt;
    }
    std::vector<Entry> entries;
    Inspection inspection = Inspect(conn, [&](int64_t, std::string_view key, Type type, int i, float f) {
        entries.push_back({std::string(key), type, i, f});
    });
    if (inspection.verdict != Verdict::Ok) {
        error = inspection.reason;
        return std::nullopt;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

} // namespace shoreline
