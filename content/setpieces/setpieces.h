#pragma once
// The set pieces' prefabs and weathers for level layouts: the weathers "Lvl2Rain",
// "Thunder_Effect" and "RainInScene", the falling and collapsing hazards and the animated props,
// with the sounds they play. registerContent() calls it once.
void registerSetPieces();
