// Screenshots the game asks for: served only while a window runs, one waiting at a time, and
// every request answered exactly once.
#include "engine/render/screenshot_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the request slot with callbacks that write each answer into one list, so a test can read
// how many answers came, which ones and in what order. Whether requests are served is state shared
// by the process: the first test needs it off, and the second turns it on and leaves it off again.
struct Answers {
    std::vector<std::string> got;  // "ok path" or "no <error>"
    hw::ScreenshotRequest ask(const std::string& path) {
        // The callback holds a pointer to this object, so an Answers must outlive the requests it
        // hands out.
        return {path, [this, path](bool written, const std::string& error) {
                    got.push_back(written ? "ok " + path : "no " + error);
                }};
    }
};

TEST(ScreenshotRequest, WithoutAWindowARequestFailsAtOnce) {
    Answers a;
    hw::requestScreenshot(a.ask("a.png"));
    EXPECT_EQ(a.got, std::vector<std::string>{"no no window to capture"});
    EXPECT_FALSE(hw::takeScreenshotRequest());
}

TEST(ScreenshotRequest, AWindowTakesTheLatestAndEveryOtherRequestIsAnswered) {
    Answers a;
    hw::setScreenshotsServed(true);
    hw::requestScreenshot(a.ask("first.png"));
    hw::requestScreenshot(a.ask("second.png"));
    EXPECT_EQ(a.got, std::vector<std::string>{"no replaced by a newer request"});
    auto taken = hw::takeScreenshotRequest();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->path, "second.png");
    taken->done(true, "");
    EXPECT_FALSE(hw::takeScreenshotRequest()) << "taken once";

    hw::requestScreenshot(a.ask("third.png"));
    hw::setScreenshotsServed(false);
    EXPECT_EQ(a.got, (std::vector<std::string>{"no replaced by a newer request", "ok second.png", "no the window closed"}));
    EXPECT_FALSE(hw::takeScreenshotRequest());
}

} // namespace
