#pragma once
// The garage: browsing the five trucks, buying them with cash or opening them with reward
// videos, and starting the chosen level with the truck shown (TruckSelectionManager); the
// camera that glides from truck to truck (CamForTS); and a simpler chooser that shows one truck
// of a list and reloads its own scene (TruckSelection).
//
// Owned flags live under "IngameTrucks" (five ints, T1..T5, 1 = owned); the videos still to be
// watched for truck Tk under "truckvideo" + k (k = 2..5). A stored flag array shorter than five
// elements (damaged) reads as if the missing elements were 0.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/world.h"
#include "engine/render/sprite.h"

#include <array>
#include <vector>

namespace hw {
class Image;
class Text;
} // namespace hw

class TruckSelectionManager : public hw::Behaviour {
public:
    // The registered garage; null when none is enabled.
    static TruckSelectionManager* static_truckManager;
    // Truck shown, 0 (T1) to 4 (T5). Survives scene loads; the garage sets 0 when it starts.
    static int mi_truckNumber;
    // Truck index (1 to 4) whose video control was used last; 0 for none.
    static int currentButton;
    // The owned flags as last read for display or starting (element 0 forced to 1).
    static std::vector<int> UnlockArr;

    // Gate used by FurtherProcess: T2 starts at 2 or more, T3..T5 at 3, 4, 5 or less.
    int mi_unlockedTrucks = 0;

    // --- Set by the scene builder ---
    std::vector<hw::Ref<hw::GameObject>> mg_truckArray;  // T1..T5
    hw::Ref<hw::Text> mtext_locks;                        // availability or price message
    hw::Ref<hw::Image> panel_text;                        // panel behind that message
    hw::Ref<hw::Text> Cash_Avail;                         // "现金：" + balance
    hw::Ref<hw::Image> Btn_Next, Btn_Prev;                // the arrows; the image enabled = shown
    hw::Ref<hw::Image> Btn_Play;                          // the start button's picture
    // Start-button pictures: [0] for a truck to be bought, [1] for an owned truck.
    std::array<hw::SpriteRef, 2> Btn_Buy;
    // Per truck index 0..4 (0 unused): the video control's icon and its counter of videos left.
    std::vector<hw::Ref<hw::Image>> WatchVideos;
    std::vector<hw::Ref<hw::Text>> texts;

    // --- Found before the first frame by the objects "MoveCam_Sound", "Bg_Sound", "Rain_Sound" ---
    hw::Ref<hw::AudioSource> Move_Sound, Bg_Sound, Rain_Sound;

    void onEnable() override;
    void onDisable() override;
    // Garage start: creates the missing video counts, hides the video controls, fades in the
    // music and the rain, shows T1 and writes the message and the cash line.
    void onStart() override;

    // One truck on / back; nothing at all on T5 / T1. Otherwise the texts, arrows, camera stand
    // and start picture follow the new truck, and Move_Sound plays 0.35 s later.
    void NextTruck();
    void PrevTruck();
    // The start button: Checkpurchase(mi_truckNumber).
    void TruckToStart();
    // An owned truck starts the level; one that is not owned is bought when the cash suffices
    // (the level then waits for another press), else the player is sent to the main menu.
    void Checkpurchase(int truckIndex);
    // Starts the level with truck T(mi_truckNumber + 1) when the gate allows: the truck's name
    // and the theme scene go to the loading screen.
    void FurtherProcess();
    // The message for the truck shown: owned ("这辆卡车可用 ") or its price.
    void UnlockTextChange();
    // Start picture, message and video controls for truck `Checknumber`; rewrites the cash line.
    void Checkbutton(int Checknumber);
    // The video controls of T2..T5: remember which was used (currentButton 1..4).
    void watchvideo2btn();
    void watchvideo3btn();
    void watchvideo4btn();
    void watchvideo5btn();
    // One video watched for truck currentButton (or, with UnlockImmediatly, all of them): the
    // count goes down and at exactly 0 the truck is owned. Nothing for currentButton outside 1..4.
    void checkWatchVideoUnlock(bool UnlockImmediatly);
    // checkWatchVideoUnlock(true) for truck indexes 1 to 4, then currentButton = 0.
    void unlockAllTrucksVisually();
    // Owns T2..T5 in the store and sets their video counts to 0; shows nothing.
    static void unlockAllTrucks();
    // Back to the menu's level page through the loading screen.
    void BackToLevelSelection();
    void ShareToUnlock(int _index);
    // Plays Move_Sound.
    void De_Lay_Sound();

    HW_OPERATIONS(TruckSelectionManager, NextTruck, PrevTruck, TruckToStart, FurtherProcess, UnlockTextChange,
                  watchvideo2btn, watchvideo3btn, watchvideo4btn, watchvideo5btn, unlockAllTrucksVisually,
                  BackToLevelSelection, De_Lay_Sound)

    // The stored flags, five elements at least, absent or missing ones 0.
    static std::vector<int> readTruckFlags();

private:
    // readTruckFlags with element 0 set to 1, kept in UnlockArr.
    std::vector<int> readOwnedFlags();
    void browseTo(int index);
    void showTruck(int index);
    void writeCashLine();
    void setMessage(const std::string& message);
    void setMessageShown(bool shown);
    void setVideoControlShown(int index, bool shown);
    void hideVideoControls();
    void startLevelWith(const char* truckName);
};

class CamForTS : public hw::Behaviour {
public:
    // The garage camera; set when it is created, cleared when it is destroyed.
    static CamForTS* Instance;

    hw::Ref<hw::GameObject> Truck1_CamPos, Truck2_CamPos, Truck3_CamPos, Truck4_CamPos, Truck5_CamPos;
    // The stand the camera glides to; Truck1_CamPos until a truck is chosen.
    hw::Ref<hw::GameObject> camPos;
    // The last pointer ray's hit; its collider is valid only in the frame it was cast.
    hw::RaycastHit hit;

    void onCreate() override;
    void onDestroy() override;
    // Glides toward camPos (its position with x + 0.5, and its rotation) at 2 x frame time per
    // frame; keys P, Y, U, I, O pick the stands of T1..T5; a pointer press casts a ray.
    void onFrame() override;

    void At_FirstTruck();
    void At_SecTruck();
    void At_ThirdTruck();
    void At_ForthTruck();
    void At_FifthTruck();

    HW_OPERATIONS(CamForTS, At_FirstTruck, At_SecTruck, At_ThirdTruck, At_ForthTruck, At_FifthTruck)
};

class TruckSelection : public hw::Behaviour {
public:
    // Up to 8 trucks; truck n (StaticVariables::sv_truckNumber, 1-based) is the one shown.
    std::vector<hw::Ref<hw::GameObject>> mg_truckArray;

    void onStart() override;
    // Shows only truck sv_truckNumber when it is 1 to 8; other numbers change nothing.
    void TruckChoice();
    // Deactivates every truck of the list.
    void RemoveTruck();
    // Chooses truck `truckID` (1-based) and reloads the current scene.
    void Truck(int truckID);
    // Reloads the current scene.
    void LoadLevel();

    HW_OPERATIONS(TruckSelection, TruckChoice, RemoveTruck, LoadLevel)
};
