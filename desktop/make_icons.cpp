// Build step: writes the application icon as PNG files of the sizes given, for the desktop's
// icon theme. Usage: haulway_icons OUT_DIR SIZE...   (writes OUT_DIR/SIZE.png)
#include "content/sprites/app_icon.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: haulway_icons OUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "haulway_icons: '%s' is not an icon size (16 to 1024)\n", argv[i]);
            return 2;
        }
        const auto icon = paintAppIcon(size);
        const std::string file = (dir / (std::to_string(size) + ".png")).string();
        if (!stbi_write_png(file.c_str(), size, size, 4, icon->pixels().data(), size * 4)) {
            std::fprintf(stderr, "haulway_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
