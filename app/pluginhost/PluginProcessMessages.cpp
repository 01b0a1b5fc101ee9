#include "pluginhost/PluginProcessMessages.h"

#include "shell/ShellServices.h"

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

} // namespace

void BroadcastPackMessage(int32_t, int16_t) {}

void InstallPluginHostShellServices() {
    SetShellPluginHost(&gPluginHostForShell);
}

void RemovePluginHostShellServices() {
    SetShellPluginHost(nullptr);
    gPluginHostCurrentProcess = 0;
}
