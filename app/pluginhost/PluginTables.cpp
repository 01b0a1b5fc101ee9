#include "pluginhost/PluginTables.h"

#include <algorithm>
#include <cstring>
#include <deque>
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

PluginTable gPluginTable;
std::vector<ExternalRoutine> gRoutines;
std::vector<int16_t> gModuleKeys;
// Per routine: its result type, then its parameter types (empty: none described).
std::vector<std::vector<uint8_t>> gSignatures;

class HostTables final : public ILanguagePluginTables {
public:
    int16_t CountPlugins() override { return gPluginTable.Count(); }
    bool GetPlugin(int16_t plugin, PluginTableEntry* out) override {
        const PluginEntry* entry = GetPluginEntry(plugin);
        if (!entry || !out) return false;
        out->identifier = entry->fPluginId;
        out->moduleKey = entry->fModuleKey;
        out->routineBase = entry->fRoutineBase;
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

PluginEntry MakePluginEntry(ConstStr255Param name, int16_t pluginId) {
    PluginEntry entry;
    std::memset(&entry, 0, sizeof entry);
    const uint8_t length = name ? std::min<uint8_t>(name[0], kPluginNameMax) : 0;
    entry.fName[0] = length;
    if (length) std::memcpy(entry.fName + 1, name + 1, length);
    entry.fPluginId = pluginId;
    entry.fCommandResourceId = pluginId;
    entry.fUsable = 1;
    entry.fEnabled = 1;
    entry.fCodeKind = kPluginCodeKindNative;
    entry.fResourceFile = -1;
    entry.fModuleKey = -1;
    return entry;
}

int16_t AddPlugin(const PluginEntry& entry) {
    if (gPluginTable.entries.size() >= kMaxEntries) return 0;
    gPluginTable.entries.push_back(entry);
    return gPluginTable.Count();
}

int16_t AddPluginEntry(const PluginTableEntry& entry) {
    PluginEntry host = MakePluginEntry(nullptr, entry.identifier);
    host.fModuleKey = entry.moduleKey;
    host.fRoutineBase = entry.routineBase;
    return AddPlugin(host);
}

PluginEntry* GetPluginEntry(int16_t plugin) {
    if (plugin < 1 || size_t(plugin) > gPluginTable.entries.size()) return nullptr;
    return &gPluginTable.entries[plugin - 1];
}

int16_t CountPluginEntries() {
    return gPluginTable.Count();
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

void SetExternalRoutineSignature(int16_t routine, uint8_t resultType,
                                 const std::vector<uint8_t>& parameterTypes) {
    if (routine < 1 || size_t(routine) > gRoutines.size()) return;
    if (gSignatures.size() < gRoutines.size()) gSignatures.resize(gRoutines.size());
    std::vector<uint8_t>& signature = gSignatures[routine - 1];
    signature.assign(1, resultType);
    signature.insert(signature.end(), parameterTypes.begin(), parameterTypes.end());
}

bool GetExternalRoutineSignature(int16_t routine, uint8_t* resultType,
                                 std::vector<uint8_t>* parameterTypes) {
    if (routine < 1 || size_t(routine) > gSignatures.size() || gSignatures[routine - 1].empty())
        return false;
    const std::vector<uint8_t>& signature = gSignatures[routine - 1];
    if (resultType) *resultType = signature[0];
    if (parameterTypes) parameterTypes->assign(signature.begin() + 1, signature.end());
    return true;
}

int16_t CountExternalRoutines() {
    return static_cast<int16_t>(gRoutines.size());
}

bool GetExternalRoutinePlugin(int16_t routine, int16_t* plugin) {
    if (routine < 1 || size_t(routine) > gRoutines.size()) return false;
    if (plugin) *plugin = gRoutines[routine - 1].plugin;
    return true;
}

int16_t AddPluginModule(int16_t key) {
    if (gModuleKeys.size() >= kMaxEntries) return -1;
    gModuleKeys.push_back(key);
    return static_cast<int16_t>(gModuleKeys.size() - 1);
}

void ClearPluginTables() {
    gPluginTable.entries.clear();
    gRoutines.clear();
    gModuleKeys.clear();
    gSignatures.clear();
    ReleaseRoutineNameIndex();
}

void InstallPluginTables() {
    SetLanguagePluginTables(&gHostTables);
}

void RemovePluginTables() {
    SetLanguagePluginTables(nullptr);
    ClearPluginTables();
}
