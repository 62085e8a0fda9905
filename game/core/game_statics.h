#pragma once
// Puts every static field of the game back to its value at the start of the app (tests call it
// between cases; the game itself never does).
void resetGameStatics();
