/*
 * Finds the font size at which a text fits a pixel box by measuring it at ever smaller sizes, and
 * remembers each answer. The installed measure and the remembered answers share one state, so
 * installing another measure also drops what the old one produced.
 */
#include "engine/ui/text_fit.h"

#include <cmath>
#include <map>
#include <tuple>

namespace hw {

namespace {

struct FitState {
    TextMeasure measure;
    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, TextFit> fits;
};

FitState& fitState() {
    static FitState s;
    return s;
}

// Texts that change every frame (a speedometer) would grow the cache without end.
constexpr size_t kMostFitsKept = 4096;
// The slack a measured text may exceed its box by: the rounding of rects to pixels.
constexpr float kSlack = 1.f;

} // namespace

void setTextMeasure(TextMeasure measure) {
    FitState& s = fitState();
    s.measure = std::move(measure);
    s.fits.clear();
}

bool canMeasureText() { return static_cast<bool>(fitState().measure); }

std::optional<TextFit> fitText(const std::string& text, float pixelSize, bool bold, glm::vec2 box) {
    FitState& s = fitState();
    if (!s.measure || text.empty()) return std::nullopt;
    const int own = std::max(1, static_cast<int>(std::lround(pixelSize)));
    const int wrap = std::max(0, static_cast<int>(std::floor(box.x)));
    // The box is keyed in whole pixels: widths of 200.2 and 200.7 share one entry.
    const FitState::Key key{text, own, bold, wrap, static_cast<int>(std::floor(box.y))};
    if (auto it = s.fits.find(key); it != s.fits.end()) return it->second;
    if (s.fits.size() >= kMostFitsKept) s.fits.clear();

    const int smallest = std::max(1, static_cast<int>(std::ceil(static_cast<float>(own) * kSmallestShrink)));
    TextFit fit;
    // Each step takes off about 6%, at least one pixel, and never passes the floor: an own size of
    // 30 tries 30, 28, 26, 24, 22, 20 and 18.
    for (int size = own;; size = std::max(smallest, std::min(size - 1, static_cast<int>(std::floor(static_cast<float>(size) * 0.94f))))) {
        const glm::vec2 measured(s.measure(text, size, bold, wrap));
        fit = {size, measured, measured.x <= box.x + kSlack && measured.y <= box.y + kSlack};
        if (fit.fits || size == smallest) break;
    }
    s.fits.emplace(key, fit);
    return fit;
}

} // namespace hw
