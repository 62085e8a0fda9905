#pragma once
// A canvas on a 2560x1440 screen (twice the 1280x720 reference, so every canvas unit is two
// window pixels), and fingers to press with.
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

namespace hw::test {

class UiTest : public ::testing::Test {
protected:
    Canvas* canvas = nullptr;

    void SetUp() override {
        Engine::get().reset();
        Screen::setSize(2560, 1440);
        canvas = ui::makeCanvas("Canvas");
    }
    void TearDown() override {
        Engine::get().reset();
        Screen::setSize(1280, 720);
    }
    GameObject* root() const { return &canvas->gameObject(); }
    static void frame(float dt = 0.02f) { Engine::get().frame(dt); }
    // Canvas units from the bottom-left corner to window pixels.
    static glm::vec2 px(glm::vec2 canvasUnits) { return canvasUnits * 2.f; }

    static void down(glm::vec2 window, int finger = 1) {
        Input::feedTouch(finger, PointerPhase::Began, window);
        frame();
    }
    static void move(glm::vec2 window, int finger = 1) {
        Input::feedTouch(finger, PointerPhase::Moved, window);
        frame();
    }
    static void up(glm::vec2 window, int finger = 1) {
        Input::feedTouch(finger, PointerPhase::Ended, window);
        frame();
    }
    static void tap(glm::vec2 window, int finger = 1) {
        down(window, finger);
        up(window, finger);
    }
};

} // namespace hw::test
