#pragma once
// Writing a whole file so that a failure is never taken for success: every write and the close
// are checked, and a regular file is written beside its place and renamed over it, so a failed
// write leaves what was there before. A target that exists and is not a regular file (a device,
// a pipe) is written in place, never replaced.
#include <string>
#include <string_view>

namespace hw {

// Writes `bytes` to `path`, making missing parent folders. False, with `error` saying why, when
// any part of it fails.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace hw
