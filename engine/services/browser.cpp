#include "engine/services/browser.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace hw {
namespace {

std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> f;
    return f;
}

// Started openers, reaped once per frame without waiting, so none is left as a zombie and none
// holds up the frame.
class OpenerReaper final : public EngineSystem {
public:
    struct Child {
        pid_t pid;
        std::string url;
    };
    std::vector<Child> children;

    void beforeFrame() override { reap(); }

    void reap() {
        std::erase_if(children, [](const Child& c) {
            int status = 0;
            const pid_t r = waitpid(c.pid, &status, WNOHANG);
            if (r == 0) return false;
            if (r == c.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
                logLine("Browser: xdg-open could not open " + c.url + " (exit status " +
                        std::to_string(WEXITSTATUS(status)) + ")");
            return true;
        });
    }
};

OpenerReaper& reaper() {
    // Never destroyed: the engine keeps a pointer to it until the process ends.
    static OpenerReaper& r = *new OpenerReaper;
    static const bool registered = (Engine::get().addSystem(&r), true);
    (void)registered;
    return r;
}

bool spawnXdgOpen(const std::string& url) {
    OpenerReaper& r = reaper();
    r.reap();
    // The link is one argv entry: no shell ever reads it.
    std::string program = "xdg-open";
    std::string link = url;
    char* argv[] = {program.data(), link.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener's chatter must not mix into our standard output (a headless run ends with one
    // JSON line there); a failure is reported by its exit status.
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        logLine("Browser: cannot start xdg-open for " + url + " (" + std::strerror(rc) + ")");
        return false;
    }
    r.children.push_back({pid, url});
    return true;
}

} // namespace

bool openUrl(const std::string& url) {
    if (const auto& f = opener()) return f(url);
    return spawnXdgOpen(url);
}

void setUrlOpener(std::function<bool(const std::string&)> f) { opener() = std::move(f); }

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace hw
