#pragma once
// The reversing aid: while the truck is in reverse, a ribbon on the ground shows where the
// trailer's rear will go over the next 10 m at the current steering, green where it stays clear,
// red where it would meet something solid or leave the road.
//
// The path comes from the rig's own geometry, read from the built truck and trailer: the
// tractor's wheelbase (steered axle to its rear axles), where the fifth wheel sits on it, the
// trailer's wheelbase (kingpin to its axles) and how far its rear end lies behind the kingpin. A
// group of axles that do not steer scrubs about one point, where their sideways forces balance:
// sum(d^2) / sum(d) of their distances d from the steered axle (or the kingpin), a little behind
// their middle. At walking pace the tyres hardly slip otherwise, so the rig moves as its wheels
// roll: the tractor's rear point along its heading, turning by tan(steer) / wheelbase per metre,
// and the trailer's point following the kingpin without sliding sideways. A trailer that reaches
// the coupling's yaw stop jams there: the path ends.
//
// Ground-plane positions are (x, z) world metres; headings are the angle of the forward
// direction from +z towards +x, radians.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hw {
struct Mesh;
class MeshRenderer;
class Rigidbody;
} // namespace hw

class CarController;
class TrailerController;

struct RigGeometry {
    float wheelbase = 0.f;      // steered axle to the rear axles' scrub point, metres
    float hitchAhead = 0.f;     // kingpin ahead (+) or behind (-) that point
    float trailerBase = 0.f;    // kingpin to the trailer axles' scrub point
    float trailerRear = 0.f;    // kingpin to the trailer's rear end
    float trailerWidth = 0.f;
    float articulationLimit = 0.f;  // degrees either side
};

// Where the rig stands, in the ground plane.
struct RigPose {
    glm::vec2 rearAxles{0.f};   // the tractor's rear axles' scrub point
    float tractorHeading = 0.f;
    float trailerHeading = 0.f;
};

// One point of the trailer's rear on the predicted path.
struct RearPathPoint {
    glm::vec2 position{0.f};
    float heading = 0.f;    // the trailer's heading there
    float travelled = 0.f;  // metres the rear has moved to get there
};

// The geometry of the truck whose controller is `car`, pulling the trailer of `trailer`; empty
// when a part it needs is missing (no steered or rear axle, no trailer axle, no coupling).
std::optional<RigGeometry> measureRig(const CarController& car, const TrailerController& trailer);

// The pose of the rig now.
RigPose currentPose(const CarController& car, const TrailerController& trailer, const RigGeometry& rig);

// The trailer rear's path from `pose`, the steered wheels held at `steerDegrees` (positive
// right), the tractor moving backwards (`backwards`) or forwards, until the rear has travelled
// `distance` metres or the trailer jams at the yaw stop (`jammed`). A point every `spacing`
// metres of the rear's travel, the start included.
std::vector<RearPathPoint> predictRearPath(const RigGeometry& rig, const RigPose& pose, float steerDegrees,
                                           bool backwards, float distance, float spacing, bool* jammed = nullptr);

// On the truck. Shown in reverse when the player's choice (kKey) says so for this level.
class ReversingAid : public hw::Behaviour {
public:
    // "ReversingAid": 1 always, 0 never; absent (or any other value) on the first levels only.
    static constexpr const char* kKey = "ReversingAid";
    enum Mode { Off = 0, On = 1, FirstLevels = 2 };
    static Mode CurrentMode();
    // Off -> first levels -> on -> off, saved at once.
    static void SwitchMode();
    // The first levels: City 1 to 4, and the first level of every other theme.
    static bool IsFirstLevel(const std::string& theme, const std::string& level);

    static constexpr float kDistance = 10.f;  // metres of the rear's travel shown
    static constexpr float kSpacing = 0.5f;   // metres between the ribbon's cross lines
    static constexpr float kLift = 0.06f;     // ribbon height over the ground
    static constexpr float kJamMark = 1.f;    // metres of red past the point where it jams
    // While the ribbon shows, the chase views' point ("CubeCamera") stands this much higher and
    // further back, behind the ribbon's end, so the views that follow it see the path.
    static constexpr glm::vec3 kChaseBack{0.f, 6.f, -16.f};

    // The map's road test (a point on a lane, a yard or a delivery bay); empty: all is road.
    std::function<bool(glm::vec3)> onRoad;
    bool mb_enabledHere = false;  // decided at start from the choice and the level

    // The rig's parts and the ribbon's object.
    void onStart() override;
    // Redraws the ribbon while in reverse, the chase point pulled back; hides it otherwise.
    void onFrame() override;
    void onDestroy() override;

    // The trailer rear's path as drawn this frame, with whether the stretch up to each point is
    // clear; empty while hidden. A path that ends in a jam ends in a red stretch.
    const std::vector<RearPathPoint>& shownPath() const { return path_; }
    const std::vector<bool>& shownClear() const { return clear_; }

private:
    bool inReverse() const;
    bool meetsSolid(glm::vec3 at) const;
    void draw(bool jammed);

    hw::Ref<CarController> car_;
    hw::Ref<TrailerController> trailer_;
    hw::Ref<hw::GameObject> ribbonObject_;
    hw::Ref<hw::GameObject> chasePoint_;
    glm::vec3 chaseRest_{0.f};  // the chase point's own place on the truck
    std::shared_ptr<hw::Mesh> mesh_;
    std::optional<RigGeometry> rig_;
    std::vector<RearPathPoint> path_;
    std::vector<bool> clear_;
};
