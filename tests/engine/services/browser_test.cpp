// The system browser: what a link becomes on the way to xdg-open, and what happens when there is
// no xdg-open or it fails.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Encoding works byte by byte, so a character of several UTF-8 bytes yields one escape for each of
// them: 卡 is E5 8D A1 and becomes %E5%8D%A1. The 0xFF case matters where char is signed, since a
// negative value must still print as two hex digits. A space becomes %20, not a plus sign.
TEST(PercentEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"com.haulway.cargotruck", "com.haulway.cargotruck"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b&c=d#e?f/g", "a%2Bb%26c%3Dd%23e%3Ff%2Fg"},
        {"100%", "100%25"},
        {"$(rm -rf ~);x", "%24%28rm%20-rf%20~%29%3Bx"},
        {"卡车", "%E5%8D%A1%E8%BD%A6"},
        {"\x01\x7f\xff", "%01%7F%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(hw::percentEncode(c.in), c.out) << "input: " << c.in;
}

// Puts a stand-in xdg-open first on PATH (or no xdg-open at all) for one test.
class BrowserTest : public ::testing::Test {
protected:
    fs::path dir;
    std::string oldPath;

    void SetUp() override {
        hw::Engine::get().reset();
        hw::setUrlOpener(nullptr);
        // The process id and test name keep test processes that run side by side out of one
        // another's folders.
        dir = fs::temp_directory_path() / ("hw_browser_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover args file would satisfy a wait for the opener before it had run.
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        // Saved because the next line replaces PATH whole: with bin as its sole entry, a test that
        // writes no script finds no xdg-open, even on a desktop that has one.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir / "bin").c_str(), 1);
        ::setenv("HW_TEST_OUT", (dir / "args").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        ::unsetenv("HW_TEST_OUT");
        // Let the engine reap whatever the test started before the folder goes.
        frames(5);
        fs::remove_all(dir);
        hw::Engine::get().reset();
    }
    // The script records its argument count, a newline, then the first argument. It writes to a
    // .tmp name and renames it, so once args exists it is complete. mv needs its full path because
    // PATH holds just the test's bin folder.
    void fakeXdgOpen(int exitStatus) {
        const fs::path script = dir / "bin" / "xdg-open";
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before anything runs it.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$#\" > \"$HW_TEST_OUT.tmp\"\n"
                                 "printf '%s' \"$1\" >> \"$HW_TEST_OUT.tmp\"\n"
                                 "/bin/mv \"$HW_TEST_OUT.tmp\" \"$HW_TEST_OUT\"\n"
                                 "exit "
                              << exitStatus << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) hw::Engine::get().frame(1.f / 60.f);
    }
    // Steps frames until `done` holds; gives up after a generous number of tries.
    template <class F>
    static bool frameUntil(F done) {
        // At 5 ms a try this waits at least 10 seconds. Frames must keep running meanwhile, as the
        // engine notices a finished child from its frame.
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    std::string readArgs() const {
        std::ifstream in(dir / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// If a shell parsed the link, the semicolon, $() or backticks would create the marker file.
TEST_F(BrowserTest, HandsTheLinkToXdgOpenAsOneUntouchedArgument) {
    fakeXdgOpen(0);
    const std::string marker = (dir / "ran").string();
    const std::string url = "https://example.com/a b;touch " + marker + ";$(touch " + marker + ")`touch " + marker +
                            "`?q='x'&r=\"y\"|z>w";
    hw::LogCapture log;
    EXPECT_TRUE(hw::openUrl(url));
    ASSERT_TRUE(frameUntil([&] { return fs::exists(dir / "args"); }));
    // The leading 1 is the argument count, so the space did not split the link.
    EXPECT_EQ(readArgs(), "1\n" + url);
    EXPECT_FALSE(fs::exists(marker)) << "something read the link as shell code";
    frames(20);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(BrowserTest, NoXdgOpenReturnsFalseWithOneLine) {
    hw::LogCapture log;
    EXPECT_FALSE(hw::openUrl("https://example.com/"));
    frames(3);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("xdg-open")) << log.lines.front();
}

// True means that the opener was started; its exit status arrives later, through the log.
TEST_F(BrowserTest, AFailingOpenerIsReapedAndLoggedOnce) {
    fakeXdgOpen(3);
    hw::LogCapture log;
    EXPECT_TRUE(hw::openUrl("https://example.com/page"));
    ASSERT_TRUE(frameUntil([&] { return !log.lines.empty(); }));
    frames(20);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("https://example.com/page"));
    EXPECT_TRUE(log.contains("exit status 3"));
}

TEST_F(BrowserTest, AReplacedOpenerGetsTheLinkAndItsAnswerIsReturned) {
    // The script is present so that a wrong launch would leave an args file behind.
    fakeXdgOpen(0);
    std::vector<std::string> seen;
    hw::setUrlOpener([&](const std::string& url) {
        seen.push_back(url);
        return url.find("ok") != std::string::npos;
    });
    EXPECT_TRUE(hw::openUrl("https://ok.example/x y"));
    EXPECT_FALSE(hw::openUrl("https://bad.example/"));
    EXPECT_EQ(seen, (std::vector<std::string>{"https://ok.example/x y", "https://bad.example/"}));
    // The opener holds a reference to seen, so it is removed before that vector goes out of scope.
    hw::setUrlOpener(nullptr);
    frames(5);
    EXPECT_FALSE(fs::exists(dir / "args")) << "xdg-open ran while an opener was set";
}

} // namespace
