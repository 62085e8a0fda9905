/*
 * Both routes end in one helper that writes, flushes and closes the stream. Regular or absent
 * targets pass through a temporary file and a rename, while other existing targets are opened
 * directly.
 */
#include "engine/core/file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace hw {

namespace {

// Writes and closes `f`; false with the reason in `error` when a write or the close fails.
bool writeAndClose(std::FILE* f, std::string_view bytes, const std::string& path, std::string& error) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    // Saved before fclose, which may change errno, so a failed write is reported with its own
    // reason even when the close fails too.
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    error = "cannot write " + path + " (" + std::strerror(written ? errno : writeErrno) + ")";
    return false;
}

} // namespace

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    // An error here is not checked: ec is reused below, and a folder that is still missing makes
    // fopen fail, which supplies the message.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            error = "cannot open " + path + " (" + std::strerror(errno) + ")";
            return false;
        }
        return writeAndClose(f, bytes, path, error);
    }
    // In the target's own folder, so the rename need not cross file systems; the process id keeps
    // two processes from sharing one temporary.
    const std::string temporary = path + ".part-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = "cannot open " + path + " for writing (" + std::strerror(errno) + ")";
        return false;
    }
    if (!writeAndClose(f, bytes, path, error)) {
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        error = "cannot write " + path + " (" + ec.message() + ")";
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace hw
