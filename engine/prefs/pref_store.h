#pragma once
// The game's persistent key/value store: ints, floats and strings in one SQLite table.
// Each key holds one value of one type; writing a key with another type replaces it. Every write
// is its own transaction, so a killed process loses nothing that a setter already returned from.
// Nothing here throws or crashes. A file that is damaged, not a database or holds the table in
// another form is moved aside and replaced by a new store holding every value that could still be
// read from it; a file that is busy, protected, unreadable or on a full disk is left alone and the
// store keeps its values in memory for the run, as it does when a write fails twice during a run.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hw {

class PrefStore {
public:
    // Opens or creates the store at `path`, creating missing parent folders. Never returns null.
    static std::unique_ptr<PrefStore> openFile(const std::string& path);
    // A store that lives only as long as the object. Never returns null.
    static std::unique_ptr<PrefStore> openMemory();

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    bool hasKey(std::string_view key) const;

    // Each getter returns `def` when the key is absent or holds another type.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // One stored value with its type, for copying a store (a recorded run keeps the store it
    // started from, and its replay starts from a copy).
    struct Entry {
        enum class Type { Int, Float, String } type = Type::Int;
        std::string key;
        int intValue = 0;
        float floatValue = 0.f;
        std::string text;
    };
    // Every stored value, in key order.
    std::vector<Entry> entries() const;
    // Writes each entry as its setter would.
    void write(const Entry& entry);

    // Writes made while a Transaction lives are kept together: a killed process keeps all of
    // them or none. Transactions nest; the outermost one commits when it ends.
    class Transaction {
    public:
        explicit Transaction(PrefStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        PrefStore& store_;
    };

    // True when the values go to no file (openMemory, or openFile had to fall back).
    bool inMemory() const { return path_.empty(); }

    // Why a store meant for a file keeps its values in memory, so the player can be told.
    enum class Fallback {
        None,            // on its file, or in memory by choice (openMemory)
        FolderUnusable,  // the folder of the file cannot be made
        FileUnusable,    // the file is protected, unreadable or not a file
        FileInUse,       // another program holds the file
        DiskFull,
        NotReplaced,     // a damaged file could not be moved aside or replaced
        WriteRefused,    // the file refused a write during the run, twice
    };
    Fallback fallback() const { return fallback_; }
    // The file behind the store; empty when in memory.
    const std::string& path() const { return path_; }

private:
    // Takes ownership of the connection and its two statements; all three are null when not even
    // an in-memory database could be made, and the store then reads defaults and drops writes.
    PrefStore(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, std::string path);

    enum class Kind : int { Int = 1, Float = 2, String = 3 };
    class Lookup;

    struct Value {
        bool text = false;
        std::int64_t number = 0;
        std::string_view bytes;
    };
    // Writes one value. A write that fails is tried once more on the file opened afresh; failing
    // again, the store goes on in memory with every value it can still read (one log line).
    void write(std::string_view key, Kind kind, const Value& value);
    bool tryWrite(std::string_view key, Kind kind, const Value& value);
    // Takes over a connection and its two statements, closing the ones held.
    void adoptConnection(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert);

    Fallback fallback_ = Fallback::None;
    int transactionDepth_ = 0;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
};

} // namespace hw
