#pragma once
// Drives a level's route the way a player's fingers would: it holds and releases the on-screen
// pedals and turns the on-screen steering wheel by feeding touches at their places on screen.
// It never writes the vehicle's input record. It slows where the route asks, creeps through
// cargo zones, and stops with truck and trailer inside the delivery zone, then lets go once the
// level has an outcome.
//
// On the way it drives as a careful driver: it reads the lit lamps of the signal heads facing it
// and stops before the stop line at red (and at amber when it cannot clear the line before red),
// and it watches the cars ("AICars") and pedestrians ("Pedestrian") it can see, from where they
// are and how they move, holding back when one is in its way or about to cross it. For a car it
// stops far enough back that the car, which halts while the truck is within 25 m, can go on.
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

    float carGap = 27.f;        // metres kept from a car in the way, more than its 25 m hold
    float walkerGap = 7.f;      // metres kept from a pedestrian in the way
    float trafficLook = 64.f;   // metres ahead along the route it watches
    float trafficDecel = 2.f;   // m/s² its stops for lights and traffic are planned with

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
    // The route distance (metres) at which the truck's root (at `truckAt`, going `speed` m/s)
    // has to stand still for what it sees ahead: a red light's stop line or traffic in the way;
    // a large value when nothing stops it.
    float stopForTraffic(float speed, glm::vec3 truckAt);
    // The route distance of the point of the route between `from` and `to` within `reach`
    // metres of `p`, the first such; negative when there is none.
    float routeHit(glm::vec3 p, float from, float to, float reach) const;

    struct SignalHead {
        hw::Ref<hw::GameObject> red, amber;
        float stopLine = 0.f;  // route distance of its stop line
    };
    struct Watched {
        hw::Ref<hw::GameObject> object;
        bool walker = false;
        glm::vec3 last{0.f};
        glm::vec3 velocity{0.f};
    };
    std::vector<SignalHead> signals_;
    std::vector<Watched> watched_;
    float frontOffset_ = 6.f;  // metres from the truck's root to the front of its cab

    std::vector<float> arc_;  // arc length at each route point
    float totalLength_ = 0.f;
    float travelled_ = 0.f;
    size_t segment_ = 0;
    Finger accel_{9101}, brake_{9102}, wheel_{9103};
    float wheelPointerAngle_ = 90.f;  // degrees, counter-clockwise from +x, around the wheel's centre
    hw::Ref<hw::GameObject> accelerator_, brakePedal_, wheelObject_;
    bool finished_ = false;
};
