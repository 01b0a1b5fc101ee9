// Helpers of the language and keyboard tests: the locale and resource environment of one
// test, and a host that records the requests it receives.
#pragma once

#include <kzmac/Test.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KzPluginTypes.h"

namespace kzintl {

// Clears the locale variables, puts the application's resource file at the top of a fresh
// chain, and restores everything at the end.
class IntlEnvironment {
public:
    explicit IntlEnvironment(bool withApplicationResources = true) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "KZ_APP_RSRC"}) {
            const char* v = std::getenv(name);
            fSaved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
        if (withApplicationResources) ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
    }
    ~IntlEnvironment() {
        for (auto& [name, value] : fSaved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        kzplat::ResetForTest();
    }
    IntlEnvironment(const IntlEnvironment&) = delete;
    IntlEnvironment& operator=(const IntlEnvironment&) = delete;

    void Set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

// A host installed as the engine callback for one test. Each request is recorded; the
// answer function, when set, fills the block.
class RecordingHost {
public:
    using Answer = void (*)(int32_t selector, EngineBlock& block);
    explicit RecordingHost(Answer answer = nullptr);
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    struct Request {
        int32_t selector;
        PA_Handle handle;
    };
    std::vector<Request> fRequests;
    Answer fAnswer;

    bool Received(int32_t selector) const {
        for (const Request& r : fRequests)
            if (r.selector == selector) return true;
        return false;
    }
};

} // namespace kzintl
