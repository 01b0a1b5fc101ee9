// Older handlers whose texts, pictures and strings the newer block carries its own way: a
// Unistring in fUnistring, a picture reference in fPictureRef, UTF-16 strings at the addresses
// in fParam1 to fParam4, a result variable at fHandle. Before the older handler runs they become
// what it reads (a Mac-set text handle, the picture's handle, length-byte strings); after it its
// answers go back the newer way and what the host made for the crossing is freed. A Unistring or
// picture reference the host did not make is refused (-1): nothing runs, is freed or changes.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/UnicodeSelectorHandlers.h"

namespace {

enum Carried : int32_t {
    kUsersArray = 112,
    kGroupsArray = 145,
    kSetArrayFromText = 241,
    kSetArrayPicture = 246,
    kConfirm = 250,
    kSetText = 308,
    kGetText = 309,
    kSetArrayText = 332,
    kGetArrayText = 333,
    kRequest = 407,
};

// A name in the users' and groups' arrays: a length-byte string in 32 bytes.
constexpr int32_t kArrayNameSize = 32;
// The standard dialogs' strings: buffers of 256 units, at most 255 read or written.
constexpr int32_t kDialogUnitsMax = 255;
constexpr int kDialogStrings = 4;

struct Crossing {
    PA_Handle handle = nullptr;           // fHandle as the caller gave it
    intptr_t params[kDialogStrings] = {}; // fParam1 to fParam4 as the caller gave them
    Str255 strings[kDialogStrings] = {};
    Str255 valueSent = {};
    Handle made = nullptr; // a handle made for the handler, freed after it
};

// fParam1 to fParam4 by number; the packed block's fields are read and written by value.
intptr_t GetParam(const EngineBlock& b, int i) {
    return i == 0 ? b.fParam1 : i == 1 ? b.fParam2 : i == 2 ? b.fParam3 : b.fParam4;
}

void SetParam(EngineBlock& b, int i, intptr_t value) {
    if (i == 0) b.fParam1 = value;
    if (i == 1) b.fParam2 = value;
    if (i == 2) b.fParam3 = value;
    if (i == 3) b.fParam4 = value;
}

// The Mac-set characters of a Unistring as a new handle; null and noErr for an empty one with
// no characters, -1 for one the host did not make, memFullErr when memory runs out.
OSErr TextHandleOfUnistring(const PA_Unistring& string, Handle* out) {
    *out = nullptr;
    const PA_Unichar* given = string.fString;
    if (!given) return noErr;
    int32_t count = 0;
    const PA_Unichar* units = newerhost::UnistringUnits(string, &count);
    if (!units) return eER_CallNotImplemented;
    // A Mac character takes at most two bytes.
    std::vector<uint8_t> bytes(size_t(count) * 2 + 1);
    const int32_t n =
        count > 0 ? UnicodeToMac(units, count, bytes.data(), int32_t(bytes.size())) : 0;
    Handle h = NewHandle(std::max(n, 0));
    if (!h) return memFullErr;
    if (n > 0) std::memcpy(*h, bytes.data(), size_t(n));
    *out = h;
    return noErr;
}

// count Mac-set characters as a new Unistring; false when memory runs out.
bool UnistringOfBytes(const uint8_t* bytes, int32_t count, PA_Unistring* out) {
    std::vector<PA_Unichar> units(size_t(std::max(count, 0)) + 1);
    const int32_t n = count > 0 ? MacToUnicode(bytes, count, units.data(), count) : 0;
    return newerhost::MakeUnistring(units.data(), std::max(n, 0), out);
}

// The text of a live handle as a new Unistring in fUnistring; an empty one without a handle. A
// handler that answered an error leaves the caller's fUnistring as it was.
void AnswerTextHandle(UnicodeEngineBlock& block, Handle text) {
    if (block.fBlock.fError != 0) return;
    block.fUnistring = PA_Unistring{};
    Handle h = LiveHandleOf(reinterpret_cast<PA_Handle>(text));
    if (!h) return;
    PA_Unistring made{};
    if (!UnistringOfBytes(reinterpret_cast<const uint8_t*>(*h), int32_t(GetHandleSize(h)), &made)) {
        block.fBlock.fError = memFullErr;
        return;
    }
    block.fUnistring = made;
}

// At most 255 units of the zero-terminated UTF-16 string as a length-byte Mac string.
void UnitsToPString(const PA_Unichar* units, uint8_t* out) {
    int32_t n = 0;
    while (n < kDialogUnitsMax && units[n] != 0)
        ++n;
    out[0] = static_cast<uint8_t>(std::max(UnicodeToMac(units, n, out + 1, 255), 0));
}

void PStringToUnits(const uint8_t* p, PA_Unichar* units) {
    const int32_t n = std::max(MacToUnicode(p + 1, p[0], units, kDialogUnitsMax), 0);
    units[n] = 0;
}

bool BeginText(UnicodeEngineBlock& block, Crossing& crossing) {
    Handle text = nullptr;
    const OSErr err = TextHandleOfUnistring(block.fUnistring, &text);
    if (err != noErr) {
        block.fBlock.fError = err;
        return false;
    }
    crossing.made = text;
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(text);
    return true;
}

bool BeginPicture(UnicodeEngineBlock& block) {
    Handle picture = nullptr;
    if (block.fPictureRef) {
        picture = newerhost::PictureOf(block.fPictureRef);
        if (!picture) {
            block.fBlock.fError = eER_CallNotImplemented;
            return false;
        }
    }
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(picture);
    return true;
}

// The strings at the caller's addresses as length-byte strings the older handler reads.
void BeginDialogStrings(UnicodeEngineBlock& block, Crossing& crossing, int count) {
    for (int i = 0; i < count; ++i) {
        const auto* units = reinterpret_cast<const PA_Unichar*>(crossing.params[i]);
        if (!units) continue;
        UnitsToPString(units, crossing.strings[i]);
        SetParam(block.fBlock, i, reinterpret_cast<intptr_t>(crossing.strings[i]));
    }
    std::memcpy(crossing.valueSent, crossing.strings[1], sizeof crossing.valueSent);
}

// The names handle of the older users' and groups' answer as a kind-34 array written into the
// caller's variable: element 0 empty, then each name, the first list's first.
void AnswerNameArray(UnicodeEngineBlock& block, const Crossing& crossing) {
    EngineBlock& b = block.fBlock;
    Handle names = LiveHandleOf(b.fHandle);
    b.fHandle = crossing.handle;
    auto* result = reinterpret_cast<PA_Variable*>(crossing.handle);
    const intptr_t first = b.fParam1;
    const intptr_t second = b.fParam2;
    const int64_t held = names ? GetHandleSize(names) / kArrayNameSize : 0;
    const int32_t count =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{first} + second, 0, held));
    Handle elements =
        result && names ? NewHandleClear(Size{count + 1} * sizeof(PA_Unistring)) : nullptr;
    bool made = elements != nullptr;
    for (int32_t i = 0; made && i <= count; ++i) {
        PA_Unistring element{};
        if (i > 0) {
            const auto* name =
                reinterpret_cast<const uint8_t*>(*names) + int64_t{i - 1} * kArrayNameSize;
            made = UnistringOfBytes(name + 1, std::min<int32_t>(name[0], kArrayNameSize - 1),
                                    &element);
        }
        std::memcpy(*elements + int64_t{i} * int64_t{sizeof element}, &element, sizeof element);
    }
    if (names) DisposeHandle(names);
    if (!result || !names) return;
    if (!made) {
        for (int32_t i = 0; elements && i <= count; ++i) {
            PA_Unistring element;
            std::memcpy(&element, *elements + int64_t{i} * int64_t{sizeof element}, sizeof element);
            newerhost::FreeUnistring(&element);
        }
        if (elements) DisposeHandle(elements);
        b.fError = memFullErr;
        return;
    }
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_ArrayUnistring;
    variable.uValue.fArray.fNbElements = count;
    variable.uValue.fArray.fCurrent = 0;
    variable.uValue.fArray.fData = reinterpret_cast<PA_Handle>(elements);
    std::memcpy(result, &variable, sizeof variable);
}

} // namespace

void CarryToOlderHandler(int32_t selector, UnicodeEngineBlock& block,
                         void (*olderHandler)(int32_t, UnicodeEngineBlock&)) {
    const int64_t magnitude = selector < 0 ? -int64_t{selector} : int64_t{selector};
    EngineBlock& b = block.fBlock;
    Crossing crossing;
    crossing.handle = b.fHandle;
    for (int i = 0; i < kDialogStrings; ++i)
        crossing.params[i] = GetParam(b, i);

    switch (magnitude) {
    case kSetText:
    case kSetArrayText:
    case kSetArrayFromText:
        if (!BeginText(block, crossing)) return;
        break;
    case kGetText:
        b.fHandle = nullptr;
        break;
    case kGetArrayText:
        crossing.made = NewHandle(0);
        if (!crossing.made) {
            b.fError = memFullErr;
            return;
        }
        b.fHandle = reinterpret_cast<PA_Handle>(crossing.made);
        break;
    case kSetArrayPicture:
        if (!BeginPicture(block)) return;
        break;
    case kConfirm:
        BeginDialogStrings(block, crossing, 1);
        break;
    case kRequest:
        BeginDialogStrings(block, crossing, kDialogStrings);
        break;
    default:
        break;
    }

    olderHandler(selector, block);

    switch (magnitude) {
    case kGetText: {
        Handle text = LiveHandleOf(b.fHandle);
        b.fHandle = crossing.handle;
        AnswerTextHandle(block, text);
        if (text) DisposeHandle(text);
        break;
    }
    case kGetArrayText:
        b.fHandle = crossing.handle;
        AnswerTextHandle(block, crossing.made);
        break;
    case kSetText:
        // A variable that took the text cleared fHandle; one left to the host is freed.
        if (!b.fHandle) crossing.made = nullptr;
        b.fHandle = crossing.handle;
        break;
    case kSetArrayText:
    case kSetArrayFromText:
    case kSetArrayPicture:
        b.fHandle = crossing.handle;
        break;
    case kConfirm:
        b.fParam1 = crossing.params[0];
        break;
    case kRequest: {
        // Only an answer goes back: a value left alone keeps the caller's own units.
        auto* value = reinterpret_cast<PA_Unichar*>(crossing.params[1]);
        if (value && std::memcmp(crossing.valueSent, crossing.strings[1],
                                 size_t{crossing.strings[1][0]} + 1) != 0)
            PStringToUnits(crossing.strings[1], value);
        for (int i = 0; i < kDialogStrings; ++i)
            SetParam(b, i, crossing.params[i]);
        break;
    }
    case kUsersArray:
    case kGroupsArray:
        AnswerNameArray(block, crossing);
        break;
    default:
        break;
    }
    if (crossing.made) DisposeHandle(crossing.made);
}
