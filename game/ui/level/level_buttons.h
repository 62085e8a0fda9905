#pragma once
// What the buttons of a level scene do: pause and resume, the win, fail and pre-fail panels,
// the rate and share prompts, the choice of steering control; and the small coins-for-a-video
// pop-up. Every operation is bound to a button by name.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace hw {
class Text;
}

// One per level scene; keeps no state of its own. Scene changes it asks for happen after the
// current frame.
class ButtonEventHandler : public hw::Behaviour {
public:
    // The handler that started last (set before its first frame, replacing any earlier one).
    static ButtonEventHandler* instance_buttonEventH;

    // Where SharePressed tells the player what became of the screenshot (set by the scene).
    hw::Ref<hw::Text> mtext_shareNote;

    void onStart() override;
    void onDestroy() override;

    // Normal time and sound, then the main menu through the loading screen, then an interstitial.
    void HomePressed();
    // Normal time and sound, the theme scene again (same level), then an interstitial.
    void RetryPressed();
    // An interstitial, then the menu's level page through the loading screen.
    void NextPressed();
    // GameManager pause and resume.
    void PausePressed();
    void ResumePressed();
    void ExitGame();
    // Giving up on the pre-fail pop-up: hides it and loses the level.
    void closebtnpress();
    // The pre-fail pop-up's video offer: a reward video, during which the pop-up's countdown
    // waits; the video's reward resumes the level at the last good position (ResumeNow).
    void watchvideoretry();
    // Asks the truck to be put at its older good position after a reload of the theme scene.
    void ResumeNow();
    // Normal time and sound, then the theme scene again.
    void loadSceneAfterWatchVideo();
    // Stores "unlimitedResumes" = 1: later pre-fail pop-ups offer resumeNow.
    void ResumeAlways();
    // The pop-up's offer of unlimited resumes: a reward video as for watchvideoretry, whose
    // reward stores "unlimitedResumes" and resumes the level.
    void UnlockResumesAlways();
    // Adds 200 cash (no video is shown).
    void WatchVideoTo200();
    void ShareNo();
    void RateLaterPressed();
    void RateNo();
    // Steering control for the next level scene: 1 joystick, 2 wheel. Not saved.
    void Joystick_Pressed();
    void Steering_Pressed();
    void SignIn();
    // The maker's page on the store, as the menu's MORE GAMES opens it (AdManager::MoreGames).
    void MoreGamesPressed();
    // The win panel's SHARE: a screenshot of the next frame into "screenshots" in the data
    // folder; mtext_shareNote then says where it went, or why it could not be saved.
    void SharePressed();
    // Buttons that do nothing yet.
    void ForBtn_Sound();
    void BackToGame();
    void RateNowPressed();
    void Achievements();
    void LeaderBoard();
    void AddIngameCash();
    static void Addcash(int amount);

    HW_OPERATIONS(ButtonEventHandler, HomePressed, RetryPressed, NextPressed, PausePressed, ResumePressed,
                  ExitGame, closebtnpress, watchvideoretry, ResumeNow, loadSceneAfterWatchVideo, ResumeAlways,
                  UnlockResumesAlways, WatchVideoTo200, ShareNo, RateLaterPressed, RateNo, Joystick_Pressed,
                  Steering_Pressed, SignIn, ForBtn_Sound, BackToGame, SharePressed, RateNowPressed,
                  MoreGamesPressed, Achievements, LeaderBoard, AddIngameCash)
};

// A pop-up offering coins for a video. Registers itself and closes at creation, so it stays
// hidden until something activates its object.
class WatchVideoPop : public hw::Behaviour {
public:
    static WatchVideoPop* Instance;

    void onCreate() override;
    void onDestroy() override;

    // Deactivates the pop-up's object.
    void CloseMe();
    // Logs the offer and closes; grants nothing.
    void WatchAndEarn4000();

    HW_OPERATIONS(WatchVideoPop, CloseMe, WatchAndEarn4000)
};
