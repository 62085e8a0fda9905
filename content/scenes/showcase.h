#pragma once
// A scene that shows what the renderer and the UI layer can do: a street with buildings, trees,
// a truck, rain, sky and fog, under a UI with a cash label, a button, a slider, the steering
// wheel and the joystick; the rendering test draws it. Its world alone is the street behind the
// title card ("Splash").
#include "engine/core/scene.h"

// Builds the scene into `build` (a SceneBuilder for Engine::addScene).
void buildShowcaseScene(hw::SceneBuild& build);
// The street, the truck, sky, light and camera alone (rain when asked), for other scenes to put
// their own UI over: the truck stands at the kerb facing the camera.
struct ShowcaseWorld {
    hw::GameObject* truck;
    hw::GameObject* camera;
};
ShowcaseWorld buildShowcaseWorld(hw::SceneBuild& build, bool withRain);
