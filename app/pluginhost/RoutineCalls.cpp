/*
 * Calls a plug-in routine on behalf of the language and brings its answers back into the caller's
 * blocks. The signature decides how each block travels: variables cross from cells into plug-in
 * variables, string and text blocks become Unistrings for newer modules, and the rest are passed
 * by their own address. After the call the Unistrings go back first, then the result is checked,
 * then the parameters. One register of handles spans the last two steps, so the result and the
 * parameters cannot both keep the same handle. The language reaches all this through a table
 * object, between its installation and its removal.
 */
#include "pluginhost/RoutineCalls.h"

#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/VariableConversion.h"
#include "toolbox/core/ValueCell.h"

namespace {

constexpr uint8_t kTypeString = 4;
constexpr uint8_t kTypeText = 5;
// The longest text a text block holds.
constexpr int32_t kTextBlockMax = 32767;
constexpr uint8_t kTypePicture = 9;
// Blocks of types 10 and 15 are ValueCells, and the routine gets a PA_Variable made from each.
// Which of the two it is travels on to the conversions as a flag, in both directions.
constexpr uint8_t kTypePluginVariable = 10;
constexpr uint8_t kTypeHostVariable = 15;
constexpr uint8_t kTypeBlob = 16;
// A result slot of these types that still holds its preset names no handle.
constexpr intptr_t kHandleSlotPreset = 2;

// Folds three codes into others, for parameters and results alike, so later tests see one code per
// kind. A declared 19 reads as 10, for instance, and so takes the variable crossing; without this
// its cell would reach the routine unconverted.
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
    // Gives the handle back the first time it is seen and null when it is not live or was already
    // kept. If a blob result and a picture parameter name one handle, whichever is checked first
    // owns it and the other slot becomes null.
    PA_Handle Keep(PA_Handle h) {
        Handle live = LiveHandleOf(h);
        if (!live) return nullptr;
        if (std::find(fSeen.begin(), fSeen.end(), live) != fSeen.end()) return nullptr;
        fSeen.push_back(live);
        return reinterpret_cast<PA_Handle>(live);
    }
    // The handle is settled before the size, because the size is limited by what the kept handle
    // holds. With a 120-byte handle, fSize 500 becomes 120 and -5 becomes 0; a handle that was
    // refused leaves fSize 0.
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
// A newer routine's variables go back through the Unicode crossing, with what was sent.
void TakeBackBlocks(const RoutineSignature& signature, void** blocks, int16_t count,
                    std::vector<PA_Variable>& variables, const std::vector<bool>& crossed,
                    const std::vector<PA_Variable>* sent, HandedBack& handed) {
    for (int16_t i = 0; i < count; ++i) {
        // String blocks and plain values match no branch below: the routine wrote them in place,
        // or the Unistring step already did.
        const uint8_t type = signature.parameterTypes[i];
        if (!blocks[i]) continue;
        // This test comes before the conversions, so a failed crossing can never overwrite the
        // caller's cell with an undefined value.
        if (IsVariableType(type) && !crossed[size_t(i)])
            DisposeVariable(variables[size_t(i)]);
        else if (IsVariableType(type) && sent)
            UnicodeRoutineVariableToCell(variables[size_t(i)], (*sent)[size_t(i)],
                                         type == kTypePluginVariable,
                                         *static_cast<ValueCell*>(blocks[i]));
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
        // An untouched preset stays in the slot as it is, so the caller can still tell that no
        // handle was returned.
        if (*result != kHandleSlotPreset)
            *result = reinterpret_cast<intptr_t>(handed.Keep(reinterpret_cast<PA_Handle>(*result)));
    } else if (type == kTypeText) {
        // The host's buffer, wherever the routine moved the slot.
        handed.CheckText(reinterpret_cast<PA_Text*>(given));
    }
}

// False also for a routine or plug-in that is not found, which then takes the older crossing.
bool IsNewerRoutine(int16_t routine) {
    int16_t plugin = 0;
    if (!GetExternalRoutinePlugin(routine, &plugin)) return false;
    const PluginEntry* entry = GetPluginEntry(plugin);
    return entry && entry->fNewerGeneration;
}

bool IsStringOrText(uint8_t type) {
    return type == kTypeString || type == kTypeText;
}

// The Mac-set characters of a string or text block.
std::vector<uint8_t> BlockCharacters(uint8_t type, const void* block) {
    // The first byte is the length: a block starting with 3 yields the three bytes after it.
    if (type == kTypeString) {
        const auto* string = static_cast<const uint8_t*>(block);
        return std::vector<uint8_t>(string + 1, string + 1 + string[0]);
    }
    const auto* text = static_cast<const PA_Text*>(block);
    Handle h = LiveHandleOf(text->fHandle);
    if (!h) return {};
    // The declared size is held to the handle's real size, so a block claiming 300 bytes over a
    // 100-byte handle yields 100.
    const Size size = std::clamp<Size>(text->fSize, 0, GetHandleSize(h));
    return std::vector<uint8_t>(*h, *h + size);
}

// A string or text block as a Unistring the host makes.
PA_Unistring BlockToUnistring(uint8_t type, const void* block) {
    const std::vector<uint8_t> bytes = BlockCharacters(type, block);
    // One unit more than there are bytes, so that an empty block still gives a buffer with a valid
    // address.
    std::vector<UniChar> units(bytes.size() + 1);
    const int32_t n = MacToUnicode(bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                                   static_cast<int32_t>(units.size()));
    return newerhost::UnistringOf(units.data(), n);
}

// What a Unistring the host made holds, back into a string block (at most 255 characters) or a
// text block (at most 32767, in the block's own handle when it is a live one). Anything else the
// routine left there changes nothing.
void UnistringToBlock(const PA_Unistring& string, uint8_t type, void* block) {
    int32_t count = 0;
    const UniChar* units = newerhost::UnistringUnits(string, &count);
    if (!units) return;
    // A Mac character takes at most two bytes.
    std::vector<uint8_t> bytes(size_t(count) * 2 + 1);
    // The limit also keeps the length within its field: one byte for a string, a signed 16-bit
    // size for a text. For a string of 10 units the buffer has 21 bytes and is the smaller limit;
    // for 200 units it has 401, and 255 applies.
    const int32_t room = type == kTypeString ? 255 : kTextBlockMax;
    const int32_t n = UnicodeToMac(units, count, bytes.data(),
                                   std::min(room, static_cast<int32_t>(bytes.size())));
    if (type == kTypeString) {
        auto* out = static_cast<uint8_t*>(block);
        out[0] = static_cast<uint8_t>(n);
        std::memcpy(out + 1, bytes.data(), size_t(n));
        return;
    }
    auto* text = static_cast<PA_Text*>(block);
    Handle h = LiveHandleOf(text->fHandle);
    if (h) {
        // The handle is resized before it is dereferenced for the copy, since resizing may move
        // its data. If that fails, the block keeps its former fHandle and fSize.
        SetHandleSize(h, n);
        if (MemError() != noErr) return;
    } else {
        h = NewHandle(n);
        if (!h) return;
    }
    if (n > 0) std::memcpy(*h, bytes.data(), size_t(n));
    text->fHandle = reinterpret_cast<PA_Handle>(h);
    text->fSize = static_cast<int16_t>(n);
}

// A call into a module of the newer generation gets its string and text blocks, and a string or
// text result, as Unistrings by reference; after the call each goes back into its block.
class UnicodeBlocks {
public:
    // Both lists are indexed like the blocks, and entries for other types or null blocks stay
    // empty. The routine may overwrite its entry in fPassed, while fMade still names what the host
    // made, so that it can be freed even then.
    UnicodeBlocks(const RoutineSignature& signature, int16_t count, void** blocks)
        : fMade(size_t(count)), fPassed(size_t(count)) {
        for (int16_t i = 0; i < count; ++i) {
            if (!blocks[i] || !IsStringOrText(signature.parameterTypes[i])) continue;
            fMade[size_t(i)] = BlockToUnistring(signature.parameterTypes[i], blocks[i]);
            fPassed[size_t(i)] = fMade[size_t(i)];
        }
    }
    ~UnicodeBlocks() {
        for (size_t i = 0; i < fMade.size(); ++i) {
            newerhost::FreeUnistring(&fPassed[i]);
            newerhost::FreeUnistring(&fMade[i]);
        }
        newerhost::FreeUnistring(&fResult);
        newerhost::FreeUnistring(&fResultMade);
    }
    // A copy would free the same Unistrings again, and the addresses handed to the routine point
    // into this object.
    UnicodeBlocks(const UnicodeBlocks&) = delete;
    UnicodeBlocks& operator=(const UnicodeBlocks&) = delete;

    // Stays valid through the call because fPassed is never resized after construction.
    void* Address(int16_t i) { return &fPassed[size_t(i)]; }
    // The result slot holds the address of the result's Unistring during the call.
    intptr_t ResultSlot() {
        fResultMade = newerhost::UnistringOf(nullptr, 0);
        fResult = fResultMade;
        return reinterpret_cast<intptr_t>(&fResult);
    }
    void TakeBack(const RoutineSignature& signature, int16_t count, void** blocks) {
        for (int16_t i = 0; i < count; ++i) {
            if (blocks[i] && IsStringOrText(signature.parameterTypes[i]))
                UnistringToBlock(fPassed[size_t(i)], signature.parameterTypes[i], blocks[i]);
        }
    }
    // A zero slot means that the caller gave no buffer, and the result is dropped.
    void TakeBackResult(uint8_t type, intptr_t given) {
        if (given) UnistringToBlock(fResult, type, reinterpret_cast<void*>(given));
    }

private:
    std::vector<PA_Unistring> fMade;
    std::vector<PA_Unistring> fPassed;
    PA_Unistring fResult{};
    PA_Unistring fResultMade{};
};

// Holds no state of its own: the answers come from the plug-in entries and external routine lists,
// looked up at each request.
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
        // Copies the whole name field, length byte included, and not just the characters in use.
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
        // The leading :: is needed: without it the name would find this method itself, which would
        // call itself without end.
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
    // On failure the caller's structure is left as it was; it is cleared only once the lookup has
    // succeeded.
    if (!out || !GetExternalRoutineSignature(routine, &resultType, &parameters)) return false;
    *out = RoutineSignature{};
    out->resultType = ReadTypeCode(resultType);
    // Parameters beyond the fixed table are cut off, which also bounds the number of blocks a call
    // passes.
    out->parameterCount =
        static_cast<int16_t>(std::min<size_t>(parameters.size(), kRoutineParametersMax));
    for (int16_t i = 0; i < out->parameterCount; ++i)
        out->parameterTypes[i] = ReadTypeCode(parameters[size_t(i)]);
    return true;
}

void CallRoutineWithBlocks(int16_t routine, void** blocks, int16_t count, intptr_t* result) {
    RoutineSignature signature;
    if (!result || !GetRoutineSignature(routine, &signature)) return;
    // With a signature of 3 parameters, a count of 7 becomes 3 and a negative one 0, so no index
    // below runs past the parameter types.
    count = std::clamp<int16_t>(count, 0, signature.parameterCount);
    if (count > 0 && !blocks) return;
    std::vector<PA_Variable> variables(size_t(count) + 1);
    std::vector<void*> addresses(blocks, blocks + count);
    // Ends the list with a null and gives it a valid address even for a call without parameters.
    addresses.push_back(nullptr);
    std::vector<bool> crossed(size_t(count), true);
    const bool newer = IsNewerRoutine(routine);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t type = signature.parameterTypes[i];
        if (!IsVariableType(type) || !blocks[i]) continue;
        const auto& cell = *static_cast<const ValueCell*>(blocks[i]);
        crossed[size_t(i)] =
            newer ? CellToUnicodeRoutineVariable(cell, type == kTypePluginVariable,
                                                 variables[size_t(i)])
                  : CellToRoutineVariable(cell, type == kTypePluginVariable, variables[size_t(i)]);
        // Set even when the crossing failed: the routine must get a variable here, never the
        // host's cell. The flag in crossed then keeps that variable from being converted back.
        addresses[size_t(i)] = &variables[size_t(i)];
    }
    // Taken before the call, since the routine changes the variables in place and the Unicode
    // crossing back needs both states.
    const std::vector<PA_Variable> sent = variables;
    // For a string or text result this is the address of the caller's buffer, kept because the
    // routine or the Unistring slot may replace *result.
    const intptr_t given = *result;
    std::unique_ptr<UnicodeBlocks> unicode;
    const bool unicodeResult = IsStringOrText(signature.resultType);
    if (newer) {
        unicode = std::make_unique<UnicodeBlocks>(signature, count, blocks);
        for (int16_t i = 0; i < count; ++i) {
            if (blocks[i] && IsStringOrText(signature.parameterTypes[i]))
                addresses[size_t(i)] = unicode->Address(i);
        }
        if (unicodeResult) *result = unicode->ResultSlot();
    }
    CallPluginCommand(routine, addresses.data(), count, result, false);
    if (unicode) {
        // Must come before the handle checks below, which then see the handles and sizes this step
        // wrote into the text blocks.
        unicode->TakeBack(signature, count, blocks);
        if (unicodeResult) {
            // Wherever the routine moved the slot, the result goes into the host's buffer.
            unicode->TakeBackResult(signature.resultType, given);
            *result = given;
        }
    }
    HandedBack handed;
    // The result goes first, so it keeps a handle that a parameter names as well.
    CheckResult(signature.resultType, given, result, handed);
    TakeBackBlocks(signature, blocks, count, variables, crossed, newer ? &sent : nullptr, handed);
}

void InstallPluginTables() {
    SetLanguagePluginTables(&gHostTables);
}

void RemovePluginTables() {
    // The language loses its access before the tables are emptied, so it cannot reach them through
    // this object while they are being cleared.
    SetLanguagePluginTables(nullptr);
    ClearPluginTables();
}
