#pragma once
// The level scenes' end-of-level and pause panels, built under the level's UI canvas with every
// element their behaviours name and every button wired to a ButtonEventHandler operation.
//
// Each function makes one full-screen panel (a dimmed backdrop that keeps touches off the
// driving controls) under `canvas` and returns its root object, active; the level controller
// deactivates the panels before the first frame. Call them from a scene builder, after the
// driving controls so that the panels draw over them. `buttons` is the scene's handler; a null
// handler leaves the buttons unwired.
#include "engine/core/game_object.h"

class ButtonEventHandler;

// Root "LevelWinUI" with LevelWinAnimation: panel "mg_Panel" with the score rows ("lscore",
// "gscore", "tscore"), the message "Matter_Blank" and the cash line "Cash_Avail"; titles
// "mg_title" and "game_win_tit"; header "up_panel"; strips "strip_up" and "strip_down"; buttons
// "mg_next" (NextPressed), "mg_retry" (RetryPressed), "mg_watchReplay" (LevelReplay::WatchReplay), "mg_home" (HomePressed), "mg_share"
// (SharePressed), "mg_moreGames" (MoreGamesPressed); the line "ShareNote" below them, which
// SharePressed fills in.
hw::GameObject* makeWinPanel(hw::GameObject* canvas, ButtonEventHandler* buttons);

// Root "LevelFailUI" with LevelFailAnimation: "mg_Panel", "mg_title", header "up_panel2", strip
// "up_strip2", buttons "mg_retry" (RetryPressed), "mg_home" (HomePressed), "mg_moreGames"
// (MoreGamesPressed).
hw::GameObject* makeFailPanel(hw::GameObject* canvas, ButtonEventHandler* buttons);

// Root "LevelFailPrePopUpUI" with LevelFailPrepopUpAnim: the filled bar "youAreDead", buttons
// "WatchVideotoReplay" (watchvideoretry), "resumeNow" (ResumeNow), "watchUnlimitedResumes"
// (UnlockResumesAlways: a video whose reward unlocks resumes and resumes at once) and "closebtn"
// (closebtnpress). The video and close buttons stand at the x/y scale their show animation
// gives them (0.33 x 1.5 and 0.08 x 1); their faces are counter-scaled to look right.
hw::GameObject* makePreFailPopUp(hw::GameObject* canvas, ButtonEventHandler* buttons);

// Root "PauseUI": title and buttons "Btn_Resume" (ResumePressed), "Btn_Retry" (RetryPressed),
// "Btn_Home" (HomePressed).
hw::GameObject* makePauseMenu(hw::GameObject* canvas, ButtonEventHandler* buttons);

// Root "ReplayBadge" with ReplayBadge: while a replay plays, a "REPLAY" sign at the top of the
// screen with the exit button "ExitReplay" (returned; pressed by the player's live input only,
// so it takes no presses from the replayed run).
hw::GameObject* makeReplayBadge(hw::GameObject* canvas);

// The four panels, for GameManager's levelWinUI, levelFailUI, levelFailPrePopUpUI and mg_pauseUI,
// and the replay badge's exit button for LevelReplay::exitButton.
struct LevelPanels {
    hw::GameObject* levelWinUI = nullptr;
    hw::GameObject* levelFailUI = nullptr;
    hw::GameObject* levelFailPrePopUpUI = nullptr;
    hw::GameObject* mg_pauseUI = nullptr;
    hw::GameObject* replayExit = nullptr;
};
LevelPanels makeLevelPanels(hw::GameObject* canvas, ButtonEventHandler* buttons);
