#pragma once
// Puts every static field of the game back to its value at the start of the app (the key
// bindings and the graphics preset at their defaults too), and takes the ad service out (tests call it between cases; the game itself never does). The fields and their
// first values are listed once, in game_statics.cpp.
void resetGameStatics();
