#pragma once
// The level controller. Its static fields (scores, the control choice) outlive scene loads.
#include "engine/core/behaviour.h"

class GameManager : public hw::Behaviour {
public:
    static inline int TOTALSCORE = 0;
    static inline int LEVELSCORE = 0;
    static inline int GOODSSCORE = 0;
    // Steering input in use: 1 on-screen joystick, 2 on-screen steering wheel. Not saved.
    static inline int ChangeControls = 2;
    static inline GameManager* staticscript_GM = nullptr;

    // Loads TOTALSCORE from "KORVAHAUL", creating the key with 0 when it is absent.
    static int GetSavedScore();
    // Stores TOTALSCORE under "KORVAHAUL".
    static void SaveScore();
};
