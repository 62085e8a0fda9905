/*
 * Derives three skies from one theme by copying its sky and blending two of the copies towards
 * fixed tints, so settings not named here carry over from `own`.
 */
#include "content/setpieces/skies.h"

#include <glm/glm.hpp>

std::array<std::shared_ptr<const hw::SkyMaterial>, 3> themeSkies(const hw::SkyMaterial& own, const std::string& theme) {
    auto day = std::make_shared<hw::SkyMaterial>(own);
    day->name = theme + "Sky";
    auto afternoon = std::make_shared<hw::SkyMaterial>(own);
    afternoon->name = theme + "AfternoonSky";
    // Halfway between the two colours: a top blue of 1.0 becomes 0.8.
    afternoon->topColor = glm::mix(own.topColor, glm::vec3(0.2f, 0.3f, 0.6f), 0.5f);
    afternoon->horizonColor = glm::mix(own.horizonColor, glm::vec3(1.f, 0.72f, 0.45f), 0.55f);
    afternoon->sunColor = {1.f, 0.8f, 0.5f};
    afternoon->sunSize = 4.f;
    auto overcast = std::make_shared<hw::SkyMaterial>(own);
    overcast->name = theme + "OvercastSky";
    overcast->topColor = glm::mix(own.topColor, glm::vec3(0.6f, 0.64f, 0.7f), 0.6f);
    overcast->horizonColor = glm::mix(own.horizonColor, glm::vec3(0.8f, 0.82f, 0.85f), 0.5f);
    overcast->cloudCoverage = 0.85f;
    overcast->cloudColor = {0.86f, 0.87f, 0.9f};
    overcast->sun = false;
    // The order is part of the contract: callers get day, afternoon and overcast by position.
    return {day, afternoon, overcast};
}
