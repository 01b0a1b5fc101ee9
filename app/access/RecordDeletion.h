// Record deletion: one record of a table deleted for the running process, with the user's
// right checked, the record loaded unless that can be skipped, the deletion rules of the
// relations that point at it applied, its index keys removed with the values as loaded, its
// slot put at the head of the table's chain of free record numbers and its space freed (the
// address remembered for the cache flush). Inside a transaction the deletion is only recorded
// in the transaction's tree of changed records, and the keys go to the process's private trees
// (storage/Indexes.h). A record another process holds (its record lock,
// storage/Records.h) is refused as locked.
//
// Deletion control: for every field of the table that an automatic one-to-many relation with
// the deletion-control attribute ends at, each other table's field of that relation is looked
// up (through its index) for the value the record holds. A related record either refuses the
// deletion (the refuse attribute: -9987, the record stays) or is deleted with it, in a
// transaction of its own: the cascade, done by the installed IDeletionCascade.
//
// Errors (the database alert, context 65, with the table and record; the access error and the
// reported flag set): -9991 no right to delete, -9986 the record is locked (or the table
// read-only), -9985 a cascade came back to a table being deleted from, -9987 a related record
// refuses. A locked record that is not to be reported still leaves -9986 as the access error,
// without the alert. A deletion that fails leaves the record, its keys and its space as they
// were.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/Indexes.h"

struct DataFileContext;

constexpr OSErr kErrRecordLocked = -9986;
constexpr OSErr kErrDeletionLoop = -9985;
constexpr OSErr kErrRelatedRecordsRefuse = -9987;
constexpr int16_t kAlertContextDeletion = 65;
// Freed-address lists grow by this many entries.
constexpr int32_t kFreedAddressGrowth = 128;
constexpr int16_t kCacheKindFreedAddresses = 9;

// Set with every error a deletion shows, so that outer levels do not show it again. Saved per
// process.
extern uint8_t gAccessErrorReported;
// The deletions running in the process, one inside the other through cascades. Saved per
// process.
extern int16_t gDeletionDepth;

// What one deletion keeps while it runs.
struct DeletionContext {
    DataFileContext* fDatabase = nullptr;
    int32_t fRecord = -1;
    int16_t fTable = 0;
    bool fDeletable = false;
    Handle fBuffer = nullptr;
    Handle fDescriptor = nullptr;
    // The deletion began inside a transaction, or while one was validated or cancelled.
    bool fInTransaction = false;
    bool fValidating = false;
    bool fAbort = false;
};

// The deletion of the related records that a relation without the refuse attribute finds: the
// records of table whose indexed field (index) holds key are deleted, in a transaction of
// their own unless the deletion began inside one (cancelled when one of them cannot be
// deleted, else validated), and the table's selection is emptied. False when they could not
// all be deleted: the record being deleted then stays. The engine's cascade is the one in use
// unless another is installed; the base class refuses every cascade (false).
class IDeletionCascade {
public:
    virtual bool DeleteRelatedRecords(DataFileContext& db, DeletionContext& context, int16_t table,
                                      int16_t index, const IndexKeyValue& key);

protected:
    ~IDeletionCascade() = default;
};
void SetDeletionCascade(IDeletionCascade* cascade);
IDeletionCascade& DeletionCascade();

// The structure's deletion-control option (set when the structure opens; off until then).
void SetDeletionControlOption(bool on);
bool DeletionControlOption();

// Deletes record n of table t; true when it was deleted. report shows a locked record;
// cascadeCheck stops a deletion whose table is already being deleted from. The process's table
// mask tells those tables: an outermost deletion starts it empty (the bits that record loads
// left in it do not count) and every deletion puts it back as it found it.
[[nodiscard]] bool DeleteTableRecord(DataFileContext& db, int16_t t, int32_t n, bool report,
                                     bool cascadeCheck);
// Applies the deletion rules of every automatic relation that points at the record.
void RunDeletionControl(DeletionContext& context);
// One table's share of the deletion control: descriptor (table j's or one of its subtables'),
// the field of the deleted record's table that the relations end at.
void CascadeRelatedDeletion(Handle descriptor, int16_t j, int32_t targetField,
                            DeletionContext& context);
// Removes every index key of the record and of its sub-records (the values as loaded); the
// sub-records of deleted chains lose theirs and are freed. False when a key could not be
// removed: the index error was shown and is the last error (the other keys are gone).
[[nodiscard]] bool RemoveRecordIndexKeys(DataFileContext& db, Handle descriptor, Handle buffer,
                                         int32_t n);
// Appends the address to table t's freed-address list, which the cache flush consumes.
void RememberFreedAddress(DataFileContext& db, DataAddress address, int16_t t);
// True when a field other than text, picture, subtable and BLOB is indexed, or a subtable at
// any depth has an indexed field (that answer also in *subtables when given).
bool TableHasIndexedFields(Handle descriptor, bool* subtables);
// Record n of table t's lock for the running process (storage/Records.h):
// false while another process holds the record. Releasing gives back only the running
// process's own lock.
[[nodiscard]] bool TryRecordLock(int16_t t, int32_t n);
void ReleaseRecordLock(int16_t t, int32_t n);

// Back to the start state (no option, no cascade installed, nothing reported).
void ResetRecordDeletionState();
bool RecordDeletionAtStart();
