#pragma once
// Registers the weathers "Lvl2Rain", "Thunder_Effect" and "RainInScene", and the steady
// "Snowfall" (registerWeather).
void registerSetPieceWeathers();
