#pragma once
// The cash balance and the truck prices.
#include <array>
#include <string>

struct StoreManager_zeth {
    static inline const std::string IngameCash = "IngameCash";
    static inline const std::string IngameTrucks = "IngameTrucks";
    // Last balance read by GetCash.
    static int totalCash;
    static inline const std::array<int, 5> truckPrices = {0, 5000, 10000, 20000, 50000};

    // The stored balance, 100 before anything was stored; also kept in totalCash.
    static int GetCash();
    // Stores the balance less `amount`; the caller checks that it suffices. Refreshes nothing.
    static void DeductCashAndUpdate(int amount);
    // Stores the balance plus `amount` and refreshes the "Avial Cash:" and "Cash_Avail" labels.
    static void AddCash(int amount);
};
