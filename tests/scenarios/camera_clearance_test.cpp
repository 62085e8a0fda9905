// Over whole autopilot runs, from the level's first frame to the crane after the win, the camera
// never stands inside anything solid: not in a wall, a tree, a gantry, a crate or the rig.
#include "script_fixture.h"

namespace {

class CameraClearanceRun : public hw::test::ScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CameraClearanceRun, TheCameraIsNeverInsideASolid) {
    const hw::test::ScriptRun r = runArgs(std::string("--play ") + GetParam() + " --autopilot --camera-check");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.result.value("outcome", ""), "won") << r.lastLine;
    EXPECT_EQ(r.result.value("camera_inside_frames", ""), "0") << r.result.value("camera_first_inside", "");
}

INSTANTIATE_TEST_SUITE_P(Levels, CameraClearanceRun,
                         ::testing::Values("City:Level1", "City:Level2", "City:Level3", "City:Level4"),
                         [](const auto& tp) {
                             std::string name = tp.param;
                             name.erase(name.find(':'), 1);
                             return name;
                         });

} // namespace
