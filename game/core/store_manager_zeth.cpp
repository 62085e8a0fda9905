/*
 * Reads and changes the stored cash balance; both changes start from a fresh GetCash(), which
 * leaves the balance from before the change in totalCash until the next read.
 */
#include "game/core/store_manager_zeth.h"

#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "game/core/cash_labels.h"

int StoreManager_zeth::GetCash() {
    totalCash = hw::prefs::store().getInt(IngameCash, 100);
    return totalCash;
}

void StoreManager_zeth::DeductCashAndUpdate(int amount) {
    hw::prefs::store().setInt(IngameCash, hw::toStoredInt(static_cast<int64_t>(GetCash()) - amount));
}

void StoreManager_zeth::AddCash(int amount) {
    hw::prefs::store().setInt(IngameCash, hw::toStoredInt(static_cast<int64_t>(GetCash()) + amount));
    refreshCashLabels();
}
