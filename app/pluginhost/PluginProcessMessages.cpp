#include "pluginhost/PluginProcessMessages.h"

#include "pluginhost/PluginTables.h"
#include "shell/globals/ShellServices.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

int16_t gPluginHostCurrentProcess = 0;

namespace {

class PluginHostForShell final : public IShellPluginHost {
public:
    void SetCurrentProcess(int16_t processNumber) override {
        gPluginHostCurrentProcess = processNumber;
    }
    void BroadcastPackMessage(int32_t message, int16_t plugin) override {
        ::BroadcastPackMessage(message, plugin);
    }
};

PluginHostForShell gPluginHostForShell;

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kPluginHostProcesses, "plug-in host processes",
     [](const ProcessWideStart&) { InstallPluginHostShellServices(); },
     RemovePluginHostShellServices,
     [] {
         RemovePluginHostShellServices();
         InstallPluginHostShellServices();
     }},
    // Empty tables after a test.
    {ProcessWidePlace::kPluginHostTables, "plug-in host tables",
     [](const ProcessWideStart&) { InstallPluginTables(); }, RemovePluginTables,
     [] {
         RemovePluginTables();
         InstallPluginTables();
     }},
};

} // namespace

void BroadcastPackMessage(int32_t, int16_t) {}

void InstallPluginHostShellServices() {
    SetShellPluginHost(&gPluginHostForShell);
}

void RemovePluginHostShellServices() {
    SetShellPluginHost(nullptr);
    gPluginHostCurrentProcess = 0;
}

void RegisterPluginHostState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
