#include "engine/prefs/pref_store.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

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

// The store's one table. `value` has no declared type, so SQLite keeps each value exactly as
// bound; `kind` says which setter wrote it. sqlite_master keeps "CREATE TABLE " and this.
constexpr const char* kTable = "prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

// Runs PRAGMA integrity_check, which reads every page and checks every index against its table,
// so damage deep inside the file (a broken key index included) shows up now rather than as
// failed reads and writes later.
std::optional<Failure> checkPages(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr);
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

// A file that holds the table in any other form (no unique key, other columns, a CHECK, a
// trigger on it) would take writes it cannot keep or refuse them for ever. The whole schema is
// held to the store's one table and its key index: what the rows of sqlite_master name (their
// tbl_name may be a blob or written in other letters) is no sure guide to what they act on.
std::optional<Failure> checkForm(sqlite3* db) {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &q, nullptr);
    std::optional<Failure> failure;
    while (rc == SQLITE_OK && !failure && (rc = sqlite3_step(q)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        auto text = [q](int column) {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(q, column));
            return std::string(t ? t : "");
        };
        const std::string type = text(0), name = text(1), sql = text(2);
        const bool ours = (type == "table" && sql == std::string("CREATE TABLE ") + kTable) ||
                          (type == "index" && name == "sqlite_autoindex_prefs_1" && sql.empty());
        if (!ours) failure = Failure{SQLITE_FORMAT, "its " + type + " " + name + " is not in the store's form"};
    }
    if (!failure && rc != SQLITE_DONE) failure = Failure{rc, sqlite3_errmsg(db)};
    sqlite3_finalize(q);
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
        auto failure = checkPages(conn.db);
        if (!failure) failure = checkForm(conn.db);
        if (failure) {
            conn.close();
            return failure;
        }
    }
    rc = sqlite3_exec(conn.db, (std::string("CREATE TABLE IF NOT EXISTS ") + kTable).c_str(), nullptr, nullptr,
                      nullptr);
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

// One stored value as it was read from a file that is being replaced.
struct SalvagedRow {
    std::string key;
    int kind = 0;
    bool text = false;
    sqlite3_int64 number = 0;
    std::string bytes;
};

// Every row of `path`'s table that can still be read with the columns the store uses, the newest
// of each key last (rows follow their insertion). Reading stops at the first damaged page.
std::vector<SalvagedRow> salvageRows(const std::string& path) {
    std::vector<SalvagedRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* q = nullptr;
    // NOT INDEXED: the table itself, whatever became of its key index.
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid", -1, &q, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW) {
            if (sqlite3_column_type(q, 0) != SQLITE_TEXT) continue;
            SalvagedRow r;
            r.key = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            r.kind = sqlite3_column_int(q, 1);
            const int type = sqlite3_column_type(q, 2);
            if (type == SQLITE_INTEGER) {
                r.number = sqlite3_column_int64(q, 2);
            } else if (type == SQLITE_TEXT) {
                r.text = true;
                auto t = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
                r.bytes.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q, 2)));
            } else {
                continue;
            }
            rows.push_back(std::move(r));
        }
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return rows;
}

// Writes salvaged rows into a fresh store's table in one transaction; returns how many keys it
// kept (a later row of a key replaces an earlier one).
size_t restoreRows(sqlite3* db, sqlite3_stmt* upsert, const std::vector<SalvagedRow>& rows) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const SalvagedRow& r : rows) {
        sqlite3_bind_text(upsert, 1, r.key.c_str(), static_cast<int>(r.key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, r.kind);
        if (r.text)
            sqlite3_bind_text(upsert, 3, r.bytes.c_str(), static_cast<int>(r.bytes.size()), SQLITE_STATIC);
        else
            sqlite3_bind_int64(upsert, 3, r.number);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* count = nullptr;
    size_t kept = 0;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        kept = static_cast<size_t>(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    return kept;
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

// What keeps a blameless file (fileIsBlameless) from being used, as the player hears it.
PrefStore::Fallback fallbackFor(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return PrefStore::Fallback::FileInUse;
    case SQLITE_FULL: return PrefStore::Fallback::DiskFull;
    default: return PrefStore::Fallback::FileUnusable;
    }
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
    auto inMemoryFor = [](Fallback why) {
        auto store = openMemory();
        store->fallback_ = why;
        return store;
    };
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        logKeepingInMemory(path, "could not be opened (cannot create " + parent.string() + ": " +
                                     ec.message() + ")");
        return inMemoryFor(Fallback::FolderUnusable);
    }

    Connection conn;
    auto failure = connect(path, true, conn);
    if (!failure) return adopt(conn);

    if (fileIsBlameless(failure->code) || !fileExists(path)) {
        logKeepingInMemory(path, "could not be opened (" + failure->message + ")");
        return inMemoryFor(fallbackFor(failure->code));
    }
    const std::string unreadable = "could not be read (" + failure->message + ")";
    const std::vector<SalvagedRow> salvaged = salvageRows(path);
    auto [aside, moveError] = moveAside(path);
    if (moveError) {
        logKeepingInMemory(path, unreadable + " nor moved aside (" + moveError.message() + ")");
        return inMemoryFor(Fallback::NotReplaced);
    }
    if (auto fresh = connect(path, true, conn)) {
        logKeepingInMemory(path, unreadable + "; moved it to " + aside +
                                     ", but a new one could not be created (" + fresh->message +
                                     ")");
        return inMemoryFor(Fallback::NotReplaced);
    }
    const size_t kept = restoreRows(conn.db, conn.upsert, salvaged);
    logLine("Preference store " + path + " " + unreadable + "; moved it to " + aside + " and started a new one" +
            (kept > 0 ? " with the " + std::to_string(kept) + " values it could still read" : ""));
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

void PrefStore::setInt(std::string_view key, int value) { write(key, Kind::Int, {false, value, {}}); }

void PrefStore::setFloat(std::string_view key, float value) {
    // Stored as its bit pattern, which keeps every float exact; SQLite would turn NaN into NULL.
    write(key, Kind::Float, {false, std::bit_cast<std::uint32_t>(value), {}});
}

void PrefStore::setString(std::string_view key, std::string_view value) { write(key, Kind::String, {true, 0, value}); }

std::vector<PrefStore::Entry> PrefStore::entries() const {
    std::vector<Entry> out;
    sqlite3_stmt* q = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &q, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(q) == SQLITE_ROW) {
        Entry e;
        e.key = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        switch (static_cast<Kind>(sqlite3_column_int(q, 1))) {
        case Kind::Int:
            e.type = Entry::Type::Int;
            e.intValue = sqlite3_column_int(q, 2);
            break;
        case Kind::Float:
            e.type = Entry::Type::Float;
            e.floatValue = std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(q, 2)));
            break;
        case Kind::String: {
            e.type = Entry::Type::String;
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
            e.text.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q, 2)));
            break;
        }
        default:
            continue;
        }
        out.push_back(std::move(e));
    }
    sqlite3_finalize(q);
    return out;
}

void PrefStore::write(const Entry& entry) {
    switch (entry.type) {
    case Entry::Type::Int: setInt(entry.key, entry.intValue); break;
    case Entry::Type::Float: setFloat(entry.key, entry.floatValue); break;
    case Entry::Type::String: setString(entry.key, entry.text); break;
    }
}

PrefStore::Transaction::Transaction(PrefStore& store) : store_(store) {
    if (store_.transactionDepth_++ == 0 && store_.db_ &&
        sqlite3_exec(store_.db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        logLine(std::string("Preference store could not begin a transaction (") + sqlite3_errmsg(store_.db_) + ")");
}

PrefStore::Transaction::~Transaction() {
    if (--store_.transactionDepth_ > 0 || !store_.db_ || sqlite3_get_autocommit(store_.db_)) return;
    if (sqlite3_exec(store_.db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logLine(std::string("Preference store could not commit (") + sqlite3_errmsg(store_.db_) + ")");
        sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool PrefStore::tryWrite(std::string_view key, Kind kind, const Value& value) {
    bindText(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    if (value.text)
        bindText(upsert_, 3, value.bytes);
    else
        sqlite3_bind_int64(upsert_, 3, value.number);
    const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return done;
}

void PrefStore::write(std::string_view key, Kind kind, const Value& value) {
    if (!upsert_ || tryWrite(key, kind, value)) return;
    const std::string first = sqlite3_errmsg(db_);
    // Once more on the file opened afresh (a passing fault, a connection gone bad).
    if (!inMemory()) {
        Connection conn;
        if (!connect(path_, true, conn)) {
            adoptConnection(conn.db, conn.select, conn.upsert);
            if (tryWrite(key, kind, value)) return;
        }
    }
    // Then what the store holds goes on in memory, so nothing more is lost in this run.
    logLine("Preference store " + (inMemory() ? std::string("in memory") : path_) + " could not write " +
            std::string(key) + " (" + first + ")" +
            (inMemory() ? "" : "; keeping preferences in memory for this run"));
    if (inMemory()) return;
    const std::vector<SalvagedRow> rows = salvageRows(path_);
    Connection conn;
    if (connect(":memory:", false, conn)) return;
    restoreRows(conn.db, conn.upsert, rows);
    adoptConnection(conn.db, conn.select, conn.upsert);
    path_.clear();
    fallback_ = Fallback::WriteRefused;
    tryWrite(key, kind, value);
}

void PrefStore::adoptConnection(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert) {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
    db_ = db;
    select_ = select;
    upsert_ = upsert;
}

} // namespace hw
