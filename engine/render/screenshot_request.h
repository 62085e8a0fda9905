#pragma once
// Screenshots the game asks for (a SHARE button): the window writes its next drawn frame to a
// PNG file and says how it went. The window's loop serves the requests; where there is no
// window (a headless run) a request fails at once.
#include <functional>
#include <optional>
#include <string>

namespace hw {

struct ScreenshotRequest {
    std::string path;  // the PNG to write; missing folders are made
    // Runs once on the main thread: written (true), or not with the reason.
    std::function<void(bool written, const std::string& error)> done;
};

// Asks for a screenshot of the next frame drawn. Without a window serving requests, `done` runs
// at once with false. A request still waiting is answered false ("replaced") first.
void requestScreenshot(ScreenshotRequest request);

// The window's side: it serves requests while it runs (true from its first frame until it
// closes), and takes the waiting one after drawing a frame, before the buffer swap.
void setScreenshotsServed(bool served);
std::optional<ScreenshotRequest> takeScreenshotRequest();

} // namespace hw
