#pragma once
// What the fuzz targets share. `require` holds a target's code to what it promises beyond "no
// sanitizer report": a broken promise prints what was promised and aborts, so libFuzzer keeps
// the input that broke it. `ScratchFolder` is a fresh folder under the temp folder, removed
// with what is in it when the run ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace hw::fuzz {

inline void require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "haulway-fuzz-XXXXXX").string();
        require(mkdtemp(name.data()) != nullptr, "a temp folder can be made");
        path_ = name;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace hw::fuzz
