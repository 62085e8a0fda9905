#pragma once
// Process-wide state that carries the player's choices across scene loads (theme, level, truck,
// cargo, the scene the loading screen loads next) and the flags of the running level.
#include <string>

struct StaticVariables {
    static inline std::string sv_themeSelected;   // "Snow", "City" or "Desert"
    static inline std::string sv_levelSelected;   // "Level1" ... "Level20"
    static inline std::string sv_truckSelected;   // "T1" ... "T5"
    static inline int sv_truckNumber = 0;         // truck highlighted in the garage, 1 to 5
    static inline int sv_containerType = 0;       // 0 barrels, 1 boxes, 2 oil tank, 3 pipes
    static inline std::string sv_LoadScene;       // what the loading screen loads next
    static inline bool sv_levelFailed = false;
    static inline bool sv_levelComplete = false;
    static inline bool sv_goToLvl = false;        // the menu opens on the level page
    static inline bool sv_tutorialDone = false;
    static inline bool sv_rateNO = false;
    // Name of the preference key "countforlevel".
    static inline std::string countforlevel = "countforlevel";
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
