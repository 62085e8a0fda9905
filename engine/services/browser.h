#pragma once
// The system browser: links are handed to `xdg-open` as one argument, never through a shell.
#include <functional>
#include <string>
#include <string_view>

namespace hw {

// Opens `url` with the system browser (or the opener set below). Returns false and logs one line
// when it could not be handed over (no xdg-open on PATH, or it could not start); true means the
// opener started, not that a page is showing. Main thread only; never blocks: the opener's
// process is reaped at a later frame (and a failing exit status is logged then).
bool openUrl(const std::string& url);

// Replaces what openUrl runs, for tests and for runs that must not start a browser; the function
// gets the link unchanged and says whether it could open it. An empty function puts xdg-open back.
void setUrlOpener(std::function<bool(const std::string&)> opener);

// `text` with every byte outside the unreserved set of URIs (A-Z a-z 0-9 - . _ ~) written as
// %XX (upper-case hex), for a query value or a path segment. UTF-8 is encoded byte by byte.
std::string percentEncode(std::string_view text);

} // namespace hw
