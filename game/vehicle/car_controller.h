#pragma once
// The truck's vehicle controller. Once per physics step it updates the input record, lets the
// gearbox choose a gear, lets the engine deliver torque, shares that torque over the powered
// axles and wheels, and writes steering, drive and brake torques into the wheel colliders.
// It also drives the engine hum, the rear lights and the exhaust smoke, and keeps the record of
// the truck's last good positions that a paid-for resume puts the truck back to.
//
// Units: metres, seconds, kilograms, newton metres, rpm, degrees; "frame time" inside a physics
// step is the physics step (0.02 s).
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/vehicle/drivetrain_settings.h"

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace hw {
class AudioSource;
class Light;
class ParticleEmitter;
class Rigidbody;
class WheelCollider;
} // namespace hw

class CarController;

// One wheel: its collider, its model and what the controller gave it in this step.
struct WheelInfo {
    hw::Ref<hw::WheelCollider> collider;
    hw::Ref<hw::GameObject> visual;  // the tyre model that follows the collider's pose
    float torque = 0.f;              // drive torque of this step
    float brakeTorque = 0.f;         // brake torque of this step
    bool slip = false;               // spinning faster than the road in this step
};

// A pair of wheels on one axle.
struct AxleInfo {
    WheelInfo leftWheel;
    WheelInfo rightWheel;
    bool motor = false;     // driven axle
    bool steering = false;  // steered axle
    float steerCoeff = 1.f; // factor on the steering angle; negative steers a rear axle the other way
    float torque = 0.f;     // this axle's share of this step's drive torque
    float axleRpm = 0.f;    // mean absolute rpm of its two wheels
    bool axleSlip = false;
};

class CarController : public hw::Behaviour {
public:
    // The input record: written by the driving controls every frame and updated every step.
    struct Inputs {
        float xAxis = 0.f;      // steering, -1..1 (positive steers right)
        float yAxis = 0.f;      // throttle, -1..1 (positive forward)
        float direction = 0.f;  // sign of yAxis: -1, 0 or 1

        // Reads the joystick axes when it is the chosen control and pushed (at rest the pedals'
        // values stand), clamps, derives the direction and reads the Space (hand brake) key
        // into `car`. (Q and E, the awd and abs switches, are read once a frame: onFrame.)
        void Main(CarController& car);
    };

    struct Turbine {
        float rpm = 0.f;
        float spinupSpeedMod = 0.5f;
        float maxRpm = 100000.f;
        float startRpm = 0.f;
        float powerModifier = 0.3f;
        hw::Ref<hw::AudioSource> sound;  // whistle; may be empty

        // Spins up towards the engine's rpm scaled to the turbine's range, or stops.
        void Main(CarController& car);
    };

    // The engine's settings (drivetrain_settings.h) and what it does in this step.
    struct Engine : EngineSettings {
        float currentRpm = 0.f;
        float load = 0.f;  // 0..1
        hw::Ref<hw::AudioSource> sound;  // engine hum; may be empty
        Turbine turbine;

        // Sets the engine speed from the gearbox, hands its torque to the gearbox, then works
        // out the load and how far the engine revs up against it.
        void Main(CarController& car);
        // Power in kilowatts at `rpm`; the fraction of the next entry added is taken from
        // currentRpm. Entries past the end of powerArray read as 0.
        float getPowerAtRpm(float rpm) const;
    };

    // The gearbox's settings (drivetrain_settings.h) and its gear, timers and torques.
    struct Transmission : TransmissionSettings {
        int gear = 0;  // index into gearRatios; a new box starts in reverse
        float shiftTimer = 0.f;
        bool isShifting = false;
        float disableTimer = 0.f;
        bool isDisabled = false;
        float toEngineRpm = 0.f;      // rpm the wheels impose on the engine
        float fromEngineTorque = 0.f; // engine torque, N m
        float toWheelTorque = 0.f;    // torque after the gearbox, N m

        // Engine rpm from the driven axles, torque through the current ratio, shift timers and
        // the choice of gear from throttle, travel direction and road speed.
        void Main(CarController& car);
        // One gear up; false (and no change) while shifting, disabled or in the top gear.
        bool ShiftUp();
        // One gear down; false while shifting or disabled, and below gear index 3 (never into
        // neutral or reverse).
        bool ShiftDown();
    };

    struct Sound {
        float oldPitch = 1.f;
        float targetPitch = 1.f;
        float targetVolume = 0.f;

        // Engine hum pitch and volume from the engine speed and throttle; nothing without a hum.
        void Main(CarController& car);
    };

    struct Lighting {
        hw::Ref<hw::Light> rearLeft;
        hw::Ref<hw::Light> rearRight;

        // Rear lights bright while reversing or braking; nothing unless both lights exist.
        void Main(CarController& car);
    };

    struct Smoke {
        hw::Ref<hw::ParticleEmitter> exhaust;

        // Exhaust speed, colour and rate from the engine speed; nothing without an emitter.
        void Main(CarController& car);
    };

    // The controller of the truck most recently started; cleared when that controller goes.
    static CarController* Instance;
    // Last good positions and rotations: element 0 older, element 1 newer. Process state: they
    // survive scene loads.
    static std::array<glm::vec3, 2> myLastGoodPos;
    static std::array<glm::quat, 2> myLastAngle;
    // When set, the next controller to start puts its truck at the older good position.
    static bool canResetNow;

    std::vector<AxleInfo> axleInfos;  // front to back
    Engine engine;
    Transmission transmission;
    Sound sound;
    Lighting lights;
    Smoke smoke;
    Inputs inputs;
    std::vector<hw::Ref<hw::GameObject>> Tyres;  // tyre models, for effects that touch them

    float velocity = 0.f;  // forward speed in the truck's frame, m/s, negative backwards
    float speed = 0.f;     // |velocity|
    float previousSpeed = 0.f;
    int direction = 0;     // -1 rolling backwards, else 1
    float speedSensitiveSteering = 7.f;
    float maxSteeringAngle = 42.f;
    float minSteeringAngle = 20.f;
    bool awd = true;
    bool brake = false;
    float maxAvailableTorque = 0.f;
    bool wheelSlip = false;
    int motorAxleCount = 0;
    hw::Ref<hw::Rigidbody> rb_vehicle;
    float maxBrakeTorque = 30000.f;
    float brakeTorque = 0.f;
    bool abs = true;
    bool vehicleIsActive = false;
    float lastTimeSavedPos = 0.f;  // game time of the last good-position record, seconds

    // Re-points wheel, model and effect references into this truck when it is a copy.
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onDestroy() override;

    // The body is frozen (kinematic) while either of two holds is on: the brake pedal's and a
    // zone's. Each is taken and let go by its own owner, so releasing the brake never undoes a
    // zone's freeze, and a zone's release never undoes the brake's.
    //
    // Brake pedal holding the truck: linear drag +0.5; the brake's hold is on once it reaches 15.
    void StopVehicle();
    // Brake pedal up: linear drag back to 0.05 and the brake's hold let go.
    void StartVehicle();
    // A zone (delivery, hand-over, load drop, lift) or the fall check freezes the truck (true) or
    // lets it go (false).
    void HoldForZone(bool hold);
    bool brakeHolds() const { return brakeHold_; }
    bool zoneHolds() const { return zoneHold_; }
    // When canResetNow is set: clears it and puts the truck at the older good position.
    void resetMetogoodLocation();
    // Stores the flag; nothing reads it.
    void Active(bool active) { vehicleIsActive = active; }
    // Sets every wheel's sub-stepping and returns the number of driven axles.
    int countPoweredAxles();
    // Shares `torque` over the powered entries by their |rpm|: the slower entry gets more; all
    // powered entries share equally when one turns below 1 rpm; a single powered entry takes
    // all. Unpowered entries (and entries of `rpms` past the end of `powered`) get 0.
    static std::vector<float> TorqueSplit(float torque, const std::vector<bool>& powered,
                                          const std::vector<float>& rpms);
    // True (and stored in wheel.slip) when the wheel's surface speed exceeds 1.5 * speed + 3.
    bool DetectWheelSlip(WheelInfo& wheel, float speed);

    HW_OPERATIONS(CarController, StopVehicle, StartVehicle, resetMetogoodLocation)

private:
    bool brakeHold_ = false;
    bool zoneHold_ = false;
    void applyHolds();
    float steeringAngle() const;
    void shareTorque(bool& allGrounded);
    void recordGoodPosition();
    void applyToWheels(float steerAngle);
};
