#include "pluginhost/RoutineCalls.h"

#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/VariableConversion.h"
#include "toolbox/core/ValueCell.h"

namespace {

constexpr uint8_t kTypeText = 5;
constexpr uint8_t kTypePicture = 9;
constexpr uint8_t kTypePluginVariable = 10;
constexpr uint8_t kTypeHostVariable = 15;
constexpr uint8_t kTypeBlob = 16;
// A result slot of these types that still holds its preset names no handle.
constexpr intptr_t kHandleSlotPreset = 2;

uint8_t ReadTypeCode(uint8_t code) {
    switch (code) {
    case 18:
        return 13;
    case 19:
        return 10;
    case 20:
        return 1;
    default:
        return code;
    }
}

bool IsVariableType(uint8_t type) {
    return type == kTypePluginVariable || type == kTypeHostVariable;
}

// The handles the routine handed back, each kept once: a handle it names twice would be owned
// (and freed) twice.
class HandedBack {
public:
    PA_Handle Keep(PA_Handle h) {
        Handle live = LiveHandleOf(h);
        if (!live) return nullptr;
        if (std::find(fSeen.begin(), fSeen.end(), live) != fSeen.end()) return nullptr;
        fSeen.push_back(live);
        return reinterpret_cast<PA_Handle>(live);
    }
    void CheckText(PA_Text* text) {
        if (!text) return;
        text->fHandle = Keep(text->fHandle);
        const Size size =
            text->fHandle ? GetHandleSize(reinterpret_cast<Handle>(text->fHandle)) : 0;
        text->fSize =
            static_cast<int16_t>(std::clamp<Size>(text->fSize, 0, std::min<Size>(size, 32767)));
    }
    void CheckHandle(PA_Handle* handle) {
        if (handle) *handle = Keep(*handle);
    }

private:
    std::vector<Handle> fSeen;
};

// What the routine left in the blocks, checked and turned back into cells.
// A variable whose crossing failed keeps its cell: what the routine left in the undefined
// variable it received is freed.
void TakeBackBlocks(const RoutineSignature& signature, void** blocks, int16_t count,
                    std::vector<PA_Variable>& variables, const std::vector<bool>& crossed,
                    HandedBack& handed) {
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t type = signature.parameterTypes[i];
        if (!blocks[i]) continue;
        if (IsVariableType(type) && !crossed[size_t(i)])
            DisposeVariable(variables[size_t(i)]);
        else if (IsVariableType(type))
            RoutineVariableToCell(variables[size_t(i)], type == kTypePluginVariable,
                                  *static_cast<ValueCell*>(blocks[i]));
        else if (type == kTypeText)
            handed.CheckText(static_cast<PA_Text*>(blocks[i]));
        else if (type == kTypePicture || type == kTypeBlob)
            handed.CheckHandle(static_cast<PA_Handle*>(blocks[i]));
    }
}

void CheckResult(uint8_t type, intptr_t given, intptr_t* result, HandedBack& handed) {
    if (type == kTypePicture || type == kTypeBlob) {
        if (*result != kHandleSlotPreset)
            *result = reinterpret_cast<intptr_t>(handed.Keep(reinterpret_cast<PA_Handle>(*result)));
    } else if (type == kTypeText) {
        // The host's buffer, wherever the routine moved the slot.
        handed.CheckText(reinterpret_cast<PA_Text*>(given));
    }
}

class HostTables final : public ILanguagePluginTables {
public:
    int16_t CountPlugins() override { return CountPluginEntries(); }
    bool GetPlugin(int16_t plugin, PluginTableEntry* out) override {
        const PluginEntry* entry = GetPluginEntry(plugin);
        if (!entry || !out) return false;
        out->identifier = entry->fPluginId;
        out->moduleKey = entry->fModuleKey;
        out->routineBase = entry->fRoutineBase;
        return true;
    }
    bool GetPluginName(int16_t plugin, Str255 name) override {
        const PluginEntry* entry = GetPluginEntry(plugin);
        if (!entry || !name) return false;
        std::memcpy(name, entry->fName, sizeof entry->fName);
        return true;
    }
    void SetPluginAccessValue(int16_t plugin, int32_t stored) override {
        if (PluginEntry* entry = GetPluginEntry(plugin))
            entry->fAccessGroup = PluginAccessGroupOf(stored);
    }
    int16_t CountRoutines() override { return CountExternalRoutines(); }
    bool GetRoutine(int16_t routine, Str255 name, int16_t* plugin) override {
        return GetExternalRoutineName(routine, name) && GetExternalRoutinePlugin(routine, plugin);
    }
    int16_t CountModules() override { return CountPluginModules(); }
    bool GetModuleKey(int16_t module, int16_t* key) override {
        return GetPluginModuleKey(module, key);
    }
    bool GetRoutineSignature(int16_t routine, RoutineSignature* out) override {
        return ::GetRoutineSignature(routine, out);
    }
    void CallRoutine(int16_t routine, void** blocks, int16_t count, intptr_t* result) override {
        CallRoutineWithBlocks(routine, blocks, count, result);
    }
};

HostTables gHostTables;

} // namespace

bool GetRoutineSignature(int16_t routine, RoutineSignature* out) {
    uint8_t resultType = 0;
    std::vector<uint8_t> parameters;
    if (!out || !GetExternalRoutineSignature(routine, &resultType, &parameters)) return false;
    *out = RoutineSignature{};
    out->resultType = ReadTypeCode(resultType);
    out->parameterCount =
        static_cast<int16_t>(std::min<size_t>(parameters.size(), kRoutineParametersMax));
    for (int16_t i = 0; i < out->parameterCount; ++i)
        out->parameterTypes[i] = ReadTypeCode(parameters[size_t(i)]);
    return true;
}

void CallRoutineWithBlocks(int16_t routine, void** blocks, int16_t count, intptr_t* result) {
    RoutineSignature signature;
    if (!result || !GetRoutineSignature(routine, &signature)) return;
    count = std::clamp<int16_t>(count, 0, signature.parameterCount);
    if (count > 0 && !blocks) return;
    std::vector<PA_Variable> variables(size_t(count) + 1);
    std::vector<void*> addresses(blocks, blocks + count);
    addresses.push_back(nullptr);
    std::vector<bool> crossed(size_t(count), true);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t type = signature.parameterTypes[i];
        if (!IsVariableType(type) || !blocks[i]) continue;
        crossed[size_t(i)] =
            CellToRoutineVariable(*static_cast<const ValueCell*>(blocks[i]),
                                  type == kTypePluginVariable, variables[size_t(i)]);
        addresses[size_t(i)] = &variables[size_t(i)];
    }
    const intptr_t given = *result;
    CallPluginCommand(routine, addresses.data(), count, result, false);
    HandedBack handed;
    CheckResult(signature.resultType, given, result, handed);
    TakeBackBlocks(signature, blocks, count, variables, crossed, handed);
}

void InstallPluginTables() {
    SetLanguagePluginTables(&gHostTables);
}

void RemovePluginTables() {
    SetLanguagePluginTables(nullptr);
    ClearPluginTables();
}
