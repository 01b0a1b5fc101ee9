#include "pluginhost/PluginTables.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "language/MethodLookup.h"

namespace {

struct ExternalRoutine {
    uint8_t name[kExternalRoutineNameMax + 1];
    int16_t plugin;
    uint8_t reserved[kExternalRoutineEntrySize - kExternalRoutineNameMax - 1 - 2];
};
static_assert(sizeof(ExternalRoutine) == kExternalRoutineEntrySize);

constexpr size_t kMaxEntries = std::numeric_limits<int16_t>::max();

std::vector<PluginTableEntry> gPlugins;
std::vector<ExternalRoutine> gRoutines;
std::vector<int16_t> gModuleKeys;

class HostTables final : public ILanguagePluginTables {
public:
    int16_t CountPlugins() override { return static_cast<int16_t>(gPlugins.size()); }
    bool GetPlugin(int16_t plugin, PluginTableEntry* out) override {
        if (plugin < 1 || size_t(plugin) > gPlugins.size() || !out) return false;
        *out = gPlugins[plugin - 1];
        return true;
    }
    int16_t CountRoutines() override { return static_cast<int16_t>(gRoutines.size()); }
    bool GetRoutine(int16_t routine, Str255 name, int16_t* plugin) override {
        if (routine < 1 || size_t(routine) > gRoutines.size()) return false;
        const ExternalRoutine& r = gRoutines[routine - 1];
        if (name) std::memcpy(name, r.name, size_t{r.name[0]} + 1);
        if (plugin) *plugin = r.plugin;
        return true;
    }
    int16_t CountModules() override { return static_cast<int16_t>(gModuleKeys.size()); }
    bool GetModuleKey(int16_t module, int16_t* key) override {
        if (module < 0 || size_t(module) >= gModuleKeys.size() || !key) return false;
        *key = gModuleKeys[module];
        return true;
    }
};

HostTables gHostTables;

} // namespace

int16_t AddPluginEntry(const PluginTableEntry& entry) {
    if (gPlugins.size() >= kMaxEntries) return 0;
    gPlugins.push_back(entry);
    return static_cast<int16_t>(gPlugins.size());
}

int16_t AddExternalRoutine(ConstStr255Param name, int16_t plugin) {
    if (gRoutines.size() >= kMaxEntries) return 0;
    ExternalRoutine r{};
    const uint8_t length = name ? std::min<uint8_t>(name[0], kExternalRoutineNameMax) : 0;
    r.name[0] = length;
    if (length) std::memcpy(r.name + 1, name + 1, length);
    r.plugin = plugin;
    gRoutines.push_back(r);
    ReleaseRoutineNameIndex();
    return static_cast<int16_t>(gRoutines.size());
}

int16_t AddPluginModule(int16_t key) {
    if (gModuleKeys.size() >= kMaxEntries) return -1;
    gModuleKeys.push_back(key);
    return static_cast<int16_t>(gModuleKeys.size() - 1);
}

void ClearPluginTables() {
    gPlugins.clear();
    gRoutines.clear();
    gModuleKeys.clear();
    ReleaseRoutineNameIndex();
}

void InstallPluginTables() {
    SetLanguagePluginTables(&gHostTables);
}

void RemovePluginTables() {
    SetLanguagePluginTables(nullptr);
    ClearPluginTables();
}
