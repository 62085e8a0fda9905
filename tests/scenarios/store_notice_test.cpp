// A run whose progress cannot be saved says so where the player looks: the main menu and the
// pause panel carry a banner with the reason, and a run that saves shows none.
#include "script_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Place {
    const char* what;
    // Readies the data folder `dir`, and gives the folder the game is to use.
    std::string (*prepare)(const std::string& dir);
    const char* banner;  // "" when the banner stays hidden
};

class StoreNotice : public hw::test::ScriptTest, public ::testing::WithParamInterface<Place> {
protected:
    hw::test::ScriptRun runIn(const std::string& dataDir, const std::string& script, const std::string& args = "") {
        const std::string file = dir + "/notice.script";
        std::ofstream(file) << script;
        const hw::test::ProcessRun p =
            hw::test::runHaulway("--headless --data-dir '" + dataDir + "' --script " + file + " " + args);
        return {p.exitCode, p.lastLine(), p.result()};
    }
    std::string check() const {
        const std::string banner = GetParam().banner;
        return banner.empty() ? "expect-inactive StoreNotice\n" : "expect-text StoreNotice \"" + banner + "\"\n";
    }
};

TEST_P(StoreNotice, ShowsOnTheMenuAndThePausePanelWhileProgressIsNotSaved) {
    const std::string dataDir = GetParam().prepare(dir);
    const hw::test::ScriptRun menu = runIn(dataDir, "wait-scene Splash 5\nkey Space\nwait-scene MenuScene 20\nwait 5\n" + check());
    EXPECT_EQ(menu.exitCode, 0) << menu.lastLine;
    const hw::test::ScriptRun paused =
        runIn(dataDir, "wait 3\nclick Btn_Pause\nwait 1\nexpect-active PauseUI\n" + check(), "--play City:Level1");
    EXPECT_EQ(paused.exitCode, 0) << paused.lastLine;
}

INSTANTIATE_TEST_SUITE_P(
    Places, StoreNotice,
    ::testing::Values(
        Place{"Saving", [](const std::string& dir) { return dir; }, ""},
        Place{"FolderWhereTheFileGoes",
              [](const std::string& dir) {
                  std::filesystem::create_directories(hw::prefs::storePathIn(dir));
                  return dir;
              },
              "Progress is not being saved: the save file cannot be opened"},
        Place{"DataFolderInsideAFile",
              [](const std::string& dir) {
                  std::ofstream(dir + "/plain") << "not a folder";
                  return dir + "/plain/haulway";
              },
              "Progress is not being saved: the save folder cannot be made"}),
    [](const auto& tp) { return std::string(tp.param.what); });

} // namespace
