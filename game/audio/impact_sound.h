#pragma once
// How hard a knock sounds and shakes: one scale from the closing speed of the hit.
namespace hw {
class AudioSource;
}

// Closing speeds (m/s) of the softest hit that is felt and of a hit felt in full.
inline constexpr float kSoftestImpact = 2.f;
inline constexpr float kFullImpact = 14.f;

// 0 below kSoftestImpact, then from 0.25 rising evenly to 1 at kFullImpact and above.
float impactStrength(float speed);

// Plays the source's clip once for a hit at `speed` m/s: the harder, the louder and the deeper
// (volume 0.35..1, pitch 1.1..0.85). A hit below kSoftestImpact plays nothing. Returns the
// strength it played at (impactStrength).
float playImpact(hw::AudioSource& source, float speed);
