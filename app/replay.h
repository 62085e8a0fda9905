#pragma once
// Recorded runs: `--record FILE` keeps what a run was started with (the build, the level, the
// truck, the seed, the preference store as it stood), every frame's time and the input events
// the frame applied (keys, mouse, touches and pad, from a window, a script or the autopilot),
// the state hash of every second of game time and the result line. `--replay FILE` starts the
// same run from that, feeds the same events in the same frames, and checks every second's hash
// against the record. A file from another build, or one whose checksum does not match, is
// refused.
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The build a record was made by; a replay needs the same one.
const char* buildVersion();

// A hash of the positions and velocities of every body in the loaded scenes, of game time and of
// the frame count.
uint64_t stateHash();

struct RunRecord {
    std::string version;
    std::string play;   // --play THEME:LEVEL, or empty
    std::string scene;  // --scene NAME, or empty
    std::string truck = "T1";
    uint64_t seed = 1;
    int width = 1280, height = 720;  // --window: the screen the pointer's pixels were given on
    std::vector<hw::PrefStore::Entry> store;
    struct Frame {
        float dt = 0.f;
        std::vector<hw::InputEvent> events;
    };
    std::vector<Frame> frames;
    std::vector<uint64_t> secondHashes;  // after the frame that reached each whole second of game time
    std::string result;                  // the recorded run's result line
};

// Writes `record`; false with the reason in `error` when it cannot be written whole.
bool saveRunRecord(const RunRecord& record, const std::string& path, std::string& error);

// Reads a record written by this build; nothing, with the reason in `error`, when the file cannot
// be read, is damaged or was made by another build.
std::optional<RunRecord> loadRunRecord(const std::string& path, std::string& error);

// A run's per-second hashes as one, for its result line.
std::string stateChainText(const std::vector<uint64_t>& hashes);

// Where a replay went another way than its record, or "" when it went the same way.
std::string replayDifference(const RunRecord& record, const std::vector<uint64_t>& hashes);

// Samples the state hash whenever game time passes a whole second.
class SecondHasher {
public:
    // Call after every frame.
    void afterFrame();
    const std::vector<uint64_t>& hashes() const { return hashes_; }

private:
    double nextSecond_ = 1.0;
    std::vector<uint64_t> hashes_;
};
