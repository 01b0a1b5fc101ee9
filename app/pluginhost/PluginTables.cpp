/*
 * Holds the plug-in host's tables in one global state and hands out entries by number, with a
 * range check on each lookup. Entries are appended and never removed singly, so a number keeps its
 * meaning until ClearPluginTables empties everything. Signatures run beside the routines by index
 * and may be fewer.
 */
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

// Entry numbers are int16_t, so 32767 entries is the most that can be numbered.
constexpr size_t kMaxEntries = std::numeric_limits<int16_t>::max();

// The plug-ins loaded, their routines and module keys.
struct HostTablesState {
    PluginTable plugins;
    std::vector<ExternalRoutine> routines;
    std::vector<int16_t> moduleKeys;
    // Per routine: its result type, then its parameter types (empty: none described).
    std::vector<std::vector<uint8_t>> signatures;
};
HostTablesState gTables;

} // namespace

// A name of 40 characters is stored with a length byte of 31; a null name gives an empty one. The
// resource file and module key are set to -1 because the clearing leaves 0, which does not mean
// none. fBundle stays 0, so SendToEntry calls nothing until a loader fills it.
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
    if (gTables.plugins.entries.size() >= kMaxEntries) return 0;
    gTables.plugins.entries.push_back(entry);
    return gTables.plugins.Count();
}

int16_t AddPluginEntry(const PluginTableEntry& entry) {
    PluginEntry host = MakePluginEntry(nullptr, entry.identifier);
    host.fModuleKey = entry.moduleKey;
    host.fRoutineBase = entry.routineBase;
    return AddPlugin(host);
}

PluginEntry* GetPluginEntry(int16_t plugin) {
    if (plugin < 1 || size_t(plugin) > gTables.plugins.entries.size()) return nullptr;
    return &gTables.plugins.entries[plugin - 1];
}

int16_t CountPluginEntries() {
    return gTables.plugins.Count();
}

int16_t AddExternalRoutine(ConstStr255Param name, int16_t plugin) {
    if (gTables.routines.size() >= kMaxEntries) return 0;
    ExternalRoutine r{};
    const uint8_t length = name ? std::min<uint8_t>(name[0], kExternalRoutineNameMax) : 0;
    r.name[0] = length;
    if (length) std::memcpy(r.name + 1, name + 1, length);
    r.plugin = plugin;
    gTables.routines.push_back(r);
    // The routine name index is released whenever the list of routines changes, here and in
    // ClearPluginTables.
    ReleaseRoutineNameIndex();
    return static_cast<int16_t>(gTables.routines.size());
}

// Stores the result type first: result 1 with parameters 2 and 3 becomes {1, 2, 3}. A second call
// replaces the first, and a number outside the routine table is ignored.
void SetExternalRoutineSignature(int16_t routine, uint8_t resultType,
                                 const std::vector<uint8_t>& parameterTypes) {
    if (routine < 1 || size_t(routine) > gTables.routines.size()) return;
    if (gTables.signatures.size() < gTables.routines.size())
        gTables.signatures.resize(gTables.routines.size());
    std::vector<uint8_t>& signature = gTables.signatures[routine - 1];
    signature.assign(1, resultType);
    signature.insert(signature.end(), parameterTypes.begin(), parameterTypes.end());
}

// Checks against the signature list, which can be shorter than the routine list. A routine without
// parameters still has one byte stored, so only an undescribed one is empty. Either output may be
// null.
bool GetExternalRoutineSignature(int16_t routine, uint8_t* resultType,
                                 std::vector<uint8_t>* parameterTypes) {
    if (routine < 1 || size_t(routine) > gTables.signatures.size() ||
        gTables.signatures[routine - 1].empty())
        return false;
    const std::vector<uint8_t>& signature = gTables.signatures[routine - 1];
    if (resultType) *resultType = signature[0];
    if (parameterTypes) parameterTypes->assign(signature.begin() + 1, signature.end());
    return true;
}

int16_t CountExternalRoutines() {
    return static_cast<int16_t>(gTables.routines.size());
}

bool GetExternalRoutinePlugin(int16_t routine, int16_t* plugin) {
    if (routine < 1 || size_t(routine) > gTables.routines.size()) return false;
    if (plugin) *plugin = gTables.routines[routine - 1].plugin;
    return true;
}

// Modules count from 0, so the first one gets 0 and a full table has to answer -1.
int16_t AddPluginModule(int16_t key) {
    if (gTables.moduleKeys.size() >= kMaxEntries) return -1;
    gTables.moduleKeys.push_back(key);
    return static_cast<int16_t>(gTables.moduleKeys.size() - 1);
}

// Pointers from GetPluginEntry are dead after this; code that holds one across a plug-in call has
// to look it up again, as SendToEntry does.
void ClearPluginTables() {
    gTables.plugins.entries.clear();
    gTables.routines.clear();
    gTables.moduleKeys.clear();
    gTables.signatures.clear();
    ReleaseRoutineNameIndex();
}

bool PluginTablesAreEmpty() {
    return gTables.plugins.entries.empty() && gTables.routines.empty() &&
           gTables.moduleKeys.empty() && gTables.signatures.empty();
}

// Copies the length byte and that many characters, at most 64 bytes, with no terminator.
bool GetExternalRoutineName(int16_t routine, Str255 name) {
    if (routine < 1 || size_t(routine) > gTables.routines.size()) return false;
    const ExternalRoutine& r = gTables.routines[routine - 1];
    if (name) std::memcpy(name, r.name, size_t{r.name[0]} + 1);
    return true;
}

int16_t CountPluginModules() {
    return static_cast<int16_t>(gTables.moduleKeys.size());
}

// A null key answers false here, whereas GetExternalRoutinePlugin accepts a null output.
bool GetPluginModuleKey(int16_t module, int16_t* key) {
    if (module < 0 || size_t(module) >= gTables.moduleKeys.size() || !key) return false;
    *key = gTables.moduleKeys[module];
    return true;
}
