#pragma once
// The end-of-level panels: the win panel, the fail panel and the pre-fail pop-up that a deadly
// hazard shows before the level is lost. The level controller shows the first two through their
// static instances; every motion is a scale or value tween (scale tweens set x and y only).
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <vector>

namespace hw {
class Image;
class Text;
} // namespace hw

// On the win panel's object. Collapses its elements at creation; registered while enabled.
class LevelWinAnimation : public hw::Behaviour {
public:
    // The enabled win panel; null when there is none.
    static LevelWinAnimation* staticscript_levelWin;

    hw::Ref<hw::GameObject> mg_Panel;
    hw::Ref<hw::GameObject> mg_title;      // ordinary win
    hw::Ref<hw::GameObject> game_win_tit;  // shown once City progress "b" reaches 20
    hw::Ref<hw::GameObject> mg_next, mg_retry, mg_share, mg_home, mg_moreGames;
    hw::Ref<hw::GameObject> up_panel, strip_up, strip_down;
    hw::Ref<hw::Text> lscore, tscore, gscore;  // level, total and goods score
    hw::Ref<hw::Text> Matter_Blank;            // message line
    hw::Ref<hw::Text> Cash_Avail;              // "现金：" + balance
    // The run's result: the stars earned (lit) and not (dim), the delivery time, the "NEW BEST"
    // badge (shown when the time beat the stored best), and the button that watches the run again.
    std::vector<hw::Ref<hw::Image>> mg_stars;
    hw::Ref<hw::Text> mtext_time;
    hw::Ref<hw::GameObject> mg_newBest, mg_watchReplay;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    // Grows the panel and its elements in (spring tweens over up to 1.35 s), picks the title by
    // "b" (< 20 the ordinary one), then writes the texts. Call right after activating the panel.
    void LevelWinAnimCall();
    // Every element to x, y scale 0 at once.
    void LevelWinOut();
    // Writes the three scores, the cash line, the message and the run's stars and time
    // (GameManager::LASTWIN) from the current values.
    void Show_Score();

    HW_OPERATIONS(LevelWinAnimation, LevelWinAnimCall, LevelWinOut, Show_Score)
};

// On the fail panel's object. Collapses its elements before its first frame; registered while
// enabled.
class LevelFailAnimation : public hw::Behaviour {
public:
    // The enabled fail panel; null when there is none.
    static LevelFailAnimation* staticscript_levelFail;

    hw::Ref<hw::GameObject> mg_Panel, mg_title, mg_retry, mg_home, mg_moreGames, up_panel2, up_strip2;
    hw::Ref<hw::Text> mtext_reason;  // says why the level was lost (GameManager::failReason)

    void onStart() override;
    void onEnable() override;
    void onDisable() override;

    // Grows the panel and its elements in (spring tweens of 0.5 s after delays of 0.5..1.3 s)
    // and writes the reason. Call right after activating the panel.
    void LevelFailAnimCall();
    // Every element to x, y scale 0 at once.
    void LevelFailOut();

    HW_OPERATIONS(LevelFailAnimation, LevelFailAnimCall, LevelFailOut)
};

// On the pre-fail pop-up's object. Each time it is enabled it picks the resume offers by
// "unlimitedResumes": with it, only resumeNow; without it, resumeNow hidden and the two video
// offers as the scene has them. Whoever shows the pop-up starts its countdown
// (LfPrePopUpAnimCall): a player who has not answered when the bar is full loses the level.
class LevelFailPrepopUpAnim : public hw::Behaviour {
public:
    // The pop-up that started last (set before its first frame, replacing any earlier one).
    static LevelFailPrepopUpAnim* Instance_lfprepopUp;

    hw::Ref<hw::Image> youAreDead;  // filled 0..1 by the countdown
    hw::Ref<hw::GameObject> WatchVideotoReplay, closebtn, watchUnlimitedResumes, resumeNow;
    // Real seconds the player has to answer before the level is lost.
    float mf_answerSeconds = 10.f;

    void onStart() override;
    void onEnable() override;
    void onDestroy() override;

    // Starts the countdown: youAreDead fills evenly over mf_answerSeconds of real time (so it
    // runs whatever the time scale), then TimeUp; the video and close buttons grow in after 1.55 s.
    void LfPrePopUpAnimCall();
    // Stops the countdown where it is: a reward video is being watched.
    void HoldCountdown();
    // The countdown ran out: while the pop-up is still shown, hides it and loses the level.
    void TimeUp();
    // Fill amount of youAreDead, 0..1.
    void fillamountvalue(float value);

    HW_OPERATIONS(LevelFailPrepopUpAnim, LfPrePopUpAnimCall, HoldCountdown, TimeUp)
};
