/*
 * Moves the end-of-level panels by tweens and fills in their texts. Elements are held at zero x
 * and y scale, and each panel's AnimCall method grows them to sizes written in the code, one after
 * another. The win and fail panels put themselves in static pointers while enabled, which is how
 * other code reaches them. Scores, stars and the fail reason are read from GameManager during the
 * call, so they must be final before it. The pre-fail pop-up runs a countdown that ends in
 * GameManager::LevelFail unless it is held or the pop-up is hidden first.
 */
#include "game/ui/level/panels.h"

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/translation.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/new_ui.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"
#include "game/ui/level/level_replay.h"

#include <initializer_list>
#include <string>

namespace {

// City progress from which the panel shows the "all levels done" title.
constexpr int kAllCityLevels = 20;

// The end-of-level panels move in real time, so they grow in whatever the time scale.
void scaleIn(hw::GameObject* element, glm::vec2 scale, float time, float delay) {
    if (element) hw::Tween::scaleXY(element, scale, time).delay(delay).ease(hw::Ease::Spring).realTime();
}

// Sets x and y scale to 0 now, and replaces any running scale tween with a zero-time one so that
// nothing grows the element back.
void collapse(hw::GameObject* element) {
    if (!element) return;
    // The scale tweens leave z alone, so a z set to 0 here would never grow back.
    glm::vec3 s = element->transform().localScale();
    element->transform().setLocalScale({0.f, 0.f, s.z});
    hw::Tween::scaleXY(element, {0.f, 0.f}, 0.f).ease(hw::Ease::Spring).realTime();
}

void collapseAll(std::initializer_list<hw::GameObject*> elements) {
    for (hw::GameObject* e : elements) collapse(e);
}

void setText(hw::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

} // namespace

// Must come before LevelWinAnimCall: a collapse after it would replace the grow-in tweens and
// leave the panel empty.
void LevelWinAnimation::onCreate() { LevelWinOut(); }

void LevelWinAnimation::onEnable() { hw::claimInstance(staticscript_levelWin, this); }

void LevelWinAnimation::onDisable() { hw::releaseInstance(staticscript_levelWin, this); }

void LevelWinAnimation::LevelWinOut() {
    // The stars and the "NEW BEST" badge are not collapsed, because Show_Score sets them by colour
    // and by active state.
    collapseAll({mg_Panel, mg_title, game_win_tit, mg_share, mg_next, mg_retry, mg_home, mg_moreGames, up_panel,
                 strip_up, strip_down, mg_watchReplay});
}

void LevelWinAnimation::LevelWinAnimCall() {
    scaleIn(mg_Panel, {1.f, 1.f}, 0.5f, 0.f);

    // Progress 19 still shows mg_title; 20 and above shows game_win_tit.
    const bool allCityLevels = hw::prefs::store().getInt(GameSaveData::prefs_cityLvl) >= kAllCityLevels;
    hw::GameObject* shown = allCityLevels ? game_win_tit.get() : mg_title.get();
    hw::GameObject* hidden = allCityLevels ? mg_title.get() : game_win_tit.get();
    scaleIn(shown, {1.f, 1.f}, 0.5f, 0.25f);
    // Without this, a title grown by an earlier call would stay visible under the other one.
    collapse(hidden);

    // The delays stagger the buttons; the last one, mg_watchReplay, ends 0.65 + 0.75 = 1.4 s after
    // the call.
    scaleIn(mg_next, {1.f, 1.f}, 0.75f, 0.45f);
    scaleIn(mg_retry, {1.f, 1.f}, 0.75f, 0.5f);
    scaleIn(mg_share, {1.f, 1.f}, 0.75f, 0.55f);
    scaleIn(mg_home, {1.f, 1.f}, 0.75f, 0.6f);
    scaleIn(mg_moreGames, {1.f, 1.f}, 0.75f, 0.6f);
    scaleIn(mg_watchReplay, {1.f, 1.f}, 0.75f, 0.65f);
    // Collapsing overwrites the scale set in the scene, so a final size other than 1 has to be
    // given here.
    scaleIn(up_panel, {0.9f, 0.88f}, 0.75f, 0.f);
    scaleIn(strip_up, {1.f, 1.f}, 0.75f, 0.f);
    scaleIn(strip_down, {1.f, 1.f}, 0.75f, 0.f);

    Show_Score();
    if (NewUI* overlay = NewUI::Instance) overlay->ShowAllNewUI(0);
}

void LevelWinAnimation::Show_Score() {
    setText(lscore, std::to_string(GameManager::LEVELSCORE));
    setText(tscore, std::to_string(GameManager::TOTALSCORE));
    setText(gscore, std::to_string(GameManager::GOODSSCORE));
    setText(Cash_Avail, hw::tr("现金：{0}", StoreManager_zeth::GetCash()));
    setText(Matter_Blank, hw::tr("YOU DRIVED AWESOME!"));
    const LevelRecords::Win& win = GameManager::LASTWIN;
    for (size_t i = 0; i < mg_stars.size(); ++i)
        if (hw::Image* star = mg_stars[i].get()) star->color = LevelRecords::starColour(i, win.stars);
    setText(mtext_time, hw::tr("TIME {0}", LevelRecords::timeText(win.ms)));
    if (hw::GameObject* badge = mg_newBest.get()) badge->setActive(win.newBest);
    // The win must already have been handed to LevelReplay::RunWon, or the button stays hidden. A
    // run without a kept recording offers no button, though its scale tween is still started.
    if (hw::GameObject* watch = mg_watchReplay.get()) watch->setActive(LevelReplay::hasWonRun);
    hw::logLine("LScore:" + std::to_string(GameManager::LEVELSCORE));
    hw::logLine("Tscore:" + std::to_string(GameManager::TOTALSCORE));
}

void LevelFailAnimation::onStart() { LevelFailOut(); }

void LevelFailAnimation::onEnable() { hw::claimInstance(staticscript_levelFail, this); }

void LevelFailAnimation::onDisable() { hw::releaseInstance(staticscript_levelFail, this); }

void LevelFailAnimation::LevelFailOut() {
    collapseAll({mg_Panel, mg_title, mg_retry, mg_home, mg_moreGames, up_panel2, up_strip2});
}

void LevelFailAnimation::LevelFailAnimCall() {
    // The title starts 0.2 s before the panel. The last elements end 1.3 + 0.5 = 1.8 s after the
    // call.
    scaleIn(mg_Panel, {0.8f, 0.8f}, 0.5f, 0.7f);
    scaleIn(mg_title, {0.8f, 0.8f}, 0.5f, 0.5f);
    scaleIn(mg_retry, {1.f, 1.f}, 0.5f, 0.9f);
    scaleIn(mg_home, {1.f, 1.f}, 0.5f, 1.1f);
    scaleIn(mg_moreGames, {1.f, 1.f}, 0.5f, 1.3f);
    scaleIn(up_panel2, {1.f, 1.f}, 0.5f, 1.f);
    scaleIn(up_strip2, {1.f, 1.f}, 0.5f, 1.3f);
    if (hw::Text* reason = mtext_reason) {
        const GameManager* gm = GameManager::staticscript_GM;
        reason->text = failReasonText(gm ? gm->failReason : FailReason::None);
    }
    if (NewUI* overlay = NewUI::Instance) overlay->ShowAllNewUI(0);
}

// Held from start to destruction, not just while enabled, so the pop-up can still be reached
// through the pointer when it is hidden.
void LevelFailPrepopUpAnim::onStart() { Instance_lfprepopUp = this; }

void LevelFailPrepopUpAnim::onDestroy() { hw::releaseInstance(Instance_lfprepopUp, this); }

void LevelFailPrepopUpAnim::onEnable() {
    if (hw::prefs::store().getInt("unlimitedResumes") == 1) {
        if (WatchVideotoReplay) WatchVideotoReplay->setActive(false);
        if (watchUnlimitedResumes) watchUnlimitedResumes->setActive(false);
        if (resumeNow) resumeNow->setActive(true);
    } else if (resumeNow) {
        resumeNow->setActive(false);
    }
}

// TimeUp is attached to the tween by its name, so renaming it means changing the string and the
// HW_OPERATIONS list as well.
void LevelFailPrepopUpAnim::LfPrePopUpAnimCall() {
    hw::logLine("-->> LfPrePopUpAnimCall");
    // The tween's callback holds this reference and tests it on each step, so a pop-up destroyed
    // during the countdown is not written to.
    hw::Ref<LevelFailPrepopUpAnim> self(this);
    fillamountvalue(0.f);
    // The bar is the time left to answer: it fills evenly, and a full bar loses the level.
    hw::Tween::value(&gameObject(), 0.f, 1.f, mf_answerSeconds,
                     [self](float v) {
                         if (self) self->fillamountvalue(v);
                     })
        .ease(hw::Ease::Linear)
        .realTime()
        .onComplete(this, "TimeUp");
    scaleIn(WatchVideotoReplay, {0.33f, 1.5f}, 0.5f, 1.55f);
    scaleIn(closebtn, {0.08f, 1.f}, 0.5f, 1.55f);
}

// The countdown tween belongs to this object, while the buttons' scale tweens belong to the
// buttons and go on.
void LevelFailPrepopUpAnim::HoldCountdown() { hw::Tween::stopAll(&gameObject()); }

void LevelFailPrepopUpAnim::TimeUp() {
    // A pop-up already hidden by the player's answer must not lose the level afterwards.
    if (!gameObject().activeInHierarchy()) return;
    hw::logLine("Pre-fail pop-up: no answer in time, the level is lost");
    gameObject().setActive(false);
    if (GameManager* gm = GameManager::staticscript_GM) gm->LevelFail(gm->preFailReason);
}

void LevelFailPrepopUpAnim::fillamountvalue(float value) {
    if (youAreDead) youAreDead->fillAmount = value;
}
