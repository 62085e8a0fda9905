/*
 * Fans one call out to four registrations, adding the clips before the weathers that look them up
 * by name.
 */
#include "content/setpieces/setpieces.h"

#include "content/setpieces/hazard_prefabs.h"
#include "content/setpieces/prop_prefabs.h"
#include "content/setpieces/setpiece_sounds.h"
#include "content/setpieces/setpiece_weathers.h"

void registerSetPieces() {
    registerSetPieceSounds();
    registerSetPieceWeathers();
    registerHazardPrefabs();
    registerPropPrefabs();
}
