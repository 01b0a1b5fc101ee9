#include "access/NamedSelections.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "access/AccessServices.h"
#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

namespace {

struct NamedSelectionsState {
    // The interprocess chain's head (a 32-bit handle reference).
    uint32_t interprocessSelections = 0;
    // The application-wide counters of parked spill files and of pushed selections; never
    // reset, so that no name they gave is given twice in a run.
    uint32_t parkedFileCounter = 0;
    int32_t pushCounter = 0;
};
NamedSelectionsState gNamedSelections;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

NamedSelection* Entry(Handle h) {
    return reinterpret_cast<NamedSelection*>(*h);
}

// The name as the chains know it: copied, "<>" expanded, then cut to 80 characters.
void Normalize(const uint8_t* name, uint8_t out[256]) {
    const uint8_t length = name ? name[0] : 0;
    out[0] = length;
    if (length) std::memcpy(out + 1, name + 1, length);
    ExpandInterprocessPrefix(out);
    out[0] = std::min<uint8_t>(out[0], kNamedSelectionNameMax);
}

bool IsInterprocess(const uint8_t* name) {
    const uint8_t n = gInterprocessPrefix[0];
    return n > 0 && name[0] >= n && std::memcmp(name + 1, gInterprocessPrefix + 1, n) == 0;
}

uint32_t* ChainOf(const uint8_t* normalized) {
    return IsInterprocess(normalized) ? &gNamedSelections.interprocessSelections
                                      : AccessProcessServices().NamedSelectionChain();
}

bool SameName(Handle h, const uint8_t* name) {
    uint8_t stored[kNamedSelectionNameMax + 1];
    std::memcpy(stored, Entry(h)->fName, sizeof stored);
    stored[0] = std::min<uint8_t>(stored[0], kNamedSelectionNameMax);
    return IndexTextServices().CompareNameStrings(stored, name) == 0;
}

Handle Find(const uint8_t* normalized, Handle* previous = nullptr) {
    Handle before = nullptr;
    for (Handle h = Ref(*ChainOf(normalized)); h; h = Ref(Entry(h)->fNext)) {
        if (SameName(h, normalized)) {
            if (previous) *previous = before;
            return h;
        }
        before = h;
    }
    return nullptr;
}

void Insert(Handle h) {
    uint32_t* chain = ChainOf(Entry(h)->fName);
    Entry(h)->fNext = *chain;
    *chain = ToRef32(h);
}

// Frees what the entry holds (its storage, or its parked file) and the entry.
void DisposeEntry(Handle h) {
    NamedSelection* e = Entry(h);
    if (e->fPaged)
        // A spill file left behind is only a temporary file
        (void)DeleteParkedSpillFile(e->fParkedName, e->fSpillVolume, e->fSpillDirectory);
    else if (Handle storage = Ref(e->fStorage))
        CacheDisposeHandle(storage);
    DisposeHandle(h);
}

// Unlinks the entry of the (normalized) name and frees it; false when there is none.
bool Remove(const uint8_t* normalized) {
    Handle previous = nullptr;
    Handle h = Find(normalized, &previous);
    if (!h) return false;
    const uint32_t next = Entry(h)->fNext;
    if (previous)
        Entry(previous)->fNext = next;
    else
        *ChainOf(normalized) = next;
    DisposeEntry(h);
    return true;
}

int16_t SlotNumber() {
    return StorageProcessServices().CurrentProcessNumber();
}

// A new entry of the name for the table, its flags 0; null after a memory failure.
Handle NewEntry(const uint8_t* normalized, int16_t table) {
    Handle h = NewHandleClear(sizeof(NamedSelection));
    if (!h) return nullptr;
    NamedSelection* e = Entry(h);
    std::memcpy(e->fName, normalized, size_t(normalized[0]) + 1);
    e->fTable = table;
    return h;
}

void Alert(int16_t context, OSErr err) {
    StorageAlertServices().ErrorAlertOS(context, err);
}

// A copy of a selection's block: a bitmap stays a record-set bitmap (a memory handle, which its
// resizing needs), a flat array a cache block of kind 3.
Handle CopyBlock(Handle source, bool bitmap) {
    const int32_t bytes = !source                 ? 0
                          : IsCacheHandle(source) ? CacheGetHandleSize(source)
                                                  : GetHandleSize(source);
    Handle copy = bitmap ? NewHandle(bytes) : CacheNewHandle(bytes, kCacheKindSelection);
    if (!copy) return nullptr;
    if (bytes > 0) std::memcpy(*copy, *source, static_cast<size_t>(bytes));
    return copy;
}

// The leading run of a bitmap: 32 times the leading 32-bit words whose bits are all set.
// The name a parked spill file takes: a number of the application-wide counter and the slot
// number of the process it belongs to (0 for an interprocess entry). It never comes from the
// entry's name, which the language supplies.
void MakeParkedName(bool interprocess, uint8_t out[64]) {
    char text[64];
    const int n =
        std::snprintf(text, sizeof text, "%u$%d.park", ++gNamedSelections.parkedFileCounter,
                      interprocess ? 0 : int(SlotNumber()));
    out[0] = static_cast<uint8_t>(std::clamp(n, 0, 63));
    std::memcpy(out + 1, text, out[0]);
}

void LoadOrUnload(DataFileContext& db, int16_t table, int32_t record) {
    if (record >= 0)
        LoadCurrentRecord(db, record, table, true, false);
    else
        UnloadCurrentRecord(db, table);
}

// Installs storage as the table's selection in place of the empty flat block it holds.
void Install(ProcessTableState* state, Handle storage) {
    CacheDisposeHandle(Ref(state->fSelection));
    state->fSelection = ToRef32(storage);
}

} // namespace

Handle FindNamedSelection(const uint8_t* name, bool* interprocess) {
    uint8_t normalized[256];
    Normalize(name, normalized);
    if (interprocess) *interprocess = IsInterprocess(normalized);
    return Find(normalized);
}

void ClearNamedSelection(const uint8_t* name) {
    uint8_t normalized[256];
    Normalize(name, normalized);
    if (!Remove(normalized))
        *AccessProcessServices().CommandError() = kErrNamedSelectionToClearMissing;
}

OSErr CopyNamedSelection(const uint8_t* name, int16_t table) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state || state->fPaged) {
        Alert(kAlertContextNamedSelectionMake, memFullErr);
        return memFullErr;
    }
    uint8_t normalized[256];
    Normalize(name, normalized);
    Handle h = NewEntry(normalized, table);
    if (!h) {
        const OSErr err = MemError() != noErr ? MemError() : OSErr(memFullErr);
        Alert(kAlertContextNamedSelectionMake, err);
        return err;
    }
    Handle copy = CopyBlock(Ref(state->fSelection), state->fBitmap != 0);
    if (!copy) {
        DisposeHandle(h);
        Alert(kAlertContextNamedSelectionMake, memFullErr);
        return memFullErr;
    }
    // The entry it replaces goes only once the copy is had.
    Remove(normalized);
    NamedSelection* e = Entry(h);
    e->fBitmap = state->fBitmap;
    e->fStorage = ToRef32(copy);
    e->fSize = state->fRecord.fSelectionSize;
    e->fPosition = state->fRecord.fPosition;
    Insert(h);
    return noErr;
}

OSErr CutNamedSelection(const uint8_t* name, int16_t table) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state) {
        Alert(kAlertContextNamedSelectionMake, paramErr);
        return paramErr;
    }
    ++state->fSelectionStamp;
    uint8_t normalized[256];
    Normalize(name, normalized);
    Handle h = NewEntry(normalized, table);
    Handle empty = h ? CacheNewHandle(4, kCacheKindSelection) : nullptr;
    if (!empty) {
        const OSErr err = MemError() != noErr ? MemError() : OSErr(memFullErr);
        if (h) DisposeHandle(h);
        Alert(kAlertContextNamedSelectionMake, err);
        return err;
    }
    std::memset(*empty, 0, 4);
    NamedSelection* e = Entry(h);
    if (state->fPaged) {
        // Every changed page reaches the file before the file is parked: a failed write keeps
        // the selection as it is, its pages still marked.
        OSErr err = WriteBackSelectionPages(table);
        if (err == noErr) {
            MakeParkedName(IsInterprocess(normalized), e->fParkedName);
            err = ParkSelectionSpillFile(table, SlotNumber(), state->fSpillVolume,
                                         state->fSpillDirectory, e->fParkedName);
        }
        if (err != noErr) {
            CacheDisposeHandle(empty);
            DisposeHandle(h);
            SetEngineError(err);
            Alert(kAlertContextNamedSelectionMake, err);
            return err;
        }
        e = Entry(h);
        e->fPaged = 1;
        e->fSpillVolume = state->fSpillVolume;
        e->fSpillDirectory = state->fSpillDirectory;
        DisposeSelectionPages(Ref(state->fSelection));
    } else {
        e->fBitmap = state->fBitmap;
        e->fStorage = state->fSelection;
    }
    e->fTaken = 1;
    e->fSize = state->fRecord.fSelectionSize;
    e->fPosition = state->fRecord.fPosition;
    state->fSelection = ToRef32(empty);
    state->fRecord.fSelectionSize = 0;
    state->fRecord.fPosition = 0;
    state->fLeadingRun = -1;
    state->fPaged = 0;
    state->fBitmap = 0;
    Remove(normalized);
    Insert(h);
    return noErr;
}

int16_t UseNamedSelection(DataFileContext& db, const uint8_t* name) {
    uint8_t normalized[256];
    Normalize(name, normalized);
    Handle previous = nullptr;
    Handle h = Find(normalized, &previous);
    if (!h) {
        Alert(kAlertContextNamedSelectionUse, kErrNamedSelectionMissing);
        return -1;
    }
    const int16_t t = Entry(h)->fTable;
    ProcessTableState* state = GetCurrentTableState(t);
    if (!state) {
        Alert(kAlertContextNamedSelectionUse, paramErr);
        return -1;
    }
    ResizeTableSelection(db, t, 0);
    if (state->fPaged || state->fBitmap) {
        Alert(kAlertContextNamedSelectionUse, memFullErr);
        return t;
    }
    const NamedSelection& e = *Entry(h);
    const int32_t size = e.fSize;
    const int32_t position = e.fPosition;
    OSErr err = noErr;
    Handle storage = nullptr;
    if (e.fPaged) {
        const int32_t slots = size / kSelectionPageEntries + 1;
        storage = CacheNewHandle(slots * 4, kCacheKindSelection);
        if (!storage) {
            err = memFullErr;
        } else {
            std::fill_n(reinterpret_cast<uint32_t*>(*storage), slots, 0u);
            err = UnparkSelectionSpillFile(e.fParkedName, e.fSpillVolume, e.fSpillDirectory, t,
                                           SlotNumber());
            if (err != noErr) CacheDisposeHandle(storage);
        }
    } else {
        storage = e.fTaken ? Ref(e.fStorage) : CopyBlock(Ref(e.fStorage), e.fBitmap != 0);
        if (!storage) err = memFullErr;
    }
    if (err != noErr) {
        // The table keeps an empty selection; the entry keeps what it parked.
        ++state->fSelectionStamp;
        Alert(kAlertContextNamedSelectionUse, err);
        return t;
    }
    const NamedSelection& entry = *Entry(h);
    Install(state, storage);
    state->fRecord.fSelectionSize = size;
    state->fRecord.fPosition = position;
    if (entry.fPaged) {
        state->fPaged = 1;
        state->fSpillVolume = entry.fSpillVolume;
        state->fSpillDirectory = entry.fSpillDirectory;
    } else if (entry.fBitmap) {
        state->fBitmap = 1;
        state->fLeadingRun = SelectionLeadingRun(storage);
    }
    ++state->fSelectionStamp;
    if (entry.fTaken) {
        // The storage (or file) is the table's now: the entry forgets it and goes.
        Entry(h)->fStorage = 0;
        Entry(h)->fPaged = 0;
        const uint32_t next = Entry(h)->fNext;
        if (previous)
            Entry(previous)->fNext = next;
        else
            *ChainOf(normalized) = next;
        DisposeHandle(h);
    }
    // The chain work is done: the loading may yield.
    const int32_t record =
        position >= 0 && position < size ? GetSelectedRecordNumber(position, t) : -1;
    LoadOrUnload(db, t, record);
    return t;
}

void SelectionFromArray(DataFileContext& db, int16_t table, const uint8_t* name, int16_t mode,
                        int32_t count, const int32_t* records) {
    count = records ? std::max(count, 0) : 0;
    if (mode == 2) {
        // The error stays the last error
        (void)CreateNamedSetFromArray(db, table, name, count, records);
        return;
    }
    if (mode == 1) {
        if (!name || name[0] == 0) return;
        uint8_t normalized[256];
        Normalize(name, normalized);
        Handle h = NewEntry(normalized, table);
        Handle block = h ? CacheNewHandle(count * 4, kCacheKindSelection) : nullptr;
        if (!block) {
            if (h) DisposeHandle(h);
            Alert(kAlertContextNamedSelectionMake, memFullErr);
            return;
        }
        if (count > 0) std::memcpy(*block, records, size_t(count) * 4);
        Remove(normalized);
        Entry(h)->fSize = count;
        Entry(h)->fStorage = ToRef32(block);
        Insert(h);
        return;
    }
    if (mode != 0) return;
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state) return;
    ResizeTableSelection(db, table, 0);
    if (state->fPaged || state->fBitmap) {
        Alert(kAlertContextNamedSelectionUse, memFullErr);
        return;
    }
    Handle block = CacheNewHandle(std::max(count * 4, 4), kCacheKindSelection);
    if (block) {
        std::memset(*block, 0, static_cast<size_t>(std::max(count * 4, 4)));
        if (count > 0) std::memcpy(*block, records, size_t(count) * 4);
        Install(state, block);
        state->fRecord.fSelectionSize = count;
    } else {
        Alert(kAlertContextNamedSelectionUse, memFullErr);
    }
    ++state->fSelectionStamp;
    LoadOrUnload(db, table, -1);
    state->fRecord.fPosition = 0;
}

void DisposeNamedSelectionChain(uint32_t head) {
    for (Handle h = Ref(head); h;) {
        Handle next = Ref(Entry(h)->fNext);
        DisposeEntry(h);
        h = next;
    }
}

void ResetNamedSelections() {
    DisposeNamedSelectionChain(gNamedSelections.interprocessSelections);
    gNamedSelections.interprocessSelections = 0;
    // The selections a run without the shell's process services left on the defaults' chain.
    uint32_t& defaults = DefaultProcessValues().namedSelectionChain;
    DisposeNamedSelectionChain(defaults);
    defaults = 0;
    // The counters go on: entries of the processes may still hold names they gave.
}

bool NamedSelectionsAtStart() {
    return gNamedSelections.interprocessSelections == 0 &&
           DefaultProcessValues().namedSelectionChain == 0;
}

namespace {

void PushedName(int32_t number, uint8_t out[64]) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%dzzsel", number);
    out[0] = static_cast<uint8_t>(std::clamp(n, 0, 63));
    std::memcpy(out + 1, text, out[0]);
}

} // namespace

int32_t PushSelection(int16_t table) {
    const int32_t number = ++gNamedSelections.pushCounter;
    uint8_t name[64];
    PushedName(number, name);
    // A failed cut keeps the selection, and the pop finds nothing
    (void)CutNamedSelection(name, table);
    return number;
}

void PopSelection(DataFileContext& db, int32_t number) {
    uint8_t name[64];
    PushedName(number, name);
    (void)UseNamedSelection(db, name); // a pushed selection that was not kept leaves this one
}
