/*
 * Maps a hit's closing speed to a strength and turns that strength into the volume and pitch of
 * one playback.
 */
#include "game/audio/impact_sound.h"

#include "engine/audio/audio_source.h"

#include <algorithm>

float impactStrength(float speed) {
    // Written as a negation so that a NaN speed also gives 0.
    if (!(speed >= kSoftestImpact)) return 0.f;
    const float t = std::min(1.f, (speed - kSoftestImpact) / (kFullImpact - kSoftestImpact));
    return 0.25f + 0.75f * t;
}

float playImpact(hw::AudioSource& source, float speed) {
    const float strength = impactStrength(speed);
    if (strength <= 0.f) return 0.f;
    source.volume = 0.35f + 0.65f * (strength - 0.25f) / 0.75f;
    source.pitch = 1.1f - 0.25f * (strength - 0.25f) / 0.75f;
    source.play();
    return strength;
}
