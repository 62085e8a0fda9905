#pragma once
// Settings of the outside services, kept in one place: where the game is listed, the maker's
// page, and the game's key for the ad-mediation service.
#include <string>

struct StoreSettings {
    // The game's package name on the store; the listing link carries it as its "id".
    static inline const std::string packageName = "com.haulway.cargotruck";
    // The app store's host for the game's listing page (https://<host>/store/apps/details?id=...).
    static inline const std::string storeHost = "play.google.com";
    // The maker's developer page on the store: its host and the maker's developer id.
    static inline const std::string developerHost = "play.google.com";
    static inline const std::string developerId = "Haulway Games";
    // The ad-mediation service's app key for this game.
    static inline const std::string adAppKey = "haulway-local-7f3c21";
};
