#pragma once
// Registers the weathers "Lvl2Rain", "Thunder_Effect" and "RainInScene" (registerWeather).
void registerSetPieceWeathers();
