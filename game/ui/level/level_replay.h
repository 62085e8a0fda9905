#pragma once
// Watching a won run again ("WATCH REPLAY" on the win panel).
//
// Every level run is recorded from its start: what the level starts from (the random source,
// the physics lag, the store as it stood, the choices and process-wide fields a level reads as
// it starts) and then every frame's time and the input events it applied. A won run's record
// is kept. Watching loads the level again and starts it from that same state; every frame then
// gets its recorded time and events in place of the player's, whose own input does nothing
// meanwhile but show the way out. The level writes into a copy of the store in memory, so
// watching changes no progress and pays nothing. The playback ends with the frame the win
// happened in: the win panel it leaves up is the watched run's, and the player's input comes
// back. Escape, or a press on the badge's exit button, ends it early on the level page.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a level run started from, and its frames.
struct LevelRunRecord {
    uint64_t random = 0;
    double physicsLag = 0.0;
    float timeScale = 1.f;
    std::vector<hw::PrefStore::Entry> store;
    std::string theme, level, truck;
    int container = 0, controls = 2, cameraView = 0, sky = 1;
    bool resuming = false;
    std::array<glm::vec3, 2> goodPositions{};
    std::array<glm::quat, 2> goodAngles{glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0)};
    int hits = 0;
    bool resumed = false;
    double startedAgo = 0.0;  // game time the run had already gone when this start was recorded
    struct Frame {
        float dt = 0.f;
        std::vector<hw::InputEvent> events;
    };
    std::vector<Frame> frames;
};

// On the level controller's object, its first component: its creation is the level's start.
class LevelReplay : public hw::Behaviour {
public:
    // The run being recorded, and the last won one.
    static LevelRunRecord recording;
    static LevelRunRecord wonRun;
    static bool hasWonRun;
    // Watching: requested (the level is loading) or playing.
    static bool watching;
    // The frame of wonRun that plays next.
    static size_t playhead;
    // A live Escape or press on the exit button asked to stop watching.
    static bool exitAsked;
    // The player's own store while the replay writes into its copy.
    static std::unique_ptr<hw::PrefStore> playerStore;
    // The frame-time filter that plays the recorded times.
    static int frameFilter;

    // The longest run recorded (frames); a longer one offers no replay.
    static constexpr size_t kMostFrames = 60 * 60 * 30;

    // The badge's exit button: a live press inside its rect ends the watching.
    hw::Ref<hw::GameObject> exitButton;

    // Starts recording, or, when watching was asked for, puts back what the run started from and
    // starts playing it.
    void onCreate() override;
    // Ends a recording or a playback that the scene's end cuts short.
    void onDestroy() override;
    // Acts on an asked-for exit: the level page.
    void onFrame() override;

    // WATCH REPLAY: loads the won run's level to play it back. Nothing without a won run, or
    // while already watching.
    static void WatchReplay();
    // A won run: the recording is kept for watching (not while watching one).
    static void RunWon();

private:
    int tap_ = 0;
    bool playing_ = false;  // this level is the one played back
    void startRecording();
    void startPlayback();
    // Back to the player's store, input and frame times.
    static void stopPlayback();
    // The event source while playing: the live events only for the way out.
    void playFrame(std::vector<hw::InputEvent>& events);
};

// On an always-active holder in the level's canvas: shows `badge` (the "REPLAY" sign with its
// exit button) exactly while a replay plays.
class ReplayBadge : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> badge;
    void onLateFrame() override;
};
