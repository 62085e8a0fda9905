/*
 * Copies the framebuffer into a tightly packed RGB buffer and has stb_image_write encode it.
 */
#include "engine/platform/screenshot.h"

#include <epoxy/gl.h>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace hw {

bool writeFramebufferPng(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no pixels";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // GL pads rows to 4 bytes by default: a 5-pixel row of 15 bytes would take 16 and overrun the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        error = "the framebuffer cannot be read";
        return false;
    }
    const std::filesystem::path file(path);
    std::error_code ec;
    // A failure here is not final; the reason is kept for the message if the write fails too.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // OpenGL's rows run from the bottom, a PNG's from the top.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3)) {
        error = "cannot write " + path + (ec ? " (" + ec.message() + ")" : "");
        return false;
    }
    return true;
}

} // namespace hw
