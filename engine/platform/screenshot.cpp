/*
 * Copies the framebuffer into memory, encodes it there as a PNG and passes the bytes to
 * writeWholeFile, giving up at the first step that fails.
 */
#include "engine/platform/screenshot.h"

#include "engine/core/file_write.h"

#include <epoxy/gl.h>
#include <string_view>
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
    // Rows are packed without gaps: 1365 RGB pixels make 4095 bytes, which the default alignment
    // of 4 would pad to 4096, past what the buffer has room for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        error = "the framebuffer cannot be read";
        return false;
    }
    // OpenGL's rows run from the bottom, a PNG's from the top.
    stbi_flip_vertically_on_write(1);
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(pixels.data(), width * 3, width, height, 3, &length);
    if (!png) {
        error = "cannot encode the picture";
        return false;
    }
    const bool written =
        writeWholeFile(path, std::string_view(reinterpret_cast<const char*>(png), static_cast<size_t>(length)), error);
    // The encoder's buffer is freed here whether or not the file was written.
    STBIW_FREE(png);
    return written;
}

} // namespace hw
