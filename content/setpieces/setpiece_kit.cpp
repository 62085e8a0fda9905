/*
 * Builds set-piece parts in layers: `node` places a bare object, `piece` and `volume` add a mesh
 * or a trigger to one, and `slab` works out its own placing from two world points.
 */
#include "content/setpieces/setpiece_kit.h"

#include "content/maps/map_info.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"

#include <cmath>

namespace setkit {


hw::GameObject* node(const std::string& name, hw::GameObject* parent, glm::vec3 local, float yawDegrees) {
    hw::GameObject* o = hw::createObject(name, parent);
    o->transform().setLocalPosition(local);
    o->transform().setLocalEulerAngles({0.f, yawDegrees, 0.f});
    return o;
}

hw::GameObject* piece(const std::string& name, hw::GameObject* parent, glm::vec3 local, hw::MeshRef mesh,
                      glm::vec4 color) {
    hw::GameObject* o = node(name, parent, local);
    auto* r = o->addComponent<hw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->color = color;
    return o;
}

hw::BoxCollider* box(hw::GameObject* o, glm::vec3 size, glm::vec3 centre, bool trigger) {
    auto* c = o->addComponent<hw::BoxCollider>();
    c->size = size;
    c->center = centre;
    c->isTrigger = trigger;
    return c;
}

hw::GameObject* volume(const std::string& name, hw::GameObject* parent, glm::vec3 local, glm::vec3 size) {
    hw::GameObject* o = node(name, parent, local);
    // The box is raised by half its height so that its floor sits at `local`: a size.y of 4 spans
    // 0 to 4 above it.
    box(o, size, {0.f, 0.5f * size.y, 0.f}, true);
    return o;
}

hw::GameObject* slab(const std::string& name, hw::GameObject* parent, glm::vec3 a, glm::vec3 b, float width,
                     float thick, glm::vec4 colour, float overlap) {
    const glm::vec3 d = b - a;
    const float len = glm::length(d) + 2.f * overlap;
    hw::GameObject* o = hw::createObject(name, parent);
    // A positive pitch tips the front down, so a climb needs a negative one: a rise of 3 over 4
    // along the ground gives about -36.9 degrees.
    const float pitch = -glm::degrees(std::atan2(d.y, glm::length(glm::vec2(d.x, d.z))));
    o->transform().setEulerAngles({pitch, yawOf(d), 0.f});
    // The angles must be set first, since up() follows them. Sinking the centre half the thickness
    // along the slab's own up puts the top face on the line from a to b.
    o->transform().setPosition(0.5f * (a + b) - o->transform().up() * (0.5f * thick));
    auto* r = o->addComponent<hw::MeshRenderer>();
    r->mesh = hw::makeBox({width, thick, len});
    r->color = colour;
    box(o, {width, thick, len});
    return o;
}

hw::Rigidbody* heldBody(hw::GameObject* o, float mass, const std::string& tag) {
    o->tag = tag;
    auto* body = o->addComponent<hw::Rigidbody>();
    body->mass = mass;
    // Kinematic, so gravity and knocks leave it in place until this is cleared.
    body->isKinematic = true;
    return body;
}

}  // namespace setkit
