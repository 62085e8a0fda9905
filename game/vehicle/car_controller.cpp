/*
 * Turns steering, throttle and brake input into motor, brake and steer values on a truck's wheel
 * colliders once per physics step. Control runs in a fixed order: gearbox, engine, effects, input,
 * then speed measurement, torque sharing, slip check, and the write to the wheels. The parts share
 * state through the controller, so the gearbox works with the axle speeds, engine torque and
 * throttle left by the step before. Brake state is cleared when input is read and may be raised
 * again while the wheels are written. The per-frame callback just flips the drive and ABS
 * switches.
 */
#include "game/vehicle/car_controller.h"

#include "engine/core/engine.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_keys.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "game/core/game_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// Rpm to surface speed of a wheel of radius 1 (2 pi / 60).
constexpr float kRpmToRadPerSec = 0.10472f;

// The weight is clamped to 0..1, so a long time step lands on the target instead of passing it:
// from 0 to 10 with weight 1.5 gives 10.
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

float wheelRpm(const WheelInfo& w) { return w.collider ? w.collider->rpm() : 0.f; }

// The torque-sharing rule of TorqueSplit over `count` entries: isPowered(i) tells whether entry i
// is driven, rpmAt(i) gives its rpm and shareOf(i) the float that takes its share. Only powered
// entries are written, so callers can share straight into their own storage.
template <class IsPowered, class RpmAt, class ShareOf>
void splitTorque(float torque, size_t count, IsPowered isPowered, RpmAt rpmAt, ShareOf shareOf) {
    // One pass gathers what picks the rule: a single driven entry takes the whole torque, a nearly
    // still entry forces equal shares, and otherwise the faster entry gets less. With no driven
    // entry nothing is written, so the caller's storage keeps its old values.
    int powered = 0;
    bool anySlow = false;
    float sum = 0.f;
    for (size_t i = 0; i < count; ++i) {
        if (!isPowered(i)) continue;
        const float rpm = std::abs(rpmAt(i));
        ++powered;
        sum += rpm;
        if (rpm < 1.f) anySlow = true;
    }
    if (powered == 0) return;
    if (powered == 1) {
        for (size_t i = 0; i < count; ++i)
            if (isPowered(i)) shareOf(i) = torque;
        return;
    }
    // Below 1 rpm the ratios mean little, and with every entry at rest the sum would be 0. Equal
    // shares avoid that division: 1000 over two entries gives 500 each.
    if (anySlow) {
        for (size_t i = 0; i < count; ++i)
            if (isPowered(i)) shareOf(i) = torque / static_cast<float>(powered);
        return;
    }
    // The weights are 1 minus the entry's part of the summed rpm, then scaled so that the shares
    // add up to the torque. For 1000 at 100 and 300 rpm the weights are 0.75 and 0.25, giving 750
    // and 250. With three entries the weights add up to 2, which is why the second pass divides by
    // their total.
    float total = 0.f;
    for (size_t i = 0; i < count; ++i)
        if (isPowered(i)) total += shareOf(i) = 1.f - std::abs(rpmAt(i)) / sum;
    for (size_t i = 0; i < count; ++i)
        if (isPowered(i)) shareOf(i) = shareOf(i) / total * torque;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Input record

void CarController::Inputs::Main(CarController& car) {
    if (GameManager::ChangeControls == 1) {
        // The joystick steers and drives while it is pushed; at rest the pedals (and the keys
        // and pad that press them) drive, so the truck answers every control in both modes.
        const float across = hw::Input::getAxis("Horizontal"), along = hw::Input::getAxis("Vertical");
        if (across != 0.f || along != 0.f) {
            // Across is cut to a third, so a reading of 0.9 steers with 0.3, while the drive axis
            // is taken whole.
            xAxis = across / 3.f;
            yAxis = along;
        }
    }
    xAxis = std::clamp(xAxis, -1.f, 1.f);
    yAxis = std::clamp(yAxis, -1.f, 1.f);
    // Taken after the clamp. An exact 0 means no throttle, and the gearbox tests for that value,
    // so even a tiny throttle counts as a direction.
    direction = yAxis > 0.f ? 1.f : (yAxis == 0.f ? 0.f : -1.f);

    if (GameKeys::held(GameAction::HandBrake)) {
        car.brake = true;
        car.brakeTorque = car.maxBrakeTorque;
    } else {
        // Clearing here also ends a brake that applyToWheels raised in the step before for
        // throttle against the direction of travel; it is decided afresh in each step.
        car.brake = false;
        car.brakeTorque = 0.f;
    }
}

// ---------------------------------------------------------------------------------------------
// Drive train

void CarController::Turbine::Main(CarController& car) {
    const Engine& e = car.engine;
    // Speed builds up gradually toward the engine's fraction of its own maximum, but drops to 0 at
    // once at or below startRpm. The engine speed read here is still that of the previous step,
    // because this runs before Engine::Main renews it.
    if (e.currentRpm > startRpm) {
        rpm = std::min(lerp(rpm, e.currentRpm * maxRpm / e.maxRpm, hw::Time::deltaTime() * spinupSpeedMod), maxRpm);
    } else {
        rpm = 0.f;
    }
}

float CarController::Engine::getPowerAtRpm(float rpm) const {
    const int last = static_cast<int>(powerArray.size()) - 1;
    const int i = static_cast<int>(std::floor(rpm / 1000.f));
    const float f = std::fmod(currentRpm, 1000.f) / 1000.f;
    // The table has one entry per 1000 rpm. An index outside it reads as 0, so the last entry
    // needs no successor.
    const auto at = [&](int k) { return k >= 0 && k <= last ? powerArray[static_cast<size_t>(k)] : 0.f; };
    return at(i) + f * at(i + 1);
}

void CarController::Engine::Main(CarController& car) {
    Transmission& t = car.transmission;
    if (hasTurbine) turbine.Main(car);

    // The gearbox value can be negative when a gear ratio is, so its size is used. It is then held
    // between minRpm and maxRpm, which keeps the engine idling while the wheels stand still.
    currentRpm = std::abs(t.toEngineRpm);
    if (currentRpm < minRpm)
        currentRpm = minRpm;
    else if (currentRpm > maxRpm)
        currentRpm = maxRpm;

    const float power = getPowerAtRpm(currentRpm);
    // The usual relation between power in kilowatts, rpm and torque in newton metres; the added 1
    // keeps the divisor above 0. A power of 100 at 1999 rpm gives 477.45. The gearbox picks this
    // torque up in the next step.
    t.fromEngineTorque = power * 9549.f / (currentRpm + 1.f);
    // The turbine only adds: at half its maximum speed with a powerModifier of 0.4 the factor is
    // 1.2, and at rest it is 1.
    if (hasTurbine) t.fromEngineTorque *= turbine.rpm / turbine.maxRpm * turbine.powerModifier + 1.f;

    // Done after the torque is worked out, so a shift lowers the engine speed that sound, smoke
    // and turbine see, not the torque just stored.
    if (t.isShifting) currentRpm = minRpm;

    // The speed difference is the gain over the last measured step. At steady speed k is 0.2 and
    // the load equals the forward throttle; gaining 0.1 at half of maxRpm gives k = 0.15 and three
    // quarters of it. Backward throttle gives a load of 0.
    const float k = 0.2f - (car.speed - car.previousSpeed) * (1.f - currentRpm / maxRpm);
    load = std::max(std::clamp(5.f * k, 0.f, 1.f) * car.inputs.yAxis, 0.f);
    // Lets the engine rev up under load when the truck is slow: full load adds 1000 rpm at
    // standstill but about 20 at speed 10. The next step starts again from the wheel speed, so
    // these additions do not pile up.
    if (k > 0.f && car.inputs.direction != 0.f) currentRpm += load * 2000.f / (car.speed * car.speed + 2.f);
    currentRpm = std::min(currentRpm, maxRpm);
}

bool CarController::Transmission::ShiftUp() {
    if (isShifting || isDisabled) return false;
    if (gear < static_cast<int>(gearRatios.size()) - 1) {
        ++gear;
        return true;
    }
    return false;
}

bool CarController::Transmission::ShiftDown() {
    if (isShifting || isDisabled) return false;
    // Stops at gear 2, the lowest forward gear. Gears 1 and 0 are chosen directly in
    // Transmission::Main.
    if (gear >= 3) {
        --gear;
        return true;
    }
    return false;
}

void CarController::Transmission::Main(CarController& car) {
    const float dt = hw::Time::deltaTime();
    // Read before any gear change below, so a newly chosen gear affects rpm and torque from the
    // next step on. A gear outside the table has ratio 0 and passes no torque.
    const float ratio = gear >= 0 && gear < static_cast<int>(gearRatios.size()) ? gearRatios[static_cast<size_t>(gear)] : 0.f;

    float rpmSum = 0.f;
    for (const AxleInfo& a : car.axleInfos)
        if (a.motor) rpmSum += a.axleRpm;
    // A template without a driven axle gets no engine speed rather than a division by zero.
    const float meanRpm = car.motorAxleCount > 0 ? rpmSum / static_cast<float>(car.motorAxleCount) : 0.f;
    // A mean axle speed of 200 rpm with ratio 3 and final gear 4 turns the engine at 2400 rpm.
    toEngineRpm = meanRpm * ratio * finalGearRatio;

    if (isShifting) {
        toWheelTorque = 0.f;
        shiftTimer += dt;
        // The lock-out outlasts the shift itself: ShiftUp and ShiftDown refuse while it is set.
        // Its timer starts in the same step as the shift timer, so the two durations overlap
        // rather than add up.
        isDisabled = true;
        if (shiftTimer > shiftDuration) isShifting = false;
    } else {
        // Cutting the drive above maxRpm limits the speed in reverse, where there is no higher
        // gear to change to.
        if (gear == 0 && std::abs(toEngineRpm) > car.engine.maxRpm)
            toWheelTorque = 0.f;
        else
            toWheelTorque = finalGearRatio * fromEngineTorque * ratio;
        shiftTimer = 0.f;
    }

    if (isDisabled) {
        disableTimer += dt;
        if (disableTimer > shiftDisableDuration) isDisabled = false;
    } else {
        disableTimer = 0.f;
    }

    const float d = car.inputs.direction;
    const float v = car.velocity;
    if (d == 0.f && v < 0.f) {
        gear = 0;
        isShifting = true;
    } else if ((gear == 0 || gear == 1) && d > 0.f) {
        isShifting = ShiftUp();
    } else if (gear == 1 && d < 0.f) {
        isShifting = false;
    } else if (gear >= 2 && d < 0.f && v < 0.4f) {
        gear = 0;
        isShifting = true;
    } else if (gear >= 2 && d >= 0.f) {
        const WheelInfo* first = car.axleInfos.empty() ? nullptr : &car.axleInfos.front().leftWheel;
        const float r = first && first->collider ? first->collider->radius : 0.f;
        const float L = car.engine.load;
        // Road speed per engine rpm in the current gear, so the rpm limits can be compared with
        // the truck's speed. Radius 0.5, final gear 4 and ratio 3 give about 0.00436, so a
        // shiftUpRpm of 2000 means a speed of about 8.7. Full load raises both limits by a tenth,
        // holding gears longer under throttle. Ratios from gear 2 up must not be 0.
        const float perRpm = r * kRpmToRadPerSec / (finalGearRatio * ratio);
        const float upSpeed = static_cast<float>(shiftUpRpm) * (1.f + L / 10.f) * perRpm;
        const float downSpeed = static_cast<float>(shiftDownRpm) * (1.f + L / 10.f) * perRpm;
        if (car.speed > upSpeed && car.speed > 4.f)
            isShifting = ShiftUp();
        else if (car.speed < downSpeed)
            isShifting = ShiftDown();
    }

    // Comes after the chain so that it can overrule it: rolling back without throttle selects gear
    // 0 above, and this turns it into gear 1 while the engine speed is under 400.
    if (gear != 1 && toEngineRpm < 400.f && d == 0.f) {
        gear = 1;
        isShifting = true;
    }
    // Backward throttle at low speed selects reverse; once in reverse it is no new change,
    // or the box would stay shifting, without drive, for as long as the truck backs up.
    if (d < 0.f && v < 1.f && gear != 0) {
        gear = 0;
        isShifting = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Effects

void CarController::Sound::Main(CarController& car) {
    const Engine& e = car.engine;
    hw::AudioSource* hum = e.sound.get();
    // Without an engine sound the turbine's whistle is not updated either.
    if (!hum) return;
    const float dt = hw::Time::deltaTime();

    oldPitch = hum->pitch;
    // With minRpm 600 and maxRpm 3000, 1800 rpm aims at a pitch of 1.6. The random part of up to
    // 0.1 either way keeps the hum from sounding constant.
    targetPitch = (e.currentRpm - e.minRpm) / e.maxRpm * 1.5f + 1.f;
    targetPitch = std::min(targetPitch + hw::Random::range(-0.1f, 0.1f), 10.f);
    const float scale = hw::Time::timeScale();
    // In slow motion the pitch sinks with the time scale and follows faster. At normal speed it
    // rises more quickly than it falls.
    if (scale < 0.9f) {
        targetPitch *= scale;
        hum->pitch = lerp(oldPitch, targetPitch, dt * 15.f);
    } else {
        hum->pitch = lerp(oldPitch, targetPitch, dt * (targetPitch > oldPitch ? 8.f : 5.f));
    }
    targetVolume = 0.3f + std::abs(car.inputs.yAxis) * 0.1f + (e.currentRpm - e.minRpm) / e.maxRpm * 0.2f;
    hum->volume = targetVolume;

    if (e.hasTurbine) {
        if (hw::AudioSource* whistle = e.turbine.sound.get()) {
            const float ratio = e.turbine.rpm / e.turbine.maxRpm;
            whistle->volume = ratio * 0.1f;
            whistle->pitch = ratio * 0.5f + 0.1f;
        }
    }
}

void CarController::Lighting::Main(CarController& car) {
    hw::Light* left = rearLeft.get();
    hw::Light* right = rearRight.get();
    if (!left || !right) return;
    // The brake flag is still the one the previous step ended with, since input is read after the
    // lights. That is what lets braking by opposite throttle light the lamps; reading input first
    // would clear it.
    const float intensity = car.transmission.gear == 0 || car.brake ? 8.f : 4.f;
    left->intensity = intensity;
    right->intensity = intensity;
}

void CarController::Smoke::Main(CarController& car) {
    hw::ParticleEmitter* e = exhaust.get();
    if (!e) return;
    const Engine& en = car.engine;
    e->startSpeed = en.currentRpm * 4.f / en.maxRpm + 1.f;
    // More engine speed makes the smoke darker and denser: grey goes from 0.6 toward about 0.27 at
    // maxRpm while alpha rises from 0.4 to about 0.73.
    const float c = 0.6f - en.currentRpm / (3.f * en.maxRpm);
    e->startColor = glm::vec4(c, c, c, 1.f - c);
    e->emissionRate = en.currentRpm / en.maxRpm * 40.f;
}

// ---------------------------------------------------------------------------------------------
// Controller

void CarController::onCreate() {
    for (AxleInfo& a : axleInfos) {
        for (WheelInfo* w : {&a.leftWheel, &a.rightWheel}) {
            hw::followCopy(w->collider);
            hw::followCopy(w->visual);
        }
    }
    for (hw::Ref<hw::GameObject>& tyre : Tyres) hw::followCopy(tyre);
    hw::followCopy(engine.sound);
    hw::followCopy(engine.turbine.sound);
    hw::followCopy(lights.rearLeft);
    hw::followCopy(lights.rearRight);
    hw::followCopy(smoke.exhaust);
}

void CarController::onStart() {
    Instance = this;
    motorAxleCount = countPoweredAxles();
    rb_vehicle = gameObject().getComponent<hw::Rigidbody>();
    resetMetogoodLocation();
}

void CarController::onDestroy() {
    hw::releaseInstance(Instance, this);
}

int CarController::countPoweredAxles() {
    int count = 0;
    for (AxleInfo& a : axleInfos) {
        // Besides counting, this sets up the wheel colliders. It runs in every physics step, so a
        // changed motor flag is taken up before shareTorque divides by the count.
        for (WheelInfo* w : {&a.leftWheel, &a.rightWheel})
            if (w->collider) w->collider->configureVehicleSubsteps(5.f, 20, 20);
        if (a.motor) ++count;
    }
    return count;
}

std::vector<float> CarController::TorqueSplit(float torque, const std::vector<bool>& powered,
                                              const std::vector<float>& rpms) {
    // The result has one entry per rpm; missing powered flags count as not driven. Torque 1000,
    // flags true, true, false and rpms 100, 300, 50 give 750, 250, 0.
    std::vector<float> out(rpms.size(), 0.f);
    splitTorque(
        torque, rpms.size(), [&](size_t i) { return i < powered.size() && powered[i]; },
        [&](size_t i) { return rpms[i]; }, [&](size_t i) -> float& { return out[i]; });
    return out;
}

bool CarController::DetectWheelSlip(WheelInfo& wheel, float roadSpeed) {
    const float radius = wheel.collider ? wheel.collider->radius : 0.f;
    const float surface = std::abs(radius * wheelRpm(wheel) * kRpmToRadPerSec);
    // The fixed 3 leaves room for wheel spin when pulling away. A wheel of radius 0.5 at 200 rpm
    // has a surface speed of about 10.5: that is slip at road speed 4 (limit 9) but not at 6
    // (limit 12).
    wheel.slip = surface > 1.5f * roadSpeed + 3.f;
    return wheel.slip;
}

void CarController::StopVehicle() {
    hw::Rigidbody* rb = rb_vehicle.get();
    if (!rb) return;
    // Meant to be called repeatedly: each call adds drag, and the body is frozen once it reaches
    // 15. From the 0.05 that StartVehicle sets, that takes 30 calls.
    rb->drag += 0.5f;
    if (rb->drag >= 15.f) brakeHold_ = true;
    applyHolds();
}

void CarController::StartVehicle() {
    hw::Rigidbody* rb = rb_vehicle.get();
    if (!rb) return;
    rb->drag = 0.05f;
    brakeHold_ = false;
    applyHolds();
}

void CarController::HoldForZone(bool hold) {
    zoneHold_ = hold;
    applyHolds();
}

void CarController::applyHolds() {
    // Before the first frame the body is not taken yet: it is the one on this object.
    hw::Rigidbody* rb = rb_vehicle ? rb_vehicle.get() : gameObject().getComponent<hw::Rigidbody>();
    // The two holds are kept apart so that releasing one does not free a truck the other still
    // holds.
    if (rb) rb->isKinematic = brakeHold_ || zoneHold_;
}

void CarController::resetMetogoodLocation() {
    if (!canResetNow) return;
    canResetNow = false;
    // Goes to the older of the two saved places, since the newest may lie right at the spot where
    // things went wrong.
    transform().setPosition(myLastGoodPos[0]);
    transform().setRotation(myLastAngle[0]);
    hw::logLine("Resettted..");
}

float CarController::steeringAngle() const {
    // Steering gets weaker with speed: at full lock, a maximum of 30, speed 50 and sensitivity 1
    // the angle is 20.
    return inputs.xAxis * maxSteeringAngle / (speed / 100.f * speedSensitiveSteering + 1.f);
}

void CarController::shareTorque(bool& allGrounded) {
    allGrounded = true;
    if (awd) {
        // Each motor axle takes its share of the axle split as its torque; the shares go straight
        // into the axles and the wheel split lives on the stack, so a step allocates nothing.
        splitTorque(
            maxAvailableTorque, axleInfos.size(), [&](size_t i) { return axleInfos[i].motor; },
            [&](size_t i) { return axleInfos[i].axleRpm; }, [&](size_t i) -> float& { return axleInfos[i].torque; });
        for (AxleInfo& a : axleInfos) {
            const std::array<float, 2> rpms{wheelRpm(a.rightWheel), wheelRpm(a.leftWheel)};
            std::array<float, 2> wheelShare{0.f, 0.f};
            splitTorque(
                a.torque, rpms.size(), [](size_t) { return true; }, [&](size_t i) { return rpms[i]; },
                [&](size_t i) -> float& { return wheelShare[i]; });
            a.rightWheel.torque = wheelShare[0];
            a.leftWheel.torque = wheelShare[1];
            for (WheelInfo* w : {&a.rightWheel, &a.leftWheel}) {
                // A wheel in the air loses its torque, and its partner does not get it. Undriven
                // axles are tested too, so a single lifted wheel anywhere stops the position from
                // being recorded.
                if (!w->collider || !w->collider->isGrounded()) {
                    w->torque = 0.f;
                    allGrounded = false;
                }
            }
        }
    } else {
        for (AxleInfo& a : axleInfos) {
            if (!a.motor) continue;
            // Only reached for a driven axle, so the count, renewed earlier in the step, is at
            // least 1. Ground contact is not tested in this mode and allGrounded stays true.
            a.torque = maxAvailableTorque / static_cast<float>(motorAxleCount);
            a.leftWheel.torque = a.rightWheel.torque = a.torque * 0.5f;
        }
    }
}

void CarController::recordGoodPosition() {
    // Where the truck rolls while the pre-fail pop-up is up is past the danger: a resume puts it
    // back before it.
    if (const GameManager* gm = GameManager::staticscript_GM)
        if (const hw::GameObject* popUp = gm->levelFailPrePopUpUI.get(); popUp && popUp->activeInHierarchy()) return;
    const double now = hw::Time::time();
    const float rpm = wheelRpm(axleInfos.back().leftWheel);
    // Current rpm times the minutes since the last save stands in for distance rolled. At a steady
    // 60 rpm a save is due after about 2.2 seconds. The rpm keeps its sign, so a negative one
    // records nothing. The caller makes sure there is an axle.
    if (rpm * 2.29f * ((static_cast<float>(now) - lastTimeSavedPos) / 60.f) < 5.f) return;
    lastTimeSavedPos = static_cast<float>(now);
    myLastGoodPos[0] = myLastGoodPos[1];
    myLastGoodPos[1] = transform().position();
    myLastAngle[0] = myLastAngle[1];
    myLastAngle[1] = transform().rotation();
}

void CarController::applyToWheels(float steerAngle) {
    for (AxleInfo& a : axleInfos) {
        hw::WheelCollider* left = a.leftWheel.collider.get();
        hw::WheelCollider* right = a.rightWheel.collider.get();
        if (a.steering) {
            // The coefficient scales the angle per axle; a negative one turns that axle the
            // opposite way.
            if (left) left->steerAngle = steerAngle * a.steerCoeff;
            if (right) right->steerAngle = steerAngle * a.steerCoeff;
        }
        if (a.motor) {
            if (left) left->motorTorque = a.leftWheel.torque;
            if (right) right->motorTorque = a.rightWheel.torque;
        } else {
            a.torque = 0.f;
            if (left) left->motorTorque = 0.f;
            if (right) right->motorTorque = 0.f;
        }

        // Throttle against the direction of travel brakes.
        if (std::abs(inputs.yAxis) > 0.2f && inputs.direction != static_cast<float>(direction) && speed > 0.2f) {
            // The speed condition lets the truck pull away backwards: at rest its direction counts
            // as 1, and reverse throttle would otherwise brake it forever. The flag is set on the
            // controller, so it holds for the remaining axles and until input is read again.
            brake = true;
            brakeTorque = maxBrakeTorque;
        }
        if (brake) {
            // With ABS on, a wheel turning too slowly for the road speed gets no brake torque in
            // this step, so it can pick up speed again. At 0.5 and below the plain branch takes
            // over, which lets the truck come to a full stop.
            if (abs && speed > 0.5f) {
                a.leftWheel.brakeTorque = std::abs(wheelRpm(a.leftWheel)) < 2.f * speed ? 0.f : brakeTorque * 0.25f;
                a.rightWheel.brakeTorque = std::abs(wheelRpm(a.rightWheel)) < 5.f * speed ? 0.f : brakeTorque * 0.25f;
            } else {
                // Each wheel gets a quarter whatever the number of axles: 4000 puts 1000 on each.
                a.leftWheel.brakeTorque = a.rightWheel.brakeTorque = brakeTorque * 0.25f;
            }
            if (left) left->brakeTorque = a.leftWheel.brakeTorque;
            if (right) right->brakeTorque = a.rightWheel.brakeTorque;
        } else {
            // The colliders are written even when not braking, to replace the torque set in an
            // earlier step.
            if (left) left->brakeTorque = 0.f;
            if (right) right->brakeTorque = 0.f;
        }
    }
}

// The AWD and ABS keys (Q and E unless rebound) are switches, read once a frame: a press flips its setting once, however long it is
// held and however many physics steps the frame holds (none, at a high frame rate).
void CarController::onFrame() {
    if (GameKeys::pressed(GameAction::AllWheelDrive)) {
        awd = !awd;
        hw::logLine(awd ? "All-wheel drive on" : "All-wheel drive off");
    }
    if (GameKeys::pressed(GameAction::Abs)) {
        abs = !abs;
        hw::logLine(abs ? "ABS on" : "ABS off");
    }
}

void CarController::onPhysicsStep() {
    // The gearbox comes first because the engine needs its toEngineRpm; the effects follow the
    // engine to use its new speed. Reading input comes after the lights, which still need the old
    // brake flag.
    transmission.Main(*this);
    engine.Main(*this);
    sound.Main(*this);
    lights.Main(*this);
    smoke.Main(*this);
    inputs.Main(*this);

    motorAxleCount = countPoweredAxles();
    // Must come before speed is measured again, or the engine load would see no change in speed.
    previousSpeed = speed;

    const hw::Rigidbody* rb = rb_vehicle.get();
    const glm::vec3 worldVelocity = rb ? rb->velocity() : glm::vec3(0.f);
    // Speed along the truck's own forward axis, negative when rolling back; sideways sliding does
    // not count.
    velocity = transform().inverseTransformDirection(worldVelocity).z;
    speed = std::abs(velocity);
    direction = velocity < 0.f ? -1 : 1;

    maxAvailableTorque = transmission.toWheelTorque * inputs.yAxis;
    // Backward throttle in gear 0 gives a backward torque when that gear's ratio is negative: a
    // wheel torque of -6000 times throttle -1 is 6000, turned here into -6000.
    if (transmission.gear == 0) maxAvailableTorque = -maxAvailableTorque;

    const float steerAngle = steeringAngle();
    // Sizes are averaged, so axle speeds are never negative and do not tell the rolling direction.
    // They feed the torque split now and the gearbox in the next step.
    for (AxleInfo& a : axleInfos) a.axleRpm = (std::abs(wheelRpm(a.leftWheel)) + std::abs(wheelRpm(a.rightWheel))) * 0.5f;

    bool allGrounded = true;
    shareTorque(allGrounded);
    if (awd && allGrounded && !axleInfos.empty()) recordGoodPosition();

    wheelSlip = false;
    for (AxleInfo& a : axleInfos) {
        // Has to sit between sharing and applying: sharing would overwrite the zero, and applying
        // is what sends it to the wheel. A slipping wheel thus loses its drive for this step and
        // is judged again in the next.
        if (DetectWheelSlip(a.leftWheel, speed)) a.leftWheel.torque = 0.f;
        if (DetectWheelSlip(a.rightWheel, speed)) a.rightWheel.torque = 0.f;
        wheelSlip = wheelSlip || a.leftWheel.slip || a.rightWheel.slip;
    }

    applyToWheels(steerAngle);

    for (AxleInfo& a : axleInfos) {
        for (WheelInfo* w : {&a.leftWheel, &a.rightWheel}) {
            hw::WheelCollider* c = w->collider.get();
            hw::GameObject* model = w->visual.get();
            if (!c || !model) continue;
            glm::vec3 pos;
            glm::quat rot;
            // The visible wheel is placed in world space from its collider, after the wheel values
            // are set. A wheel lacking either one is skipped, and its model is not moved here.
            c->getWorldPose(pos, rot);
            model->transform().setPosition(pos);
            model->transform().setRotation(rot);
        }
    }
}
