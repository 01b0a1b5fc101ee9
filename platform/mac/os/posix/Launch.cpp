#include "Launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace kzplat::os {

namespace {

std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void ReapEnded() {
    auto& children = Children();
    for (size_t i = 0; i < children.size();) {
        const pid_t r = ::waitpid(children[i], nullptr, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace

bool LaunchesAllowed() {
    const char* value = std::getenv("KZ_ALLOW_LAUNCH");
    return value && std::strcmp(value, "1") == 0;
}

int SpawnOpener(const std::string& target) {
    ReapEnded();
    try {
        Children().reserve(Children().size() + 1);
    } catch (...) {
        return -1;
    }
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return -1;
    Children().push_back(pid);
    return static_cast<int>(pid);
}

} // namespace kzplat::os
