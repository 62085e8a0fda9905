#pragma once
// The first scene the player meets: the title card. A tap, a click or a key (or, left alone,
// `autoAdvanceSeconds` of real time) opens the main menu through the loading screen.
#include "engine/core/behaviour.h"

class SplashHandOver : public hw::Behaviour {
public:
    float autoAdvanceSeconds = 8.f;

    void onStart() override;
    void onFrame() override;
    void GoToMenu();
    HW_OPERATIONS(SplashHandOver, GoToMenu)

private:
    double shownSince_ = 0;
    bool leaving_ = false;
};
