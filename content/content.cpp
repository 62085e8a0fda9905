#include "content/content.h"

#include "content/setpieces/setpieces.h"
#include "content/sounds/game_sounds.h"
#include "content/sprites/game_sprites.h"
#include "content/traffic/traffic.h"
#include "content/zones/zones.h"

void registerContent() {
    static const bool registered = [] {
        registerGameSounds();
        registerGameSprites();
        registerZonePrefabs();
        registerSetPieces();
        registerTrafficPrefabs();
        return true;
    }();
    (void)registered;
}
