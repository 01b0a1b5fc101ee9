// Index searches into record sets: the records of the current index (taken by the caller with
// BeginIndexAccess, storage/internal/btree/IndexPageAccess.h) whose key lies in a range, equals one
// of the values of an array, matches a text pattern that begins with the wildcard, or equals one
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

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "toolbox/core/ValueCell.h"

// Cell kinds that make an array search: the arrays of reals, integers, longs, dates, texts,
// fixed-width strings, booleans, 64-bit integers and times.
bool IsIndexSearchArrayKind(ValueKind kind);

// The engine's stored search value: one value per key type, filled by the record-by-record
// relate (storage/internal/selections/RelateSelections.h), and a value cell for searches without a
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
// added-keys or removed-keys tree (none: nothing). IndexEntryVisitor:
// storage/internal/btree/IndexTree.h.
enum class IndexTreeChoice : uint8_t { kShared, kAdded, kRemoved };
using IndexEntryVisitor = void (*)(const IndexKeyRecord& entry, void* context);
void WalkIndexEntries(DataFileContext& db, IndexTreeChoice tree, IndexEntryVisitor visitor,
                      void* context);

// Back to the start state: no bitmaps (the caller has freed them), no limit, no progress.
void ResetIndexSearchState();
