/*
 * Loads a structure's definitions from its pseudo resource file: table descriptors with their
 * subtables, project methods and menu bars, converting the oldest menu stream on the way. The
 * loaders answer nothing; they show an alert and set fAbort in the StructureDefinitions they are
 * given, which the caller has to test. Further passes over the loaded table list mark the fields
 * where relations end and mark indexes for rebuilding, so they need the descriptors in place
 * first. Numbers in resources are big-endian, while the bar table made in memory is in native
 * order.
 */
#include "dbfiles/TableDefinitions.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <vector>

#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// A null handle, or one whose block is gone, counts as 0 bytes, so the size checks of the loaders
// turn it away before anything reads through it.
int32_t SizeOf(Handle h) {
    return h && *h ? GetHandleSize(h) : 0;
}

uint8_t* BytesOf(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

// Sets fAbort along with the alert, since that flag is how the loaders that return void tell of a
// failure.
void Refuse(StructureDefinitions& s, int16_t item, OSErr err) {
    DbFilesDialogs().ErrorAlertMessage(item, err);
    s.fAbort = true;
}

// The manager's error after a call that gave nothing, never noErr.
OSErr PseudoErrorOr(OSErr fallback) {
    return gPseudoLastError != noErr ? OSErr(gPseudoLastError) : fallback;
}

Handle DescriptorOfTable(Handle tableList, int32_t t) {
    const TableEntry* entry = GetTableEntry(tableList, t);
    return entry ? FromRef32As<char*>(entry->fDescriptor) : nullptr;
}

// Calls visit(descriptor) for d and every subtable below it, depth first; a descriptor met
// again on its own path, and levels beyond the subtable limit, are not entered.
template <typename Visit> void ForEachLevel(Handle d, std::vector<Handle>& path, Visit& visit) {
    // The path holds only the ancestors of d, so a descriptor reached through two separate
    // branches is visited twice. A path of kMaxSubtableDepth ancestors is still entered: the top
    // level does not count toward the limit.
    if (!d || !*d || path.size() > size_t(kMaxSubtableDepth)) return;
    for (Handle h : path)
        if (h == d) return;
    visit(d);
    path.push_back(d);
    const int16_t count = DescriptorFieldCount(d);
    for (int16_t j = 1; j <= count; ++j)
        if (GetFieldType(d, j) == FieldType::kSubtable)
            ForEachLevel(SubtableDescriptor(d, j), path, visit);
    path.pop_back();
}

template <typename Visit> void ForEachDescriptor(Handle tableList, Visit visit) {
    const int32_t tables = TableListCount(tableList);
    std::vector<Handle> path;
    for (int32_t t = 1; t <= tables; ++t)
        ForEachLevel(DescriptorOfTable(tableList, t), path, visit);
}

// Loads definition id with its display information, then its subtables by calling itself; path
// lists the definition ids above it. On false the alert has been shown and fAbort set, but *out
// can already hold the descriptor.
bool LoadLevel(StructureDefinitions& s, Handle* out, int16_t id, std::vector<int16_t>& path) {
    *out = nullptr;
    // A definition naming one of its own ancestors would recurse without end: with path 5, 8, a
    // subtable field that names 5 is refused.
    for (int16_t on : path)
        if (on == id) return Refuse(s, kAlertDefinitionsUnreadable, kErrDamagedDefinition), false;
    if (path.size() > size_t(kMaxSubtableDepth))
        return Refuse(s, kAlertDefinitionsUnreadable, kErrDamagedDefinition), false;

    Handle d = PseudoGetResource(kTableDescriptorType, id, true);
    if (!d || gPseudoLastError != noErr)
        return Refuse(s, kAlertDefinitionsUnreadable, PseudoErrorOr(resNotFound)), false;
    *out = d;
    // The stored field count must be one the resource holds.
    const int32_t size = SizeOf(d);
    // The -1 stands for a resource too short for its header and fails the test below. That test
    // has to pass before the field accessors are used, since they rely on the stored count.
    const int32_t stored = size >= kTableDescriptorHeaderSize ? LoadS16BE(BytesOf(d)) : -1;
    if (stored < 0 || stored > kMaxFieldCount ||
        kTableDescriptorHeaderSize + int64_t{stored} * kFieldDescriptorSize > size)
        return Refuse(s, kAlertDefinitionsUnreadable, kErrDamagedDefinition), false;
    SetDescriptorTableNumber(d, 0);

    Handle info = PseudoGetResource(kFieldDisplayInfoType, TableDisplayInfoId(d), true);
    if (!info || gPseudoLastError != noErr)
        return Refuse(s, kAlertDefinitionsUnreadable, PseudoErrorOr(resNotFound)), false;
    SetTableDisplayInfoHandle(d, info);
    const int32_t infoSize = SizeOf(info);
    const int32_t entries = infoSize >= 2 ? LoadS16BE(BytesOf(info)) : -1;
    // The last entry needs only its display block, not its full entry size: for 3 entries the
    // resource must reach kFieldDisplayBlockAt + 2 x kFieldDisplayEntrySize +
    // kFieldDisplayBlockSize. A count of 0 passes.
    if (entries < 0 ||
        (entries > 0 && kFieldDisplayBlockAt + int64_t{kFieldDisplayEntrySize} * (entries - 1) +
                                kFieldDisplayBlockSize >
                            infoSize))
        return Refuse(s, kAlertDefinitionsUnreadable, kErrDamagedDefinition), false;

    path.push_back(id);
    for (int16_t i = 1; i <= stored; ++i) {
        if (GetFieldType(d, i) != FieldType::kSubtable) continue;
        Handle sub = nullptr;
        const bool loaded = LoadLevel(s, &sub, SubtableDefinitionId(d, i), path);
        // Stored even when the load failed: sub is then null or the partly loaded descriptor, so
        // the field does not keep the reference that came from the file.
        SetSubtableDescriptor(d, i, sub);
        if (!loaded || s.fAbort) break;
    }
    path.pop_back();
    // An abort that was already set on entry also ends here, with false, even if this level
    // loaded.
    if (s.fAbort) return false;

    // A display block whose first word is 0 is reset to zeros with a first word of 1. This changes
    // the handle in memory only; nothing here marks the resource as changed.
    for (int32_t i = 1; i <= entries; ++i) {
        uint8_t* block = BytesOf(info) + kFieldDisplayBlockAt + kFieldDisplayEntrySize * (i - 1);
        if (LoadS16BE(block) == 0) {
            std::memset(block, 0, kFieldDisplayBlockSize);
            Store16BE(block, 1);
        }
    }
    return true;
}

// --- the oldest menu stream ---

class OldMenuStream {
public:
    // The first read past the end sets a failure that stays, and later reads then give 0 or null
    // without moving. Callers can therefore make several reads and test Failed() once. The bytes
    // are borrowed, so their handle must stay locked while the stream is in use.
    OldMenuStream(const uint8_t* bytes, int32_t size) : fBytes(bytes), fSize(size) {}
    // A word; past the end it sets the error and gives 0.
    int16_t Word() {
        if (!Fits(2)) return 0;
        const int16_t v = LoadS16BE(fBytes + fPos);
        fPos += 2;
        return v;
    }
    void Skip(int32_t n) {
        if (Fits(n)) fPos += n;
    }
    const uint8_t* Take(int32_t n) {
        if (!Fits(n)) return nullptr;
        const uint8_t* p = fBytes + fPos;
        fPos += n;
        return p;
    }
    bool Failed() const { return fFailed; }
    bool AtEnd() const { return !fFailed && fPos == fSize; }
    int32_t Position() const { return fPos; }
    void Fail() { fFailed = true; }

private:
    bool Fits(int32_t n) {
        // Compares with the bytes left instead of adding n to the position, so a huge n cannot
        // overflow. The position never passes fSize.
        if (fFailed || n < 0 || n > fSize - fPos) {
            fFailed = true;
            return false;
        }
        return true;
    }
    const uint8_t* fBytes;
    int32_t fSize;
    int32_t fPos = 0;
    bool fFailed = false;
};

// Walks the bars of a stream without a count word: the count when the stream ends exactly at
// the resource's end, else -1.
int32_t CountOldBars(const uint8_t* bytes, int32_t size) {
    // A bar is a menu count and 8 bytes; a menu is an item count and 16 bytes, followed, only when
    // it has items, by 18 bytes, the items and one more item's space. One bar with one empty menu
    // takes 2 + 8 + 2 + 16 = 28 bytes: a stream of 28 bytes gives 1, one of 29 gives -1. An empty
    // stream gives 0.
    OldMenuStream in(bytes, size);
    int32_t bars = 0;
    while (!in.Failed() && in.Position() < size) {
        const int16_t menus = in.Word();
        in.Skip(8);
        if (menus < 0) in.Fail();
        for (int16_t k = 0; k < menus && !in.Failed(); ++k) {
            const int16_t items = in.Word();
            in.Skip(16);
            if (items < 0) in.Fail();
            if (items > 0) in.Skip(18 + kOldMenuItemSize * int32_t{items} + kOldMenuItemSize);
        }
        // The count is kept in 16-bit words later, so a bar beyond 32767 fails the stream.
        if (bars == 32767) in.Fail();
        ++bars;
    }
    return in.AtEnd() ? bars : -1;
}

// Takes index 1 each time because a removal moves the rest down. A failed removal has to end the
// loop, since the count would not fall.
void RemoveAllOfType(ResType type) {
    for (;;) {
        const int16_t count = PseudoCount1Resources(type, true);
        if (count <= 0) return;
        Handle h = PseudoGet1IndResource(type, 1, true);
        if (!h) return;
        Handle removed = PseudoRemoveResource(h);
        if (!removed) return;
        DisposeHandle(removed);
    }
}

// Takes back a conversion that failed midway. The cause shown is the engine error, so callers set
// it first; memFullErr stands in when there is none. All menus and bars of the current file go,
// while the old stream is only unlocked and stays in the file.
void UndoConversion(StructureDefinitions& s, Handle old) {
    s.fAbort = true;
    DbFilesDialogs().ErrorAlertMessage(kAlertMenusUnreadable,
                                       gLastError != noErr ? OSErr(gLastError) : OSErr(memFullErr));
    RemoveAllOfType(kMenuBarType);
    RemoveAllOfType(kMenuType);
    Handle list = PseudoGetResource(kLibraryType, 0, true);
    if (list) {
        Handle removed = PseudoRemoveResource(list);
        if (removed) DisposeHandle(removed);
    }
    if (old) PseudoUnlockResource(old);
    if (s.fBars) DisposeHandle(s.fBars);
    s.fBars = nullptr;
    s.fBarCount = 0;
    s.fMenuBarList = nullptr;
}

// Adds data under a fresh id of the type; the id, or 0 with the engine error set.
int16_t AddUnique(Handle data, ResType type) {
    const int16_t id = PseudoUnique1ID(type);
    if (gPseudoLastError != noErr) return SetEngineError(gPseudoLastError), 0;
    // When this fails, data still belongs to the caller, who disposes it.
    PseudoAddResource(data, type, id);
    if (gPseudoLastError != noErr) return SetEngineError(gPseudoLastError), 0;
    return id;
}

// Bars count from 1. An entry is the 2-byte id and then the 4-byte handle reference, with
// 0xFFFFFFFF for no handle; GetMenuBarEntry reads the same layout back.
void StoreBarEntry(Handle bars, int32_t i, int16_t id, Handle bar) {
    uint8_t* e = BytesOf(bars) + kBarTableEntrySize * (i - 1);
    Store16Native(e, uint16_t(id));
    Store32Native(e + 2, bar ? ToRef32(bar) : 0xFFFFFFFFu);
}

// Converts one old menu into a new 'MEN4'; its id, or 0 with the engine error set.
int16_t ConvertOldMenu(OldMenuStream& in) {
    // Reads exactly one menu, which leaves the stream at the next one; the skips must match those
    // of CountOldBars.
    const int16_t items = in.Word();
    const uint8_t* title = in.Take(16);
    if (in.Failed() || items < 0) return SetEngineError(eofErr), 0;
    // Cleared memory matters: item bytes 48 to 63 and 74 to 77 have no counterpart in the old item
    // and stay 0.
    Handle menu =
        NewHandleClear(int32_t{items} * kMenuItemSize + kMenuHeaderSize + kMenuTrailerSize);
    if (!menu) return SetEngineError(memFullErr), 0;
    uint8_t* m = BytesOf(menu);
    Store16BE(m, uint16_t(items));
    std::memcpy(m + 2, title, 16);
    if (items > 0) {
        in.Skip(18);
        for (int16_t i = 0; i < items && !in.Failed(); ++i) {
            const uint8_t* old = in.Take(kOldMenuItemSize);
            if (!old) break;
            uint8_t* item = m + kMenuHeaderSize + kMenuItemSize * i;
            std::memcpy(item, old, 32);
            std::memcpy(item + 32, old + 32, 16);
            std::memcpy(item + 64, old + 48, 2);
            std::memcpy(item + 66, old + 50, 2);
            item[68] = old[52];
            item[69] = old[53];
            std::memcpy(item + 70, old + 54, 2);
            std::memcpy(item + 72, old + 56, 2);
            // Copies 8 bytes to 78, of which the store below clears the last four, so only old
            // bytes 58 to 61 survive, at 78 to 81.
            std::memcpy(item + 78, old + 58, 8);
            Store32BE(item + 82, 0);
        }
        in.Skip(kOldMenuItemSize);
        if (in.Failed()) {
            DisposeHandle(menu);
            return SetEngineError(eofErr), 0;
        }
    }
    Store16BE(m + 18, 0);
    Store32BE(m + 20, 0);
    // The word at 70 copied above is dropped again, and the flags at 64 lose their lowest bit:
    // 0x0041 becomes 0x0040.
    for (int16_t i = 0; i < items; ++i) {
        uint8_t* item = m + kMenuHeaderSize + kMenuItemSize * i;
        Store16BE(item + 70, 0);
        Store16BE(item + 64, uint16_t(LoadU16BE(item + 64) & ~1u));
    }
    const int16_t id = AddUnique(menu, kMenuType);
    // The menu did not get into the file, so it is still this function's to free.
    if (id == 0 && gLastError != noErr) DisposeHandle(menu);
    return id;
}

// Builds the bar list, the bars and the menus beside the old stream and removes that stream only
// once all are converted. Until then every failure can go through UndoConversion and leave the old
// menus in the file.
void ConvertOldMenus(StructureDefinitions& s, Handle old) {
    Handle windows = PseudoGetResource(kOldWindowListType, 0, true);
    if (windows) {
        Handle removed = PseudoRemoveResource(windows);
        if (removed) DisposeHandle(removed);
    }
    // The reader below keeps a plain pointer into this block while new handles are allocated, so
    // the block must neither move nor be purged.
    PseudoNoPurgeResource(old);
    PseudoLockResource(old);

    const int32_t size = SizeOf(old);
    const uint8_t* bytes = size > 0 ? BytesOf(old) : nullptr;
    OldMenuStream in(bytes, size);
    int32_t bars = -1;
    // A negative first word carries the bar count as -count - 1000: -1003 gives 3 bars, while -999
    // gives -1 and is refused. Otherwise the stream starts with its first bar and has to be walked
    // to count them.
    if (size > 1 && LoadS16BE(bytes) < 0) {
        bars = -int32_t{LoadS16BE(bytes)} - 1000;
        // Consumes the count word, so that the loop starts at the first bar. The other branch
        // counts with a reader of its own and leaves this one at 0.
        in.Word();
    } else {
        bars = CountOldBars(bytes, size);
    }
    if (bars < 0) {
        SetEngineError(kErrDamagedDefinition);
        return UndoConversion(s, old);
    }

    s.fBars = NewHandleClear(bars * kBarTableEntrySize);
    // The list is a count word and one id word for each bar: 3 bars take 8 bytes, and the id of
    // bar j is at 2 x j.
    Handle list = NewHandleClear(bars * 2 + 2);
    if (!s.fBars || !list) {
        // The list is not in the file yet, so UndoConversion would not find it; the bar table it
        // does free.
        if (list) DisposeHandle(list);
        SetEngineError(memFullErr);
        return UndoConversion(s, old);
    }
    Store16BE(BytesOf(list), uint16_t(bars));
    PseudoAddResource(list, kLibraryType, 0);
    if (gPseudoLastError != noErr) {
        DisposeHandle(list);
        SetEngineError(gPseudoLastError);
        return UndoConversion(s, old);
    }
    s.fMenuBarList = list;
    s.fBarCount = int16_t(bars);

    for (int32_t j = 1; j <= bars; ++j) {
        const int16_t menus = in.Word();
        in.Skip(8);
        if (in.Failed() || menus < 0) {
            SetEngineError(eofErr);
            return UndoConversion(s, old);
        }
        Handle bar = NewHandleClear(int32_t{menus} * kMenuBarEntrySize + kMenuBarHeaderSize);
        if (!bar) {
            SetEngineError(memFullErr);
            return UndoConversion(s, old);
        }
        const int16_t barId = AddUnique(bar, kMenuBarType);
        // Judged by the engine error, which must be clear beforehand: LoadMenuBars clears it
        // before the first bar, the end of this loop before each later one. A leftover error would
        // undo a sound conversion.
        if (gLastError != noErr) {
            DisposeHandle(bar);
            return UndoConversion(s, old);
        }
        StoreBarEntry(s.fBars, j, barId, bar);
        Store16BE(BytesOf(list) + 2 * j, uint16_t(barId));
        Store16BE(BytesOf(bar) + 4, 0);
        Store16BE(BytesOf(bar), uint16_t(menus));
        for (int32_t k = 1; k <= menus; ++k) {
            // ConvertOldMenu sets the error only on failure and does not clear it, so the test
            // after it needs a clean start.
            SetEngineError(noErr);
            const int16_t menuId = ConvertOldMenu(in);
            if (gLastError != noErr) return UndoConversion(s, old);
            Handle menu = PseudoGetResourceHandle(kMenuType, menuId);
            // As k counts from 1, the first entry starts one entry size past byte 6. It holds the
            // menu id and the menu's handle reference, 0 when there is no handle.
            uint8_t* e = BytesOf(bar) + 6 + kMenuBarEntrySize * k;
            Store16BE(e, uint16_t(menuId));
            Store32BE(e + 2, menu ? ToRef32(menu) : 0);
        }
        // The menu bar is rebuilt from the menus at each open
        (void)WriteStructureResource(bar, false);
        // Drops an error left by writing the bar, which the next bar's test would otherwise take
        // for its own.
        SetEngineError(noErr);
    }
    // Every menu has been copied by now, so nothing reads the stream any more. From here on the
    // conversion is not undone.
    PseudoUnlockResource(old);
    Handle removed = PseudoRemoveResource(old);
    if (removed) DisposeHandle(removed);
    (void)WriteStructureResource(list, true); // a failure stays in the engine error
    // Converted menus the disk did not take open no structure: the open ends with the cause
    // shown, and the next open finds the menus in whichever form the disk kept.
    const OSErr synced = FlushDatabaseVolumes(s.fData);
    if (synced != noErr) {
        SetEngineError(synced);
        s.fAbort = true;
        DbFilesDialogs().ErrorAlertMessage(kAlertMenusUnreadable, synced);
    }
}

void LoadBarTable(StructureDefinitions& s) {
    Handle list = PseudoGetResource(kLibraryType, 0, true);
    if (!list || gPseudoLastError != noErr)
        return Refuse(s, kAlertMenusUnreadable, PseudoErrorOr(resNotFound));
    const int32_t size = SizeOf(list);
    // A list too short for a count reads as 0 bars. A count of 10 in a list of 8 bytes is cut to
    // (8 - 2) / 2 = 3.
    int32_t bars = size >= 2 ? LoadS16BE(BytesOf(list)) : -1;
    // A count the list does not hold reads what it holds.
    if (bars < 0 || 2 + 2 * bars > size) bars = size >= 2 ? (size - 2) / 2 : 0;
    Handle table = NewHandleClear(bars * kBarTableEntrySize);
    if (!table) return Refuse(s, kAlertMenusUnreadable, memFullErr);
    s.fMenuBarList = list;
    s.fBars = table;
    s.fBarCount = int16_t(bars);
    for (int32_t i = 1; i <= bars; ++i) {
        const int16_t id = LoadS16BE(BytesOf(list) + 2 * i);
        // An id of -1 is not looked up, and neither it nor a null handle stops the load: the entry
        // is stored without a handle, so the later bars keep their numbers.
        Handle bar = id == -1 ? nullptr : PseudoGetResourceHandle(kMenuBarType, id);
        StoreBarEntry(table, i, id, bar);
    }
}

// One repair pass: clears the bits in every item of every menu; true when it ran to the end.
void RepairMenus(uint16_t bits) {
    const int16_t count = PseudoCount1Resources(kMenuType, true);
    for (int16_t i = 1; i <= count; ++i) {
        Handle menu = PseudoGet1IndResource(kMenuType, i, true);
        if (!menu) continue;
        const int32_t size = SizeOf(menu);
        int32_t items = size >= 2 ? LoadS16BE(BytesOf(menu)) : 0;
        // Only the items the menu holds.
        const int32_t held = size > kMenuHeaderSize ? (size - kMenuHeaderSize) / kMenuItemSize : 0;
        if (items > held) items = held;
        if (items > 0) {
            bool changed = false;
            for (int32_t k = 0; k < items; ++k) {
                uint8_t* flags = BytesOf(menu) + kMenuHeaderSize + kMenuItemSize * k + 64;
                const uint16_t was = LoadU16BE(flags);
                // With bits 0x0040, flags of 0x0043 become 0x0003 and the menu is written; a menu
                // where none of the bits is set is not written.
                if (was & bits) {
                    Store16BE(flags, uint16_t(was & ~bits));
                    changed = true;
                }
            }
            if (changed)
                (void)WriteStructureResource(menu, true); // a failure stays in the engine error
        }
        // Any write has to come before this. Once detached, the handle is no longer the file's and
        // is freed here, so only one menu at a time is held in memory.
        PseudoDetachResource(menu);
        DisposeHandle(menu);
    }
}

} // namespace

// Only the bar table is a block of its own; the method list and the menu bar list are resources of
// the structure file and are merely forgotten.
void DisposeStructureDefinitions(StructureDefinitions& s) {
    if (s.fBars) DisposeHandle(s.fBars);
    // The language's method lookups stop reading the list that goes with the structure.
    if (s.fMethods) DbFilesLanguage().BuildAccessibleMethodList(nullptr, 0);
    s = StructureDefinitions{};
}

// Bars count from 1. Either output may be null, and on false neither is touched. True with a null
// bar means an entry that has an id but no handle.
bool GetMenuBarEntry(const StructureDefinitions& s, int32_t i, int16_t* id, Handle* bar) {
    if (i < 1 || i > s.fBarCount || !s.fBars || SizeOf(s.fBars) < i * kBarTableEntrySize)
        return false;
    const uint8_t* e = BytesOf(s.fBars) + kBarTableEntrySize * (i - 1);
    if (id) *id = LoadS16Native(e);
    const uint32_t ref = LoadU32Native(e + 2);
    if (bar) *bar = ref == 0xFFFFFFFFu ? nullptr : FromRef32As<char*>(ref);
    return true;
}

// The outcome shows only in s.fAbort. A null out still loads and checks the definition.
void LoadTableFields(StructureDefinitions& s, Handle* out, int16_t id) {
    Handle ignored = nullptr;
    std::vector<int16_t> path;
    LoadLevel(s, out ? out : &ignored, id, path);
}

// Two passes are needed: the first clears the mark on all fields, the second follows each relation
// and sets it at the end. In a single pass, reaching a later table would wipe marks already set
// there by earlier ones. Nothing is written to the file here.
void MarkRelationTargets(Handle tableList) {
    const int32_t tables = TableListCount(tableList);
    ForEachDescriptor(tableList, [](Handle d) {
        const int16_t count = DescriptorFieldCount(d);
        for (int16_t j = 1; j <= count; ++j)
            if (GetFieldType(d, j) != FieldType::kSubtable)
                SetFieldRelationFlags(d, j, uint8_t(FieldRelationFlags(d, j) & ~kRelationEndsHere));
    });
    ForEachDescriptor(tableList, [&](Handle d) {
        const int16_t count = DescriptorFieldCount(d);
        for (int16_t f = 1; f <= count; ++f) {
            if (GetFieldType(d, f) == FieldType::kSubtable) continue;
            const int16_t table = FieldRelatedTable(d, f);
            int16_t g = FieldRelatedField(d, f);
            if (table == 0 || g == 0) continue;
            if (table < 1 || table > tables) continue;
            int16_t path[kMaxRelationPathDepth];
            // The path leads down through subtables. For a relation to table 3, field 4, with path
            // {2}, field 4 must be a loaded subtable; its descriptor becomes the target and the
            // mark lands on its field 2. With depth 0 the mark lands on field 4 itself.
            const int16_t depth = FieldRelationPath(d, f, path);
            if (depth < 0) continue;
            Handle target = DescriptorOfTable(tableList, table);
            bool broken = !target;
            for (int16_t j = 0; j < depth && !broken; ++j) {
                if (GetFieldType(target, g) != FieldType::kSubtable ||
                    !SubtableDescriptor(target, g)) {
                    broken = true;
                    break;
                }
                target = SubtableDescriptor(target, g);
                g = path[j];
            }
            // The end is a field of the descriptor reached, and not a subtable field, whose
            // flag bytes hold its definition id.
            if (broken || g < 1 || g > DescriptorFieldCount(target) ||
                GetFieldType(target, g) == FieldType::kSubtable)
                continue;
            SetFieldRelationFlags(target, g,
                                  uint8_t(FieldRelationFlags(target, g) | kRelationEndsHere));
            // These attributes, unlike the mark, are not reset by the first pass, so they outlast
            // the relation that set them.
            if (FieldRelationFlags(d, f) & kRelationDeletionControl)
                SetFieldAttributes(
                    target, g,
                    uint8_t((FieldAttributes(target, g) | kFieldUnique) & ~kFieldAttributeBit3));
        }
    });
}

void LoadProjectMethods(StructureDefinitions& s) {
    Handle methods = PseudoGetResource(kProjectMethodsType, 0, true);
    if (!methods || gPseudoLastError != noErr) {
        Refuse(s, kAlertMethodsUnreadable, PseudoErrorOr(resNotFound));
        s.fMethods = nullptr;
        s.fMethodCount = 0;
    } else {
        // A partial entry at the end is dropped by the division, and the count is capped to fit
        // its 16-bit field.
        const int32_t count = SizeOf(methods) / kProjectMethodEntrySize;
        s.fMethods = methods;
        s.fMethodCount = int16_t(count > 32767 ? 32767 : count);
    }
    // Called after a failure too, with null and 0, so that the language lets go of any earlier
    // list.
    DbFilesLanguage().BuildAccessibleMethodList(s.fMethods, s.fMethodCount);
}

// Can be called again on the same definitions: the previous bar table is freed first.
// ConvertOldMenus relies on the engine error being cleared here.
void LoadMenuBars(StructureDefinitions& s) {
    SetEngineError(noErr);
    if (s.fBars) DisposeHandle(s.fBars);
    s.fBars = nullptr;
    s.fBarCount = 0;
    s.fMenuBarList = nullptr;
    // The old menu resource alone decides the way taken. A finished conversion removes it, so
    // later opens read the bar list directly.
    Handle old = PseudoGetResource(kOldMenusType, 0, true);
    if (old && gPseudoLastError == noErr)
        ConvertOldMenus(s, old);
    else
        LoadBarTable(s);
}

// Runs each repair once for a structure: a preference byte other than 0 says the pass was done.
// The first clears bit 6 of the item flags, the second bits 1 to 5. The byte is set after the
// menus are repaired, so a pass cut short is repeated, and clearing the same bits again changes
// nothing.
void FixMenuItemFlags(int16_t structureFile) {
    struct Pass {
        ResType type;
        uint16_t bits;
    };
    const Pass passes[] = {{kMenuFlagsRepairOneType, 0x0040}, {kMenuFlagsRepairTwoType, 0x003E}};
    for (const Pass& pass : passes) {
        if (GetPrefByte(pass.type, kMenuFlagsRepairId, 0) != 0) continue;
        // RepairMenus works on the current pseudo file, so the structure is made current for it.
        // Both managers' current files are put back afterwards, the pseudo one only if there was
        // one.
        const int16_t keptResFile = CurResFile();
        const int16_t keptPseudo = PseudoCurResFile();
        PseudoUseResFile(structureFile);
        RepairMenus(pass.bits);
        // A flag not kept repairs the menus again at the next open
        (void)SetPrefByte(pass.type, kMenuFlagsRepairId, 1);
        (void)PseudoUpdateResFile(structureFile); // a failure stays in the pseudo-resource error
        if (keptPseudo != 0) PseudoUseResFile(keptPseudo);
        UseResFile(keptResFile);
    }
}

void MarkAllIndexesForRebuild(DataFileContext& db, StructureDefinitions& s) {
    ForEachDescriptor(db.fTableList, [](Handle d) {
        const int16_t count = DescriptorFieldCount(d);
        for (int16_t j = 1; j <= count; ++j) {
            if (GetFieldType(d, j) == FieldType::kSubtable) continue;
            const uint8_t a = FieldAttributes(d, j);
            const int16_t index = FieldIndexNumber(d, j);
            // Sets the old number aside as a negative mark for the second pass: 5 becomes -6, and
            // 32767 becomes -32768, which still fits 16 bits. A number of -1 is left alone.
            if ((a & kFieldIndexed) && !(a & kFieldIndexBeingBuilt) && index != -1)
                SetFieldIndexNumber(d, j, int16_t(-(int32_t{index} + 1)));
        }
    });
    std::vector<Handle> changed;
    ForEachDescriptor(db.fTableList, [&](Handle d) {
        const int16_t count = DescriptorFieldCount(d);
        for (int16_t j = 1; j <= count; ++j) {
            if (GetFieldType(d, j) == FieldType::kSubtable) continue;
            const uint8_t a = FieldAttributes(d, j);
            if ((a & kFieldIndexed) && !(a & kFieldIndexBeingBuilt) &&
                FieldIndexNumber(d, j) < -1) {
                // Turns the mark into its final form: the field counts as being built and its
                // index number is -1.
                SetFieldAttributes(d, j, uint8_t(a | kFieldIndexBeingBuilt));
                SetFieldIndexNumber(d, j, -1);
                bool known = false;
                for (Handle h : changed)
                    known = known || h == d;
                // Several marked fields in one descriptor lead to a single write of it.
                if (!known) changed.push_back(d);
            }
        }
    });
    for (Handle d : changed)
        (void)WriteStructureResource(d, false); // a failure stays in the engine error
    // Queueing comes after all the marks are set and the changed descriptors written, and it
    // starts from each table's top descriptor.
    const int32_t tables = TableListCount(db.fTableList);
    for (int32_t t = 1; t <= tables; ++t) {
        IndexDefinition definition = MakeIndexDefinition(int16_t(t), 0);
        QueueMarkedIndexes(db, DescriptorOfTable(db.fTableList, t), definition);
    }
    // The engine error, the storage flag and the abort flag all leave here clear, so a failed
    // write or queueing above does not show in them.
    SetEngineError(noErr);
    gStorageFlag = 0;
    s.fAbort = false;
}
