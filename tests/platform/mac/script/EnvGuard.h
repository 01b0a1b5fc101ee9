// Sets locale variables for one test and puts the old values back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kztest {

// The constructor clears the four variables, so a test starts without them whatever the
// surrounding shell has set.
class EnvGuard {
public:
    EnvGuard() {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "TZ"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept apart from an empty one, so the destructor knows whether
            // to set or to unset it.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Only the names listed in the constructor are restored; any other would stay changed.
    void Set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace kztest
