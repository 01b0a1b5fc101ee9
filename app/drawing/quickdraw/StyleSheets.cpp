#include "drawing/quickdraw/StyleSheets.h"

#include <kzmac/Files.h>
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PortSavers.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/ResourceForkHelpers.h"
#include "toolbox/system/SystemVersion.h"

namespace {

// The table in use and the last style sheet found in it.
struct StyleSheetState {
    Handle table = nullptr;
    // Set when the table in use is a block no resource map owns (a conversion made for a
    // switch, or a table the structure refused): it is disposed of when it is replaced.
    bool owned = false;
    int16_t cachedId = kNoStyleSheetId;
    int16_t cachedIndex = -1;
    bool operator==(const StyleSheetState&) const = default;
};
StyleSheetState gSheets;

void ClearCache() {
    gSheets.cachedId = kNoStyleSheetId;
    gSheets.cachedIndex = -1;
}

void ReplaceTable(Handle table, bool owned) {
    if (gSheets.owned && gSheets.table && gSheets.table != table) DisposeHandle(gSheets.table);
    gSheets.table = table;
    gSheets.owned = owned;
}

uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

int32_t BlockSize(Handle h) {
    return h && *h ? static_cast<int32_t>(GetHandleSize(h)) : 0;
}

// Entries of `entrySize` bytes that the count word claims and the block holds.
int32_t EntriesHeld(Handle h, int32_t entrySize) {
    const int32_t size = BlockSize(h);
    if (size < kStyleSheetHeaderSize) return 0;
    const int32_t count = LoadS16BE(Bytes(h));
    if (count <= 0) return 0;
    return std::min(count, (size - kStyleSheetHeaderSize) / entrySize);
}

uint8_t* Variant(uint8_t* entry, int16_t slot) {
    return entry + kStyleSheetVariantsOffset + slot * kStyleSheetVariantSize;
}

// The font number a variant's name stands for: the code of a length byte with its top bit set,
// else the Font Manager's number of the name (cut at its 64-byte field; unknown gives 0).
int16_t FontNumberOfName(const uint8_t* fontName) {
    const uint8_t length = fontName[0];
    if (length & 0x80) return static_cast<int16_t>(-2 - static_cast<int8_t>(length));
    Str255 name;
    name[0] = std::min<uint8_t>(length, kStyleSheetFontNameSize - 1);
    std::memcpy(name + 1, fontName + 1, name[0]);
    int16_t font = 0;
    GetFNum(name, &font);
    return font;
}

void ResolveVariant(uint8_t* variant) {
    Store16BE(variant + kStyleSheetFontNumberOffset,
              static_cast<uint16_t>(FontNumberOfName(variant)));
}

Handle ApplicationResource(ResType type, int16_t id) {
    if (AppState().applicationResFileRef < 0) return nullptr;
    const int16_t current = CurResFile();
    UseResFile(AppState().applicationResFileRef);
    Handle h = Get1Resource(type, id);
    UseResFile(current);
    return h;
}

// Stores the table as the structure's 'Stlx' 128 and writes it; false when the structure did
// not take it (the handle is then still the caller's).
bool StoreInStructure(Handle table) {
    PseudoAddResource(table, kStyleSheetTableType, kStyleSheetTableId);
    if (gPseudoLastError != noErr) return false;
    (void)WriteStructureResource(table, true);
    return true;
}

// A style-sheet file beside the structure: its 'Stlx' 128 replaces the structure's.
void ImportStyleSheetFile() {
    if (AppGlobals().structureFileSpec.name[0] == 0) return;
    FSSpec spec;
    Str255 name;
    name[0] = static_cast<uint8_t>(std::strlen(kStyleSheetFileName));
    std::memcpy(name + 1, kStyleSheetFileName, name[0]);
    if (FSMakeFSSpec(AppGlobals().structureFileSpec.vRefNum, AppGlobals().structureFileSpec.parID,
                     name, &spec) != noErr)
        return;
    const int16_t current = CurResFile();
    const int16_t file = OpenResourceFileOfSpec(&spec, fsRdPerm);
    if (file == -1) return;
    UseResFile(file);
    Handle sheets = Get1Resource(kStyleSheetTableType, kStyleSheetTableId);
    UseResFile(current);
    if (sheets) {
        // The structure gets its own copy; the file's resource goes with the file.
        Handle copy = sheets;
        if (HandToHand(&copy) == noErr) {
            HLock(copy);
            const bool stored = StoreInStructure(copy);
            HUnlock(copy);
            if (stored) PseudoDetachResource(copy);
            DisposeHandle(copy);
        }
        ReleaseResource(sheets);
    }
    if (file != current) CloseResFile(file);
}

// The default table: empty, or holding the application's 'Styl' 803 when it is a whole entry.
Handle MakeDefaultTable() {
    Handle table = NewCountedHandle(kStyleSheetEntrySize);
    if (!table) return nullptr;
    Handle entry = ApplicationResource(kOldStyleSheetTableType, kDefaultStyleSheetId);
    if (entry && BlockSize(entry) >= kStyleSheetEntrySize && AddCountedElement(table)) {
        ResolveVariant(Variant(Bytes(entry), StyleSheetSlotInUse()));
        std::memcpy(Bytes(table) + kStyleSheetHeaderSize, Bytes(entry), kStyleSheetEntrySize);
    }
    if (entry) ReleaseResource(entry);
    Store16BE(Bytes(table) + 2, static_cast<uint16_t>(kDefaultStyleSheetVersion));
    return table;
}

// The index of the last entry with the id, or -1.
int16_t FindEntry(int16_t id) {
    const int32_t count = StyleSheetEntryCount(gSheets.table);
    int16_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry =
            Bytes(gSheets.table) + kStyleSheetHeaderSize + i * kStyleSheetEntrySize;
        if (LoadS16BE(entry + kStyleSheetIdOffset) == id) found = static_cast<int16_t>(i);
    }
    return found;
}

} // namespace

Handle NewCountedHandle(int16_t elementSize) {
    Handle h = NewHandleClear(kStyleSheetHeaderSize);
    if (!h) return nullptr;
    Store16BE(Bytes(h) + 2, static_cast<uint16_t>(elementSize));
    return h;
}

bool GrowCountedHandle(Handle h, int16_t n) {
    if (!h || !*h || n <= 0 || BlockSize(h) < kStyleSheetHeaderSize) return false;
    const int16_t elementSize = LoadS16BE(Bytes(h) + 2);
    if (elementSize <= 0) return false;
    const SignedByte state = HGetState(h);
    HUnlock(h);
    SetHandleSize(h, BlockSize(h) + int32_t(n) * elementSize);
    const bool ok = MemError() == noErr;
    HSetState(h, state);
    if (ok) Store16BE(Bytes(h), static_cast<uint16_t>(LoadS16BE(Bytes(h)) + n));
    return ok;
}

bool AddCountedElement(Handle h) {
    return GrowCountedHandle(h, 1);
}

int32_t StyleSheetEntryCount(Handle table) {
    return EntriesHeld(table, kStyleSheetEntrySize);
}

int16_t StyleSheetSlotInUse() {
    return GetSystemVersion() >= kStyleSheetOSXVersion ? kStyleSheetSlotOSX
                                                       : kStyleSheetSlotClassic;
}

void LoadStyleSheetTable() {
    if (gSheets.table) return;
    ImportStyleSheetFile();
    Handle table = PseudoGetResource(kStyleSheetTableType, kStyleSheetTableId, true);
    bool owned = false;
    if (!table) {
        if (Handle old = PseudoGetResource(kOldStyleSheetTableType, kStyleSheetTableId, true)) {
            Handle converted = ConvertOldStyleSheetTable(old);
            // A conversion that answers the handle itself is the old resource, already stored.
            if (converted && converted != old) {
                owned = !StoreInStructure(converted);
                table = converted;
            } else if (converted) {
                table = converted;
            }
        }
    }
    if (table) {
        ResolveStyleSheetFonts(table);
    } else {
        table = MakeDefaultTable();
        if (!table) return;
        owned = !StoreInStructure(table);
    }
    if (BlockSize(table) >= kStyleSheetHeaderSize)
        Store16BE(Bytes(table) + 2, static_cast<uint16_t>(kStyleSheetEntrySize));
    ReplaceTable(table, owned);
    ClearCache();
}

void GetStyleSheetFontInfo(int16_t id, int16_t* font, int16_t* size, int16_t* face) {
    LoadStyleSheetTable();
    int16_t index = -1;
    if (id == kNoStyleSheetId) {
        ClearCache();
    } else if (id == gSheets.cachedId) {
        index = gSheets.cachedIndex;
    } else {
        index = FindEntry(id);
        gSheets.cachedId = id;
        gSheets.cachedIndex = index;
    }
    int16_t f = kUnknownStyleSheetFont, s = 0, st = 0;
    if (index >= 0 && index < StyleSheetEntryCount(gSheets.table)) {
        const uint8_t* variant =
            Variant(Bytes(gSheets.table) + kStyleSheetHeaderSize + index * kStyleSheetEntrySize,
                    StyleSheetSlotInUse());
        f = LoadS16BE(variant + kStyleSheetFontNumberOffset);
        s = LoadU8(variant + kStyleSheetSizeOffset);
        st = LoadU8(variant + kStyleSheetFaceOffset);
    }
    if (font) *font = f;
    if (size) *size = s;
    if (face) *face = st;
}

void SetStyleSheetFont(int16_t id, int16_t extraFace) {
    int16_t font = 0, size = 0, face = 0;
    GetStyleSheetFontInfo(id, &font, &size, &face);
    SetTextFontMapped(font);
    TextSize(size);
    TextFace(static_cast<Style>(face | extraFace));
}

int16_t GetStyleSheetLineHeight(int16_t id) {
    GrafPtr current = nullptr;
    GetPort(&current);
    CGrafPtr temporary = nullptr;
    if (!current || !IsValidPort(reinterpret_cast<CGrafPtr>(current))) {
        temporary = CreateNewPort();
        if (!temporary) return 0;
        SetPort(reinterpret_cast<GrafPtr>(temporary));
    }
    FontInfo info{};
    {
        FontSaver saver(true);
        SetStyleSheetFont(id, 0);
        GetFontInfo(&info);
    }
    if (temporary) {
        SetPort(current);
        DisposePort(temporary);
    }
    return static_cast<int16_t>(info.ascent + info.descent + info.leading);
}

// With n = block size - 4: not a multiple of 376 is old; a multiple of 376 but not of 238 is
// new; a multiple of both (an empty table, for one) is new when every entry's variant count is 5.
bool IsNewStyleSheetTable(Handle table) {
    const int32_t size = BlockSize(table);
    if (size < kStyleSheetHeaderSize) return false;
    const int32_t n = size - kStyleSheetHeaderSize;
    if (n % kStyleSheetEntrySize != 0) return false;
    if (n % kOldStyleSheetEntrySize != 0) return true;
    for (int32_t at = 0; at < n; at += kStyleSheetEntrySize)
        if (LoadS16BE(Bytes(table) + kStyleSheetHeaderSize + at + kStyleSheetVariantCountOffset) !=
            kStyleSheetVariantCount)
            return false;
    return true;
}

Handle ConvertOldStyleSheetTable(Handle table) {
    if (!table || !*table) return nullptr;
    if (IsNewStyleSheetTable(table)) return table;
    const int32_t size = BlockSize(table);
    if (size < kStyleSheetHeaderSize || (size - kStyleSheetHeaderSize) % kOldStyleSheetEntrySize)
        return nullptr;
    // Only the entries the block holds are converted, and the new count says so.
    const int32_t count = EntriesHeld(table, kOldStyleSheetEntrySize);
    Handle converted = NewHandleClear(kStyleSheetHeaderSize + count * kStyleSheetEntrySize);
    if (!converted) return nullptr;
    const uint8_t* from = Bytes(table);
    uint8_t* to = Bytes(converted);
    Store16BE(to, static_cast<uint16_t>(count));
    std::memcpy(to + 2, from + 2, 2);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* old = from + kStyleSheetHeaderSize + i * kOldStyleSheetEntrySize;
        uint8_t* entry = to + kStyleSheetHeaderSize + i * kStyleSheetEntrySize;
        std::memcpy(entry, old, kStyleSheetNameSize + 2); // name and id
        Store16BE(entry + kStyleSheetVariantCountOffset,
                  static_cast<uint16_t>(kStyleSheetVariantCount));
        // The old layout has no variant count word: its variants follow the id.
        const uint8_t* oldVariants = old + kStyleSheetNameSize + 2;
        std::memcpy(Variant(entry, 0), oldVariants,
                    kOldStyleSheetVariantCount * kStyleSheetVariantSize);
        std::memcpy(Variant(entry, 3), oldVariants, kStyleSheetVariantSize);
        std::memcpy(Variant(entry, 4), oldVariants + 2 * kStyleSheetVariantSize,
                    kStyleSheetVariantSize);
    }
    return converted;
}

void ResolveStyleSheetFonts(Handle table) {
    const int32_t count = StyleSheetEntryCount(table);
    const int16_t slot = StyleSheetSlotInUse();
    for (int32_t i = 0; i < count; ++i)
        ResolveVariant(
            Variant(Bytes(table) + kStyleSheetHeaderSize + i * kStyleSheetEntrySize, slot));
}

Handle SwitchStyleSheetTable(int16_t resourceId) {
    Handle previous = gSheets.table;
    const bool osx = GetSystemVersion() >= kStyleSheetOSXVersion;
    Handle table = ApplicationResource(kStyleSheetTableType, resourceId);
    if (!table)
        table = ApplicationResource(kStyleSheetListType,
                                    static_cast<int16_t>(osx ? resourceId + 1 : resourceId));
    if (!table && osx) table = ApplicationResource(kStyleSheetListType, resourceId);
    Handle converted = ConvertOldStyleSheetTable(table);
    if (converted) ResolveStyleSheetFonts(converted);
    // The previous table goes to the caller, who hands it back to RestoreStyleSheetTable.
    gSheets.owned = false;
    ReplaceTable(converted, converted && converted != table);
    ClearCache();
    return previous;
}

void RestoreStyleSheetTable(Handle table) {
    ReplaceTable(table, false);
    ClearCache();
}

Handle GetStyleSheetTable() {
    return gSheets.table;
}

void ResetStyleSheets() {
    ReplaceTable(nullptr, false);
    ClearCache();
}

bool AreStyleSheetsAtStart() {
    return gSheets == StyleSheetState{};
}
