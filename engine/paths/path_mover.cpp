/*
 * Moves an object by distance along a polyline. start() copies the points into path_ and their
 * running lengths into cumulative_, two arrays that must stay the same size. Each physics step or
 * frame, advance() adds to travelled_, and place() turns that distance into a pose through
 * positionAt() and carries the riders along.
 */
#include "engine/paths/path_mover.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// Shorter than this a round or a facing direction counts as none.
constexpr float kTiny = 1e-4f;
} // namespace

void PathMover::start() {
    std::vector<glm::vec3> pts;
    if (GameObject* root = pathRoot.get()) {
        for (Transform* child : root->transform().children()) pts.push_back(child->position());
    } else {
        pts = points;
    }
    if (pts.empty()) {
        logLine("PathMover on " + gameObject().name + ": the path has no points; not started");
        state_ = State::Idle;
        return;
    }
    path_.clear();
    path_.push_back(transform().position());
    path_.insert(path_.end(), pts.begin(), pts.end());
    if (loop) path_.push_back(pts.front());
    cumulative_.assign(path_.size(), 0.f);
    // Standing at 0 with looping points at 3 and 7 on a line, path_ is 0, 3, 7, 3 and cumulative_
    // is 0, 3, 7, 11, so leadIn_ is 3 and round_ is 8.
    for (size_t i = 1; i < path_.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + glm::length(path_[i] - path_[i - 1]);
    leadIn_ = cumulative_[1];
    round_ = loop ? cumulative_.back() - leadIn_ : 0.f;
    travelled_ = 0.f;
    state_ = State::Running;
}

void PathMover::stop() {
    state_ = State::Idle;
    path_.clear();
    cumulative_.clear();
    travelled_ = 0.f;
}

void PathMover::pause() {
    if (state_ == State::Running) state_ = State::Paused;
}

void PathMover::resume() {
    if (state_ == State::Paused) state_ = State::Running;
}

void PathMover::onEnable() {
    if (everEnabled_) return;
    // The first enable is used up even when startOnEnable is off, so later enables never restart a
    // stopped mover.
    everEnabled_ = true;
    if (startOnEnable && state_ == State::Idle) start();
}

void PathMover::onPhysicsStep() {
    if (usePhysicsSteps) advance(Time::fixedDeltaTime);
}

void PathMover::onFrame() {
    if (!usePhysicsSteps) advance(Time::deltaTime());
}

float PathMover::endDistance() const { return cumulative_.empty() ? 0.f : cumulative_.back(); }

glm::vec3 PathMover::positionAt(float distance) const {
    if (path_.empty()) return transform().position();
    float d = std::max(distance, 0.f);
    // Only the loop repeats, not the lead-in: with leadIn_ 3 and round_ 8, distance 14 becomes 3 +
    // fmod(11, 8) = 6.
    if (round_ > kTiny && d > leadIn_) d = leadIn_ + std::fmod(d - leadIn_, round_);
    d = std::min(d, endDistance());
    // First leg whose end lies at or beyond d.
    const auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), d);
    const size_t i = std::min(static_cast<size_t>(it - cumulative_.begin()), path_.size() - 1);
    const float legLength = cumulative_[i] - cumulative_[i - 1];
    // Coinciding points make a leg of zero length, which would divide by zero below.
    if (legLength <= 0.f) return path_[i];
    return glm::mix(path_[i - 1], path_[i], (d - cumulative_[i - 1]) / legLength);
}

void PathMover::advance(float dt) {
    if (state_ != State::Running || speed <= 0.f || dt <= 0.f) return;
    travelled_ += speed * dt;
    // A loop whose round has no length, such as one with a single point, takes the other branch
    // and finishes.
    if (round_ > kTiny) {
        // Keep the distance bounded so long runs do not lose precision.
        if (travelled_ > leadIn_ + round_) travelled_ = leadIn_ + std::fmod(travelled_ - leadIn_, round_);
    } else if (travelled_ >= endDistance()) {
        travelled_ = endDistance();
        state_ = State::Finished;
    }
    place();
}

void PathMover::place() {
    Transform& t = transform();
    // Where it stood, for the riders: only read when there are some.
    const glm::vec3 fromP = riders.empty() ? glm::vec3(0.f) : t.position();
    const glm::quat fromQ = riders.empty() ? glm::quat(1.f, 0.f, 0.f, 0.f) : t.rotation();
    const glm::vec3 here = positionAt(travelled_);
    t.setPosition(here);
    if (faceAlongPath) {
        glm::vec3 dir = positionAt(travelled_ + std::max(lookAhead, kTiny)) - here;
        if (stayUpright) dir.y = 0.f;
        // At the end of an open path the point ahead equals `here`, so the object keeps its last
        // facing.
        if (glm::length(dir) >= kTiny) t.lookAt(here + dir);
    }
    if (riders.empty()) return;
    // The world rotation from the old pose to the new one, so it must be taken after lookAt.
    const glm::quat turn = t.rotation() * glm::inverse(fromQ);
    for (const Ref<GameObject>& rider : riders) {
        GameObject* r = rider.get();
        if (!r) continue;
        Transform& rt = r->transform();
        rt.setPosition(here + turn * (rt.position() - fromP));
        rt.setRotation(turn * rt.rotation());
    }
}

} // namespace hw
