#pragma once
// The driving-controls panel of a level scene, laid out for a 1280x720 reference like a phone
// truck game: steering wheel (or joystick) bottom-left with its help overlay, accelerator and
// brake pedals bottom-right with the drive/reverse gear slider beside them, the indicator at the
// bottom centre, the speed label top-centre, change-view and pause buttons top-right.
//
// Object names (what the game and the lead's scenes look for):
//   "Controls"         the panel (GameManager::mg_controls)
//   "Steer_Control"    the steering wheel, tagged InputControls::kSteeringWheelTag
//   "Joystic_Control"  the joystick (shown instead of the wheel when ChangeControls is 1)
//   "Help_Controls"    the wheel's help overlay (fades through its CanvasGroup; never blocks)
//   "Btn_Accelerate", "Btn_Brake"  pedals with PointerListener and ImageChange
//   "Gear_Slider"      the gear slider, tagged "GearBox": vertical, 0 drive (top, "D"), 1 reverse
//   "Btn_Indicator"    the indicator button (Indicator), "Txt_Speed" the "0 MPH" label (SpeedDisplay)
//   "Btn_ChangeView", "Btn_Pause"
//   "InputControls"    a root object with InputControls, GearSystem, SoundsInput and
//                      DesktopDrive, and the children "Accel_Sound" and "Brake_Sound"
#include "engine/core/component.h"
#include "engine/core/game_object.h"

// Targets of the two buttons that call into other behaviours; a null target leaves the button
// unwired (wire it later with Button::addOnClick(target, operation)).
struct ControlsWiring {
    hw::Component* cameraFollow = nullptr;   // gets "CameraSwitch" from "Btn_ChangeView"
    hw::Component* buttonHandler = nullptr;  // gets "PausePressed" from "Btn_Pause"
};

// What makeControlsPanel built; every pointer is set.
struct ControlsPanel {
    hw::GameObject* root;        // "Controls"
    hw::GameObject* steering;    // "Steer_Control"
    hw::GameObject* joystick;    // "Joystic_Control"
    hw::GameObject* help;        // "Help_Controls"
    hw::GameObject* accelerator; // "Btn_Accelerate"
    hw::GameObject* brake;       // "Btn_Brake"
    hw::GameObject* gearBox;     // "Gear_Slider"
    hw::GameObject* indicator;   // "Btn_Indicator"
    hw::GameObject* speed;       // "Txt_Speed"
    hw::GameObject* changeView;  // "Btn_ChangeView"
    hw::GameObject* pause;       // "Btn_Pause"
    hw::GameObject* input;       // "InputControls"
};

// Builds the panel under `canvas` (a root canvas object, see hw::ui::makeCanvas) and the input
// object beside it, in the scene being built. The wheel is shown and the joystick hidden unless
// GameManager::ChangeControls is 1; the level controller swaps them again at its creation.
ControlsPanel makeControlsPanel(hw::GameObject* canvas, const ControlsWiring& wiring = {});

// Registers the indicator's pictures "level_ui/indicator_off" and "level_ui/indicator_on" once.
void registerControlsSprites();
