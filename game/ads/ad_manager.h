#pragma once
// The single entry point to ads and the app store. Lives in the boot scene, survives every
// scene load, counts app starts and hands over to the scene at build position 1.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

#include <string>

class AdManager : public hw::Behaviour {
public:
    std::string PackageName;
    int rewardnum = 0;
    hw::Ref<hw::GameObject> loadingimage;

    // The registered AdManager; when none is registered, the first one among the loaded scene
    // objects is registered and returned; null when there is none.
    static AdManager* instance();

    void onCreate() override;
    void onDestroy() override;

    // Shows the loading picture and loads build position 1 one second later.
    void CallMenu();
    void callbonus() { CallMenu(); }
    hw::Routine callnextscene();

    HW_OPERATIONS(AdManager, CallMenu, callbonus)

private:
    static inline AdManager* instance_ = nullptr;
    friend void resetGameStatics();
};
