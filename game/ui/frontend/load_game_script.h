#pragma once
// The loading screen: waits 2 s, then loads StaticVariables::sv_LoadScene in the background
// behind a percentage and a progress bar. The load is ready to switch at 85 % of its progress;
// the bar shows that as 100 %. The bar moves from the first frame and only ever forward, at most
// kFillPerSecond of its length a second (real time): it creeps up to kWaitShare during the wait,
// then follows the load, and the scene switches once the load is ready and the bar is full.
#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"

#include <memory>
#include <string>

namespace hw {
class Text;
}

class LoadGameScript : public hw::Behaviour {
public:
    static constexpr float kSwitchAt = 0.85f;
    static constexpr float kWaitShare = 0.1f;
    static constexpr float kFillPerSecond = 1.5f;

    static std::string levelName;
    std::shared_ptr<hw::AsyncSceneLoad> _async;
    bool ChangeScene = false;
    hw::Ref<hw::Text> _loadingText;
    std::shared_ptr<hw::Material> _ProgressBar;

    void onStart() override;
    void onFrame() override;
    void LoadNextScene();
    HW_OPERATIONS(LoadGameScript, LoadNextScene)

private:
    hw::Routine loadInBackground();
    void show(float progress);

    float shown_ = 0.f;   // the bar, 0..1
    float waited_ = 0.f;  // real seconds on this screen
};
