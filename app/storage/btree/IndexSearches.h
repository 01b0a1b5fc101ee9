// Index searches into record sets: the records of the current index (taken by the caller with
// BeginIndexAccess, storage/btree/IndexPageAccess.h) whose key lies in a range, equals one of the
// values of an array, matches a text pattern that begins with the wildcard, or equals one
// value, written as bits into the running process's found-records bitmaps.
//
// Found-records bitmaps (per process, Memory Manager handles): the found records of the table,
// bit n of byte n / 8 (mask 1 << (n mod 8)) for record n, sized by the record-set rule
// (((ceil(bits / 8) + 3) / 2) x 2 bytes) for the table's record slots; and, inside a
// transaction, the found temporary records, record r >= 18,000,000 at bit r - 18,000,000, sized
// for the transaction's temporary records of the table. The record-set operations of the access
// layer work on both. The caller of a search owns them afterwards: it takes them
// (TakeFoundRecordSets) or frees them (FreeFoundRecordSets).
//
// Search limit (per process): above 0, a walk stops once that many records were found.
//
// Inside a transaction (the process's in-transaction flag) the shared tree and the process's
// private trees of the index are combined: a search gives the shared tree's records, less the
// records whose matching keys the transaction removed, plus the records of the matching keys
// it added; a record whose key was removed counts again through its added keys (so a record
// whose sub-records' keys were all replaced is found through its new keys). The search limit
// does not apply there.
//
// Find-first searches answer one record: the first match in key order that is a member, that
// is, outside a transaction any match; inside one any match of the added keys, else the first
// match of the shared tree whose record has no removed matching key. A match that is no member
// lets the walk go on with the next entries of its page, and the membership is read from a
// bitmap that the walks leave alone.
//
// Failure: a page that cannot be loaded ends the walk of its subtree (the page load alerted the
// error); the other walks go on while no error is pending. A descent deeper than 12 levels or
// through a page met before is a damaged index (-10501, alerted once). A bitmap that cannot be
// made leaves the search without a walk. The engine's last error is 0 at the end of a search.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/file/DataFileContext.h"
#include "storage/btree/IndexDescriptor.h"
#include "toolbox/core/ValueCell.h"

// The engine's per-process search state (the scheduler keeps one copy per process:
// StorageProcessGlobals, storage/services/StorageProcessState.h).
struct IndexSearchProcessState {
    // The found-records bitmaps (null: none).
    Handle fFoundRecords;
    Handle fFoundTemporary;
    // Above 0: the most records a walk finds.
    int32_t fSearchLimit;
    // The walks report their progress to the progress window (else they only yield).
    uint8_t fWalkProgress;
    uint8_t fSpare[3];
};
extern IndexSearchProcessState gIndexSearchState;

// Frees both found-records bitmaps.
void FreeFoundRecordSets();
// Makes new, empty found-records bitmaps for table t (the temporary one only inside a
// transaction), freeing those held; false without memory (nothing held then).
[[nodiscard]] bool MakeFoundRecordSets(const DataFileContext& db, int16_t t);
// Sets the bit of record n in the found bitmaps (the temporary one from 18,000,000 on); a bit
// the bitmaps do not hold is left.
void AddRecordToFoundSets(int32_t n);
// Hands both bitmaps to the caller (either may be null) and forgets them.
void TakeFoundRecordSets(Handle* records, Handle* temporary);
void SetIndexSearchLimit(int32_t limit);
int32_t IndexSearchLimit();
void SetIndexWalkProgress(bool on);

// Cell kinds that make an array search: the arrays of reals, integers, longs, dates, texts,
// fixed-width strings, booleans, 64-bit integers and times.
bool IsIndexSearchArrayKind(ValueKind kind);

// One search over the current index of table |t|: t > 0 makes two new found bitmaps (the second
// only inside a transaction; bitmaps the process still holds are freed first), t < 0 adds to
// the bitmaps present (made when missing). The low value chooses the walk: an array kind with
// no high value walks the index for the array's elements 1 to count, which must stand in
// ascending order; an alpha value of at least 2 characters whose first character is the
// wildcard walks every key for the pattern; anything else is a range from low to high (no high
// value: no upper bound; an undefined low value lies below every key), each bound inclusive
// unless its exclusive flag is set. Alpha bounds compare as names (the wildcard applies), reals
// within the comparison tolerance. With findFirst only the first member found is kept (its bit
// alone is set) and, for an alpha value, its stored key replaces the low value.
void SearchIndexIntoSet(DataFileContext& db, int16_t t, ValueCell* low, const ValueCell* high,
                        bool lowExclusive, bool highExclusive, bool findFirst);
// The same with key values as bounds (high null: no upper bound); answers the record a
// find-first search found, else -1.
int32_t SearchIndexKeysIntoSet(DataFileContext& db, int16_t t, IndexKeyValue* low,
                               const IndexKeyValue* high, bool lowExclusive, bool highExclusive,
                               bool findFirst);
// The array walk for the given keys, which must stand in ascending order.
void SearchIndexArrayIntoSet(DataFileContext& db, int16_t t, const IndexKeyValue* keys,
                             int32_t count);

// The first record of the value in the current index of table t, or -1; with copy and an alpha
// value, the stored key replaces the value. Inside a transaction through a find-first search
// (the found bitmaps are freed afterwards).
int32_t FindRecordByIndex(DataFileContext& db, ValueCell* value, int16_t t, bool copy);

// The engine's stored search value: one value per key type, filled by the record-by-record
// relate (storage/selections/RelateSelections.h), and a value cell for searches without a
// descriptor.
struct IndexStoredSearchValue {
    // A length-byte string of at most 80 characters.
    uint8_t fAlpha[kIndexAlphaKeyMax + 2];
    double fReal;
    DateRecord fDate;
    int16_t fShort;
    int32_t fLong;
    int64_t fLong64;
    ValueCell fCell;
};
extern IndexStoredSearchValue gStoredSearchValue;

// An equality search (both bounds inclusive and equal) of the current index of table t for the
// stored search value of field f's key type in table descriptor d; without a descriptor for the
// stored value cell.
void SearchIndexForStoredValue(DataFileContext& db, Handle d, int16_t f, int16_t t);

// The key value of a scalar cell (alpha from a string field or a string, cut to 80 characters;
// real, date, boolean, integer, long, time, 64-bit integer); any other kind gives the undefined
// type, which compares equal to every key.
IndexKeyValue IndexKeyValueOfCell(const ValueCell& cell);

// Every entry of a tree of the current index, in key order: the shared tree, or the process's
// added-keys or removed-keys tree (none: nothing). IndexEntryVisitor: storage/btree/IndexTree.h.
enum class IndexTreeChoice : uint8_t { kShared, kAdded, kRemoved };
using IndexEntryVisitor = void (*)(const IndexKeyRecord& entry, void* context);
void WalkIndexEntries(DataFileContext& db, IndexTreeChoice tree, IndexEntryVisitor visitor,
                      void* context);

// Back to the start state: no bitmaps (the caller has freed them), no limit, no progress.
void ResetIndexSearchState();
