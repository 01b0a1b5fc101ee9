// The services only the newer generation sends: Unicode strings, comparisons, keys, commands
// and methods by name and number, localised strings; the exchange of pictures, pasteboards and
// drag data is in UnicodeExchangeSelectors. Names cross between fUName and the older
// length-byte form through the one string converter (VText), so that 506 to 509 share the older
// block's lookups.
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>

#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/UnicodeSelectorHandlers.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/VUniString.h"

namespace {

// The key events that 616 answers.
constexpr int16_t kKeyDownEvent = 3;
constexpr int16_t kAutoKeyEvent = 5;
// fError for a missing localised string.
constexpr int16_t kErrResourceNotFound = -192;
// Longest zero-terminated text taken from a plug-in's pointer, in code units.
constexpr int32_t kPluginUnitsMax = INT32_MAX / 2;

int32_t UnitsBefore(const PA_Unichar* units, int32_t max) {
    int32_t n = 0;
    while (n < max && units[n] != 0)
        ++n;
    return n;
}

// fUName (at most 255 units) as a length-byte Mac string of at most 255 characters.
void NameToPString(const PA_Unichar* name, uint8_t* out) {
    out[0] = 0;
    const int32_t n = UnitsBefore(name, kUnicodeNameUnitsMax);
    VText text;
    if (n == 0 || !text.SetFromUniBlock(name, 0, n, nullptr)) return;
    text.ToPString(out, 255, kCharSetMac);
}

void PStringToName(const uint8_t* p, PA_Unichar* name) {
    name[0] = 0;
    VText text;
    if (p[0] == 0 || !text.SetFromBlock(p + 1, 0, p[0], kCharSetMac, nullptr)) return;
    text.ToUniCString(name, kUnicodeNameUnitsMax + 1);
}

// A new Unistring of Mac characters in fUnistring; an empty one when the text is empty.
bool AnswerMacText(UnicodeEngineBlock& block, const uint8_t* bytes, int32_t count) {
    VText text;
    if (count > 0 && !text.SetFromBlock(bytes, 0, count, kCharSetMac, nullptr)) return false;
    const int32_t length = text.GetLength();
    std::vector<PA_Unichar> units(size_t(length) + 1);
    const int32_t n = length > 0 ? text.ToUniBlock(units.data(), 0, length, nullptr) : 0;
    PA_Unistring made{};
    if (!newerhost::MakeUnistring(units.data(), n, &made)) return false;
    block.fUnistring = made;
    return true;
}

void AnswerMemoryFull(UnicodeEngineBlock& block) {
    block.fBlock.fError = memFullErr;
}

// The characters at fHandle, zero-terminated, as a new Unistring.
bool MakeUnistringOfHandleField(UnicodeEngineBlock& block, PA_Unistring* out) {
    const auto* units = reinterpret_cast<const PA_Unichar*>(block.fBlock.fHandle);
    const int32_t n = units ? UnitsBefore(units, kPluginUnitsMax) : 0;
    return newerhost::MakeUnistring(units, n, out);
}

// A length-byte or sized Mac string of a variable of an older text kind as a new Unistring.
bool AnswerOlderTextKind(UnicodeEngineBlock& block, const PA_Variable& variable) {
    switch (variable.fType) {
    case eVK_StringField: {
        const uint8_t* s = variable.uValue.fStringField.fString;
        return AnswerMacText(block, s + 1, std::min<int32_t>(s[0], sizeof(PA_StringField) - 1));
    }
    case eVK_String: {
        const uint8_t* s = variable.uValue.fString.fString;
        return AnswerMacText(block, s + 1, s[0]);
    }
    case eVK_Text: {
        Handle h = LiveHandleOf(variable.uValue.fText.fHandle);
        const int32_t size = h ? static_cast<int32_t>(GetHandleSize(h)) : 0;
        const int32_t n = std::clamp<int32_t>(variable.uValue.fText.fSize, 0, size);
        return AnswerMacText(block, h ? reinterpret_cast<const uint8_t*>(*h) : nullptr, n);
    }
    default:
        return false;
    }
}

} // namespace

bool ServeUnicodeSelector(int32_t selector, UnicodeEngineBlock& block) {
    using Handler = void (*)(UnicodeEngineBlock&);
    struct Entry {
        int32_t service;
        Handler handler;
    };
    static constexpr Entry kServed[] = {
        {kCompareUnicodeService, CompareUnicodeOp},
        {kCreateUnistringService, CreateUnistringOp},
        {kSetUnistringService, SetUnistringOp},
        {kDisposeUnistringService, DisposeUnistringOp},
        {kGetStringVariableService, GetStringVariableOp},
        {kGetKeyService, GetKeyOp},
        {kCreatePictureService, CreatePictureOp},
        {kScreenPictureService, NativePictureOp},
        {kPrintingPictureService, NativePictureOp},
        {kDisposePictureService, DisposePictureOp},
        {kPasteboardHasDataService, PasteboardHasDataOp},
        {kPasteboardDataService, PasteboardDataOp},
        {kPasteboardDataSizeService, PasteboardDataSizeOp},
        {kSetPasteboardDataService, SetPasteboardDataOp},
        {kDragPasteboardService, DragPasteboardOp},
        {kDragVariableService, DragVariableOp},
        {kExecuteCommandService, ExecuteCommandOp},
        {kLocaliseStringService, LocaliseStringOp},
        {kCommandNumberService, UnicodeCommandNumberOp},
        {kCommandNameService, UnicodeCommandNameOp},
        {kMethodIdService, UnicodeMethodIdOp},
        {kMethodNameService, UnicodeMethodNameOp},
    };
    const int64_t magnitude = selector < 0 ? -int64_t{selector} : int64_t{selector};
    for (const Entry& e : kServed) {
        if (e.service != magnitude) continue;
        block.fBlock.fError = 0;
        e.handler(block);
        return true;
    }
    return false;
}

// Two buffers of fParam3 and fParam4 units; fOneToMany set counts case and accents, fManyToOne
// set lets the wildcard match. The order (-1, 0, 1) in fParam1's low byte.
void CompareUnicodeOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    const auto* first = reinterpret_cast<const UniChar*>(b.fParam1);
    const auto* second = reinterpret_cast<const UniChar*>(b.fParam2);
    const intptr_t firstLength = b.fParam3;
    const intptr_t secondLength = b.fParam4;
    b.fParam1 = 0;
    if (firstLength < 0 || secondLength < 0 || firstLength > INT32_MAX ||
        secondLength > INT32_MAX || (firstLength > 0 && !first) || (secondLength > 0 && !second)) {
        b.fError = eER_CallNotImplemented;
        return;
    }
    VText a;
    VText z;
    if (!a.SetFromUniBlock(first, 0, int32_t(firstLength), nullptr) ||
        !z.SetFromUniBlock(second, 0, int32_t(secondLength), nullptr)) {
        AnswerMemoryFull(block);
        return;
    }
    const bool strict = b.fOneToMany != 0;
    const int32_t order = b.fManyToOne != 0 ? a.Compare(z, strict) : a.CompareLiteral(z, strict);
    b.fParam1 = static_cast<int8_t>(std::clamp<int32_t>(order, -1, 1));
}

void CreateUnistringOp(UnicodeEngineBlock& block) {
    PA_Unistring made{};
    if (!MakeUnistringOfHandleField(block, &made)) {
        AnswerMemoryFull(block);
        return;
    }
    block.fUnistring = made;
}

// The caller's Unistring gives way to a new one; its characters are freed only when the host
// made them.
void SetUnistringOp(UnicodeEngineBlock& block) {
    PA_Unistring made{};
    if (!MakeUnistringOfHandleField(block, &made)) {
        AnswerMemoryFull(block);
        return;
    }
    newerhost::FreeUnistring(&block.fUnistring);
    block.fUnistring = made;
}

void DisposeUnistringOp(UnicodeEngineBlock& block) {
    if (block.fUnistring.fString == nullptr) return;
    if (!newerhost::FreeUnistring(&block.fUnistring)) block.fBlock.fError = eER_CallNotImplemented;
}

// A copy of the text of the variable at fHandle: a Unistring (kind 33) the host made, or an
// older text kind converted from the Mac set.
void GetStringVariableOp(UnicodeEngineBlock& block) {
    const auto* variable = reinterpret_cast<const PA_Variable*>(block.fBlock.fHandle);
    block.fUnistring = PA_Unistring{};
    if (!variable) {
        block.fBlock.fError = eER_CallNotImplemented;
        return;
    }
    if (variable->fType != eVK_Unistring) {
        if (!AnswerOlderTextKind(block, *variable)) block.fBlock.fError = eER_CallNotImplemented;
        return;
    }
    PA_Unistring held;
    std::memcpy(&held, &variable->uValue, sizeof held);
    int32_t length = 0;
    const PA_Unichar* units = newerhost::UnistringUnits(held, &length);
    if (!units && held.fString != nullptr) {
        block.fBlock.fError = eER_CallNotImplemented;
        return;
    }
    PA_Unistring made{};
    if (!newerhost::MakeUnistring(units, units ? length : 0, &made)) {
        AnswerMemoryFull(block);
        return;
    }
    block.fUnistring = made;
}

// The key of the key event at fHandle: fManyToOne 1, the character (UTF-16) in fParam1, the
// key code in fLongint, the shift, option and command keys in fParam2 to fParam4. Any other
// event answers fManyToOne 0.
void GetKeyOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    b.fManyToOne = 0;
    const auto* given = reinterpret_cast<const PA_Event*>(b.fHandle);
    if (!given) return;
    PA_Event event;
    std::memcpy(&event, given, sizeof event);
    if (event.fWhat != kKeyDownEvent && event.fWhat != kAutoKeyEvent) return;
    const auto character = static_cast<uint8_t>(event.fMessage & charCodeMask);
    VText text;
    UniChar unit = 0;
    if (text.SetFromBlock(&character, 0, 1, kCharSetMac, nullptr))
        text.ToUniBlock(&unit, 0, 1, nullptr);
    b.fParam1 = unit;
    b.fLongint = static_cast<int32_t>((event.fMessage & keyCodeMask) >> 8);
    b.fParam2 = (event.fModifiers & shiftKey) ? 1 : 0;
    b.fParam3 = (event.fModifiers & optionKey) ? 1 : 0;
    b.fParam4 = (event.fModifiers & cmdKey) ? 1 : 0;
    b.fManyToOne = 1;
}

void UnicodeCommandNumberOp(UnicodeEngineBlock& block) {
    Str255 name;
    NameToPString(block.fUName, name);
    block.fBlock.fParam1 = CommandNumberOfName(name);
}

void UnicodeCommandNameOp(UnicodeEngineBlock& block) {
    Str255 name;
    CommandNameOfNumber(block.fBlock.fParam1 > INT32_MAX ? 0 : int32_t(block.fBlock.fParam1), name);
    PStringToName(name, block.fUName);
}

// A newer plug-in's method id is the number its PA_ExecuteMethodByID runs (118's, which 117
// answers too), so that the id it asks for a name runs that method; -1 when no method has it.
void UnicodeMethodIdOp(UnicodeEngineBlock& block) {
    Str255 name;
    NameToPString(block.fUName, name);
    const int32_t number = MethodNumberOfName(name);
    block.fBlock.fParam1 = number > 0 ? number : -1;
}

// The method of that number in fParam1; any other number names none.
void UnicodeMethodNameOp(UnicodeEngineBlock& block) {
    Str255 name;
    const intptr_t number = block.fBlock.fParam1;
    MethodNameOfNumber(number >= 1 && number <= INT32_MAX ? int32_t(number) : 0, name);
    PStringToName(name, block.fUName);
}

namespace {

// The resource file of the plug-in whose call is running, -1 when none.
int16_t RunningPluginResFile() {
    const taskuser* process = gCurrentProcessRecord;
    const PluginEntry* entry = process ? GetPluginEntry(process->currentPlugin) : nullptr;
    return entry ? entry->fResourceFile : int16_t{-1};
}

// The localised string in Mac characters, false when there is none.
bool FindLocalisedString(const UnicodeEngineBlock& block, Str255 found) {
    const EngineBlock& b = block.fBlock;
    found[0] = 0;
    if (b.fParam2 == kLocaliseStringList) {
        if (b.fParam3 < INT16_MIN || b.fParam3 > INT16_MAX || b.fParam4 < 1 ||
            b.fParam4 > INT16_MAX)
            return false;
        GetIndString(found, static_cast<int16_t>(b.fParam3), static_cast<int16_t>(b.fParam4));
        return found[0] != 0;
    }
    if (b.fParam2 != 0) return false;
    Str255 name;
    NameToPString(block.fUName, name);
    if (name[0] == 0) return false;
    Handle h = GetNamedResource(kNamedStringType, name);
    if (!h || GetHandleSize(h) < 1) return false;
    const auto* text = reinterpret_cast<const uint8_t*>(*h);
    const int32_t n = std::min<int32_t>(text[0], int32_t(GetHandleSize(h)) - 1);
    found[0] = static_cast<uint8_t>(n);
    std::memcpy(found + 1, text + 1, size_t(n));
    return true;
}

} // namespace

// From the plug-in's own resources first with 'PLUG', else from the open structure's or the
// application's; the resource file current before is current again after.
void LocaliseStringOp(UnicodeEngineBlock& block) {
    block.fUnistring = PA_Unistring{};
    const int16_t saved = CurResFile();
    const int16_t pluginFile = RunningPluginResFile();
    if (block.fBlock.fParam1 == kLocaliseFromPlugin && pluginFile > 0)
        UseResFile(pluginFile);
    else
        UseDatabaseOrApplicationResFile();
    Str255 found;
    const bool ok = FindLocalisedString(block, found);
    UseResFile(saved);
    if (!ok) {
        block.fBlock.fError = kErrResourceNotFound;
        return;
    }
    if (!AnswerMacText(block, found + 1, found[0])) AnswerMemoryFull(block);
}
