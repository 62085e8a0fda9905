/*
 * Checks PrefStore in memory and against real SQLite files: types, exact values, damaged or
 * unusable files, refused writes and killed writers. The file tests prepare a path in a temporary
 * folder and open it with openFile; several then reopen it to see what reached the disk. Three
 * outcomes are told apart: a damaged file is moved aside and replaced, a place or file that cannot
 * be opened is left alone with the store in memory, and a write refused later moves the running
 * store into memory. LogCapture holds each of these to one log line.
 */
#include "engine/prefs/pref_store.h"

#include "engine/core/log.h"
#include "tests/engine/prefs/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <set>

namespace hw {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;

// One type of value: how to write it, and what each getter must then give. The getters of the
// other two types must give the defaults passed to them.
struct Kind {
    const char* name;
    std::function<void(PrefStore&)> write;
    int asInt;
    float asFloat;
    std::string asString;
};

// Each key holds the last value written to it, whatever type the earlier value had; reading it
// as another type gives the caller's default.
TEST(PrefStoreTypes, LastWriteDecidesTheTypeOfAKey) {
    const Kind kinds[] = {
        {"int", [](PrefStore& s) { s.setInt("k", 42); }, 42, -1.f, "none"},
        {"float", [](PrefStore& s) { s.setFloat("k", 2.5f); }, -1, 2.5f, "none"},
        {"string", [](PrefStore& s) { s.setString("k", "42"); }, -1, -1.f, "42"},
    };
    for (const Kind& earlier : kinds) {
        for (const Kind& later : kinds) {
            SCOPED_TRACE(std::string(earlier.name) + " then " + later.name);
            auto store = PrefStore::openMemory();
            earlier.write(*store);
            later.write(*store);
            EXPECT_TRUE(store->hasKey("k"));
            EXPECT_EQ(store->getInt("k", -1), later.asInt);
            EXPECT_EQ(store->getFloat("k", -1.f), later.asFloat);
            EXPECT_EQ(store->getString("k", "none"), later.asString);
        }
    }
}

TEST(PrefStoreTypes, AbsentKeyGivesDefaults) {
    auto store = PrefStore::openMemory();
    EXPECT_FALSE(store->hasKey("IngameCash"));
    EXPECT_EQ(store->getInt("IngameCash", 100), 100);
    EXPECT_EQ(store->getInt("IngameCash"), 0);
    EXPECT_EQ(store->getFloat("IngameCash", 0.5f), 0.5f);
    EXPECT_EQ(store->getString("IngameCash", "On"), "On");
    EXPECT_EQ(store->getString("IngameCash"), "");
}

// Values come back bit for bit from the file, keys and texts are taken as data, not as SQL.
TEST(PrefStoreFile, ValuesSurviveReopeningExactly) {
    TempDir dir;
    const std::string path = dir.file("data/nested/prefs.sqlite3");
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold just the first letter.
    const std::string withNul("a\0b", 3);
    const std::string quoteKey = "x'); DROP TABLE prefs; --";
    {
        auto store = PrefStore::openFile(path);
        ASSERT_FALSE(store->inMemory());
        store->setInt("min", INT_MIN);
        store->setInt("max", INT_MAX);
        store->setFloat("negZero", -0.f);
        store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->setFloat("inf", -std::numeric_limits<float>::infinity());
        store->setFloat("tiny", std::numeric_limits<float>::denorm_min());
        store->setString("cash", "现金：1100");
        store->setString("nul", withNul);
        store->setString("empty", "");
        store->setString(quoteKey, "quoted");
        store->setInt("", 5);
    }
    LogCapture cap;
    // The first store was closed by the end of its block, so these values come from the file and
    // not from anything it kept in memory.
    auto store = PrefStore::openFile(path);
    EXPECT_FALSE(store->inMemory());
    EXPECT_TRUE(cap.lines.empty());
    EXPECT_EQ(store->getInt("min"), INT_MIN);
    EXPECT_EQ(store->getInt("max"), INT_MAX);
    // -0.f equals 0.f, so the sign needs its own check; the NaN below needs isnan because it is
    // unequal even to itself.
    EXPECT_TRUE(std::signbit(store->getFloat("negZero", 1.f)));
    EXPECT_EQ(store->getFloat("negZero", 1.f), 0.f);
    EXPECT_TRUE(std::isnan(store->getFloat("nan")));
    EXPECT_EQ(store->getFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->getFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store->getString("cash"), "现金：1100");
    EXPECT_EQ(store->getString("nul"), withNul);
    EXPECT_TRUE(store->hasKey("empty"));
    EXPECT_EQ(store->getString("empty", "default"), "");
    EXPECT_EQ(store->getString(quoteKey), "quoted");
    EXPECT_EQ(store->getInt(""), 5);
    // x is what the quoted key would shrink to if its quote ended an SQL literal.
    EXPECT_FALSE(store->hasKey("x"));
}

std::string randomBytes(std::size_t n) {
    std::mt19937 gen(1234);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    return bytes;
}

// Changes the file through a connection of its own, apart from any PrefStore; sqlite3_open creates
// a file that does not exist. A failed ASSERT leaves only this function, not the calling test.
void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
};

class PrefStoreDamaged : public ::testing::TestWithParam<Damage> {};

// Whatever is wrong with the file, the game gets a working store in its place, the old file is
// kept beside it untouched, and the log has one line saying so.
TEST_P(PrefStoreDamaged, IsMovedAsideAndReplaced) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    GetParam().make(path);
    const std::string original = readFile(path);
    {
        LogCapture cap;
        auto store = PrefStore::openFile(path);
        ASSERT_FALSE(store->inMemory());
        // Replacing the file is not a fallback: the store still writes to path, as the reopening
        // below shows.
        EXPECT_EQ(store->fallback(), PrefStore::Fallback::None);
        store->setInt("KORVAHAUL", 1500);
        ASSERT_EQ(cap.lines.size(), 1u);
        EXPECT_TRUE(cap.contains(path + ".damaged-1")) << cap.lines[0];
    }
    EXPECT_TRUE(readFile(path + ".damaged-1") == original) << "the damaged file was changed";

    LogCapture cap;
    auto store = PrefStore::openFile(path);
    EXPECT_TRUE(cap.lines.empty());
    EXPECT_EQ(store->getInt("KORVAHAUL"), 1500);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefStoreDamaged,
    ::testing::Values(
        Damage{"RandomBytes", [](const std::string& path) { writeFile(path, randomBytes(5000)); }},
        Damage{"GarbageAfterHeader",
               [](const std::string& path) {
                   // The length 16 keeps the zero byte that ends SQLite's magic text, so the file
                   // begins like a database and turns to garbage after that.
                   writeFile(path, std::string("SQLite format 3\0", 16) + std::string(200, 'x'));
               }},
        Damage{"ForeignTableLayout",
               [](const std::string& path) {
                   runSql(path, "CREATE TABLE prefs (name TEXT, data BLOB);"
                                "INSERT INTO prefs VALUES ('b', x'01');");
               }},
        Damage{"NoUniqueKey",
               [](const std::string& path) {
                   // The column names are the expected ones, but nothing stops a key from having
                   // two rows, so the value of a key would be ambiguous.
                   runSql(path, "CREATE TABLE prefs (key TEXT, kind INTEGER, value);"
                                "INSERT INTO prefs VALUES ('IngameCash', 1, 5000);");
               }},
        Damage{"ExtraRequiredColumn",
               [](const std::string& path) {
                   // owner has no default, so an insert that fills just key, kind and value fails.
                   runSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value,"
                                " owner TEXT NOT NULL);");
               }},
        Damage{"CheckThatRefusesWrites",
               [](const std::string& path) {
                   runSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value,"
                                " CHECK (kind < 0));");
               }},
        Damage{"TriggerThatRefusesWrites",
               [](const std::string& path) {
                   runSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                                "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;");
               }},
        // Rows of the schema that do not name the table the way the store looks it up.
        Damage{"TriggerOnTheTableInCapitals",
               [](const std::string& path) {
                   // SQLite matches table names without regard to case, so this trigger fires on
                   // prefs although its schema row spells the name differently.
                   runSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                                "CREATE TRIGGER no BEFORE INSERT ON PREFS BEGIN SELECT RAISE(ABORT, 'no'); END;");
               }},
        Damage{"NoUniqueKeyUnderABlobName",
               [](const std::string& path) {
                   // With writable_schema on, the schema row can be edited directly. A blob never
                   // equals a text in SQLite, so a search of tbl_name for the text prefs misses
                   // this row, and the lack of a unique key could go unnoticed.
                   runSql(path, "CREATE TABLE prefs (key TEXT, kind INTEGER, value);"
                                "PRAGMA writable_schema = ON;"
                                "UPDATE sqlite_master SET tbl_name = CAST('prefs' AS BLOB) WHERE name = 'prefs';");
               }},
        Damage{"BrokenPage",
               [](const std::string& path) {
                   {
                       // 200 values of 400 characters come to about 80000 bytes, so the table
                       // spreads well past the page spoiled below. The inner block closes the
                       // store before its bytes are read.
                       auto store = PrefStore::openFile(path);
                       for (int i = 0; i < 200; ++i)
                           store->setString("key" + std::to_string(i), std::string(400, 'v'));
                   }
                   std::string bytes = readFile(path);
                   ASSERT_GT(bytes.size(), 3 * 4096u);
                   // This overwrites the third page, bytes 8192 to 12287, and keeps the file's
                   // length. The first page with the file header stays whole, so the file still
                   // looks like a database at its start.
                   bytes.replace(2 * 4096, 4096, std::string(4096, '\xff'));
                   writeFile(path, bytes);
               }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// What a store in another form still holds is carried into its replacement: the newest value of
// each key the game's columns can read.
TEST(PrefStoreFile, AStoreInAnotherFormIsSalvagedIntoANewOne) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    // Two rows for IngameCash and one for Sound make the 2 values counted in the log: the later
    // 6100 wins over 5000, and the row with a NULL key is left out.
    runSql(path, "CREATE TABLE prefs (key TEXT, kind INTEGER, value);"
                 "INSERT INTO prefs VALUES ('IngameCash', 1, 5000);"
                 "INSERT INTO prefs VALUES ('IngameCash', 1, 6100);"
                 "INSERT INTO prefs VALUES ('Sound', 3, 'Off');"
                 "INSERT INTO prefs VALUES (NULL, 1, 1);");
    {
        LogCapture cap;
        auto store = PrefStore::openFile(path);
        EXPECT_FALSE(store->inMemory());
        ASSERT_EQ(cap.lines.size(), 1u);
        EXPECT_TRUE(cap.contains("with the 2 values it could still read")) << cap.lines[0];
        EXPECT_EQ(store->getInt("IngameCash"), 6100) << "the newest of a key";
        store->setInt("IngameCash", 7200);
    }
    auto store = PrefStore::openFile(path);
    EXPECT_EQ(store->getInt("IngameCash"), 7200);
    EXPECT_EQ(store->getString("Sound"), "Off");
}

// A write the file refuses in the middle of a run is tried again on the file opened afresh, then
// kept in memory with everything else for the rest of the run.
TEST(PrefStoreFile, AWriteRefusedDuringARunIsKeptInMemory) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    auto store = PrefStore::openFile(path);
    store->setInt("IngameCash", 1100);
    // The trigger comes in through a second connection while the store is open, so opening has
    // already succeeded and the next write is the first to meet it.
    runSql(path, "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;");

    LogCapture cap;
    store->setInt("KORVAHAUL", 1500);
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->fallback(), PrefStore::Fallback::WriteRefused);
    ASSERT_EQ(cap.lines.size(), 1u);
    EXPECT_TRUE(cap.contains("could not write KORVAHAUL")) << cap.lines[0];
    EXPECT_TRUE(cap.contains("keeping preferences in memory")) << cap.lines[0];
    EXPECT_EQ(store->getInt("KORVAHAUL"), 1500);
    // This value was written before the trouble, so it has to be carried over from the file.
    EXPECT_EQ(store->getInt("IngameCash"), 1100);
    store->setInt("IngameCash", 1600);
    EXPECT_EQ(store->getInt("IngameCash"), 1600);
    EXPECT_EQ(cap.lines.size(), 1u) << "one line for the run";
}

TEST(PrefStoreFile, MovingAsideKeepsEarlierDamagedFiles) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    // Number 1 is taken by a database file and number 2 by a log alone, so the next free number is
    // 3. A number counts as taken if either exists; otherwise moving the third log would overwrite
    // the second.
    writeFile(path + ".damaged-1", "first");
    writeFile(path + ".damaged-2-wal", "log of the second");
    writeFile(path, "third");
    // SQLite keeps its write-ahead log beside the database under this suffix, so the two must move
    // together under one number.
    writeFile(path + "-wal", "log of the third");

    LogCapture cap;
    auto store = PrefStore::openFile(path);
    store->setInt("a", 1);
    EXPECT_EQ(store->getInt("a"), 1);
    EXPECT_EQ(cap.lines.size(), 1u);
    EXPECT_EQ(readFile(path + ".damaged-1"), "first");
    EXPECT_EQ(readFile(path + ".damaged-2-wal"), "log of the second");
    EXPECT_EQ(readFile(path + ".damaged-3"), "third");
    EXPECT_EQ(readFile(path + ".damaged-3-wal"), "log of the third");
}

TEST(PrefStoreFile, UnusablePlaceFallsBackToMemory) {
    TempDir dir;
    writeFile(dir.file("notAFolder"), "plain file");
    const std::string path = dir.file("notAFolder/prefs.sqlite3");

    LogCapture cap;
    auto store = PrefStore::openFile(path);
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->fallback(), PrefStore::Fallback::FolderUnusable);
    EXPECT_EQ(cap.lines.size(), 1u);
    EXPECT_TRUE(cap.contains(path));
    store->setString("Sound", "Off");
    EXPECT_EQ(store->getString("Sound"), "Off");
    EXPECT_EQ(readFile(dir.file("notAFolder")), "plain file");
}

// A store that cannot be opened is not a damaged one: whatever stands in its place stays as it
// is, and the game plays on in memory.
TEST(PrefStoreFile, AStoreThatCannotBeOpenedIsLeftWhereItIs) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    // A folder at the store's own path cannot be opened as a database. Unlike in the test above,
    // the parent folder is usable, hence FileUnusable and not FolderUnusable.
    std::filesystem::create_directories(path);
    writeFile(path + "/keep", "kept");

    LogCapture cap;
    auto store = PrefStore::openFile(path);
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->fallback(), PrefStore::Fallback::FileUnusable);
    EXPECT_EQ(cap.lines.size(), 1u);
    EXPECT_FALSE(cap.contains(".damaged")) << cap.lines[0];
    EXPECT_EQ(readFile(path + "/keep"), "kept");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
}

// A process killed in the middle of its writes loses none that had returned: the child reports
// each finished write through a pipe and is killed while it keeps writing.
TEST(PrefStoreFile, KilledWriterLosesNoReturnedWrite) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite3");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto store = PrefStore::openFile(path);
        for (int i = 0; i < 1000000; ++i) {
            store->setInt("level" + std::to_string(i), i * 7);
            // Sent after setInt has returned, so each index in the pipe stands for a finished
            // write. _exit ends the child without running the exit handlers copied from the test
            // process.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
        _exit(0);
    }
    // The parent must drop its own write end: read reports the end of the pipe only when no
    // process holds one, and the draining loop below would otherwise wait forever.
    close(fds[1]);

    std::set<int> reported;
    int index = 0;
    while (reported.size() < 500 && read(fds[0], &index, sizeof index) == sizeof index)
        reported.insert(index);
    ASSERT_EQ(reported.size(), 500u) << "the writer stopped early";
    // Reports may still sit in the pipe when the child dies, and they count as well, so the pipe
    // is read to its end after the kill.
    kill(child, SIGKILL);
    while (read(fds[0], &index, sizeof index) == sizeof index) reported.insert(index);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed";

    auto store = PrefStore::openFile(path);
    ASSERT_FALSE(store->inMemory());
    // A write may have finished without being reported, so more keys may exist; just the reported
    // ones are checked, for example index 3 with the value 21.
    for (int i : reported) ASSERT_EQ(store->getInt("level" + std::to_string(i), -1), i * 7) << i;
}

} // namespace
// Writes in one transaction survive a kill together or not at all: a win's cash, score and
// unlock never part.
TEST(PrefStoreFile, AKilledWriterKeepsATransactionWholeOrNotAtAll) {
    // The kill comes after 200 reports in round 0 and 459 in round 7, so that it falls at
    // different points of the writing.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        const std::string path = dir.file("prefs.sqlite3");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto store = PrefStore::openFile(path);
            for (int i = 1; i < 1000000; ++i) {
                {
                    // The transaction ends with this block, before the report below, so a reported
                    // win is a committed one.
                    PrefStore::Transaction win(*store);
                    // The three values are derived from i, so the parent can check them against
                    // each other: win 23 leaves 123 in IngameCash, 34500 in KORVAHAUL and -23 in
                    // levelvideo3. 1500 * i stays below the int maximum for the whole loop.
                    store->setInt("IngameCash", 100 + i);
                    store->setInt("KORVAHAUL", 1500 * i);
                    store->setInt("levelvideo" + std::to_string(i % 20), -i);
                }
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
            _exit(0);
        }
        close(fds[1]);
        int last = 0, index = 0;
        for (int n = 0; n < 200 + 37 * round && read(fds[0], &index, sizeof index) == sizeof index; ++n) last = index;
        kill(child, SIGKILL);
        while (read(fds[0], &index, sizeof index) == sizeof index) last = index;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        auto store = PrefStore::openFile(path);
        // Cash is written as 100 + i, so the rest is the number of the last win kept. It may be
        // above last, since a win can be committed without its report being sent, but not below.
        const int wins = store->getInt("IngameCash") - 100;
        EXPECT_GE(wins, last) << "a reported win was lost";
        EXPECT_EQ(store->getInt("KORVAHAUL"), 1500 * wins);
        EXPECT_EQ(store->getInt("levelvideo" + std::to_string(wins % 20)), -wins);
    }
}

} // namespace hw
