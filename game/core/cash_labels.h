#pragma once
// Shows the cash balance on the labels named "Avial Cash:" and "Cash_Avail" of the loaded
// scenes, as "现金：" followed by the balance. Missing labels are skipped.
void refreshCashLabels();
