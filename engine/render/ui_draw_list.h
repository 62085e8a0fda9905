#pragma once
// What the UI layer hands to the renderer each frame: coloured, optionally textured triangles
// and text runs, in draw order (back to front), in window pixels with the origin at the
// bottom-left. The UI layer does all layout, scaling, rotation and fill cutting; the renderer
// only draws.
#include "engine/render/sprite.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hw {

struct UiVertex {
    glm::vec2 position;  // window pixels
    glm::vec2 uv;        // 0..1, v = 0 at the top row of the sprite
    glm::vec4 color;     // multiplied with the sprite (white when there is no sprite)
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };

struct UiDrawCommand {
    enum class Kind { Triangles, Text } kind = Kind::Triangles;
    // Triangles: every three vertices make one triangle.
    SpriteRef sprite;
    std::vector<UiVertex> vertices;
    // Text: laid out by the renderer inside `rect` (min corner, max corner, window pixels).
    std::string text;  // UTF-8
    glm::vec4 rect{0.f};
    float fontSize = 24.f;  // pixels
    glm::vec4 color{1.f};
    TextAlign align = TextAlign::MiddleCenter;
    bool bold = false;
};

struct UiDrawList {
    std::vector<UiDrawCommand> commands;
};

} // namespace hw
