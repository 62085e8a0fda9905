/*
 * Runs a level from set-up to outcome. onCreate makes the selected truck with its cargo and starts
 * the music; onStart then clears the outcome flags, shows the chosen theme's level and moves the
 * truck to its start point, so the truck has to exist by that time. Play ends in LevelWin or
 * LevelFail, whichever is called first, and the flags turn away later calls. The choice of truck,
 * theme, level and cargo comes in through static variables, which is how it carries over a scene
 * reload.
 */
#include "game/core/game_manager.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_settings.h"
#include "engine/tween/tween.h"
#include "game/audio/sound_switch.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"
#include "game/rules/save_points.h"
#include "game/ui/frontend/level_selection_manager.h"
#include "game/ui/level/level_replay.h"
#include "game/ui/level/panels.h"
#include "game/vehicle/car_controller.h"

#include <array>
#include <charconv>
#include <optional>
#include <sstream>
#include <string>

namespace {

const char* const kTotalScoreKey = "KORVAHAUL";
constexpr int kLevelScore = 1000;
constexpr int kGoodsScore = 500;
constexpr std::array<int, 4> kRewards = {1000, 1500, 2000, 2500};
constexpr float kOutcomeMusicVolume = 0.75f;
constexpr float kOutcomeMusicFade = 2.5f;
constexpr float kRatingWait = 2.25f;

// The number N of a level named exactly "LevelN", N >= 1.
std::optional<int> levelNumberOf(const std::string& levelName) {
    // Requiring more than five characters leaves at least one after "Level" to parse.
    if (levelName.size() <= 5 || levelName.compare(0, 5, "Level") != 0) return std::nullopt;
    const char* first = levelName.data() + 5;
    const char* last = levelName.data() + levelName.size();
    int n = 0;
    auto [end, err] = std::from_chars(first, last, n);
    // Printing the number again and comparing refuses other spellings of it: "Level12" gives 12,
    // but "Level01" parses to 1, prints as "1" and is refused. "Level3b" fails because parsing
    // stops before the end, and a number too large for int sets err.
    if (err != std::errc() || end != last || n < 1 || std::to_string(n) != std::string(first, last))
        return std::nullopt;
    return n;
}

// Accepts null, so callers can pass scene objects that were not assigned or not found.
void setActive(hw::GameObject* object, bool active) {
    if (object) object->setActive(active);
}

hw::AudioSource* musicSource(const char* objectName) {
    return hw::getComponentOf<hw::AudioSource>(hw::findObject(objectName));
}

void playAndFade(hw::AudioSource* source, float volume, float seconds) {
    if (!source) return;
    source->play();
    hw::Tween::volumeTo(&source->gameObject(), volume, seconds);
}

// A stream drops trailing zeros, so 0.005 is logged as "0.005", where std::to_string would give
// "0.005000".
std::string shortNumber(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Null when the owner is in no scene; callers then leave the fog alone.
hw::RenderSettings* sceneRenderSettings(hw::GameObject& owner) {
    return owner.scene() ? &owner.scene()->service<hw::RenderSettings>() : nullptr;
}

} // namespace

// Refreshes TOTALSCORE from the store as well as returning it. The first run writes a 0, so the
// key exists from then on.
int GameManager::GetSavedScore() {
    auto& store = hw::prefs::store();
    if (store.hasKey(kTotalScoreKey)) {
        TOTALSCORE = store.getInt(kTotalScoreKey);
    } else {
        TOTALSCORE = 0;
        store.setInt(kTotalScoreKey, 0);
    }
    return TOTALSCORE;
}

// Writes the total held in memory as it stands, unlike LevelWin, which adds to the stored one.
void GameManager::SaveScore() { hw::prefs::store().setInt(kTotalScoreKey, TOTALSCORE); }

void GameManager::onEnable() { hw::claimInstance(staticscript_GM, this); }

void GameManager::onDisable() { hw::releaseInstance(staticscript_GM, this); }

void GameManager::onCreate() {
    // A resume reloads the level: the run goes on, with its hits and its start.
    if (CarController::canResetNow) {
        mb_runResumed = true;
    } else {
        mi_runHits = 0;
        mb_runResumed = false;
        mf_runStartedAt = hw::Time::time();
    }
    // Must happen here and not later, because the level selection in onStart moves the truck made
    // by this call.
    TruckSelectedCall();

    // Any value other than 1 or 2 leaves both control sets as the scene has them.
    if (ChangeControls == 1) {
        setActive(Joystic_Control, true);
        setActive(Steer_Control, false);
    } else if (ChangeControls == 2) {
        setActive(Joystic_Control, false);
        setActive(Steer_Control, true);
    }

    GetSavedScore();

    Ambi_BG = musicSource("Ambi_Sound");
    Play_BG = musicSource("Play_Sound");
    LF_BG = musicSource("LF_Sound");
    LC_BG = musicSource("LC_Sound");
    playAndFade(Play_BG, 0.75f, 2.5f);
    playAndFade(Ambi_BG, 0.5f, 3.f);
}

void GameManager::onStart() {
    setActive(Help_Controls, false);
    // The help shows on the first level of any theme, and only with the steering control (2). It
    // stays for ten seconds and then fades out over one.
    if (Help_Controls && StaticVariables::sv_levelSelected == "Level1" && ChangeControls == 2) {
        Help_Controls->setActive(true);
        hw::Tween::fadeTo(Help_Controls, 0.f, 1.f).delay(10.f);
    }

    setActive(mg_controls, true);

    // After a reload these still hold the last outcome, and while either is set neither LevelWin
    // nor LevelFail does anything.
    StaticVariables::sv_levelFailed = false;
    StaticVariables::sv_levelComplete = false;

    hw::logLine("Level Selected: " + StaticVariables::sv_levelSelected);
    hw::logLine("Theme Selected: " + StaticVariables::sv_themeSelected);
    hw::logLine("Container Selected: " + std::to_string(StaticVariables::sv_containerType));

    // With an unknown theme no level is switched on and the truck stays at its spawn position.
    const std::string& theme = StaticVariables::sv_themeSelected;
    if (theme == "City") {
        LevelSelectedTraffic();
    } else if (theme == "Snow") {
        LevelSelectedSnow();
    } else if (theme == "Desert") {
        LevelSelectedDesert();
    }

    setActive(levelWinUI, false);
    setActive(levelFailUI, false);
    setActive(mg_pauseUI, false);
    setActive(levelFailPrePopUpUI, false);
}

void GameManager::TruckSelectedCall() {
    const std::string& truck = StaticVariables::sv_truckSelected;
    int index = -1;
    // "T1" to "T5" give 0 to 4. Any other name leaves -1, and the level goes on without a new
    // truck.
    for (int i = 0; i < 5; ++i)
        if (truck == "T" + std::to_string(i + 1)) index = i;
    if (index < 0) return;
    hw::GameObject* truckTemplate =
        index < static_cast<int>(truckTemplates.size()) ? truckTemplates[index].get() : nullptr;
    if (!truckTemplate) {
        hw::logLine("No template for truck " + truck);
        return;
    }

    hw::GameObject* created = hw::Engine::get().instantiate(*truckTemplate);
    created->transform().setPosition({kTruckSpawnX, kTruckSpawnY, kTruckSpawnZ});
    // glm's constructor takes w first, so this is the identity: no rotation.
    created->transform().setRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    mg_playerTruck = created;

    // Looked up after the truck is made, so that tagged parts created with it can be found.
    mg_closeContainer = hw::findWithTag("CloseTrailer");
    mg_openContainer = hw::findWithTag("OpenTrailer");
    mg_barrel = hw::findWithTag("Barrel");
    mg_box = hw::findWithTag("Box");
    mg_wood = hw::findWithTag("Wood");
    mg_oiltank = hw::findWithTag("Tank");

    static const std::array<const char*, 4> cargoNames = {"Barrels", "Boxes", "OilTank", "Pipes"};
    const int cargo = StaticVariables::sv_containerType;
    // An unknown cargo number leaves the trailer and cargo objects as they were found. It also
    // guards the index into cargoNames below.
    if (cargo < 0 || cargo > 3) return;
    setActive(mg_openContainer, true);
    setActive(mg_closeContainer, false);
    setActive(mg_barrel, cargo == 0);
    setActive(mg_box, cargo == 1);
    setActive(mg_oiltank, cargo == 2);
    setActive(mg_wood, cargo == 3);
    if (index == 0) hw::logLine(cargoNames[cargo]);
}

void GameManager::deactivateAllLevels() {
    for (auto& level : Levels) setActive(level, false);
}

void GameManager::activateLevel(int levelIndex) {
    if (levelIndex >= 0 && levelIndex < static_cast<int>(Levels.size())) setActive(Levels[levelIndex], true);
}

// Does nothing without a truck or a start point at that index, so the truck then keeps its present
// place.
void GameManager::placeTruckAt(int startIndex) {
    hw::GameObject* truck = mg_playerTruck.get();
    hw::GameObject* start =
        startIndex >= 0 && startIndex < static_cast<int>(mt_startPosi.size()) ? mt_startPosi[startIndex].get() : nullptr;
    if (!truck || !start) return;
    truck->transform().setPosition(start->transform().position());
    truck->transform().setRotation(start->transform().rotation());
}

void GameManager::LevelSelectedTraffic() {
    deactivateAllLevels();
    const std::optional<int> n = levelNumberOf(StaticVariables::sv_levelSelected);
    // A bad name or a number above 20 returns after all levels were switched off, so none is
    // shown.
    if (!n || *n > 20) return;
    activateLevel(*n - 1);
    // Levels 1 to 4 have start points of their own and the rest share the fifth: level 3 uses
    // index 2, level 12 shows Levels[11] but starts at index 4.
    placeTruckAt(*n <= 4 ? *n - 1 : 4);
    hw::logLine("City level " + std::to_string(*n));
    if (*n != 4) startRoutine(ShowGameNow(1.f));
    if (*n == 1 || *n == 4) hw::Time::setTimeScale(1.f);
}

void GameManager::LevelSelectedSnow() {
    deactivateAllLevels();
    // Five levels, each with its own start point and the mountain's linear fog.
    const std::optional<int> n = levelNumberOf(StaticVariables::sv_levelSelected);
    if (!n || *n > 5) return;
    activateLevel(*n - 1);
    if (hw::RenderSettings* fog = sceneRenderSettings(gameObject())) {
        fog->fog = true;
        fog->fogMode = hw::FogMode::Linear;
        fog->fogEndDistance = 200.f;
    }
    placeTruckAt(*n - 1);
}

void GameManager::LevelSelectedDesert() {
    deactivateAllLevels();
    const std::optional<int> n = levelNumberOf(StaticVariables::sv_levelSelected);
    if (!n || *n > 6) return;
    activateLevel(*n - 1);
    // Level 6 borrows the storm of level 5, density 0.05, and below it also shares that level's
    // start point, index 4.
    SetLevelDustStorm(*n == 6 ? 5 : *n);
    placeTruckAt(*n <= 5 ? *n - 1 : 4);
    hw::logLine("Desert level " + std::to_string(*n));
    if (*n != 1) startRoutine(ShowGameNow(1.f));
}

void GameManager::SetLevelDustStorm(int levelNumber) {
    hw::RenderSettings* fog = sceneRenderSettings(gameObject());
    if (!fog) return;
    static const std::array<float, 6> densities = {0.005f, 0.009f, 0.01f, 0.025f, 0.05f, 0.05f};
    fog->fog = true;
    fog->fogMode = hw::FogMode::Exponential;
    // A number outside 1 to 6 still switches to exponential fog but keeps the density already set.
    // The check also guards the array index.
    if (levelNumber >= 1 && levelNumber <= 6) fog->fogDensity = densities[levelNumber - 1];
    hw::logLine("Density: " + shortNumber(fog->fogDensity));
}

void GameManager::SetLevelFog(int levelNumber) {
    hw::RenderSettings* fog = sceneRenderSettings(gameObject());
    if (!fog) return;
    fog->fog = true;
    fog->fogMode = hw::FogMode::Linear;
    // Linear fog is complete at its end distance, so levels 2 and 4 can be seen only 80 units
    // deep, against 200 for the others.
    fog->fogEndDistance = levelNumber == 2 || levelNumber == 4 ? 80.f : 200.f;
}

// Runs as a routine, so the frames go on during the wait.
hw::Routine GameManager::ShowGameNow(float delay) {
    co_await hw::waitSeconds(delay);
    setActive(mg_controls, true);
}

// Changes only the level; theme, truck and cargo stay as chosen. The reloaded scene picks up the
// new name in its own set-up. Numbers outside 1 to 20 are ignored.
void GameManager::LoadLevel(int level) {
    if (level < 1 || level > 20) return;
    StaticVariables::sv_levelSelected = "Level" + std::to_string(level);
    hw::Engine::get().reloadScene();
}

// Only sets the selection, which counts the next time onCreate and onStart read it. The cargo type
// is not touched.
void GameManager::TestLevelFunction() {
    StaticVariables::sv_themeSelected = "City";
    StaticVariables::sv_levelSelected = "Level1";
    StaticVariables::sv_truckSelected = "T1";
}

void GameManager::LevelWin() {
    // The first outcome stands: a crash after the delivery cannot turn the win into a loss, and a
    // second call cannot pay the reward twice.
    if (StaticVariables::sv_levelComplete || StaticVariables::sv_levelFailed) return;
    StaticVariables::sv_levelComplete = true;

    setActive(mg_controls, false);
    setActive(levelWinUI, true);

    LEVELSCORE = kLevelScore;
    GOODSSCORE = kGoodsScore;
    // The reward, the score and the next level's unlock are saved together or not at all; the
    // score is added to what the store holds now, so a second copy of the game keeps its wins.
    hw::PrefStore::Transaction win(hw::prefs::store());
    StoreManager_zeth::AddCash(kRewards[hw::Random::range(0, static_cast<int>(kRewards.size()))]);
    // Adds 1500 to the stored total, so 2300 becomes 3800, and takes the result as the new
    // TOTALSCORE. Widening the first operand makes the sum itself 64-bit.
    TOTALSCORE = hw::addToStoredInt(hw::prefs::store(), kTotalScoreKey, static_cast<int64_t>(LEVELSCORE) + GOODSSCORE);
    const std::optional<int> number = levelNumberOf(StaticVariables::sv_levelSelected);
    if (number) {
        LevelRecords::Run run;
        run.seconds = hw::Time::time() - mf_runStartedAt;
        run.hit = mi_runHits > 0;
        run.resumed = mb_runResumed;
        // A level beyond the end of the par list keeps the default par of Run. The number is at
        // least 1, so the index cannot be negative.
        if (*number <= static_cast<int>(mf_levelPars.size())) run.parSeconds = mf_levelPars[*number - 1];
        LASTWIN = LevelRecords::recordWin(hw::prefs::store(), StaticVariables::sv_themeSelected, *number, run);
        hw::logLine("Delivered in " + LevelRecords::timeText(LASTWIN.ms) + " (" + shortNumber(static_cast<float>(run.seconds)) +
                    " s), " + std::to_string(LASTWIN.stars) + " stars" + (LASTWIN.newBest ? ", a new best" : ""));
    } else {
        // Without this the record of an earlier win would remain in LASTWIN.
        LASTWIN = {};
    }
    LevelReplay::RunWon();

    // Called after the scores and LASTWIN are set, so they already describe this win when the
    // panel starts.
    if (LevelWinAnimation* panel = LevelWinAnimation::staticscript_levelWin) panel->LevelWinAnimCall();

    if (Play_BG) Play_BG->stop();
    if (Ambi_BG) Ambi_BG->play();
    playAndFade(LC_BG, kOutcomeMusicVolume, kOutcomeMusicFade);

    const std::string& level = StaticVariables::sv_levelSelected;
    if (!StaticVariables::sv_rateNO && (level == "Level2" || level == "Level5")) startRoutine(RateUsRoutine());
    if (level == "Level3") startRoutine(ShareRoutine());

    if (number) {
        // The transaction opened above lasts until the function returns, so the unlock still
        // belongs to it. Winning level 3 passes 4 here.
        LevelSelectionManager::UnlockNextLevel(*number + 1);
    } else {
        hw::logLine("No level number in \"" + level + "\"; no level unlocked");
    }
}

void GameManager::LevelFail(FailReason why) {
    if (StaticVariables::sv_levelComplete || StaticVariables::sv_levelFailed) return;
    StaticVariables::sv_levelFailed = true;
    LevelRecords::recordLoss(hw::prefs::store());
    // Set before the panel is called below, so that the reason is in place when its animation
    // starts.
    failReason = why;
    if (why != FailReason::None) hw::logLine("Level lost: " + failReasonText(why));

    setActive(mg_controls, false);
    setActive(levelFailUI, true);
    // The loss may have come through the pre-fail pop-up, which would otherwise stay open along
    // with the fail panel.
    setActive(levelFailPrePopUpUI, false);

    if (LevelFailAnimation* panel = LevelFailAnimation::staticscript_levelFail) panel->LevelFailAnimCall();

    if (Play_BG) Play_BG->stop();
    if (Ambi_BG) Ambi_BG->play();
    playAndFade(LF_BG, kOutcomeMusicVolume, kOutcomeMusicFade);
}

void GameManager::onAppPause(bool paused) {
    const hw::GameObject* controls = mg_controls.get();
    // Acts only on leaving the app, and only while the driving controls show. Coming back changes
    // nothing, so the player resumes from the pause panel.
    if (!paused || !controls || !controls->activeInHierarchy()) return;
    // An open panel means the game is already paused, decided or waiting on the pop-up, and the
    // pause panel must not open over it.
    for (const hw::GameObject* panel : {mg_pauseUI.get(), levelWinUI.get(), levelFailUI.get(), levelFailPrePopUpUI.get()})
        if (panel && panel->activeInHierarchy()) return;
    PauseUI();
}

// Stops game time and mutes all sound through the listener. ResumeUI is the counterpart that
// undoes each of these steps.
void GameManager::PauseUI() {
    hw::Time::setTimeScale(0.f);
    setActive(mg_controls, false);
    setActive(mg_pauseUI, true);
    hw::AudioListener::setVolume(0.f);
}

void GameManager::ResumeUI() {
    // Goes back to the saved volume rather than to full, so a player who had turned the sound off
    // does not get it back by pausing.
    SoundOnOff::RestoreSavedVolume();
    hw::Time::setTimeScale(1.f);
    setActive(mg_pauseUI, false);
    setActive(mg_controls, true);
}

// Mutes, whatever the name suggests; the volume stays at 0 until something such as ResumeUI sets
// it again.
void GameManager::SoundCome() { hw::AudioListener::setVolume(0.f); }

void GameManager::WatchVideoToResumePreFail() {
    SavePointHandler* handler = SavePointHandler::_instance;
    hw::GameObject* truckPoint = handler ? handler->LastSavePointTransform.get() : nullptr;
    // With no save point to return to, the whole level starts over.
    if (!truckPoint) {
        hw::Engine::get().reloadScene();
        return;
    }
    hw::GameObject* truck = mg_playerTruck.get();
    if (!truck) return;
    // The trailer's save point takes precedence for placing the truck; the truck's own point is
    // used only when there is none.
    if (hw::GameObject* trailerPoint = handler->LastSavePointTransformTrailer.get()) {
        truck->transform().setPosition(trailerPoint->transform().position());
        truck->transform().setRotation(trailerPoint->transform().rotation());
    } else {
        truck->transform().setPosition(truckPoint->transform().localPosition());
        truck->transform().setRotation(truckPoint->transform().localRotation());
    }
}

// LevelWin asks only whether the count is above zero, so one hit marks the run as much as ten. A
// resumed run keeps its count.
void GameManager::NoteHit() { ++mi_runHits; }

// Keeps LevelWin from starting the rating routine after levels 2 and 5. This call writes nothing
// to the store.
void GameManager::RemoveRateUs() { StaticVariables::sv_rateNO = true; }

void GameManager::RateLater() {}

void GameManager::RemoveShare() {}

hw::Routine GameManager::RateUsRoutine() { co_await hw::waitSeconds(kRatingWait); }

hw::Routine GameManager::ShareRoutine() { co_await hw::waitSeconds(kRatingWait); }

// This and the three warnings below only write to the log; they do not end the level or count as a
// hit.
void GameManager::DetourWarning() { hw::logLine("Don't take detours"); }

void GameManager::FootpathWarning() { hw::logLine("Dont drive on footpath"); }

void GameManager::ObeyTheLaw() { hw::logLine("follow traffic Rules"); }

void GameManager::DontDamageProperty() { hw::logLine("Dont damage public property"); }
