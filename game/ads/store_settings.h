#pragma once
// Settings of the outside services, kept in one place: the game's package name on the store.
#include <string>

struct StoreSettings {
    static inline const std::string packageName = "com.haulway.cargotruck";
};
