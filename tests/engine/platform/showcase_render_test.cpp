/*
 * Runs the real windowed loop and judges it from outside, by its return value, its log and the
 * screenshot it writes. The first test loads the showcase scene, lets the loop save a PNG, reads
 * that back as RGB bytes and counts pixels for the world and for one UI label found in the draw
 * list. The second test makes the save fail. Both use the one process-wide Engine, which they
 * reset before they start, and both are skipped without a display.
 */
#include "content/scenes/showcase.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/platform_app.h"
#include "engine/ui/ui_system.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

using namespace hw;

namespace {

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Rows are stored from the top down, so y is turned over. In a 1280x720 picture at(0, 0)
    // starts at byte 719 * 1280 * 3 = 2760960. Coordinates are not checked against the size.
    glm::ivec3 at(int x, int yFromBottom) const {
        const size_t i = (static_cast<size_t>(height - 1 - yFromBottom) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Png load(const std::string& path) {
    Png png;
    int comp = 0;
    // The last argument asks for three channels whatever the file holds, which is why the copy
    // below takes width * height * 3 bytes. A file that cannot be opened leaves the size at 0 and
    // rgb empty, and the caller's size checks catch it.
    unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &comp, 3);
    if (data) {
        png.rgb.assign(data, data + static_cast<size_t>(png.width) * static_cast<size_t>(png.height) * 3);
        stbi_image_free(data);
    }
    return png;
}

// Runs under a display only: CI gives it one with xvfb-run.
TEST(ShowcaseRender, DrawsTheWorldAndTheUiTextIntoTheScreenshot) {
    if (!std::getenv("DISPLAY") || !displayAvailable()) GTEST_SKIP() << "no display to open a window on";
    Engine& engine = Engine::get();
    engine.reset();
    Random::seed(1);
    engine.addScene("Showcase", buildShowcaseScene);
    ASSERT_TRUE(engine.loadSceneNow(0));

    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hw_render_" + std::to_string(::getpid()));
    const std::string path = (dir / "showcase.png").string();
    PlatformOptions options;
    options.screenshotPath = path;
    options.screenshotAt = 0.5;
    int frames = 0;
    // The callback returns true 1999 times and false from then on, so the run is not left to go on
    // for ever.
    ASSERT_EQ(runWindowed(options, [&] { return ++frames < 2000; }), 0);
    const Png png = load(path);
    ASSERT_EQ(png.width, 1280);
    ASSERT_EQ(png.height, 720);

    // The world: many colours, sky above (blue over red) and ground below.
    std::set<int> colours;
    // Every seventh pixel is sampled, and each channel is cut to its top 5 bits so that tiny
    // differences in shade do not count as new colours: 200 and 207 both give 25.
    for (size_t i = 0; i < png.rgb.size(); i += 3 * 7)
        colours.insert((png.rgb[i] >> 3) << 10 | (png.rgb[i + 1] >> 3) << 5 | (png.rgb[i + 2] >> 3));
    EXPECT_GT(colours.size(), 300u) << "the picture is nearly uniform";
    int skyBlue = 0;
    // Every second pixel of every second row from 540 up gives 90 * 640 = 57600 samples, so the
    // 2000 asked for is about 3.5 percent.
    for (int y = png.height * 3 / 4; y < png.height; y += 2)
        for (int x = 0; x < png.width; x += 2)
            if (const glm::ivec3 p = png.at(x, y); p.b > p.r + 25 && p.b > 150) ++skyBlue;
    EXPECT_GT(skyBlue, 2000) << "no sky in the top quarter";

    // The UI: the cash label's glyphs in its own colour inside its rect, over the darker panel.
    const UiDrawList& list = ui::currentDrawList();
    const UiDrawCommand* label = nullptr;
    // If several commands match, the last one is kept. label points into the draw list, so it is
    // good only as long as the list is unchanged.
    for (const UiDrawCommand& c : list.commands)
        if (c.kind == UiDrawCommand::Kind::Text && c.text == "现金：100") label = &c;
    ASSERT_NE(label, nullptr) << "the scene has no cash label";
    // The cast cuts off fractions, so adding 0.5 first rounds to the nearest whole number: 0.5
    // gives 128.
    const glm::ivec3 ink = glm::ivec3(glm::vec3(label->color) * 255.f + 0.5f);
    int inked = 0, dark = 0;
    // The rect holds its lower corner in x, y and its upper corner in z, w, in pixels from the
    // bottom as at() takes them.
    for (int y = static_cast<int>(label->rect.y); y < static_cast<int>(label->rect.w); ++y) {
        for (int x = static_cast<int>(label->rect.x); x < static_cast<int>(label->rect.z); ++x) {
            const glm::ivec3 p = png.at(x, y);
            if (glm::all(glm::lessThan(glm::abs(p - ink), glm::ivec3(40)))) ++inked;
            if (p.r + p.g + p.b < 200) ++dark;
        }
    }
    EXPECT_GT(inked, 150) << "no text drawn in the label's colour";
    EXPECT_GT(dark, inked) << "the label's rect is filled, not lettered";

    std::filesystem::remove_all(dir);
    engine.reset();
}

TEST(ShowcaseRender, AScreenshotThatCannotBeWrittenIsAFailure) {
    if (!std::getenv("DISPLAY") || !displayAvailable()) GTEST_SKIP() << "no display to open a window on";
    Engine::get().reset();
    LogCapture log;
    PlatformOptions options;
    options.screenshotPath = "/proc/no-such-folder/shot.png";
    options.screenshotAt = 0;
    // This callback never asks the run to end, so the return value 1 must come from the failed
    // screenshot.
    EXPECT_EQ(runWindowed(options, [] { return true; }), 1);
    EXPECT_TRUE(log.contains("Screenshot not written")) << "the log does not say why";
    Engine::get().reset();
}

} // namespace
