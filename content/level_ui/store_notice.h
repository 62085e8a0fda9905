#pragma once
// The banner of a run whose progress goes to no file: the preference store could not be opened
// or written and keeps its values in memory. The menu and the pause panel carry it.
#include "engine/core/game_object.h"
#include "engine/ui/ui_types.h"

#include <string>

// What the banner says for the installed store; "" while progress is being saved.
std::string storeNoticeText();

// A banner "StoreNotice" under `parent` at `at`, shown while progress is not being saved.
void makeStoreNotice(hw::GameObject* parent, const hw::Placement& at);
