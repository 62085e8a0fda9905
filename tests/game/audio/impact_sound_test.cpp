// The loudness of a knock by the speed it was struck at.
#include "engine/audio/audio_source.h"
#include "game/audio/impact_sound.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

// Plays a half-second silent clip on a fresh source at each of a range of impact speeds, and
// checks the returned strength, whether the source started, and how volume and pitch move as the
// speeds rise. Since the clip has no audible content, only the source's own settings are judged.
class ImpactSoundTest : public GameTest {};

TEST_F(ImpactSoundTest, HarderHitsSoundLouderAndDeeperAndSoftOnesNotAtAll) {
    struct Case {
        float speed;
        float strength;
        bool plays;
    };
    // Nothing plays below 2. From there strength rises in a straight line from 0.25 to 1 at 14,
    // where it is capped: speed 8 gives 0.25 + 0.75 * 6 / 12 = 0.625.
    const Case cases[] = {{0.f, 0.f, false},  {1.9f, 0.f, false},     {2.f, 0.25f, true},
                          {8.f, 0.625f, true}, {14.f, 1.f, true},      {40.f, 1.f, true},
                          {-5.f, 0.f, false}};
    float lastVolume = 0.f, lastPitch = 2.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        auto* source = hw::createObject("Impact")->addComponent<hw::AudioSource>();
        source->clip = std::make_shared<hw::AudioClip>("thump", 8000, std::vector<float>(4000, 0.f));
        EXPECT_FLOAT_EQ(impactStrength(c.speed), c.strength);
        EXPECT_FLOAT_EQ(playImpact(*source, c.speed), c.strength);
        EXPECT_EQ(source->isPlaying(), c.plays);
        if (!c.plays || c.speed < 0.f) continue;
        EXPECT_GE(source->volume, lastVolume);
        EXPECT_LE(source->pitch, lastPitch);
        lastVolume = source->volume;
        lastPitch = source->pitch;
    }
    EXPECT_FLOAT_EQ(lastVolume, 1.f);
}

} // namespace
