/*
 * Derives a light's direction from its object's transform on each call.
 */
#include "engine/render/light.h"

#include "engine/core/transform.h"

namespace hw {

glm::vec3 Light::direction() const { return transform().forward(); }

} // namespace hw
