#pragma once
// Small builders the set-piece prefabs share. Positions are local to `parent`; a set piece's root
// stands where its layout entry puts it, facing along the route (+x right, +z ahead).
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"

#include <glm/glm.hpp>
#include <string>

namespace setkit {


// An object under `parent` at `local`, turned by `yawDegrees` about the vertical.
hw::GameObject* node(const std::string& name, hw::GameObject* parent, glm::vec3 local, float yawDegrees = 0.f);
// The same, drawing `mesh` tinted by `color`.
hw::GameObject* piece(const std::string& name, hw::GameObject* parent, glm::vec3 local, hw::MeshRef mesh,
                      glm::vec4 color = glm::vec4(1.f));
// A box collider of `size` centred at `centre` on `o`.
hw::BoxCollider* box(hw::GameObject* o, glm::vec3 size, glm::vec3 centre = glm::vec3(0.f), bool trigger = false);
// A trigger volume standing on the ground: `size` (across, up, along), its floor at `local`.
hw::GameObject* volume(const std::string& name, hw::GameObject* parent, glm::vec3 local, glm::vec3 size);
// A slab whose top runs from `a` to `b` (world positions) along its middle, `width` across and `thick` deep, solid,
// reaching `overlap` metres further at each end (fixed slabs overlap, so the wheels find no seam).
hw::GameObject* slab(const std::string& name, hw::GameObject* parent, glm::vec3 a, glm::vec3 b, float width, float thick,
                     glm::vec4 colour, float overlap);
// A loose body that starts held (kinematic): `mass` kg, tagged `tag`.
hw::Rigidbody* heldBody(hw::GameObject* o, float mass, const std::string& tag);

}  // namespace setkit
