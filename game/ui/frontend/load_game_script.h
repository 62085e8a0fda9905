#pragma once
// The loading screen: waits 2 s, then loads StaticVariables::sv_LoadScene in the background
// behind a percentage and a progress bar, and switches once the load is 85 % done.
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
};
