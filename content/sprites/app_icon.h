#pragma once
// The game's application icon: a red truck with its trailer on an amber road badge, painted at
// any size (the desktop's 48, 128 and 256 pixel icons are made from it at build time).
#include "engine/render/sprite.h"

#include <memory>

// The icon `size` pixels square, rows from the top, RGBA8.
std::shared_ptr<hw::Sprite> paintAppIcon(int size);
