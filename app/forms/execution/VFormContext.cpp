#include "forms/execution/VFormContext.h"

#include <algorithm>
#include <vector>

#include "shell/globals/ShellServices.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

namespace {

std::vector<const VFormContext*>& LiveContexts() {
    static std::vector<const VFormContext*> live;
    return live;
}

class FormExecutionForShell final : public IShellFormExecution {
public:
    bool IsFormContextActive(const void* formContext) override {
        const VFormContext* context = VFormContext::FromObject(formContext);
        return context && context->IsActive();
    }
};

FormExecutionForShell gFormExecutionForShell;

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormContexts, "form contexts",
     [](const ProcessWideStart&) { InstallFormExecutionShellServices(); },
     RemoveFormExecutionShellServices, nullptr},
};

} // namespace

VFormContext::VFormContext() {
    LiveContexts().push_back(this);
}

VFormContext::~VFormContext() {
    auto& live = LiveContexts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

VFormContext* VFormContext::FromObject(const void* object) {
    if (!object) return nullptr;
    const auto& live = LiveContexts();
    const auto it = std::find(live.begin(), live.end(), object);
    return it == live.end() ? nullptr : const_cast<VFormContext*>(*it);
}

void InstallFormExecutionShellServices() {
    SetShellFormExecution(&gFormExecutionForShell);
}

void RemoveFormExecutionShellServices() {
    SetShellFormExecution(nullptr);
}

void RegisterFormExecutionState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
