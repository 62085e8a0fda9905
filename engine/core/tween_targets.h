#pragma once
// What fade, colour and volume tweens act on. Components that have a colour (UI images and
// texts, mesh renderers, lights) or a volume (audio sources) implement these; the tweening
// facility finds them on the tweened object.
#include <glm/glm.hpp>

namespace hw {

class ColorTweenTarget {
public:
    virtual ~ColorTweenTarget() = default;
    virtual glm::vec4 tweenColor() const = 0;
    virtual void setTweenColor(glm::vec4 rgba) = 0;
};

class VolumeTweenTarget {
public:
    virtual ~VolumeTweenTarget() = default;
    virtual float tweenVolume() const = 0;
    virtual void setTweenVolume(float volume) = 0;
};

} // namespace hw
