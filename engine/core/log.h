#pragma once
// Plain-text diagnostic lines. Every line goes to standard error unless a capture is active;
// tests install a LogCapture to read what was written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// Writes one line (no trailing newline needed). Main thread only.
void logLine(std::string_view line);

// While alive, every logged line is appended to `lines` instead of going to standard error.
// Captures nest; the innermost one receives the lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    // True when some captured line contains `text`.
    bool contains(std::string_view text) const;
    // Number of captured lines that contain `text`.
    int count(std::string_view text) const;

private:
    LogCapture* previous_ = nullptr;
};

} // namespace hw
