// The knock's shake: it turns the view only, fades out in its time, gives the movers back the
// view they set, and a weaker knock does not cut a stronger shake short.
#include "game/cameras/camera_shake.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

// Turns the camera to the same fixed view every frame, as a chase camera does.
class FixedView : public hw::Behaviour {
public:
    glm::quat view = glm::quat(glm::radians(glm::vec3(10.f, 30.f, 0.f)));
    int sawOther = 0;  // frames in which the view it found was not its own
    void onLateFrame() override {
        if (glm::degrees(glm::angle(glm::inverse(view) * transform().rotation())) > 1e-2f) ++sawOther;
        transform().setRotation(view);
    }
};

class CameraShakeTest : public GameTest {
protected:
    hw::GameObject* camera = nullptr;
    FixedView* mover = nullptr;
    CameraShake* shake = nullptr;
    void SetUp() override {
        GameTest::SetUp();
        camera = hw::createObject("Main Camera");
        camera->transform().setPosition({3.f, 4.f, 5.f});
        mover = camera->addComponent<FixedView>();
        shake = camera->addComponent<CameraShake>();
    }
    static void frame() { hw::Engine::get().frame(1.f / 60.f); }
    float turnedDegrees() const {
        return glm::degrees(glm::angle(glm::inverse(mover->view) * camera->transform().rotation()));
    }
};

TEST_F(CameraShakeTest, TurnsTheViewOnlyFadesOutAndGivesTheMoversTheirViewBack) {
    frame();
    mover->sawOther = 0;
    shake->Shake(1.f);
    float largest = 0.f;
    for (int i = 0; i < 30; ++i) {
        frame();
        largest = std::max(largest, turnedDegrees());
        EXPECT_EQ(camera->transform().position(), glm::vec3(3.f, 4.f, 5.f)) << "never moved, so never into a wall";
    }
    EXPECT_GT(largest, 0.5f);
    EXPECT_LE(largest, shake->mf_degrees * 1.5f);
    EXPECT_EQ(mover->sawOther, 0) << "each frame the mover starts from its own view";
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(shake->strength(), 0.f) << "over in mf_seconds";
    EXPECT_NEAR(turnedDegrees(), 0.f, 1e-3f);
}

TEST_F(CameraShakeTest, AWeakerKnockLeavesTheStrongerShakeRunning) {
    shake->Shake(1.f);
    frame();
    const float before = shake->strength();
    shake->Shake(0.3f);
    EXPECT_FLOAT_EQ(shake->strength(), before);
    shake->Shake(2.f);
    EXPECT_FLOAT_EQ(shake->strength(), 1.f) << "clamped to full, and restarted";
}

} // namespace
