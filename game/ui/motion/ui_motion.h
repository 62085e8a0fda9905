#pragma once
// Reusable motions for UI elements: slide in and out, pulse, glow, shrink while held.
//
// Coordinates are canvas units. An element's anchored position is its transform's local x/y (see
// engine/ui/rect_transform.h); its "local position" here is measured from the parent's centre,
// as the scenes' resting coordinates are. The two differ by where the element's anchors put its
// reference point in the parent; the slides convert their targets when they start.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

#include <glm/glm.hpp>

namespace hw {
class Image;
}

// Slides an element in along x and/or y from an offset start, and out again, using the fixed
// half-sizes 640 x 384 of the reference layout.
class MoveUIBase : public hw::Behaviour {
public:
    bool xDir = false, yDir = false;
    // Way out along x: +addValue (true) or -addValue (false).
    bool left = false;
    // Along y: start offset and way out +addValue (true) or -addValue (false).
    bool up = false;
    // Compute the resting x (y) from the start position.
    bool leftAnchor = false, rightAnchor = false;
    bool upAnchor = false, downAnchor = false;
    // Resting coordinate (x or y), local position.
    float _val = 0.f;
    // Slide distance; 0 takes _val.
    float addValue = 0.f;
    // Seconds of each move; 0 means 1.
    float time = 0.f;
    float delay = 0.f;     // of the way in
    float revdelay = 0.f;  // of the way out
    hw::Ease effectType = hw::defaultEase;
    hw::LoopKind loopType = hw::LoopKind::None;
    // Fades the element's alpha to 0 over 0.5 s on the way out.
    bool alphaFade = false;
    // Slides in as soon as the element is created.
    bool directPlay = false;

    // Computes the resting coordinate and puts the element at its offset start.
    void onCreate() override;

    // Slide in to the resting coordinate (time, delay, effectType, loopType).
    void CallStart() { Call(); }
    void Call();
    // Slide out by addValue (time, revdelay, effectType, loopType).
    void Reverse();

    HW_OPERATIONS(MoveUIBase, CallStart, Call, Reverse)
};

// The same slide measured against the parent's real size, with the resting side taken from the
// element's pivot, and an optional fade in and out of the element's image.
class MoveUIBaseCanvas : public hw::Behaviour {
public:
    // Sides the element comes from and leaves to.
    bool left = false, right = false, up = false, down = false;
    bool alphaFade = false;
    bool directPlay = false;
    float time = 0.f;  // 0 means 1
    float delay = 0.f;
    float revdelay = 0.f;
    hw::Ease effectType = hw::defaultEase;
    hw::LoopKind loopType = hw::LoopKind::None;
    float addValue = 400.f;

    // Derived at creation.
    bool xDir = false, yDir = false;
    bool leftAnchor = false, rightAnchor = false, upAnchor = false, downAnchor = false;
    float _valX = 0.f, _valY = 0.f;
    float parentWidth = 1280.f, parentHeight = 800.f;

    // Derives the settings above and puts the element at its offset start (transparent when
    // alphaFade).
    void onCreate() override;
    // The R key runs Reverse, then the C key runs Call.
    void onFrame() override;

    void Call();
    void Reverse();
    // The element's image to white with this alpha (0..1).
    void ChangeColorVal(float alpha);

    HW_OPERATIONS(MoveUIBaseCanvas, Call, Reverse)

private:
    void fade(float from, float to);
};

// An endless pulse of the element's x and y scale (and optionally of its colour), started
// before its first frame.
class TweenLoop : public hw::Behaviour {
public:
    float Val = 1.1f;    // scale factor at the top of the pulse
    float _time = 1.5f;  // seconds of each half of the pulse
    glm::vec4 colr{0.5f, 0.5f, 0.5f, 1.f};
    bool needColor = false;
    // As they were at creation.
    glm::vec3 startScale{1.f};
    glm::vec4 startColor{1.f};

    void onCreate() override;
    void onStart() override;
    // Both put back the remembered scale and the image's white.
    void onEnable() override;
    void onDisable() override;

    // The remembered scale and a white image now; nothing before creation.
    void restore();

private:
    bool created_ = false;
};

// Swaps the element's picture between its normal one and sprite_Glow every 0.5 s (game time).
class ButtonGlow : public hw::Behaviour {
public:
    hw::SpriteRef sprite_Glow;
    // Hides the button (its image off) instead of glowing.
    bool mb_adStop = false;
    // Captured before the first frame.
    hw::SpriteRef normalSprite;

    void onStart() override;

private:
    hw::Routine glow();
    hw::Ref<hw::Image> image_;
};

// Shrinks the element to 0.9 while a pointer holds it and snaps it back on release, in real
// time so that it also works while the game is paused.
class ButtonAnimation : public hw::Behaviour {
public:
    hw::Ease effectType = hw::defaultEase;
    bool pressed = false;
    bool shownDown = false;

    void onFrame() override;
    void onPointerDown(const hw::PointerEvent& event) override;
    void onPointerUp(const hw::PointerEvent& event) override;
};
