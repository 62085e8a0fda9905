#include "game/rules/save_points.h"

void SavePointHandler::onCreate() { _instance = this; }

void SavePointHandler::onDestroy() {
    if (_instance == this) _instance = nullptr;
}
