#pragma once
// Where the game's store pages live and the ad service's key: the settings of the outside
// services, kept in one place.
#include <string>

struct StoreSettings {
    static inline const std::string packageName = "com.haulway.cargotruck";
    static inline const std::string storeHost = "https://play.google.com";
    static inline const std::string developerPage = "/store/apps/dev?id=haulway.games";
    static inline const std::string adAppKey = "haulway-local-ads";
};
