// A game started while something else holds the preference store's lock (another copy of the
// game, a backup tool, an open sqlite3 shell) leaves the store alone: it plays from first-start
// values in memory, says so, and the saved progress is all there once the lock is gone.
#include "script_fixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

TEST(StoreLockTest, AStoreLockedByAnotherProgramIsLeftAloneAndKeepsItsProgress) {
    char tmpl[] = "/tmp/haulway-lock-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = hw::prefs::storePathIn(dir);
    {
        auto store = hw::PrefStore::openFile(path);
        store->setInt("IngameCash", 4321);
        store->setInt("b", 7);
    }

    // Another program takes the store for itself, and keeps it while the game starts.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const hw::test::ProcessRun run = hw::test::runHaulway("--headless --data-dir " + dir + " --seconds 3", true);
    sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("could not be opened"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"cash\":100"), std::string::npos) << "the run plays from first-start values";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path() << " was moved aside";
    auto store = hw::PrefStore::openFile(path);
    EXPECT_EQ(store->getInt("IngameCash"), 4321);
    EXPECT_EQ(store->getInt("b"), 7);
    std::filesystem::remove_all(dir);
}

} // namespace
