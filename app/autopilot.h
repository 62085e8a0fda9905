#pragma once
// Drives a level's route the way a player's fingers would: it holds and releases the on-screen
// pedals and turns the on-screen steering wheel by feeding touches at their places on screen.
// It never writes the vehicle's input record. It slows where the route asks, creeps through
// cargo zones, and stops with truck and trailer inside the delivery zone, then lets go once the
// level has an outcome.
#include "content/maps/map_info.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

#include <glm/glm.hpp>
#include <vector>

class Autopilot : public hw::Behaviour {
public:
    std::vector<RoutePoint> route;
    std::vector<glm::vec3> creepPoints;
    float cruiseSpeed = 11.f;   // m/s, never faster
    float creepSpeed = 3.f;     // m/s within creepRadius of a creep point
    float creepRadius = 28.f;   // metres
    float stopDecel = 1.2f;     // m/s² the approach to the end is planned with
    float wheelbase = 4.2f;     // metres, for the steering geometry

    void onStart() override;
    void onFrame() override;
    void onDisable() override;

    // Where the truck is along the route (metres from its start), and how much is left.
    float travelled() const { return travelled_; }
    float remaining() const { return totalLength_ - travelled_; }

private:
    struct Finger {
        int id;
        bool down = false;
        glm::vec2 at{0.f};
    };
    void press(Finger& f, hw::GameObject* control, bool down);
    void steer(float value);
    void releaseAll();
    glm::vec3 pointAt(float s) const;
    float speedLimitAt(float s) const;
    void locate(glm::vec3 position);

    std::vector<float> arc_;  // arc length at each route point
    float totalLength_ = 0.f;
    float travelled_ = 0.f;
    size_t segment_ = 0;
    Finger accel_{9101}, brake_{9102}, wheel_{9103};
    float wheelPointerAngle_ = 90.f;  // degrees, counter-clockwise from +x, around the wheel's centre
    hw::Ref<hw::GameObject> accelerator_, brakePedal_, wheelObject_;
    bool finished_ = false;
};
