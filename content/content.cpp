#include "content/content.h"

#include "content/zones/zones.h"

void registerContent() {
    static const bool registered = [] {
        registerZonePrefabs();
        return true;
    }();
    (void)registered;
}
