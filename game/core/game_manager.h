#pragma once
// The level controller. One lives on the object "GameManager" of each level scene ("City",
// "Snow", "Desert"): at creation it makes the chosen truck with its cargo, picks the steering
// widget, loads the total score and starts the music; before the first frame it activates the
// chosen level and puts the truck at its start point. Afterwards it acts only when called: the
// outcome operations (LevelWin, LevelFail), pause and resume, the resume from a save point.
// Its static fields (scores, the control choice, the instance) outlive scene loads.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/fail_reason.h"
#include "game/core/level_records.h"

#include <vector>

class GameManager : public hw::Behaviour {
public:
    static int TOTALSCORE;
    static int LEVELSCORE;
    static int GOODSSCORE;
    // Steering input in use: 1 on-screen joystick, 2 on-screen steering wheel. Not saved.
    static int ChangeControls;
    // The enabled level controller; null when there is none. Every other behaviour calls the
    // controller through it.
    static GameManager* staticscript_GM;
    // The running level's account for its stars: the hits TruckCollide counted, whether a resume
    // was used, and the game time it started at. A resume's reload keeps all three.
    static int mi_runHits;
    static bool mb_runResumed;
    static double mf_runStartedAt;
    // The win written last, for the win panel.
    static LevelRecords::Win LASTWIN;

    // Where the truck is created before the level moves it to its start point (world metres).
    static constexpr float kTruckSpawnX = 630.f, kTruckSpawnY = 124.f, kTruckSpawnZ = 151.7f;

    // --- Set by the scene builder ---
    std::vector<hw::Ref<hw::GameObject>> Levels;          // element N-1 is "LevelN"
    std::vector<hw::Ref<hw::GameObject>> mt_startPosi;    // start points (pose copied to the truck)
    std::vector<hw::Ref<hw::GameObject>> truckTemplates;  // T1..T5 template objects
    hw::Ref<hw::GameObject> mg_controls;                  // the driving-controls panel
    hw::Ref<hw::GameObject> Joystic_Control;
    hw::Ref<hw::GameObject> Steer_Control;
    hw::Ref<hw::GameObject> Help_Controls;                // steering-wheel help overlay, Level1 only
    hw::Ref<hw::GameObject> levelWinUI;
    hw::Ref<hw::GameObject> levelFailUI;
    hw::Ref<hw::GameObject> levelFailPrePopUpUI;
    hw::Ref<hw::GameObject> mg_pauseUI;
    // Element N-1: the par time of "LevelN" in seconds; 0 or missing: none (no third star).
    std::vector<float> mf_levelPars;
    // Why the level was lost (None while it runs), and what showed the pre-fail pop-up: the
    // reason a loss from the pop-up (its close button, its countdown) gives.
    FailReason failReason = FailReason::None;
    FailReason preFailReason = FailReason::None;

    // --- Set by the controller ---
    hw::Ref<hw::GameObject> mg_playerTruck;
    hw::Ref<hw::GameObject> mg_closeContainer, mg_openContainer;
    hw::Ref<hw::GameObject> mg_barrel, mg_box, mg_oiltank, mg_wood;
    hw::Ref<hw::AudioSource> Play_BG, Ambi_BG, LC_BG, LF_BG;

    // Loads TOTALSCORE from "KORVAHAUL", creating the key with 0 when it is absent.
    static int GetSavedScore();
    // Stores TOTALSCORE under "KORVAHAUL".
    static void SaveScore();

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    // The app losing focus pauses a level being driven (the pause panel, as the pause button
    // gives), so the pause panel is what the player finds on coming back.
    void onAppPause(bool paused) override;

    // Creates the chosen truck ("T1".."T5" of sv_truckSelected) at the spawn point and sets its
    // cargo by sv_containerType. Any other truck name creates nothing.
    void TruckSelectedCall();
    // Activate the level named by sv_levelSelected in the City, Snow or Desert scene and move the
    // truck to its start point. A name outside the theme's table leaves every level inactive.
    void LevelSelectedTraffic();
    void LevelSelectedSnow();
    void LevelSelectedDesert();
    // Exponential scene fog; level numbers 1..6 also set the density.
    void SetLevelDustStorm(int levelNumber);
    // Linear scene fog ending at 80 m for levels 2 and 4, 200 m otherwise.
    void SetLevelFog(int levelNumber);
    // Timed routine: after `delay` seconds of game time makes mg_controls active.
    hw::Routine ShowGameNow(float delay);
    // 1..20: selects "LevelN" and reloads the current scene; other numbers do nothing.
    void LoadLevel(int level);
    // Quick-start choices: City, Level1, T1.
    void TestLevelFunction();
    // Counts a hit of the truck against something on the way (the second star is lost).
    static void NoteHit();

    // The first outcome of a scene load counts; afterwards both do nothing. A win pays a random
    // reward of 1000/1500/2000/2500 cash, adds 1500 to the total score, writes the level's
    // stars and best time (LevelRecords), saves it all in one transaction, shows the win panel
    // and opens the next level. A failure shows the fail panel and only ends the run of clean
    // wins; its reason, from the handler that loses the level, is kept in failReason for the panel.
    void LevelWin();
    void LevelFail(FailReason why = FailReason::None);
    // Pause: time scale 0, listener volume 0, pause panel in place of the controls. Resume undoes
    // it, with the listener volume of the saved sound choice.
    void PauseUI();
    void ResumeUI();
    // Sets the listener volume to 0.
    void SoundCome();
    // Puts the truck at the last save point; with none recorded reloads the scene.
    void WatchVideoToResumePreFail();
    // Answers to the rating and sharing requests.
    void RemoveRateUs();
    void RateLater();
    void RemoveShare();
    // Rule warnings: one diagnostic line each, nothing else.
    void DetourWarning();
    void FootpathWarning();
    void ObeyTheLaw();
    void DontDamageProperty();

    HW_OPERATIONS(GameManager, LevelWin, LevelFail, PauseUI, ResumeUI, SoundCome, WatchVideoToResumePreFail,
                  RemoveRateUs, RateLater, RemoveShare, TestLevelFunction, DetourWarning, FootpathWarning,
                  ObeyTheLaw, DontDamageProperty, TruckSelectedCall, LevelSelectedTraffic, LevelSelectedSnow,
                  LevelSelectedDesert)

private:
    // Waits 2.25 s of game time after a win; shows nothing.
    hw::Routine RateUsRoutine();
    hw::Routine ShareRoutine();
    void deactivateAllLevels();
    // Makes Levels[levelIndex] active when there is such an element.
    void activateLevel(int levelIndex);
    // Copies the world position, then the world rotation of mt_startPosi[startIndex] onto the truck.
    void placeTruckAt(int startIndex);
};
