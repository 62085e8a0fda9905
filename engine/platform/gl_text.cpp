/*
 * Turns UTF-8 strings into GL textures through SDL_ttf and answers how large a text will be. Both
 * paths get a face for the pixel size, let wrapFor decide whether the text wraps, then either size
 * it or render it, so layout and drawing share the wrap rule. open() has to succeed first; until
 * then lookups give null and sizes are zero. Rendered runs stay in a map stamped with the frame
 * that last asked for them, and evict() goes by that stamp.
 */
#include "engine/platform/gl_text.h"

#include "engine/core/log.h"
#include "engine/ui/text_fit.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace hw {

namespace {

// Tried in order; the first path that exists is taken, even if a later one would exist too.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
};

// Only the horizontal part matters for wrapped lines, so UpperLeft and LowerLeft give the same
// value and can share a cached run.
int wrappedAlign(TextAlign a) {
    switch (a) {
    case TextAlign::UpperLeft:
    case TextAlign::MiddleLeft:
    case TextAlign::LowerLeft: return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::UpperRight:
    case TextAlign::MiddleRight:
    case TextAlign::LowerRight: return TTF_WRAPPED_ALIGN_RIGHT;
    default: return TTF_WRAPPED_ALIGN_CENTER;
    }
}

} // namespace

TtfFonts::~TtfFonts() {
    for (auto& [size, f] : faces_)
        if (f) TTF_CloseFont(f);
    // Faces must be closed before the library shuts down. SDL_ttf counts its starts, so this ends
    // only the start made by this object.
    if (ready_) TTF_Quit();
}

bool TtfFonts::open() {
    if (!ready_) {
        if (TTF_Init() != 0) {
            logLine(std::string("Text cannot be drawn: SDL_ttf did not start (") + TTF_GetError() + ")");
            return false;
        }
        ready_ = true;
    }
    for (const char* path : kFontFiles) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            path_ = path;
            break;
        }
    }
    // Opening a face at 24 pixels proves that the file is usable; the face stays in faces_ for
    // later calls.
    if (path_.empty() || !font(24, false)) {
        logLine("Text cannot be drawn: the WenQuanYi Micro Hei font (package fonts-wqy-microhei) was not found");
        path_.clear();
        return false;
    }
    return true;
}

TTF_Font* TtfFonts::font(int pixelSize, bool bold) {
    if (path_.empty()) return nullptr;
    const int size = std::clamp(pixelSize, 4, 400);
    // A failed open leaves a null entry, which the next call tries again and the destructor skips.
    TTF_Font*& f = faces_[size];
    if (!f) {
        f = TTF_OpenFontIndex(path_.c_str(), size, 0);
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    // Bold and normal share one face per size, so the style is set on every call. A returned face
    // keeps its style only until the next request for that size.
    if (f) TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    return f;
}

// With wrapWidth 200, a 150 pixel line gives 0, a 260 pixel line gives 200, and any text with a
// newline gives 200 however narrow it is.
int TtfFonts::wrapFor(TTF_Font* font, const std::string& text, int wrapWidth) {
    if (wrapWidth <= 0) return 0;
    int w = 0, h = 0;
    const bool multiLine = text.find('\n') != std::string::npos;
    return multiLine || (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 && w > wrapWidth) ? wrapWidth : 0;
}

glm::ivec2 TtfFonts::measure(const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    TTF_Font* f = text.empty() ? nullptr : font(pixelSize, bold);
    if (!f) return {0, 0};
    const int wrap = wrapFor(f, text, wrapWidth);
    if (wrap == 0) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0) return {w, h};
        return {0, 0};
    }
    // SDL_ttf sizes wrapped text only by drawing it; the cheapest drawing serves.
    SDL_Surface* drawn = TTF_RenderUTF8_Solid_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    if (!drawn) return {0, 0};
    const glm::ivec2 size{drawn->w, drawn->h};
    SDL_FreeSurface(drawn);
    return size;
}

bool installTextMeasure() {
    // Static storage lets the installed function use the font without capturing it, and the font
    // is opened only on the first call.
    static TtfFonts fonts;
    static const bool opened = fonts.open();
    if (opened)
        setTextMeasure([](const std::string& text, int pixelSize, bool bold, int wrapWidth) {
            return fonts.measure(text, pixelSize, bold, wrapWidth);
        });
    return opened;
}

GlTextCache::GlTextCache() = default;

GlTextCache::~GlTextCache() {
    // The installed function holds this object's address, so it must go before fonts_ does.
    if (measuring_) setTextMeasure({});
    for (auto& [key, run] : runs_) glDeleteTextures(1, &run.texture);
}

bool GlTextCache::open() {
    if (!fonts_.open()) return false;
    measuring_ = true;
    setTextMeasure([this](const std::string& text, int pixelSize, bool bold, int wrapWidth) {
        return fonts_.measure(text, pixelSize, bold, wrapWidth);
    });
    return true;
}

const GlTextCache::Run* GlTextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                          TextAlign align, int64_t frame) {
    if (text.empty()) return nullptr;
    const int size = std::clamp(pixelSize, 4, 400);
    TTF_Font* f = fonts_.font(size, bold);
    if (!f) return nullptr;
    // Built from normalised values so equal pictures share one entry: sizes 2 and 4 both become 4,
    // and a negative width becomes 0.
    const Key key{text, size, bold, std::max(0, wrapWidth), wrappedAlign(align)};
    if (auto it = runs_.find(key); it != runs_.end()) {
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second : nullptr;
    }
    // A run SDL_ttf cannot draw is remembered as empty, so it is not tried again every frame.
    Run& run = runs_[key];
    // Stamped before the early returns below, so a run that failed to render also ages out. The
    // map never moves its entries, so the reference and the returned pointer hold until eviction.
    run.lastUsed = frame;

    const int wrap = TtfFonts::wrapFor(f, text, wrapWidth);
    // Alignment is state of the shared face, so it is set before each rendering.
    TTF_SetFontWrappedAlign(f, wrappedAlign(align));
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(wrap));
    if (!rendered) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;

    // White glyphs with coverage in alpha; premultiplied, as the UI pass blends.
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y) {
        // Surface rows may be padded, so the source steps by pitch while the output is packed
        // tightly.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t a = row[x * 4 + 3];
            uint8_t* out = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(rgba->w) + static_cast<size_t>(x)) * 4];
            out[0] = out[1] = out[2] = a;
            out[3] = a;
        }
    }
    run.width = rgba->w;
    run.height = rgba->h;
    SDL_FreeSurface(rgba);
    glGenTextures(1, &run.texture);
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, run.width, run.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Only level 0 is uploaded; without this limit the default mipmapped filter would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return &run;
}

void GlTextCache::evict(int64_t oldestFrameKept) {
    for (auto it = runs_.begin(); it != runs_.end();) {
        // A run last used in frame 100 survives evict(100) and goes with evict(101).
        if (it->second.lastUsed < oldestFrameKept) {
            glDeleteTextures(1, &it->second.texture);
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace hw
