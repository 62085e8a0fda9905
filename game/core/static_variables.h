#pragma once
// Process-wide state that carries the player's choices across scene loads (theme, level, truck,
// cargo, the scene the loading screen loads next) and the flags of the running level.
#include <string>

struct StaticVariables {
    static std::string sv_themeSelected;  // "Snow", "City" or "Desert"
    static std::string sv_levelSelected;  // "Level1" ... "Level20"
    static std::string sv_truckSelected;  // "T1" ... "T5"
    static int sv_truckNumber;            // truck highlighted in the garage, 1 to 5
    static int sv_containerType;          // 0 barrels, 1 boxes, 2 oil tank, 3 pipes
    static std::string sv_LoadScene;      // what the loading screen loads next
    static bool sv_levelFailed;
    static bool sv_levelComplete;
    static bool sv_goToLvl;               // the menu opens on the level page
    static bool sv_tutorialDone;
    static bool sv_rateNO;
    // Name of the preference key "countforlevel".
    static std::string countforlevel;
};

struct SceneNames {
    static inline const std::string MENU = "MenuScene";
    static inline const std::string LEVELSELECTION = "LevelSelection";
    static inline const std::string GAMEPLAY = "City";
    static inline const std::string MAINSCENE = "City";
    static inline const std::string UPGRADE = "Garage_Select";
};

// Names of the progress keys in the preference store.
struct GameSaveData {
    static inline const std::string prefs_snowLvl = "a";
    static inline const std::string prefs_cityLvl = "b";
    static inline const std::string prefs_desertLvl = "c";
    static inline const std::string prefs_trucks = "x";
    static inline const std::string prefs_tutDone = "Wow";
};
