/*
 * Each call reads the balance afresh from the preference store, 0 if none was saved, so call it
 * again after the cash changes.
 */
#include "game/core/cash_labels.h"

#include "engine/core/engine.h"
#include "engine/core/translation.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/core/store_manager_zeth.h"

void refreshCashLabels() {
    for (const char* name : {"Avial Cash:", "Cash_Avail"}) {
        hw::Text* label = hw::getComponentOf<hw::Text>(hw::findObject(name));
        if (!label) continue;
        label->text = hw::tr("现金：{0}", hw::prefs::store().getInt(StoreManager_zeth::IngameCash, 0));
    }
}
