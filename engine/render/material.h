#pragma once
// A material: named float properties and a colour that shaders and behaviours share (for
// example a progress bar's "_Progress"). Held by shared pointer by whoever draws with it.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>

namespace hw {

struct Material {
    std::string name;
    glm::vec4 color{1.f};

    void setFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
    // 0 when the property was never set.
    float getFloat(std::string_view property) const {
        auto it = floats_.find(property);
        return it == floats_.end() ? 0.f : it->second;
    }
    bool hasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

private:
    std::map<std::string, float, std::less<>> floats_;
};

} // namespace hw
