#pragma once
// UI text for the GL renderer: SDL2_ttf draws UTF-8 runs (Latin and Chinese) with the WenQuanYi
// Micro Hei font into white, premultiplied textures that the UI pass tints. Rendered runs are
// cached and dropped when unused. Needs a current GL context for its whole life; main thread.
#include "engine/render/ui_draw_list.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace hw {

class GlTextCache {
public:
    struct Run {
        GLuint texture = 0;
        int width = 0;   // pixels
        int height = 0;  // pixels
        int64_t lastUsed = 0;
    };

    GlTextCache();
    ~GlTextCache();
    GlTextCache(const GlTextCache&) = delete;
    GlTextCache& operator=(const GlTextCache&) = delete;

    // Finds and opens the font. False, with one log line, when no font can be opened; texts then
    // draw nothing and everything else works.
    bool open();
    // The texture of `text` at `pixelSize` (em size in pixels), wrapped to `wrapWidth` pixels when
    // it is wider than that (0: only at newlines), lines aligned per `align`. Null for empty text
    // or when nothing can be rendered. Valid until the next evict().
    const Run* get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align, int64_t frame);
    // Deletes runs not used since `oldestFrameKept`.
    void evict(int64_t oldestFrameKept);

private:
    TTF_Font* font(int pixelSize);

    std::string fontPath_;
    bool ttfReady_ = false;
    std::map<int, TTF_Font*> fonts_;
    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, Run> runs_;
};

} // namespace hw
