#include "access/RecordDeletion.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "access/ProcessTableState.h"
#include "access/Selections.h"
#include "access/TableRights.h"
#include "access/VSecurityManager.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/Transactions.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/StoredFields.h"

uint8_t gAccessErrorReported = 0;
int16_t gDeletionDepth = 0;

namespace {

constexpr int32_t kStateStackEntrySize = 24;
constexpr int32_t kStateStackRecordAt = 4;

// The cascade of the deletion control: the related records are deleted in a transaction of
// their own (unless the deletion began inside one), which is cancelled when one of them cannot
// be deleted, so that no related record is lost.
class TransactionCascade final : public IDeletionCascade {
public:
    bool DeleteRelatedRecords(DataFileContext& db, DeletionContext& context, int16_t table,
                              int16_t index, const IndexKeyValue& key) override;
};

// The deletion control and the cascade installed in place of the transaction's.
struct DeletionSettings {
    ServiceSlot<IDeletionCascade, TransactionCascade> cascade;
    bool deletionControl = false;
};
DeletionSettings gDeletion;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

Handle DescriptorOf(const DataFileContext& db, int16_t t) {
    const TableEntry* e = GetTableEntry(db.fTableList, t);
    return e ? Ref(e->fDescriptor) : nullptr;
}

bool InTransaction() {
    return StorageProcessServices().TransactionOpen();
}

bool Validating() {
    return TransactionValidating() || StorageProcessServices().CommittingTransaction();
}

// Shows a deletion error and leaves it as the access error, reported.
void Report(OSErr err, int16_t t, int32_t n) {
    StorageAlertServices().ErrorAlertDatabase(kAlertContextDeletion, err, t, n);
    SetEngineError(err);
    gAccessError = err;
    gAccessErrorReported = 1;
}

// A locked record was not deleted: the command error says so even when nothing is shown, so
// that a caller deleting quietly can tell the user why.
void RefuseLocked(int16_t t, int32_t n, bool report) {
    if (report)
        Report(kErrRecordLocked, t, n);
    else
        gAccessError = kErrRecordLocked;
}

// The entries of the table-state stack that hold record n become -3.
void ForgetInStateStack(ProcessTableState* state, int32_t n) {
    Handle stack = state ? Ref(state->fStateStack) : nullptr;
    if (!stack) return;
    const int32_t held = GetHandleSize(stack) / kStateStackEntrySize;
    const int32_t count = state->fStateStackCount < held ? state->fStateStackCount : held;
    for (int32_t k = 0; k < count; ++k) {
        uint8_t* at =
            reinterpret_cast<uint8_t*>(*stack) + k * kStateStackEntrySize + kStateStackRecordAt;
        if (LoadS32Native(at) == n) Store32Native(at, static_cast<uint32_t>(kNewRecordNumber));
    }
}

bool IndexedBelow(Handle d, int32_t depth) {
    if (!d || depth > kMaxSubtableDepth) return false;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count; ++f) {
        const FieldType type = GetFieldType(d, f);
        if (type == FieldType::kSubtable) {
            if (IndexedBelow(SubtableDescriptor(d, f), depth + 1)) return true;
        } else if (!IsVariableFieldType(type) && (FieldAttributes(d, f) & kFieldIndexed)) {
            return true;
        }
    }
    return false;
}

Handle AllChain(Handle b, int32_t n) {
    const FieldSlot* s = BufferSlot(b, n);
    return s && s->fType == static_cast<uint8_t>(FieldType::kSubtable) ? Ref(s->fValue) : nullptr;
}

Handle DeletedChain(Handle b, int32_t n) {
    const FieldSlot* s = BufferSlot(b, n);
    if (!s || s->fType != static_cast<uint8_t>(FieldType::kSubtable)) return nullptr;
    if (s->fOffset < 0 || s->fOffset + 8 > BufferHeader(b)->fDataSize) return nullptr;
    return Ref(LoadU32Native(BufferData(b) + s->fOffset + 4));
}

void ClearDeletedChain(Handle b, int32_t n) {
    const FieldSlot* s = BufferSlot(b, n);
    if (s && s->fOffset >= 0 && s->fOffset + 8 <= BufferHeader(b)->fDataSize)
        Store32Native(BufferData(b) + s->fOffset + 4, 0);
}

// False when a key could not be removed (the index error is shown and is the last error); the
// keys after it are still removed.
bool RemoveKeys(DataFileContext& db, Handle d, Handle b, int32_t n, int32_t depth) {
    if (!d || !b || depth > kMaxSubtableDepth || IsPlaceholderBuffer(b)) return true;
    bool ok = true;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count; ++f) {
        if (GetFieldType(d, f) != FieldType::kSubtable) continue;
        Handle sub = SubtableDescriptor(d, f);
        if (!sub) continue;
        if (Handle deleted = DeletedChain(b, f)) {
            ClearDeletedChain(b, f);
            if (!RemoveSubrecordKeys(db, sub, deleted, n)) ok = false;
        }
        for (Handle r = AllChain(b, f); r; r = Ref(BufferHeader(r)->fAllLink))
            // A sub-record never stored has no keys yet.
            if (!TestBufferBit(BufferHeader(r)->fChangeBits, 0) &&
                !RemoveKeys(db, sub, r, n, depth + 1))
                ok = false;
    }
    for (int32_t f = 1; f <= count; ++f) {
        IndexKeyValue key;
        const int16_t index = FieldIndexKey(d, b, f, true, &key);
        if (!index) continue;
        // A damaged index keeps the key; one that could not be taken for want of memory is a
        // key not removed.
        if (!BeginIndexAccess(db, index)) {
            if (gLastError == memFullErr) ok = false;
            continue;
        }
        if (gIndexProcessState.fKeyType == key.fType) {
            IndexDeleteKey(db, key, n);
            if (gIndexProcessState.fReported) ok = false;
        }
        EndIndexAccess(db);
    }
    return ok;
}

// Deletes record n outside a transaction; the context says whether it could.
bool DeleteOutsideTransaction(DataFileContext& db, DeletionContext& context,
                              ProcessTableState* state, bool report) {
    const int16_t t = context.fTable;
    const int32_t n = context.fRecord;
    int32_t size = 0;
    const DataAddress address = GetRecordAddress(db, n, t, &size);
    if (address < 0) return false;
    Handle d = context.fDescriptor;
    const bool control = DeletionControlOption() && !context.fValidating;
    const bool mayskip =
        !DescriptorLoadBeforeDelete(d) && !control && !TableHasIndexedFields(d, nullptr);
    bool loaded = false;
    bool lockedLoad = false;
    bool deletable = false;
    if (mayskip) {
        const bool locked = state->fRecord.fReadOnly || !TryRecordLock(t, n);
        deletable = !locked;
        if (locked) {
            LoadCurrentRecord(db, n, t, true, false);
            loaded = true;
            lockedLoad = state->fRecord.fLocked != 0;
            deletable = !lockedLoad && state->fRecord.fCurrentRecord == n;
        }
    } else {
        LoadCurrentRecord(db, n, t, true, false);
        loaded = true;
        lockedLoad = state->fRecord.fLocked != 0;
        deletable = !lockedLoad && state->fRecord.fCurrentRecord == n;
    }
    if (deletable && loaded) {
        context.fBuffer = Ref(state->fRecord.fBuffer);
        context.fDeletable = true;
        if (control && n < kTemporaryRecordBase) RunDeletionControl(context);
        deletable = context.fDeletable;
        // A key that could not be removed keeps the record: its other keys must not be left
        // naming a freed slot.
        if (deletable && !RemoveRecordIndexKeys(db, d, Ref(state->fRecord.fBuffer), n))
            deletable = false;
    }
    if (deletable) {
        const int32_t head = GetTableFreeRecordChain(db, t);
        SetRecordAddress(db, n, t, -(head + 1), 0);
        TableDirectoryEntry entry;
        if (GetTableDirectoryEntry(db, t, &entry)) {
            entry.fFreeChainHead = n;
            if (entry.fRecordCount > 0) --entry.fRecordCount;
            (void)SetTableDirectoryEntry(db, t, entry); // t's entry was just read, so t is in range
        }
        UncacheRecordImage(db, n, t);
        if (address > 0) {
            FreeDataSpace(db, address, size);
            if (gLastError == noErr) RememberFreedAddress(db, address, t);
        }
        if (TableEntry* e = GetTableEntry(db.fTableList, t); e && e->fCachedRecordCount > 0)
            --e->fCachedRecordCount;
        ForgetInStateStack(state, n);
        MarkTableDirectoryDirty(db, t);
    }
    if (!loaded)
        ReleaseRecordLock(t, n);
    else
        UnloadCurrentRecord(db, t);
    if (!deletable && (!loaded || lockedLoad) && gAccessError == 0) RefuseLocked(t, n, report);
    return deletable;
}

// Deletes record n inside the running transaction: its keys go to the private trees and the
// transaction's tree marks it deleted.
bool DeleteInTransaction(DataFileContext& db, DeletionContext& context, ProcessTableState* state,
                         bool report) {
    const int16_t t = context.fTable;
    const int32_t n = context.fRecord;
    if (GetTransactionRecord(n, t) == -1) return false;
    LoadCurrentRecord(db, n, t, true, false);
    if (state->fRecord.fLocked) {
        RefuseLocked(t, n, report);
        UnloadCurrentRecord(db, t);
        return false;
    }
    bool deletable = state->fRecord.fCurrentRecord == n;
    if (deletable && n < kTemporaryRecordBase && DeletionControlOption() && !context.fValidating) {
        context.fBuffer = Ref(state->fRecord.fBuffer);
        context.fDeletable = true;
        RunDeletionControl(context);
        deletable = context.fDeletable && state->fRecord.fCurrentRecord == n;
    }
    // A key that could not be removed, or a leaf that cannot be made, leaves the record out of
    // the transaction: the deletion failed, its error (shown for an index) is the last error.
    if (deletable &&
        (!RemoveRecordIndexKeys(db, context.fDescriptor, Ref(state->fRecord.fBuffer), n) ||
         !SetTransactionRecordEntry(n, t, -1)))
        deletable = false;
    if (deletable) {
        --state->fTransactionNetCount;
        ForgetInStateStack(state, n);
    }
    UnloadCurrentRecord(db, t);
    return deletable;
}

} // namespace

bool IDeletionCascade::DeleteRelatedRecords(DataFileContext&, DeletionContext&, int16_t, int16_t,
                                            const IndexKeyValue&) {
    return false;
}

bool TransactionCascade::DeleteRelatedRecords(DataFileContext& db, DeletionContext& context,
                                              int16_t j, int16_t index, const IndexKeyValue& key) {
    // The records of table j that hold the key, in the order of a selection made from them:
    // record numbers ascending, the transaction's temporary records after them.
    std::vector<int32_t> related;
    if (BeginIndexAccess(db, index)) {
        ForEachRecordHoldingKey(
            db, key,
            [](int32_t r, void* c) { static_cast<std::vector<int32_t>*>(c)->push_back(r); },
            &related);
        EndIndexAccess(db);
    }
    std::sort(related.begin(), related.end());
    related.erase(std::unique(related.begin(), related.end()), related.end());
    const bool own = !context.fInTransaction;
    if (own) {
        StartTransaction(db, false, false);
        if (gLastError != noErr) return false;
    }
    bool ok = true;
    for (const int32_t r : related) {
        if (!DeleteTableRecord(db, j, r, true, true) && gAccessError != 0) {
            ok = false;
            break;
        }
    }
    if (own) {
        if (!ok || gAccessError != 0) {
            ok = false;
            CancelTransaction(db, false);
        } else {
            ValidateTransaction(db, false);
            ok = TransactionOK() == 1;
        }
    }
    if (GetCurrentTableState(j)) ResizeTableSelection(db, j, 0);
    return ok;
}

void SetDeletionCascade(IDeletionCascade* cascade) {
    gDeletion.cascade.Install(cascade);
}

IDeletionCascade& DeletionCascade() {
    return gDeletion.cascade.Get();
}

void SetDeletionControlOption(bool on) {
    gDeletion.deletionControl = on;
}

bool DeletionControlOption() {
    return gDeletion.deletionControl;
}

bool TryRecordLock(int16_t t, int32_t n) {
    return TakeRecordLock(t, n, StorageProcessServices().CurrentProcessNumber());
}

void ReleaseRecordLock(int16_t t, int32_t n) {
    GiveBackRecordLock(t, n, StorageProcessServices().CurrentProcessNumber());
}

bool TableHasIndexedFields(Handle d, bool* subtables) {
    bool own = false;
    bool below = false;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count; ++f) {
        const FieldType type = GetFieldType(d, f);
        if (type == FieldType::kSubtable)
            below = below || IndexedBelow(SubtableDescriptor(d, f), 1);
        else if (!IsVariableFieldType(type) && (FieldAttributes(d, f) & kFieldIndexed))
            own = true;
    }
    if (subtables) *subtables = below;
    return own || below;
}

bool RemoveRecordIndexKeys(DataFileContext& db, Handle descriptor, Handle buffer, int32_t n) {
    return RemoveKeys(db, descriptor, buffer, n, 0);
}

void RememberFreedAddress(DataFileContext& db, DataAddress address, int16_t t) {
    TableEntry* entry = GetTableEntry(db.fTableList, t);
    if (!entry) return;
    Handle list = Ref(entry->fFreedAddresses);
    int32_t count = entry->fFreedAddressCount;
    if (!list) {
        list = CacheNewHandle(kFreedAddressGrowth * 4, kCacheKindFreedAddresses);
        if (!list) return;
        count = 0;
    } else if ((count + 1) * 4 > CacheGetHandleSize(list)) {
        if (CacheSetHandleSize(list, CacheGetHandleSize(list) + kFreedAddressGrowth * 4) != noErr)
            return;
    }
    Store32Native(*list + count * 4, static_cast<uint32_t>(address));
    // Allocation may have moved the table list's neighbours, never the list itself.
    entry = GetTableEntry(db.fTableList, t);
    entry->fFreedAddresses = ToRef32(list);
    entry->fFreedAddressCount = count + 1;
}

void CascadeRelatedDeletion(Handle d, int16_t j, int32_t a, DeletionContext& context) {
    DataFileContext& db = *context.fDatabase;
    const int16_t t = context.fTable;
    Handle target = context.fDescriptor;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t k = 1; k <= count && !context.fAbort; ++k) {
        const FieldType type = GetFieldType(d, k);
        if (type == FieldType::kSubtable) {
            if (Handle sub = SubtableDescriptor(d, k)) CascadeRelatedDeletion(sub, j, a, context);
            continue;
        }
        const uint8_t flags = FieldRelationFlags(d, k);
        if (!IsRelationAutoOneToMany(db, d, k) || FieldRelatedTable(d, k) != t ||
            FieldRelatedField(d, k) != a || !(flags & kRelationDeletionControl) ||
            type != GetFieldType(target, a))
            continue;
        // The related records are found through the index of field k, by the value the
        // deleted record holds in field a; without that index they cannot be found.
        IndexKeyValue key;
        const int16_t index = FieldKeyIndex(d, k);
        if (!index || !FieldKeyValue(target, context.fBuffer, a, false, &key)) continue;
        if (!BeginIndexAccess(db, index)) continue;
        const bool related = FindRecordHoldingKey(db, key, -1) >= 0;
        EndIndexAccess(db);
        if (!related) continue;
        if (flags & kRelationRefuseDeletion) {
            context.fAbort = true;
            context.fDeletable = false;
            Report(kErrRelatedRecordsRefuse, t, context.fRecord);
        } else if (!DeletionCascade().DeleteRelatedRecords(db, context, j, index, key)) {
            context.fAbort = true;
            context.fDeletable = false;
            if (gAccessError == 0) Report(kErrRelatedRecordsRefuse, t, context.fRecord);
        }
    }
}

void RunDeletionControl(DeletionContext& context) {
    DataFileContext& db = *context.fDatabase;
    const int16_t t = context.fTable;
    context.fAbort = false;
    Handle d = context.fDescriptor;
    const int32_t count = DescriptorFieldCount(d);
    const int32_t tables = TableListCount(db.fTableList);
    for (int32_t i = 1; i <= count && !context.fAbort; ++i) {
        if (GetFieldType(d, i) == FieldType::kSubtable || !HasAutoRelationTo(db, t, i)) continue;
        for (int16_t j = 1; j <= tables && !context.fAbort; ++j) {
            if (j == t) continue;
            if (Handle dj = DescriptorOf(db, j)) CascadeRelatedDeletion(dj, j, i, context);
        }
    }
}

bool DeleteTableRecord(DataFileContext& db, int16_t t, int32_t n, bool report, bool cascadeCheck) {
    SlowDownDuringFlush();
    EnterDataFileTurn(db);
    StorageProcessServices().EnterLockWait();
    bool deleted = false;
    ProcessTableState* state = GetCurrentTableState(t);
    uint8_t* mask = StorageProcessServices().RecordLoadTables();
    uint8_t saved[kTableMaskBytes];
    std::memcpy(saved, mask, kTableMaskBytes);
    // Only the tables of the running chain of deletions are in the mask.
    if (gDeletionDepth == 0) std::memset(mask, 0, kTableMaskBytes);
    ++gDeletionDepth;
    if (!state || !DescriptorOf(db, t)) {
        // No such table for the process: nothing to delete.
    } else if (!CurrentUserHasTableRight(t, TableRight::kDelete)) {
        Report(kErrNoAccessRight, t, n);
    } else if (cascadeCheck && TestBitInMask(mask, t, kTableMaskBytes)) {
        Report(kErrDeletionLoop, t, n);
    } else if (gAccessError == 0) {
        SetBitInMask(mask, t, kTableMaskBytes);
        UnloadCurrentRecord(db, t);
        DeletionContext context;
        context.fDatabase = &db;
        context.fRecord = n;
        context.fTable = t;
        context.fDescriptor = DescriptorOf(db, t);
        context.fInTransaction = InTransaction();
        context.fValidating = Validating();
        deleted = context.fInTransaction ? DeleteInTransaction(db, context, state, report)
                                         : DeleteOutsideTransaction(db, context, state, report);
        if (deleted) CountDataChange(db);
    }
    --gDeletionDepth;
    std::memcpy(StorageProcessServices().RecordLoadTables(), saved, kTableMaskBytes);
    StorageProcessServices().LeaveLockWait();
    LeaveDataFileTurn(db);
    return deleted;
}

void ResetRecordDeletionState() {
    gDeletion.cascade.Install(nullptr);
    gDeletion.deletionControl = false;
    gAccessErrorReported = 0;
    gDeletionDepth = 0;
}

bool RecordDeletionAtStart() {
    return !gDeletion.cascade.IsInstalled() && !gDeletion.deletionControl &&
           gAccessErrorReported == 0 && gDeletionDepth == 0;
}
