/*
 * Checks which store the process-wide prefs functions use and where its file goes. The first test
 * swaps stores through prefs::install; the second sets environment variables for a scope and asks
 * for the default folder. Both change state of the whole process, so it is put back afterwards.
 */
#include "engine/prefs/prefs.h"

#include "tests/engine/prefs/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace hw {
namespace {

class ProcessStore : public ::testing::Test {
protected:
    // The test below expects to begin with the default store in memory, so no installed store may
    // outlast a test.
    void TearDown() override { prefs::install(nullptr); }
};

TEST_F(ProcessStore, StartsInMemoryUntilAFileStoreIsInstalled) {
    prefs::store().setInt("sessioncount", 1);
    EXPECT_TRUE(prefs::store().inMemory());
    EXPECT_EQ(prefs::store().getInt("sessioncount"), 1);

    test::TempDir dir;
    const std::string path = prefs::storePathIn(dir.file("data"));
    EXPECT_EQ(path, dir.file("data/prefs.sqlite3"));
    prefs::install(PrefStore::openFile(path));
    EXPECT_EQ(prefs::store().path(), path);
    // A new store has only its own contents; nothing is carried over from the one in memory.
    EXPECT_FALSE(prefs::store().hasKey("sessioncount"));

    prefs::install(nullptr);
    EXPECT_TRUE(prefs::store().inMemory());
}

// Sets or unsets an environment variable for the scope, restoring it afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied, because setenv may make getenv's pointer invalid. If the
        // variable was unset, old_ stays empty and the destructor unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object, as string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* expected;
    };
    // A relative XDG_DATA_HOME is passed over just like an unset one.
    const Case cases[] = {
        {"/srv/data", "/srv/data/haulway"},
        {nullptr, "/home/driver/.local/share/haulway"},
        {"", "/home/driver/.local/share/haulway"},
        {"relative/data", "/home/driver/.local/share/haulway"},
    };
    EnvVar home("HOME", "/home/driver");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(prefs::defaultDataDir(), c.expected);
    }
}

} // namespace
} // namespace hw
