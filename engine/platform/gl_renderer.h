#pragma once
// The OpenGL 3.3 renderer: draws what the enabled cameras see of the live scenes (flat-lit
// meshes, sky, fog, shadows, particles) and then the UI draw list. Meshes and sprites are
// uploaded once and again when their version changes; GPU copies of things no longer drawn are
// dropped after a while. Needs a current OpenGL 3.3 core context for its whole life (made and
// destroyed with the context current); main thread only.
#include "engine/render/ui_draw_list.h"

#include <memory>
#include <string>

namespace hw {

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and opens the UI font. False with the reason when the GL context
    // cannot serve; a missing font is logged and only texts go undrawn.
    bool init(std::string& error);
    // Draws every enabled camera's view, in increasing depth, into the bound framebuffer of
    // width x height pixels. Without a camera the frame is cleared to black.
    void drawWorld(int width, int height);
    // Draws the UI on top, window pixels with the origin at the bottom-left.
    void drawUi(const UiDrawList& list, int width, int height);
    // Ends a frame: counts it and now and then frees GPU copies that were not used for long.
    void endFrame();
    // What the last drawWorld and drawUi issued.
    const FrameStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hw
