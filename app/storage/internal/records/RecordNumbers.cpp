/*
 * Hands out record numbers so that two processes do not create the same stored record. Each table
 * has a list in memory of reserved numbers with their processes, beside the chain of free numbers
 * in the data file. Outside a transaction NewRecordNumber reserves a number but leaves it in the
 * chain; ConfirmNewNumber later unlinks it, while a mere release makes it available again. Inside
 * a transaction a temporary number is reserved instead, and the chain is not touched.
 * NewRecordNumber works within the data file's write turn.
 */
#include "storage/internal/records/RecordNumbers.h"

#include <kzmac/MacMemory.h>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

int16_t CurrentProcess() {
    return StorageProcessServices().CurrentProcessNumber();
}

bool IsTemporary(int32_t number) {
    return number >= kTemporaryRecordBase;
}

// The table's reservation list as the entry holds it (the entry is packed: read by value).
struct ReservationList {
    // This is a working copy: a change to the count or the capacity takes effect once StoreList
    // has written it back.
    Handle fEntries = nullptr;
    int32_t fCount = 0;
    int32_t fCapacity = 0;
};

bool LoadList(const DataFileContext& db, int16_t t, ReservationList* list) {
    const TableEntry* te = GetTableEntry(db.fTableList, t);
    if (!te) return false;
    list->fEntries = FromRef32As<char*>(te->fReservations);
    list->fCount = te->fReservationCount;
    list->fCapacity = te->fReservationCapacity;
    // A count the handle cannot hold reads as an empty list.
    const int64_t bytes = list->fEntries ? GetHandleSize(list->fEntries) : 0;
    if (list->fCount < 0 || int64_t{list->fCount} * kReservationEntrySize > bytes) list->fCount = 0;
    return true;
}

void StoreList(DataFileContext& db, int16_t t, const ReservationList& list) {
    TableEntry* te = GetTableEntry(db.fTableList, t);
    if (!te) return;
    te->fReservations = ToRef32(list.fEntries);
    te->fReservationCount = list.fCount;
    te->fReservationCapacity = list.fCapacity;
}

// The pointer leads into an unlocked handle, so it must not be kept across a call that can move
// memory.
uint8_t* EntryAt(const ReservationList& list, int32_t k) {
    return reinterpret_cast<uint8_t*>(*list.fEntries) + int64_t{k} * kReservationEntrySize;
}
int32_t NumberAt(const ReservationList& list, int32_t k) {
    return LoadS32Native(EntryAt(list, k));
}
int16_t ProcessAt(const ReservationList& list, int32_t k) {
    return LoadS16Native(EntryAt(list, k) + 4);
}

// Moves the last entry into entry k and shortens the list.
void RemoveAt(ReservationList& list, int32_t k) {
    // With 4 entries, removing entry 1 copies entry 3 over it and leaves 3. Order is not kept, and
    // the handle keeps its size.
    const int32_t last = list.fCount - 1;
    if (k != last) {
        uint8_t* to = EntryAt(list, k);
        const uint8_t* from = EntryAt(list, last);
        for (int32_t b = 0; b < kReservationEntrySize; ++b)
            to[b] = from[b];
    }
    list.fCount = last;
}

// The entry of the number (for a temporary number, the running process's), scanning from the
// end; -1 when there is none.
int32_t FindReservation(const ReservationList& list, int32_t number) {
    // Temporary numbers are counted per table state, so several processes can hold the same one,
    // and the process must match as well. A real number is matched whoever reserved it.
    const bool temporary = IsTemporary(number);
    const int16_t me = CurrentProcess();
    for (int32_t k = list.fCount - 1; k >= 0; --k)
        if (NumberAt(list, k) == number && (!temporary || ProcessAt(list, k) == me)) return k;
    return -1;
}

// Unlinks a number of the chain given the walk's link: the head moves on, or the predecessor
// takes the number's own entry.
void Unlink(DataFileContext& db, int16_t t, const FreeRecordLink& link) {
    // In a chain 9, 4, 2 the entry of 9 is -5 and that of 4 is -3, each being -(next + 1).
    // Unlinking 4 writes -3 into 9, which then leads to 2.
    if (link.fPrevious < 0) {
        TableDirectoryEntry entry;
        if (!GetTableDirectoryEntry(db, t, &entry)) return;
        entry.fFreeChainHead = link.fNext;
        (void)SetTableDirectoryEntry(db, t, entry); // t's entry was just read, so t is in range
    } else {
        SetRecordAddress(db, link.fPrevious, t, link.fEntry, 0);
    }
}

void ReportFailure(int16_t context, OSErr err, int16_t t) {
    gSaveError = 1;
    gStorageFlag = 1;
    SetEngineError(err);
    StorageAlertServices().ErrorAlertDatabase(context, err, t, -1);
    // Set again because showing the alert may have changed the error that callers read.
    SetEngineError(err);
}

// Inside a transaction: the next temporary number of the table.
int32_t TemporaryNumber(DataFileContext& db, int16_t t, const TableDirectoryEntry& entry) {
    StorageTableState state;
    if (!StorageAccessServices().CurrentTableState(t, &state) || !state.fTemporaryRecords) {
        SetEngineError(kErrDamagedFreeChain);
        return kNewRecordNumber;
    }
    const int32_t n = LoadS32Native(state.fTemporaryRecords);
    // Temporary numbers count against the table's limit along with its slots: 100 slots and 3
    // temporary numbers make 103.
    if (n < 0 || int64_t{entry.fRecordSlots} + n >= kRecordNumberLimit) {
        SetEngineError(kErrTableFull);
        return kNewRecordNumber;
    }
    const int32_t number = kTemporaryRecordBase + n;
    if (!ReserveNumber(db, t, number)) {
        SetEngineError(memFullErr);
        return kNewRecordNumber;
    }
    // The -1 entry marks the number as one without an image, which LoadRecord answers with an
    // empty new record. If it cannot be stored, the reservation is undone.
    if (!SetTransactionRecordEntry(number, t, -1)) {
        ReleaseReservation(db, t, number);
        SetEngineError(memFullErr);
        return kNewRecordNumber;
    }
    // The counter moves last, so a failed attempt leaves the same number for the next one.
    Store32Native(state.fTemporaryRecords, static_cast<uint32_t>(n + 1));
    return number;
}

// Outside a transaction: a deleted number or the next one, reserved and pushed onto the chain.
// *shown is set when the failure was already shown.
int32_t RealNumber(DataFileContext& db, int16_t t, int32_t wanted, bool* shown) {
    // A negative answer without an error means that the chain had no usable number, and a new slot
    // is added. A wanted number that is not available therefore yields a different one, which the
    // caller has to compare.
    int32_t number = TakeDeletedNumber(db, t, wanted);
    if (number < 0 && gLastError != noErr) {
        // A failed read was shown by the address tables; a damaged chain was not.
        *shown = gLastError != kErrDamagedFreeChain;
        return kNewRecordNumber;
    }
    TableDirectoryEntry entry;
    GetTableDirectoryEntry(db, t, &entry);
    const int32_t oldSlots = entry.fRecordSlots;
    if (number < 0) {
        if (entry.fRecordSlots >= kRecordNumberLimit || entry.fRecordSlots < 0) {
            SetEngineError(kErrTableFull);
            return kNewRecordNumber;
        }
        number = entry.fRecordSlots;
        entry.fRecordSlots = number + 1;
    }
    const int32_t oldHead = entry.fFreeChainHead;
    entry.fFreeChainHead = number;
    (void)SetTableDirectoryEntry(db, t, entry); // t's entry was just read, so t is in range
    // The old head becomes the next number: head 7 is stored as -8, and an empty chain, head -1,
    // as 0.
    SetRecordAddress(db, number, t, -(oldHead + 1), 0);
    if (gLastError != noErr) {
        // The number is not linked: the chain and the slots stay as they were.
        const OSErr err = gLastError;
        entry.fFreeChainHead = oldHead;
        entry.fRecordSlots = oldSlots;
        (void)SetTableDirectoryEntry(db, t, entry); // t's entry was just read, so t is in range
        SetEngineError(err);
        *shown = true;
        return kNewRecordNumber;
    }
    if (!ReserveNumber(db, t, number)) {
        // The number stays free in the chain.
        SetEngineError(memFullErr);
        return kNewRecordNumber;
    }
    return number;
}

} // namespace

int32_t NewRecordNumber(DataFileContext& db, int16_t t, int32_t wanted) {
    if (!StorageAccessServices().MayCreateRecords(t)) {
        ReportFailure(kAlertItemNoCreateRight, kErrNoAccessRight, t);
        return kNewRecordNumber;
    }
    EnterDataFileTurn(db);
    // Success is judged by gLastError further down, so an error left from earlier work must be
    // cleared first.
    SetEngineError(noErr);
    int32_t number = kNewRecordNumber;
    bool shown = false;
    TableDirectoryEntry entry;
    if (!GetTableDirectoryEntry(db, t, &entry) || !GetTableEntry(db.fTableList, t))
        SetEngineError(kErrDamagedFreeChain);
    else if (StorageProcessServices().TransactionOpen())
        number = TemporaryNumber(db, t, entry);
    else
        number = RealNumber(db, t, wanted, &shown);
    LeaveDataFileTurn(db);
    if (gLastError != noErr) {
        const OSErr err = gLastError;
        // A failure already shown sets the flags but raises no second alert.
        if (shown) {
            gSaveError = 1;
            gStorageFlag = 1;
            SetEngineError(err);
        } else {
            ReportFailure(kAlertItemRecordNumber, err, t);
        }
        return kNewRecordNumber;
    }
    return number;
}

bool IsNumberReserved(DataFileContext& db, int16_t t, int32_t number) {
    ReservationList list;
    return LoadList(db, t, &list) && FindReservation(list, number) >= 0;
}

// Existing entries are not searched, so reserving a number twice needs two releases.
bool ReserveNumber(DataFileContext& db, int16_t t, int32_t number) {
    ReservationList list;
    if (!LoadList(db, t, &list)) return false;
    if (list.fCount >= list.fCapacity || !list.fEntries ||
        GetHandleSize(list.fEntries) < int64_t{list.fCount + 1} * kReservationEntrySize) {
        const int64_t capacity = int64_t{list.fCount} + kReservationGrowth;
        const int64_t bytes = capacity * kReservationEntrySize;
        if (bytes > INT32_MAX) return false;
        if (!list.fEntries) {
            list.fEntries = NewHandle(static_cast<Size>(bytes));
            if (!list.fEntries) return false;
        } else {
            SetHandleSize(list.fEntries, static_cast<Size>(bytes));
            // When growing fails, the stored list is unchanged and its earlier reservations remain
            // valid.
            if (MemError() != noErr) return false;
        }
        list.fCapacity = static_cast<int32_t>(capacity);
        // The table list may have moved: the store looks the entry up again.
        StoreList(db, t, list);
    }
    uint8_t* e = EntryAt(list, list.fCount);
    Store32Native(e, static_cast<uint32_t>(number));
    Store16Native(e + 4, static_cast<uint16_t>(CurrentProcess()));
    ++list.fCount;
    StoreList(db, t, list);
    return true;
}

void ReleaseReservation(DataFileContext& db, int16_t t, int32_t number) {
    if (number == kNewRecordNumber) return;
    ReservationList list;
    if (!LoadList(db, t, &list)) return;
    const int32_t k = FindReservation(list, number);
    // A process can release its own reservations here, not those of another.
    if (k < 0 || ProcessAt(list, k) != CurrentProcess()) return;
    RemoveAt(list, k);
    StoreList(db, t, list);
}

void ReleaseProcessReservations(DataFileContext& db, int16_t t, int16_t process) {
    ReservationList list;
    if (!LoadList(db, t, &list)) return;
    // Running from the end is what makes RemoveAt usable here: the entry it moves into k has
    // already been examined.
    for (int32_t k = list.fCount - 1; k >= 0; --k)
        if (ProcessAt(list, k) == process) RemoveAt(list, k);
    StoreList(db, t, list);
}

void ReleaseAllProcessReservations(DataFileContext& db, int16_t process) {
    for (int32_t t = 1; t <= TableListCount(db.fTableList); ++t)
        ReleaseProcessReservations(db, static_cast<int16_t>(t), process);
}

int32_t TakeDeletedNumber(DataFileContext& db, int16_t t, int32_t wanted) {
    int32_t found = -1;
    FreeRecordLink at;
    const OSErr err = WalkFreeRecordChain(db, t, [&](const FreeRecordLink& link) {
        if (wanted >= 0 && link.fNumber != wanted) return true;
        // Returning true continues the walk. A reserved number is passed over when any will do,
        // but ends the search when it is the wanted one, as no other could match.
        if (IsNumberReserved(db, t, link.fNumber)) return wanted < 0;
        found = link.fNumber;
        at = link;
        return false;
    });
    if (err != noErr || found < 0) return -1;
    Unlink(db, t, at);
    if (gLastError != noErr) return -1;
    return found;
}

void ConfirmNewNumber(DataFileContext& db, int16_t t, int32_t number) {
    // The number leaves the chain before its reservation ends; the other way round, it would for a
    // moment be free to take. Temporary numbers are in no chain and just lose their reservation.
    if (!IsNumberReserved(db, t, number)) return;
    if (!IsTemporary(number)) {
        FreeRecordLink at;
        bool inChain = false;
        const OSErr err = WalkFreeRecordChain(db, t, [&](const FreeRecordLink& link) {
            if (link.fNumber != number) return true;
            at = link;
            inChain = true;
            return false;
        });
        if (err == noErr && inChain) Unlink(db, t, at);
    }
    ReleaseReservation(db, t, number);
}

int32_t CountReservations(const DataFileContext& db, int16_t t) {
    ReservationList list;
    return LoadList(db, t, &list) ? list.fCount : 0;
}

bool GetReservation(const DataFileContext& db, int16_t t, int32_t k, int32_t* number,
                    int16_t* process) {
    ReservationList list;
    // An index holds only until the next release, because RemoveAt moves entries.
    if (!LoadList(db, t, &list) || k < 0 || k >= list.fCount) return false;
    *number = NumberAt(list, k);
    *process = ProcessAt(list, k);
    return true;
}

void DisposeNumberReservations(DataFileContext& db) {
    for (int32_t t = 1; t <= TableListCount(db.fTableList); ++t) {
        ReservationList list;
        if (!LoadList(db, static_cast<int16_t>(t), &list)) continue;
        if (list.fEntries) DisposeHandle(list.fEntries);
        // Storing an empty list removes the reference to the freed handle, so a later reservation
        // allocates a new one.
        StoreList(db, static_cast<int16_t>(t), ReservationList());
    }
}
