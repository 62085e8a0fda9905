#pragma once
// A waypoint path mover: moves its object at a steady speed along a polyline of points, once or
// round and round, facing a point a little ahead on the path.
//
// The path is `points` (world positions) or, when `pathRoot` is set, the world positions of
// pathRoot's children in child order. It is read when the mover starts; moving the points later
// changes nothing until the next start. A start sets off from where the object stands towards
// the first point, then follows the points in order; a looping path returns from the last point
// to the first and goes round again.
//
// States: idle (never started, or stopped) -> running <-> paused; a path that does not loop ends
// in finished at its last point. Only a running mover moves, and only while the component is
// enabled and its object active. Pausing or resuming an idle or finished mover does nothing, so
// neither can start it.
//
// With `usePhysicsSteps` the mover advances in the physics steps instead of the frames: a frozen
// (kinematic) body on the object then moves before each world step and carries the dynamic
// bodies that stand on it. What physics does not carry (a frozen body standing on it) can be
// listed in `riders`: each move takes them along rigidly.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <vector>

namespace hw {

class PathMover : public Component {
public:
    enum class State { Idle, Running, Paused, Finished };

    // Settings, set by the scene builder.
    std::vector<glm::vec3> points;  // world positions, metres; used when pathRoot is empty
    Ref<GameObject> pathRoot;       // when set, its children are the points
    float speed = 5.f;              // metres per second along the path; <= 0 holds still
    bool loop = false;              // after the last point, go on to the first and round again
    bool startOnEnable = true;      // start the first time the component is enabled
    bool faceAlongPath = true;      // turn the object's forward (+z) along the path
    bool stayUpright = true;        // when facing, turn about the vertical only (yaw)
    float lookAhead = 2.f;          // metres ahead on the path the object faces
    bool usePhysicsSteps = false;   // advance in physics steps rather than frames
    // Objects moved and turned with the mover at every move, keeping their pose relative to it;
    // destroyed ones are skipped.
    std::vector<Ref<GameObject>> riders;

    // Reads the path and sets off from the object's position; restarts a running mover. An
    // empty path logs one line and leaves the mover idle.
    void start();
    // Halts where the object is and forgets the path; a later start begins again.
    void stop();
    // Running -> paused, holding position. Anything else: no effect.
    void pause();
    // Paused -> running, from where it paused. Anything else: no effect.
    void resume();

    State state() const { return state_; }
    bool isRunning() const { return state_ == State::Running; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isFinished() const { return state_ == State::Finished; }
    // Metres travelled since the last start (on a loop, taken modulo one round after the first).
    float distanceTravelled() const { return travelled_; }
    // Position on the current path `distance` metres from its start (world). Idle: the object's.
    glm::vec3 positionAt(float distance) const;

    void onEnable() override;
    void onPhysicsStep() override;
    void onFrame() override;

private:
    void advance(float dt);
    void place();
    float endDistance() const;

    State state_ = State::Idle;
    bool everEnabled_ = false;
    std::vector<glm::vec3> path_;    // start position followed by the points
    std::vector<float> cumulative_;  // distance from path_[0] to each path_[i]
    float leadIn_ = 0.f;             // distance to the first point
    float round_ = 0.f;              // length of one round of a loop (closing leg included)
    float travelled_ = 0.f;
};

} // namespace hw
