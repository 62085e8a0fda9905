#pragma once
// Screenshots: the pixels of the current OpenGL framebuffer as a PNG file.
#include <string>

namespace hw {

// Reads the bound framebuffer's width x height pixels (call before the buffer swap) and writes
// them to `path` as an RGB PNG, making missing folders. False with the reason in `error`.
bool writeFramebufferPng(const std::string& path, int width, int height, std::string& error);

} // namespace hw
