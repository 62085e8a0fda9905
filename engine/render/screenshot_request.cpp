/*
 * Holds at most one waiting screenshot request between the asker and the window's loop; requests
 * dropped here are answered false, while whoever takes one must call its `done`.
 */
#include "engine/render/screenshot_request.h"

#include <utility>

namespace hw {

namespace {

struct Queue {
    bool served = false;
    std::optional<ScreenshotRequest> waiting;
};

Queue& queue() {
    static Queue q;
    return q;
}

void answer(ScreenshotRequest& r, bool written, const std::string& error) {
    if (r.done) r.done(written, error);
}

} // namespace

void requestScreenshot(ScreenshotRequest request) {
    Queue& q = queue();
    if (!q.served) {
        answer(request, false, "no window to capture");
        return;
    }
    if (q.waiting) answer(*q.waiting, false, "replaced by a newer request");
    q.waiting = std::move(request);
}

void setScreenshotsServed(bool served) {
    Queue& q = queue();
    q.served = served;
    if (!served && q.waiting) {
        ScreenshotRequest r = std::move(*q.waiting);
        q.waiting.reset();
        answer(r, false, "the window closed");
    }
}

// The exchange empties the slot; a plain move would leave the optional engaged, and the next call
// would hand out a moved-from request.
std::optional<ScreenshotRequest> takeScreenshotRequest() { return std::exchange(queue().waiting, std::nullopt); }

} // namespace hw
