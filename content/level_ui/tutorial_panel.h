#pragma once
// The driving tutorial's pieces in a level scene: the instruction panel and the pointer over the
// driving controls, the two hint fingers, the help pop-up with its hand, and the zones along the
// level's route that show them.
//
// Object names:
//   "Tutorial"            the pointer's full-screen layer, last child of "Controls" (hidden with
//                         the controls: pause, outcome panels)
//   "Tutorial_Panel"      the instruction panel, with the sentence "Txt_Instruction"
//   "Tutorial_Pointer"    the pointing hand (TutorialHandler); its pivot is the fingertip
//   "Finger_TurnLeft", "Finger_TurnRight"   hint fingers over the steering control, one for
//                         each bend of the route (a finger is shown and removed by its own zones)
//   "HelpPopup"           the help pop-up, with the hand "Hand_Anim"
//   "HelpZone", "FingerZone"                the zones (HelpAttac_Enable, FingerHandler)
// No piece takes a touch: presses go through to the controls.
#include "content/level_ui/controls_panel.h"
#include "content/levels/level_route.h"
#include "engine/core/game_object.h"

class TutorialHandler;

struct TutorialPieces {
    hw::GameObject* layer = nullptr;        // "Tutorial"
    TutorialHandler* handler = nullptr;     // on "Tutorial_Pointer"
    hw::GameObject* helpPopup = nullptr;    // "HelpPopup"
    hw::GameObject* hand = nullptr;         // "Hand_Anim"
};

// Builds the tutorial over `controls` (a controls panel under `canvas`) and wires the controls to
// it: the pedals through ButtonOnTap (1 s holds), the gear slider, the indicator, the steering
// wheel and the joystick. Call it after makeControlsPanel and before the level panels, so that
// the pause panel draws over the help pop-up.
TutorialPieces makeTutorial(hw::GameObject* canvas, const ControlsPanel& controls);

// Under `level`: the help zone around the start of `route` and, at each bend of the route, a
// finger for the turn's side with a zone before the bend that shows it and one after that removes it.
void addTutorialZones(const TutorialPieces& pieces, hw::GameObject* level, const LevelRoute& route);
