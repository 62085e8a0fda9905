// The orbit cameras through the real executable: in the garage showroom a drag turns the camera
// around the shown truck at the pivot's rates and within its limits, and a drag begun near the
// edge turns nothing; on the win the crane camera circles the truck.
#include "tests/scenarios/script_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using hw::test::ScriptRun;
using nlohmann::json;

class OrbitRunTest : public hw::test::ScriptTest {
protected:
    std::string dumpPath(int i) const { return dir + "/orbit" + std::to_string(i) + ".json"; }
    std::string dumpLine(int i) const { return "dump " + dumpPath(i) + "\n"; }
    // `field` of object `name` in dump i; empty when either is missing.
    std::vector<double> fieldOf(int i, const char* name, const char* field) const {
        const json dump = readDump(dumpPath(i));
        const json* o = dumpedObject(dump, name);
        return o ? (*o)[field].get<std::vector<double>>() : std::vector<double>{};
    }
    static double turned(double a, double b) { return std::remainder(b - a, 360.0); }
};

TEST_F(OrbitRunTest, DragTurnsTheCameraAroundTheShownTruck) {
    // Window pixels from the bottom-left; the touch band is 320 < x < 960 on the 1280 window.
    const ScriptRun r = run("wait-scene Garage_Select 30\nwait 4\n" + dumpLine(0) +
                                "drag 640 400 200 0 0.5\n" + dumpLine(1) + "wait 3\n" + dumpLine(2) +
                                "drag 100 400 300 0 0.5\nwait 3\n" + dumpLine(3) +
                                "drag 640 650 0 -400 0.5\ndrag 640 650 0 -400 0.5\nwait 3\n" + dumpLine(4) +
                                "drag 640 250 0 400 0.5\ndrag 640 250 0 400 0.5\nwait 3\n" + dumpLine(5),
                            "--scene Garage_Select");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    std::vector<std::vector<double>> a;
    for (int i = 0; i <= 5; ++i) {
        a.push_back(fieldOf(i, "Truck1_CamPos_Orbit", "rotation"));
        ASSERT_EQ(a.back().size(), 3u) << "dump " << i;
    }
    // 200 pixels turn 0.095 degrees each while the finger moves, then glide on by 5 % less a frame.
    EXPECT_NEAR(turned(a[0][1], a[1][1]), 19.0, 1.0);
    EXPECT_GT(turned(a[1][1], a[2][1]), 5.0) << "the glide after the finger lifts";
    EXPECT_LT(turned(a[1][1], a[2][1]), 15.0);
    EXPECT_NEAR(turned(a[2][1], a[3][1]), 0.0, 0.01) << "begun outside the band";
    EXPECT_NEAR(a[4][0], 80.0, 1e-3) << "dragging down tilts up to the upper limit";
    EXPECT_NEAR(a[5][0], 10.0, 1e-3) << "dragging up tilts down to the lower limit";

    // The camera went round with the stand it glides to.
    const auto p0 = fieldOf(0, "Main Camera", "position");
    const auto p1 = fieldOf(2, "Main Camera", "position");
    ASSERT_TRUE(p0.size() == 3 && p1.size() == 3);
    EXPECT_GT(std::hypot(p1[0] - p0[0], p1[2] - p0[2]), 3.0);
}

TEST_F(OrbitRunTest, WinSequenceCirclesTheTruck) {
    const ScriptRun r = run("wait-scene City 30\nautopilot on\nwait-outcome 200\nwait 0.5\n" + dumpLine(0) + "wait 1\n" +
                                dumpLine(1),
                            "--play City:Level1");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.result.value("outcome", std::string()), "won");
    const json dump = readDump(dumpPath(0));
    const json* crane = dumpedComponent(dumpedObject(dump, "Main Camera"), "CraneCameraControl");
    ASSERT_TRUE(crane);
    EXPECT_TRUE((*crane)["enabled"].get<bool>());
    const auto p0 = fieldOf(0, "Main Camera", "position");
    const auto p1 = fieldOf(1, "Main Camera", "position");
    const auto lc = fieldOf(1, "CameraLc", "position");
    ASSERT_TRUE(p0.size() == 3 && p1.size() == 3 && lc.size() == 3);
    // 20 degrees in a second about the cab point: the camera moves round at its distance, or
    // nearer where something stands between it and the truck (it comes in front of that).
    const double r0 = std::hypot(p0[0] - lc[0], p0[2] - lc[2]);
    const double r1 = std::hypot(p1[0] - lc[0], p1[2] - lc[2]);
    EXPECT_LT(std::abs(r0 - r1), 0.5);
    const double a0 = std::atan2(p0[2] - lc[2], p0[0] - lc[0]);
    const double a1 = std::atan2(p1[2] - lc[2], p1[0] - lc[0]);
    EXPECT_NEAR(std::abs(std::remainder(a1 - a0, 2 * M_PI)) * 180.0 / M_PI, 20.0, 1.0);
}

} // namespace
