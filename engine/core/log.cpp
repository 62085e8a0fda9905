/*
 * Routes each line to the innermost capture, or else to standard error; captures must be destroyed
 * in reverse order of creation, or g_capture is left pointing at a dead one.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace hw {

namespace {
LogCapture* g_capture = nullptr;
}

void logLine(std::string_view line) {
    if (g_capture) {
        g_capture->lines.emplace_back(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

int LogCapture::count(std::string_view text) const {
    int n = 0;
    // A line counts once, however often it contains the text.
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace hw
