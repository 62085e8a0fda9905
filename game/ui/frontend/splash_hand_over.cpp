/*
 * Watches the title card for a press or for the time limit, whichever comes first, then names the
 * menu scene in StaticVariables::sv_LoadScene and opens the loading scene. The wait counts from
 * the first frame.
 */
#include "game/ui/frontend/splash_hand_over.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/core/static_variables.h"

void SplashHandOver::onStart() { shownSince_ = hw::Time::realtimeSinceStartup(); }

void SplashHandOver::onFrame() {
    using hw::Input::getKeyDown;
    bool pressed = false;
    for (const hw::Touch& t : hw::Input::pointerEvents()) pressed = pressed || t.phase == hw::PointerPhase::Began;
    for (hw::Key k : {hw::Key::Space, hw::Key::Enter, hw::Key::Escape, hw::Key::Up, hw::Key::W})
        pressed = pressed || getKeyDown(k);
    pressed = pressed || hw::Input::gamepadButtonDown(hw::GamepadButton::A) ||
              hw::Input::gamepadButtonDown(hw::GamepadButton::Start);
    if (pressed || hw::Time::realtimeSinceStartup() - shownSince_ >= autoAdvanceSeconds) GoToMenu();
}

void SplashHandOver::GoToMenu() {
    // onFrame can call again while the load is pending; the flag lets only the first call through.
    if (leaving_) return;
    leaving_ = true;
    StaticVariables::sv_LoadScene = "MenuScene";
    hw::Engine::get().loadScene("Loading");
}
