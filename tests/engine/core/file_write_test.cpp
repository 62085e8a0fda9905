// Whole-file writes say when they fail and never leave half a file where a whole one was.
#include "engine/core/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A path that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileWriteTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable array, and
        // each test gets a folder of its own.
        char tmpl[] = "/tmp/haulway-write-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(FileWriteTest, ReplacesAFileWholeAndLeavesNothingBeside) {
    // The folder `shots` does not exist yet, so the first write has to create it.
    const std::string path = dir + "/shots/a.png";
    std::string error;
    ASSERT_TRUE(hw::writeWholeFile(path, "first", error)) << error;
    ASSERT_TRUE(hw::writeWholeFile(path, "second, longer", error)) << error;
    EXPECT_EQ(readAll(path), "second, longer");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir + "/shots")) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left";
}

TEST_F(FileWriteTest, AFailedWriteIsAnErrorNamingThePlace) {
    std::ofstream(dir + "/plain") << "a file, not a folder";
    struct Case {
        std::string path;
        const char* why;
    };
    // /dev/full can be opened but fails writes as if the disk were full. The second path needs a
    // folder where a plain file stands, so it fails at opening, before there is anything to write
    // to.
    for (const Case& c : {Case{"/dev/full", "cannot write /dev/full"}, Case{dir + "/plain/inside.json", "cannot open"}}) {
        std::string error;
        EXPECT_FALSE(hw::writeWholeFile(c.path, std::string(100000, 'x'), error)) << c.path;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device is written in place, never replaced";
    // The file that stood in the way must keep its contents.
    EXPECT_EQ(readAll(dir + "/plain"), "a file, not a folder");
}

} // namespace
