/*
 * Turns the button presses of a level scene into calls on the game manager, the ad service, the
 * settings store and the scene loader. Many operations only look up a global instance and do
 * nothing when it is null. Leaving or resuming a level goes through the small helpers at the top,
 * which write static variables before requesting a scene, because statics outlive the scene
 * change. Both video offers of the pre-fail pop-up share one helper, whose reward resumes the
 * level only while that pop-up is still showing.
 */
#include "game/ui/level/level_buttons.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/core/translation.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screenshot_request.h"
#include "engine/ui/text.h"
#include "game/ads/ad_manager.h"
#include "game/audio/sound_switch.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"
#include "game/ui/level/panels.h"
#include "game/vehicle/car_controller.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace {

// The pause panel leaves time and sound at 0; every way out of a level puts them back first,
// the sound as the player chose it in the settings.
void restoreTimeAndSound() {
    hw::Time::setTimeScale(1.f);
    SoundOnOff::RestoreSavedVolume();
}

// Only these three names load a scene. With any other theme the call does nothing and the current
// scene stays, so a new theme has to be added here as well.
void loadThemeScene() {
    const std::string& theme = StaticVariables::sv_themeSelected;
    if (theme == "Snow" || theme == "City" || theme == "Desert") hw::Engine::get().loadScene(theme);
}

// Both statics are written before the load is requested, so they are in place when the loading
// scene starts: sv_LoadScene names the scene to go on to, and sv_goToLvl tells whether the menu
// opens on its level page.
void loadMenuThroughLoading(bool onLevelPage) {
    StaticVariables::sv_goToLvl = onLevelPage;
    StaticVariables::sv_LoadScene = SceneNames::MENU;
    hw::Engine::get().loadScene("Loading");
}

void showInterstitial() {
    if (AdManager* ads = AdManager::instance()) ads->ShowInterstitial();
}

} // namespace

void ButtonEventHandler::onStart() { instance_buttonEventH = this; }

void ButtonEventHandler::onDestroy() { hw::releaseInstance(instance_buttonEventH, this); }

// The interstitial is requested after the scene change, which only happens once the current frame
// is over, so this handler still exists when showInterstitial runs.
void ButtonEventHandler::HomePressed() {
    restoreTimeAndSound();
    loadMenuThroughLoading(false);
    showInterstitial();
}

void ButtonEventHandler::RetryPressed() {
    restoreTimeAndSound();
    loadThemeScene();
    showInterstitial();
}

void ButtonEventHandler::NextPressed() {
    showInterstitial();
    hw::logLine("next pressed");
    loadMenuThroughLoading(true);
}

void ButtonEventHandler::PausePressed() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->PauseUI();
}

void ButtonEventHandler::ResumePressed() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->ResumeUI();
}

void ButtonEventHandler::ExitGame() { hw::Engine::get().requestQuit(); }

// The pop-up is hidden before the level is lost, so a video reward that arrives later finds it
// inactive and does not resume the run.
void ButtonEventHandler::closebtnpress() {
    GameManager* gm = GameManager::staticscript_GM;
    if (!gm) return;
    if (hw::GameObject* popUp = gm->levelFailPrePopUpUI.get()) popUp->setActive(false);
    gm->LevelFail(gm->preFailReason);
}

namespace {

// A reward video asked for on the pre-fail pop-up: its countdown waits while the video plays,
// and the video's own reward runs `grant` while the pop-up is still up. Without an ad service
// nothing is shown and the countdown goes on.
void resumeForAVideo(std::function<void()> grant) {
    AdManager* ads = AdManager::instance();
    GameManager* gm = GameManager::staticscript_GM;
    hw::GameObject* popUp = gm ? gm->levelFailPrePopUpUI.get() : nullptr;
    // Without a pop-up there is nothing to resume, so no video is requested either.
    if (!ads || !popUp) return;
    // The countdown is held before the video is requested, so it cannot run out behind the video.
    // A pop-up without this component still gets its video.
    if (auto* anim = popUp->getComponent<LevelFailPrepopUpAnim>()) anim->HoldCountdown();
    // The reward can arrive after the scene has changed, so the callback keeps a Ref and tests it
    // instead of holding the raw pointer.
    hw::Ref<hw::GameObject> shown(popUp);
    ads->ShowRewarded([shown, grant = std::move(grant)] {
        hw::GameObject* p = shown.get();
        if (!p || !p->activeInHierarchy()) {
            hw::logLine("Reward video ended after the pre-fail pop-up was gone: no resume");
            return;
        }
        grant();
    });
}

// Looks the handler up when the reward arrives, not when the video was requested, so the callback
// never holds a pointer to a handler destroyed in between.
void resumeNow() {
    if (ButtonEventHandler* handler = ButtonEventHandler::instance_buttonEventH) handler->ResumeNow();
}

} // namespace

void ButtonEventHandler::watchvideoretry() { resumeForAVideo(resumeNow); }

// canResetNow is static and survives the reload. It has to be set before the scene is loaded
// again, or the new scene would start as an ordinary retry.
void ButtonEventHandler::ResumeNow() {
    CarController::canResetNow = true;
    if (ButtonEventHandler* handler = instance_buttonEventH) handler->loadSceneAfterWatchVideo();
}

void ButtonEventHandler::loadSceneAfterWatchVideo() {
    restoreTimeAndSound();
    loadThemeScene();
}

void ButtonEventHandler::ResumeAlways() { hw::prefs::store().setInt("unlimitedResumes", 1); }

// Both steps sit inside the reward, so closing the pop-up during the video gives neither the
// stored entry nor the resume.
void ButtonEventHandler::UnlockResumesAlways() {
    resumeForAVideo([] {
        if (ButtonEventHandler* handler = instance_buttonEventH) handler->ResumeAlways();
        resumeNow();
    });
}

void ButtonEventHandler::WatchVideoTo200() {
    hw::logLine("clicked watch video to earn 200 coins");
    StoreManager_zeth::AddCash(200);
}

void ButtonEventHandler::ShareNo() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->RemoveShare();
}

void ButtonEventHandler::RateLaterPressed() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->RateLater();
}

void ButtonEventHandler::RateNo() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->RemoveRateUs();
}

void ButtonEventHandler::Joystick_Pressed() { GameManager::ChangeControls = 1; }

void ButtonEventHandler::Steering_Pressed() { GameManager::ChangeControls = 2; }

void ButtonEventHandler::SignIn() { hw::logLine("sign in"); }

void ButtonEventHandler::ForBtn_Sound() {}
void ButtonEventHandler::BackToGame() {}
void ButtonEventHandler::SharePressed() {
    // The screenshot is finished after this call returns, perhaps when the panel is already gone,
    // so the note is held as a Ref and tested before its text is set.
    hw::Ref<hw::Text> note = mtext_shareNote;
    // The log keeps the English line; the note says it in the player's language.
    auto tell = [note](const std::string& line, std::string shown) {
        hw::logLine("Share: " + line);
        if (hw::Text* t = note.get()) t->text = std::move(shown);
    };
    const std::string& store = hw::prefs::store().path();
    // The screenshots folder is placed beside the store's file, so a store without a path leaves
    // nowhere to save.
    if (store.empty()) {
        tell("Screenshot not saved: there is no data folder", hw::tr("Screenshot not saved: there is no data folder"));
        return;
    }
    // The local time becomes YYYYMMDD-HHMMSS, 15 characters plus the terminator, which fits the
    // 32-byte buffer. Two presses within the same second give the same file name.
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    // parent_path drops the store's own file name: a store at data/prefs gives
    // data/screenshots/share-YYYYMMDD-HHMMSS.png.
    const std::string path =
        (std::filesystem::path(store).parent_path() / "screenshots" / ("share-" + std::string(stamp) + ".png")).string();
    // The callback captures tell and path by value because both locals are gone when it runs.
    hw::requestScreenshot({path, [tell, path](bool written, const std::string& error) {
                               if (written)
                                   tell("Screenshot saved to " + path, hw::tr("Screenshot saved to {0}", path));
                               else
                                   tell("Screenshot not saved: " + error, hw::tr("Screenshot not saved: {0}", error));
                           }});
}
void ButtonEventHandler::RateNowPressed() {}
void ButtonEventHandler::MoreGamesPressed() {
    if (AdManager* ads = AdManager::instance()) ads->MoreGames();
}
void ButtonEventHandler::Achievements() {}
void ButtonEventHandler::LeaderBoard() {}
void ButtonEventHandler::AddIngameCash() {}
void ButtonEventHandler::Addcash(int) {}

// Instance is set before the object is deactivated, so other code can still reach the hidden
// pop-up through it.
void WatchVideoPop::onCreate() {
    Instance = this;
    CloseMe();
}

void WatchVideoPop::onDestroy() { hw::releaseInstance(Instance, this); }

void WatchVideoPop::CloseMe() { gameObject().setActive(false); }

void WatchVideoPop::WatchAndEarn4000() {
    hw::logLine("Watch video And Earn 4000 Coins :: InGame ");
    CloseMe();
}
