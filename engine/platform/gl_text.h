#pragma once
// UI text for the GL renderer: SDL2_ttf draws UTF-8 runs (Latin and Chinese) with the WenQuanYi
// Micro Hei font into white, premultiplied textures that the UI pass tints. Rendered runs are
// cached and dropped when unused. Needs a current GL context for its whole life; main thread.
#include "engine/render/ui_draw_list.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace hw {

// The game's font through SDL_ttf, one face per pixel size; needs no window. Main thread.
class TtfFonts {
public:
    TtfFonts() = default;
    ~TtfFonts();
    TtfFonts(const TtfFonts&) = delete;
    TtfFonts& operator=(const TtfFonts&) = delete;

    // Finds and opens the font. False, with one log line, when no font can be opened.
    bool open();
    // The face at `pixelSize` (clamped to 4..400) in the style asked for; null when there is none.
    TTF_Font* font(int pixelSize, bool bold);
    // What SDL_ttf wraps `text` at: `wrapWidth` when the text has a newline or is wider than that,
    // else 0, so short labels never break.
    static int wrapFor(TTF_Font* font, const std::string& text, int wrapWidth);
    // Width and height in pixels of `text` as get() draws it; zero when it cannot be drawn.
    glm::ivec2 measure(const std::string& text, int pixelSize, bool bold, int wrapWidth);

private:
    std::string path_;
    bool ready_ = false;
    std::map<int, TTF_Font*> faces_;
};

// Installs a text measure of a font of its own, for runs without a window (a scene dump's text
// sizes). False when the font cannot be opened.
bool installTextMeasure();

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

    // Finds and opens the font and installs it as the UI's text measure. False, with one log
    // line, when no font can be opened; texts then draw nothing and everything else works.
    bool open();
    // The texture of `text` at `pixelSize` (em size in pixels), wrapped to `wrapWidth` pixels when
    // it is wider than that (0: only at newlines), lines aligned per `align`. Null for empty text
    // or when nothing can be rendered. Valid until the next evict().
    const Run* get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align, int64_t frame);
    // Deletes runs not used since `oldestFrameKept`.
    void evict(int64_t oldestFrameKept);

private:
    TtfFonts fonts_;
    bool measuring_ = false;
    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, Run> runs_;
};

} // namespace hw
