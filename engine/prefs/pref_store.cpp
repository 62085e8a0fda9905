#include "engine/prefs/pref_store.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace hw {

namespace {

namespace fs = std::filesystem;

// The SQLite sidecar files of a store in WAL mode. They belong to the main file: a stale
// write-ahead log next to a new database would be replayed into it.
constexpr const char* kSidecars[] = {"-wal", "-shm"};

struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;

    void close() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close(db);
        *this = {};
    }
};

struct Failure {
    int code = SQLITE_OK;
    std::string message;
};

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Runs PRAGMA quick_check, which reads every page, so damage deep inside the file shows up now
// rather than as failed reads later.
std::optional<Failure> checkPages(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    std::optional<Failure> failure;
    if (rc == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        std::string verdict = text ? text : "";
        if (verdict != "ok") failure = Failure{SQLITE_CORRUPT, verdict};
    } else {
        failure = Failure{rc, sqlite3_errmsg(db)};
    }
    sqlite3_finalize(check);
    return failure;
}

// Opens `name` (a file path, or ":memory:") and readies the table and statements. On failure
// the connection is left closed.
std::optional<Failure> connect(const std::string& name, bool isFile, Connection& conn) {
    int rc = sqlite3_open_v2(name.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    auto fail = [&]() -> std::optional<Failure> {
        Failure failure{rc, conn.db ? sqlite3_errmsg(conn.db) : sqlite3_errstr(rc)};
        conn.close();
        return failure;
    };
    if (rc != SQLITE_OK) return fail();
    if (isFile) {
        // A second copy of the game may hold the file for a moment.
        sqlite3_busy_timeout(conn.db, 2000);
        // Closing would otherwise fold the write-ahead log into a file that fails the checks
        // below; that file and its log are to be moved aside as they were found.
        sqlite3_db_config(conn.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (auto failure = checkPages(conn.db)) {
            conn.close();
            return failure;
        }
    }
    // `value` has no declared type, so SQLite keeps each value exactly as bound; `kind` says
    // which setter wrote it.
    rc = sqlite3_exec(conn.db,
                      "CREATE TABLE IF NOT EXISTS prefs ("
                      "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                      nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(conn.db, "SELECT kind, value FROM prefs WHERE key = ?1", -1,
                                &conn.select, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(
            conn.db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1,
            &conn.upsert, nullptr);
    // Switched only once the file proved to be ours, so a foreign file is moved aside unchanged.
    if (rc == SQLITE_OK && isFile)
        rc = sqlite3_exec(conn.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                          nullptr, nullptr);
    if (rc != SQLITE_OK) return fail();
    if (isFile) sqlite3_db_config(conn.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return std::nullopt;
}

// Failures that say nothing about the file's contents: it is busy, protected, cannot be opened or
// read from the disk, the disk is full or the machine is short of memory. Such a file is left
// where it is; only a file that is not a database, is damaged or holds tables of another form is
// moved aside.
bool fileIsBlameless(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return true;
    default:
        return false;
    }
}

// Renames `path` (and its sidecars) to the first free "<path>.damaged-<n>". Returns the new
// name, or the reason it could not be moved.
std::pair<std::string, std::error_code> moveAside(const std::string& path) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        bool taken = fileExists(aside);
        for (const char* sidecar : kSidecars) taken = taken || fileExists(aside + sidecar);
        if (!taken) break;
    }
    std::error_code ec;
    fs::rename(path, aside, ec);
    for (const char* sidecar : kSidecars) {
        if (!ec && fileExists(path + sidecar)) fs::rename(path + sidecar, aside + sidecar, ec);
    }
    return {aside, ec};
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A null pointer would bind SQL NULL rather than the empty string.
    sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

void logKeepingInMemory(const std::string& path, const std::string& what) {
    logLine("Preference store " + path + " " + what +
            "; keeping preferences in memory for this run");
}

} // namespace

class PrefStore::Lookup {
public:
    Lookup(const PrefStore& store, std::string_view key) : stmt_(store.select_) {
        if (!stmt_) return;
        bindText(stmt_, 1, key);
        int rc = sqlite3_step(stmt_);
        found_ = rc == SQLITE_ROW;
        if (!found_ && rc != SQLITE_DONE)
            logLine("Preference store could not read " + std::string(key) + " (" +
                    sqlite3_errmsg(store.db_) + ")");
    }
    ~Lookup() {
        if (stmt_) sqlite3_reset(stmt_);
    }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    bool found() const { return found_; }
    bool holds(Kind kind) const {
        return found_ && sqlite3_column_int(stmt_, 0) == static_cast<int>(kind);
    }
    sqlite3_stmt* row() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
    bool found_ = false;
};

PrefStore::PrefStore(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert,
                     std::string path)
    : db_(db), select_(select), upsert_(upsert), path_(std::move(path)) {}

PrefStore::~PrefStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

std::unique_ptr<PrefStore> PrefStore::openMemory() {
    Connection conn;
    if (auto failure = connect(":memory:", false, conn))
        logLine("Preference store could not be created even in memory (" + failure->message +
                "); preferences will not be kept");
    return std::unique_ptr<PrefStore>(new PrefStore(conn.db, conn.select, conn.upsert, {}));
}

std::unique_ptr<PrefStore> PrefStore::openFile(const std::string& path) {
    auto adopt = [&path](const Connection& conn) {
        return std::unique_ptr<PrefStore>(new PrefStore(conn.db, conn.select, conn.upsert, path));
    };
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        logKeepingInMemory(path, "could not be opened (cannot create " + parent.string() + ": " +
                                     ec.message() + ")");
        return openMemory();
    }

    Connection conn;
    auto failure = connect(path, true, conn);
    if (!failure) return adopt(conn);

    if (fileIsBlameless(failure->code) || !fileExists(path)) {
        logKeepingInMemory(path, "could not be opened (" + failure->message + ")");
        return openMemory();
    }
    const std::string unreadable = "could not be read (" + failure->message + ")";
    auto [aside, moveError] = moveAside(path);
    if (moveError) {
        logKeepingInMemory(path, unreadable + " nor moved aside (" + moveError.message() + ")");
        return openMemory();
    }
    if (auto fresh = connect(path, true, conn)) {
        logKeepingInMemory(path, unreadable + "; moved it to " + aside +
                                     ", but a new one could not be created (" + fresh->message +
                                     ")");
        return openMemory();
    }
    logLine("Preference store " + path + " " + unreadable + "; moved it to " + aside +
            " and started a new one");
    return adopt(conn);
}

bool PrefStore::hasKey(std::string_view key) const { return Lookup(*this, key).found(); }

int PrefStore::getInt(std::string_view key, int def) const {
    Lookup lookup(*this, key);
    return lookup.holds(Kind::Int) ? sqlite3_column_int(lookup.row(), 1) : def;
}

float PrefStore::getFloat(std::string_view key, float def) const {
    Lookup lookup(*this, key);
    if (!lookup.holds(Kind::Float)) return def;
    return std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(lookup.row(), 1)));
}

std::string PrefStore::getString(std::string_view key, std::string_view def) const {
    Lookup lookup(*this, key);
    if (!lookup.holds(Kind::String)) return std::string(def);
    // column_text before column_bytes, so the length is that of the text form.
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(lookup.row(), 1));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(lookup.row(), 1)))
                : std::string();
}

void PrefStore::setInt(std::string_view key, int value) {
    if (!upsert_) return;
    sqlite3_bind_int(upsert_, 3, value);
    commit(key, Kind::Int);
}

void PrefStore::setFloat(std::string_view key, float value) {
    if (!upsert_) return;
    // Stored as its bit pattern, which keeps every float exact; SQLite would turn NaN into NULL.
    sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(value));
    commit(key, Kind::Float);
}

void PrefStore::setString(std::string_view key, std::string_view value) {
    if (!upsert_) return;
    bindText(upsert_, 3, value);
    commit(key, Kind::String);
}

void PrefStore::commit(std::string_view key, Kind kind) {
    bindText(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        logLine("Preference store could not write " + std::string(key) + " (" +
                sqlite3_errmsg(db_) + ")");
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

} // namespace hw
