#pragma once
// The truck prefab: a whole rig built from one of the five truck templates.
//
// makeTruck(k) returns the tractor, named "T1".."T5" and tagged "Vehicle", standing on the
// ground at the origin facing +z, with a Rigidbody, the chassis collider and the CarController.
// Its first child is the trailer for barrels and boxes ("Trailer", active), its second the
// tanker trailer for the oil tank and pipes ("TankerTrailer", inactive); each trailer rides on a
// CouplingJoint with a TrailerController, carries a "TrailerBack" marker and a collider tagged
// "TruckTrailer". The first trailer holds the six tagged loads and bodies ("CloseTrailer",
// "OpenTrailer", "Barrel", "Box", "Wood", "Tank"), all active so that the level set-up can find
// them by tag. The tractor also has the cab collider "Body" tagged "PlayerVehicle", the markers
// "CarFront" and "CarBack", the point "CameraLc" (tagged and with a small collider), and the
// camera points "Campos", "CubeCamera", "FrontCam" and "PLAYER".
#include "engine/core/game_object.h"

// Builds truck `index` (0 = T1 ... 4 = T5; clamped) with createObject in the scene being built
// (or the active scene). Call it from a scene builder, or through
// Engine::instantiate(std::function) to get its components created at once.
hw::GameObject* makeTruck(int index);

