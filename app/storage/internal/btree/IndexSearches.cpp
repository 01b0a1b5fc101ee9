/*
 * Searches a B-tree index and notes the matches as bits in two process-wide bitmaps, one for table
 * records and one for a transaction's temporary records. Public functions turn cells, arrays or
 * stored values into keys and fill a request; Search prepares the bitmaps, RunSearch chooses the
 * trees, and one of three recursive walks passes matches to Emit. The request carries the path,
 * counters and stop flag through the recursion. The index must be current before a search, and the
 * caller takes or frees the bitmaps afterwards. Outside a transaction FindRecordByIndex needs no
 * bitmaps and descends the tree directly.
 */
#include "storage/internal/btree/IndexSearches.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

// Shared by all searches of the process: the two bitmaps, the search limit and the progress
// switch. A nested search would replace the bitmaps, so a caller that needs its own must take them
// out first, as FindRecordByIndex does.
IndexSearchProcessState gIndexSearchState = {};
IndexStoredSearchValue gStoredSearchValue = {};

namespace {

// --- the found-records bitmaps ---

int32_t BitmapBytesFor(int32_t bits) {
    // The sum is done in 64 bits because adding 7 to a count near the 32-bit maximum would
    // overflow. A negative count is taken as 0.
    const int64_t bytes = (int64_t{std::max(bits, 0)} + 7) / 8;
    // The size is even and leaves spare room: 10 bits need 2 bytes and get 4, 17 bits need 3 and
    // get 6. Even 0 bits give 2 bytes, so the handle is not empty.
    return static_cast<int32_t>((bytes + 3) / 2 * 2);
}

int32_t TableSlots(const DataFileContext& db, int16_t table) {
    TableDirectoryEntry entry;
    // An unknown table counts as having no slots, which leads to the smallest bitmap and not to a
    // failure.
    if (table < 1 || !GetTableDirectoryEntry(db, table, &entry)) return 0;
    return std::max(0, entry.fRecordSlots);
}

int32_t TemporaryCount(int16_t table) {
    return std::max(0, StorageProcessServices().TransactionRecordCounter(table));
}

bool InTransaction() {
    return StorageProcessServices().TransactionOpen();
}

// The bitmap and bit of record n (the temporary bitmap from 18,000,000 on); null when the bitmap
// does not hold the bit.
uint8_t* BitOf(int32_t n, uint8_t* mask) {
    Handle bitmap = gIndexSearchState.fFoundRecords;
    // Temporary records are renumbered from 0 in their own bitmap: record 18,000,009 becomes bit
    // 9, which is byte 1 with mask 2.
    if (n >= kTemporaryRecordBase) {
        bitmap = gIndexSearchState.fFoundTemporary;
        n -= kTemporaryRecordBase;
    }
    if (n < 0 || !bitmap || !*bitmap) return nullptr;
    // A record number past the end has no bit, so setting or clearing it does nothing and testing
    // it answers false.
    if (int64_t{n} / 8 >= GetHandleSize(bitmap)) return nullptr;
    *mask = static_cast<uint8_t>(1u << (n & 7));
    // The pointer goes straight into the handle's block, so it must be used before anything can
    // move memory. The three bit functions below use it at once.
    return reinterpret_cast<uint8_t*>(*bitmap) + n / 8;
}

void SetRecordBit(int32_t n) {
    uint8_t mask = 0;
    if (uint8_t* byte = BitOf(n, &mask)) *byte |= mask;
}

void ClearRecordBit(int32_t n) {
    uint8_t mask = 0;
    if (uint8_t* byte = BitOf(n, &mask)) *byte &= static_cast<uint8_t>(~mask);
}

bool RecordBitSet(int32_t n) {
    uint8_t mask = 0;
    const uint8_t* byte = BitOf(n, &mask);
    return byte && (*byte & mask) != 0;
}

void FillBitmap(Handle bitmap, uint8_t value) {
    if (bitmap && *bitmap) std::memset(*bitmap, value, size_t(GetHandleSize(bitmap)));
}

void DisposeBitmap(Handle* bitmap) {
    if (*bitmap) DisposeHandle(*bitmap);
    *bitmap = nullptr;
}

// The first set bit of a bitmap, -1 when none.
int32_t FirstSetBit(Handle bitmap) {
    if (!bitmap || !*bitmap) return -1;
    const auto* bits = reinterpret_cast<const uint8_t*>(*bitmap);
    const int32_t bytes = GetHandleSize(bitmap);
    for (int32_t i = 0; i < bytes; ++i)
        if (bits[i])
            for (int32_t b = 0; b < 8; ++b)
                if (bits[i] & (1u << b)) return i * 8 + b;
    return -1;
}

// Makes the bitmaps the search writes: new ones for t > 0, the present ones (made when missing)
// for t < 0. False without memory, with nothing held.
bool PrepareBitmaps(const DataFileContext& db, int16_t t) {
    // A negative t names the same table but keeps the bitmaps that are there, so an ordinary
    // search adds its records to those of an earlier one.
    const int16_t table = static_cast<int16_t>(t < 0 ? -t : t);
    const bool transaction = InTransaction();
    if (t > 0) FreeFoundRecordSets();
    if (!gIndexSearchState.fFoundRecords)
        gIndexSearchState.fFoundRecords = NewHandleClear(BitmapBytesFor(TableSlots(db, table)));
    // Outside a transaction no temporary bitmap is made, and bits for temporary records are then
    // dropped by BitOf.
    if (transaction && !gIndexSearchState.fFoundTemporary)
        gIndexSearchState.fFoundTemporary = NewHandleClear(BitmapBytesFor(TemporaryCount(table)));
    // A failure frees both bitmaps, for a negative t too, so the records found by earlier searches
    // go with them.
    if (!gIndexSearchState.fFoundRecords || (transaction && !gIndexSearchState.fFoundTemporary)) {
        FreeFoundRecordSets();
        return false;
    }
    return true;
}

// --- the search request ---

enum class Callback : uint8_t {
    kSet,   // sets the record's bit
    kClear, // clears it (the removed-keys tree)
    kFirst, // find-first: the bitmaps stay as they are; membership is read from them
    kVisit, // hands the entry to a visitor
};

// The three walks differ in how much of the tree they can skip: a range and an array use the key
// order, while a pattern that begins with the wildcard cannot.
enum class Walk : uint8_t { kRange, kArray, kPattern };

// One search in progress, passed by reference through the recursion and through the successive
// trees of a transaction. The array is borrowed, so it must outlive the search. In a find-first
// search low is also an output, as Emit writes the found alpha key into it.
struct IndexSearchRequest {
    DataFileContext& db;
    Walk walk = Walk::kRange;
    IndexKeyValue low{};
    IndexKeyValue high{};
    bool hasHigh = false;
    bool lowExclusive = false;
    bool highExclusive = false;
    const IndexKeyValue* array = nullptr;
    int32_t arrayCount = 0;
    // 1-based.
    int32_t arrayPosition = 1;
    int32_t visited = 0;
    int32_t found = 0;
    // Above 0: the walk stops once found reaches it.
    int32_t limit = 0;
    Callback callback = Callback::kSet;
    bool findFirst = false;
    // Every match of this walk is a member (the added-keys tree of a transaction).
    bool everyMatchCounts = false;
    int32_t foundRecord = -1;
    bool done = false;
    IndexEntryVisitor visitor = nullptr;
    void* visitorContext = nullptr;
    int32_t slots = 0;
    int32_t path[kMaxIndexDepth] = {};
    int32_t depth = 0;
};

// Compares an array element with an entry: 0 equal, 1 the element is greater, 2 smaller; by
// the element's type, as the bounds of a range compare.
uint8_t CompareArrayElementWithEntry(const IndexKeyValue& element, const IndexKeyRecord& e) {
    return CompareKeyWithEntry(element, e, -1, false);
}

bool Stopped(const IndexSearchRequest& r) {
    // A limit of 0 means no limit. An array walk also ends when its elements are used up, since
    // later entries are larger than all of them.
    return r.done || (r.limit > 0 && r.found >= r.limit) ||
           (r.walk == Walk::kArray && r.arrayPosition > r.arrayCount);
}

// Enters page p: false past 12 levels or for a page on the current path (a damaged index).
bool Enter(IndexSearchRequest& r, int32_t p) {
    // The path holds just the pages from the root down to here, so a hit means that a child link
    // leads back to an ancestor. Without this check such a loop would recurse until the depth
    // limit.
    for (int32_t k = 0; k < r.depth; ++k)
        if (r.path[k] == p) {
            ReportDamagedIndex();
            return false;
        }
    if (r.depth >= kMaxIndexDepth) {
        ReportDamagedIndex();
        return false;
    }
    r.path[r.depth++] = p;
    return true;
}

void Leave(IndexSearchRequest& r) {
    --r.depth;
}

void ShowProgress(const IndexSearchRequest& r) {
    // Called once for each page walked: either the progress display gets the entries visited
    // against the table's slots, or the process gives up its time slice if it is used up.
    if (gIndexSearchState.fWalkProgress)
        StorageProgressServices().ProgressSetValue(r.visited, r.slots, false);
    else
        StorageProcessServices().YieldIfSliceUsed();
}

// Pages walked through followed child links gain usage weight.
void RaiseUsage(Handle page, int32_t links) {
    IndexPageHeader* h = IndexPageHead(page);
    // A page of usage 10 with 20 followed links rises to 10 + 1 + 1 = 12. A usage of 0 or one
    // above 99 stays as it is, which also keeps the value from growing without end.
    if (links > 0 && h->fUsage >= 1 && h->fUsage <= 99)
        h->fUsage = static_cast<int16_t>(h->fUsage + 1 + links / 16);
}

// The opening of a walk's visit to page p: the page entered on the path (a page the path
// already holds, or one past the deepest level, is refused) and loaded. Null when the walk does
// not go in (no page, the walk stopped, a refused or unreadable page), the path as it was.
Handle OpenWalkPage(IndexSearchRequest& r, int32_t p) {
    if (p == -1 || Stopped(r) || !Enter(r, p)) return nullptr;
    Handle page = LoadIndexPage(r.db, p);
    // The page is taken off the path here when the load fails, so a caller that gets null must
    // return without calling Leave. After a successful opening the caller owes one Leave.
    if (!page) Leave(r);
    return page;
}

// The close of a walk's visit to a page of n entries: its usage raised for the links followed
// and the page released. Answers the child to the right of the last entry read (leftChild; the
// page's left child when it has no entry), which the caller walks last.
int32_t CloseWalkPage(Handle* page, int32_t n, int32_t leftChild, int32_t links) {
    // The header has to be read before the page is released below.
    const int32_t last = n > 0 ? leftChild : IndexPageHead(*page)->fLeftChild;
    RaiseUsage(*page, links);
    ReleaseIndexPage(page);
    return last;
}

void ReadEntryHead(Handle page, int32_t n, IndexKeyRecord* e) {
    // Fills in the record and child numbers alone and leaves the old key in e, so the caller must
    // not look at the key afterwards.
    const uint8_t* at = IndexEntryAddress(page, n);
    e->fRecord = LoadS32Native(at);
    e->fChild = LoadS32Native(at + 4);
}

bool Inside(uint8_t comparison, bool exclusive) {
    // The comparison is that of the high bound against an entry, so greater means that the entry
    // lies under the bound. With a high bound of 25, entry 20 is inside, and entry 25 is inside
    // unless the bound is exclusive.
    return comparison == kKeyGreater || (comparison == kKeyEqual && !exclusive);
}

uint8_t CompareBound(const IndexKeyValue& bound, const IndexKeyRecord& e) {
    return CompareKeyWithEntry(bound, e, -1, false);
}

// Passes a matching entry to the callback; true when the page's walk ends (the limit, or the
// first member of a find-first search).
bool Emit(IndexSearchRequest& r, const IndexKeyRecord& e, uint8_t keyType) {
    switch (r.callback) {
    case Callback::kSet:
        SetRecordBit(e.fRecord);
        break;
    case Callback::kClear:
        ClearRecordBit(e.fRecord);
        break;
    case Callback::kFirst:
        break;
    case Callback::kVisit:
        r.visitor(e, r.visitorContext);
        break;
    }
    // Counted before the membership test and taken back below for a match that is no member, so
    // found holds accepted matches only.
    ++r.found;
    if (r.findFirst) {
        // Membership is the record's bit, which RunFindFirst sets for all records and then clears
        // for those with a removed matching key.
        if (!r.everyMatchCounts && !RecordBitSet(e.fRecord)) {
            // No member: the walk goes on with the next entries.
            --r.found;
            return false;
        }
        r.foundRecord = e.fRecord;
        // Overwriting the low bound, or the pattern, does no harm here because the done flag set
        // next ends the walks. The extra byte copied is the length byte.
        if (keyType == kKeyTypeAlpha)
            std::memcpy(r.low.fKey.fAlpha, e.fKey.fAlpha, e.fKey.fAlpha[0] + 1u);
        r.done = true;
        return true;
    }
    return r.limit > 0 && r.found >= r.limit;
}

// --- the range walk ---

void WalkIndexRange(IndexSearchRequest& r, int32_t p) {
    Handle page = OpenWalkPage(r, p);
    if (!page) return;
    const uint8_t keyType = IndexPageHead(page)->fKeyType;
    const int32_t n = IndexPageHead(page)->fKeyCount;
    IndexKeyRecord e{};
    // Every entry of the page lies below the high bound.
    bool below = !r.hasHigh;
    // Keys ascend within a page, so when the last entry is inside the high bound all the others
    // are too, and the loop can leave out the comparison for each of them.
    if (!below && n > 0) {
        GetIndexEntry(page, n, &e);
        below = Inside(CompareBound(r.high, e), r.highExclusive);
    }
    ShowProgress(r);
    bool lowPassed = false;
    bool completed = true;
    int32_t links = 0;
    int32_t leftChild = IndexPageHead(page)->fLeftChild;
    for (int32_t j = 1; j <= n; ++j) {
        ++r.visited;
        // Between the bounds the bitmap callbacks need just the record number, so the key is not
        // read. A find-first search must hand back the key and a visitor gets the whole entry, so
        // both read it in full.
        if (lowPassed && below && !r.findFirst && r.callback != Callback::kVisit)
            ReadEntryHead(page, j, &e);
        else
            GetIndexEntry(page, j, &e);
        if (!lowPassed) {
            // Entries up to the low bound are passed over together with the subtrees to their
            // left. For the range 15 to 25 on a page with 10, 20 and 30, entry 10 is skipped, and
            // the first subtree walked is the one between 10 and 20.
            const uint8_t c = CompareBound(r.low, e);
            lowPassed = c == kKeySmaller || (c == kKeyEqual && !r.lowExclusive);
        }
        const int32_t childLeft = leftChild;
        leftChild = e.fChild;
        if (!lowPassed) continue;
        // The subtree left of the entry comes before the entry itself, which gives key order.
        // Find-first searches and visitors depend on it.
        WalkIndexRange(r, childLeft);
        if (Stopped(r)) {
            completed = false;
            break;
        }
        // This test comes after the left subtree was walked, because that subtree can still hold
        // keys inside the bound. In the example, entry 30 ends the page, but the keys between 20
        // and 30 were visited first.
        if (!below && !Inside(CompareBound(r.high, e), r.highExclusive)) {
            completed = false;
            break;
        }
        if (e.fChild != -1) ++links;
        if (Emit(r, e, keyType)) {
            completed = false;
            break;
        }
    }
    const int32_t last = CloseWalkPage(&page, n, leftChild, links);
    // The rightmost subtree is walked after the page was released, so the page is not held during
    // that descent, but it stays on the path until Leave so that a loop is still noticed. When the
    // last entry is beyond the high bound, nothing to its right can match.
    if (completed && below) WalkIndexRange(r, last);
    Leave(r);
}

// --- the array walk ---

void WalkIndexForArray(IndexSearchRequest& r, int32_t p) {
    // The array elements must ascend in key order, because the position only moves forward during
    // a walk. An opened page guarantees that the position still names an element.
    Handle page = OpenWalkPage(r, p);
    if (!page) return;
    const uint8_t keyType = IndexPageHead(page)->fKeyType;
    const int32_t n = IndexPageHead(page)->fKeyCount;
    ShowProgress(r);
    int32_t links = 0;
    bool stopped = false;
    int32_t leftChild = IndexPageHead(page)->fLeftChild;
    IndexKeyRecord e{};
    for (int32_t j = 1; j <= n && !stopped; ++j) {
        GetIndexEntry(page, j, &e);
        const int32_t childLeft = leftChild;
        leftChild = e.fChild;
        // The left subtree is worth a visit when the current element is not greater than the
        // entry. Equal counts as well, since duplicates of a key may lie on both sides of an
        // entry.
        if (childLeft != -1 &&
            CompareArrayElementWithEntry(r.array[r.arrayPosition - 1], e) != kKeyGreater) {
            WalkIndexForArray(r, childLeft);
            if (Stopped(r)) {
                stopped = true;
                break;
            }
        }
        ++r.visited;
        // Elements below this entry cannot match any later entry and are dropped. With elements 5,
        // 12, 20 and entries 10, 20, entry 10 drops 5 and matches nothing, then entry 20 drops 12
        // and matches 20. The subtree walk above may have moved the position already.
        while (r.arrayPosition <= r.arrayCount &&
               CompareArrayElementWithEntry(r.array[r.arrayPosition - 1], e) == kKeySmaller)
            ++r.arrayPosition;
        if (r.arrayPosition > r.arrayCount) {
            stopped = true;
            break;
        }
        // The position stays on a matching element, so further entries with the same key match
        // too. An element that occurs twice in the array does no harm: both are dropped at the
        // next larger entry.
        if (CompareArrayElementWithEntry(r.array[r.arrayPosition - 1], e) == kKeyEqual) {
            if (e.fChild != -1) ++links;
            if (Emit(r, e, keyType)) stopped = true;
        }
    }
    const int32_t last = CloseWalkPage(&page, n, leftChild, links);
    if (!stopped) WalkIndexForArray(r, last);
    Leave(r);
}

// --- the pattern walk ---

bool Matches(const IndexKeyRecord& e, const IndexKeyValue& pattern) {
    return IndexTextServices().CompareNameStrings(e.fKey.fAlpha, pattern.fKey.fAlpha) == kKeyEqual;
}

void WalkIndexForPattern(IndexSearchRequest& r, int32_t p) {
    Handle page = OpenWalkPage(r, p);
    if (!page) return;
    const uint8_t keyType = IndexPageHead(page)->fKeyType;
    const int32_t n = IndexPageHead(page)->fKeyCount;
    ShowProgress(r);
    int32_t leftChild = IndexPageHead(page)->fLeftChild;
    IndexKeyRecord e{};
    // A page whose first and last keys are equal holds that key alone, and so do the subtrees
    // between its entries: one comparison decides them all.
    int8_t allMatch = -1;
    // Being equal at both ends proves that the whole page is equal, as keys ascend. With fewer
    // than two entries there is nothing to save.
    if (n >= 2) {
        IndexKeyRecord first{}, lastEntry{};
        GetIndexEntry(page, 1, &first);
        GetIndexEntry(page, n, &lastEntry);
        if (IndexTextServices().CompareKeyTexts(first.fKey.fAlpha, lastEntry.fKey.fAlpha, 0) ==
            kKeyEqual)
            allMatch = Matches(first, r.low) ? 1 : 0;
    }
    // Every entry here has the same key and it does not match, so the subtrees between the entries
    // are skipped. Just the leftmost and the rightmost child can hold other keys, and both child
    // numbers are taken before the page is released.
    if (allMatch == 0) {
        GetIndexEntry(page, n, &e);
        const int32_t last = e.fChild;
        r.visited += n;
        ReleaseIndexPage(&page);
        WalkIndexForPattern(r, leftChild);
        WalkIndexForPattern(r, last);
        Leave(r);
        return;
    }
    bool stopped = false;
    int32_t links = 0;
    for (int32_t j = 1; j <= n; ++j) {
        GetIndexEntry(page, j, &e);
        const int32_t childLeft = leftChild;
        leftChild = e.fChild;
        // The pattern gives no place to start in the key order, so each subtree is walked whether
        // or not the entries beside it match.
        WalkIndexForPattern(r, childLeft);
        if (Stopped(r)) {
            stopped = true;
            break;
        }
        ++r.visited;
        if (allMatch == 1 || Matches(e, r.low)) {
            if (e.fChild != -1) ++links;
            if (Emit(r, e, keyType)) {
                stopped = true;
                break;
            }
        }
    }
    const int32_t last = CloseWalkPage(&page, n, leftChild, links);
    if (!stopped) WalkIndexForPattern(r, last);
    Leave(r);
}

void WalkFrom(IndexSearchRequest& r, int32_t root) {
    r.depth = 0;
    switch (r.walk) {
    case Walk::kRange:
        WalkIndexRange(r, root);
        break;
    case Walk::kArray:
        // A transaction walks up to three trees with the same request, and each of them must begin
        // at the first element again.
        r.arrayPosition = 1;
        WalkIndexForArray(r, root);
        break;
    case Walk::kPattern:
        WalkIndexForPattern(r, root);
        break;
    }
}

int32_t SharedRoot(DataFileContext& db) {
    const IndexDescriptor* d = CurrentIndexDescriptor(db);
    return d ? d->fRoot : -1;
}

// Walks the added-keys or the removed-keys tree of the current index (none: nothing).
void WalkPrivateTree(IndexSearchRequest& r, bool added) {
    const TransactionIndexState* t = GetTransactionIndexState(CurrentIndexNumber());
    if (!t) return;
    const int32_t root = added ? t->fAddedRoot : t->fRemovedRoot;
    if (root == -1) return;
    // The root is a page of the private tree, so private mode has to be on while its pages are
    // loaded. The previous mode is put back afterwards, since the caller may have been in private
    // mode already.
    const bool wasPrivate = gIndexProcessState.fPrivateMode != 0;
    SetIndexPrivateMode(true);
    WalkFrom(r, root);
    SetIndexPrivateMode(wasPrivate);
}

void RunFindFirst(IndexSearchRequest& r) {
    // The bitmaps serve as the membership table during this search, with all records members at
    // first. Whatever they held before is lost, even for a negative t.
    FillBitmap(gIndexSearchState.fFoundRecords, 0xFF);
    FillBitmap(gIndexSearchState.fFoundTemporary, 0xFF);
    if (InTransaction()) {
        // The records whose matching keys the transaction removed are no members.
        r.callback = Callback::kClear;
        // The removed keys have to be walked to the end, so find-first and the limit are off for
        // this pass.
        r.findFirst = false;
        r.limit = 0;
        WalkPrivateTree(r, false);
        // The added keys are the records' own: every match counts.
        r.callback = Callback::kFirst;
        r.findFirst = true;
        r.everyMatchCounts = true;
        r.found = 0;
        WalkPrivateTree(r, true);
        r.everyMatchCounts = false;
    }
    // A match among the added keys wins over the shared tree, even when the shared tree holds a
    // match with a smaller key.
    if (!r.done) {
        r.callback = Callback::kFirst;
        r.findFirst = true;
        r.found = 0;
        WalkFrom(r, SharedRoot(r.db));
    }
    // The membership bits are wiped so that the caller finds at most one bit set, that of the
    // record found.
    FillBitmap(gIndexSearchState.fFoundRecords, 0);
    FillBitmap(gIndexSearchState.fFoundTemporary, 0);
    if (r.foundRecord >= 0) SetRecordBit(r.foundRecord);
}

void RunSearch(IndexSearchRequest& r) {
    if (r.findFirst) {
        RunFindFirst(r);
        return;
    }
    if (!InTransaction()) {
        r.limit = gIndexSearchState.fSearchLimit;
        WalkFrom(r, SharedRoot(r.db));
        return;
    }
    // The shared tree's records, less those whose matching keys the transaction removed, plus
    // those of the keys it added.
    r.limit = 0;
    r.callback = Callback::kSet;
    WalkFrom(r, SharedRoot(r.db));
    // The order of the three passes matters. If record 7 had a matching key replaced by another
    // matching key, it is set, cleared and set again. With the added keys walked before the
    // removed ones it would be missing.
    r.callback = Callback::kClear;
    WalkPrivateTree(r, false);
    r.callback = Callback::kSet;
    WalkPrivateTree(r, true);
}

bool IsPattern(const IndexKeyValue& low) {
    // The wildcard alone, a text of length 1, is no pattern and is searched as an ordinary key.
    return low.fType == kKeyTypeAlpha && low.fKey.fAlpha[0] >= 2 &&
           low.fKey.fAlpha[1] == IndexTextServices().Wildcard();
}

// Runs one search; the request's low value holds the found alpha key afterwards.
void Search(DataFileContext& db, int16_t t, IndexSearchRequest& r) {
    // Reset for each search so that a damaged index is reported again in a new one.
    gIndexProcessState.fReported = 0;
    if (CurrentIndexDescriptor(db) && PrepareBitmaps(db, t)) {
        r.slots = TableSlots(db, static_cast<int16_t>(t < 0 ? -t : t));
        RunSearch(r);
    }
    // The last error is cleared on all paths, also when no bitmap could be made, so callers cannot
    // learn of a failed search from it.
    SetEngineError(noErr);
}

// --- value cells ---

void AlphaKeyOf(const uint8_t* text, int32_t length, IndexKeyValue* out) {
    out->fType = kKeyTypeAlpha;
    // Longer texts are cut to the key maximum. For length 0 the text pointer may be null, as the
    // copy is skipped.
    const int32_t n = std::clamp(length, 0, int32_t{kIndexAlphaKeyMax});
    out->fKey.fAlpha[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(out->fKey.fAlpha + 1, text, size_t(n));
}

// Writes an alpha key back into a cell of kind 0 or 24 (any other kind becomes a string field).
void StoreAlphaIntoCell(const IndexKeyValue& key, ValueCell* cell) {
    const int32_t length = std::min<int32_t>(key.fKey.fAlpha[0], kIndexAlphaKeyMax);
    if (cell->fType == ValueKind::kString) {
        // The cell starts with a two-byte capacity, which is kept, followed by the length byte and
        // the text. A key of 12 characters in a cell of capacity 5 is cut to 5.
        const int16_t capacity = LoadS16Native(cell->uValue.fBytes);
        const int32_t n = std::clamp<int32_t>(std::min<int32_t>(length, capacity), 0, 255);
        uint8_t* s = cell->uValue.fBytes + 2;
        s[0] = static_cast<uint8_t>(n);
        std::memcpy(s + 1, key.fKey.fAlpha + 1, size_t(n));
        return;
    }
    cell->fType = ValueKind::kStringField;
    uint8_t* s = cell->uValue.fBytes;
    s[0] = static_cast<uint8_t>(length);
    std::memcpy(s + 1, key.fKey.fAlpha + 1, size_t(length));
}

size_t ElementSize(ValueKind kind) {
    switch (kind) {
    case ValueKind::kArrayReal:
    case ValueKind::kArrayInteger64:
        return 8;
    case ValueKind::kArrayInteger:
        return 2;
    case ValueKind::kArrayLongint:
    case ValueKind::kArrayTime:
        return 4;
    case ValueKind::kArrayDate:
    case ValueKind::kArrayText:
        return 6;
    // Size 0 marks the kinds that ArrayKeys measures in another way or does not take at all.
    default:
        return 0;
    }
}

// The elements 1 to count of an array cell as key values, as far as its handle holds them.
std::vector<IndexKeyValue> ArrayKeys(const ValueCell& cell) {
    std::vector<IndexKeyValue> keys;
    // The cell holds the element count followed by a 32-bit reference to the data handle. The
    // count is not relied on alone: it is capped below by what the handle can hold. The keys come
    // out in the order of the array, unsorted.
    const int32_t count = LoadS32Native(cell.uValue.fBytes);
    const Handle data = FromRef32As<char*>(LoadU32Native(cell.uValue.fBytes + 4));
    if (count <= 0 || !data || !*data) return keys;
    const int64_t bytes = GetHandleSize(data);
    int64_t held = 0;
    int32_t width = 0;
    const ValueKind kind = cell.fType;
    if (kind == ValueKind::kArrayString) {
        if (bytes < 2) return keys;
        width = LoadS16Native(reinterpret_cast<const uint8_t*>(*data));
        if (width < 1) return keys;
        // The data starts with a two-byte element width that includes the length byte. Element 0
        // takes up a place but is not searched, hence the minus 1: 86 bytes at width 21 give 84 /
        // 21 - 1 = 3 elements.
        held = (bytes - 2) / width - 1;
    } else if (kind == ValueKind::kArrayBoolean) {
        // Booleans are packed eight to a byte and bit 0 belongs to element 0, so 4 bytes hold
        // elements 1 to 31.
        held = bytes * 8 - 1;
    } else {
        const size_t size = ElementSize(kind);
        if (size == 0) return keys;
        held = bytes / int64_t(size) - 1;
    }
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, held));
    if (n <= 0) return keys;
    keys.resize(size_t(n));
    for (int32_t i = 1; i <= n; ++i) {
        // The handle may move while a text is read: the base is taken again for each element.
        const auto* base = reinterpret_cast<const uint8_t*>(*data);
        IndexKeyValue& k = keys[size_t(i - 1)];
        switch (kind) {
        case ValueKind::kArrayReal:
            k.fType = kKeyTypeReal;
            std::memcpy(&k.fKey.fReal, base + 8 * i, 8);
            break;
        case ValueKind::kArrayInteger:
            k.fType = kKeyTypeInteger;
            k.fKey.fShort = LoadS16Native(base + 2 * i);
            break;
        case ValueKind::kArrayLongint:
        case ValueKind::kArrayTime:
            k.fType = kind == ValueKind::kArrayTime ? kKeyTypeTime : kKeyTypeLongInteger;
            k.fKey.fLong = LoadS32Native(base + 4 * i);
            break;
        case ValueKind::kArrayDate:
            k.fType = kKeyTypeDate;
            k.fKey.fDate.day = LoadS16Native(base + 6 * i);
            k.fKey.fDate.month = LoadS16Native(base + 6 * i + 2);
            k.fKey.fDate.year = LoadS16Native(base + 6 * i + 4);
            break;
        case ValueKind::kArrayText: {
            const int16_t length = LoadS16Native(base + 6 * i);
            const Handle text = FromRef32As<char*>(LoadU32Native(base + 6 * i + 2));
            const int32_t have = text && *text ? GetHandleSize(text) : 0;
            // The stored length is limited by the size of the text's own handle and by the key
            // maximum. A negative length or a missing handle gives an empty key.
            const int32_t take = std::clamp<int32_t>(length, 0, std::min(have, kIndexAlphaKeyMax));
            AlphaKeyOf(take > 0 ? reinterpret_cast<const uint8_t*>(*text) : nullptr, take, &k);
            break;
        }
        case ValueKind::kArrayString: {
            const uint8_t* s = base + 2 + int64_t{width} * i;
            // The length byte is capped at the width less 1, so a wrong one cannot make the copy
            // run into the next element.
            AlphaKeyOf(s + 1, std::min<int32_t>(s[0], width - 1), &k);
            break;
        }
        case ValueKind::kArrayBoolean:
            k.fType = kKeyTypeBoolean;
            // Bits count from the lowest: element 10 is bit 2 of byte 1.
            k.fKey.fShort = (base[i / 8] >> (i % 8)) & 1;
            break;
        case ValueKind::kArrayInteger64: {
            int64_t v = 0;
            std::memcpy(&v, base + 8 * i, 8);
            k.fType = kKeyTypeInteger64;
            SetIndexKeyInteger64(&k.fKey, v);
            break;
        }
        default:
            break;
        }
    }
    return keys;
}

} // namespace

void FreeFoundRecordSets() {
    DisposeBitmap(&gIndexSearchState.fFoundRecords);
    DisposeBitmap(&gIndexSearchState.fFoundTemporary);
}

bool MakeFoundRecordSets(const DataFileContext& db, int16_t t) {
    // The sign is dropped so that the sets are new and empty, whatever was held before.
    return PrepareBitmaps(db, static_cast<int16_t>(t < 0 ? -t : t));
}

void AddRecordToFoundSets(int32_t n) {
    SetRecordBit(n);
}

void TakeFoundRecordSets(Handle* records, Handle* temporary) {
    *records = gIndexSearchState.fFoundRecords;
    *temporary = gIndexSearchState.fFoundTemporary;
    // Ownership passes to the caller, who must dispose of the handles or put them back. Either one
    // may be null.
    gIndexSearchState.fFoundRecords = nullptr;
    gIndexSearchState.fFoundTemporary = nullptr;
}

void SetIndexSearchLimit(int32_t limit) {
    gIndexSearchState.fSearchLimit = limit;
}

int32_t IndexSearchLimit() {
    return gIndexSearchState.fSearchLimit;
}

void SetIndexWalkProgress(bool on) {
    gIndexSearchState.fWalkProgress = on ? 1 : 0;
}

bool IsIndexSearchArrayKind(ValueKind kind) {
    const auto k = static_cast<uint8_t>(kind);
    // This test uses the numeric order of the value kinds, so a new kind numbered within the range
    // would count as an array unless it is excluded here.
    return (k >= 14 && k <= 22 && kind != ValueKind::kArrayPicture &&
            kind != ValueKind::kArrayPointer) ||
           kind == ValueKind::kArrayInteger64 || kind == ValueKind::kArrayTime;
}

IndexKeyValue IndexKeyValueOfCell(const ValueCell& cell) {
    IndexKeyValue k{};
    // Preset for the kinds that have no case below. As a low bound this type lets a range begin at
    // the first entry.
    k.fType = kDeletedIndexKeyType;
    const uint8_t* p = cell.uValue.fBytes;
    switch (cell.fType) {
    case ValueKind::kStringField:
        AlphaKeyOf(p + 1, std::min<int32_t>(p[0], kStringFieldMax), &k);
        break;
    case ValueKind::kString:
        AlphaKeyOf(p + 3, p[2], &k);
        break;
    case ValueKind::kReal:
        k.fType = kKeyTypeReal;
        std::memcpy(&k.fKey.fReal, p, 8);
        break;
    case ValueKind::kDate:
        k.fType = kKeyTypeDate;
        k.fKey.fDate.day = LoadS16Native(p);
        k.fKey.fDate.month = LoadS16Native(p + 2);
        k.fKey.fDate.year = LoadS16Native(p + 4);
        break;
    case ValueKind::kBoolean:
        k.fType = kKeyTypeBoolean;
        // Any nonzero byte becomes 1, so that true values compare equal.
        k.fKey.fShort = p[0] ? 1 : 0;
        break;
    case ValueKind::kInteger:
        k.fType = kKeyTypeInteger;
        k.fKey.fShort = LoadS16Native(p);
        break;
    case ValueKind::kLongint:
    case ValueKind::kTime:
        k.fType = cell.fType == ValueKind::kTime ? kKeyTypeTime : kKeyTypeLongInteger;
        k.fKey.fLong = LoadS32Native(p);
        break;
    case ValueKind::kInteger64:
        k.fType = kKeyTypeInteger64;
        k.fKey.fLong64[0] = LoadS32Native(p);
        k.fKey.fLong64[1] = LoadS32Native(p + 4);
        break;
    default:
        break;
    }
    return k;
}

int32_t SearchIndexKeysIntoSet(DataFileContext& db, int16_t t, IndexKeyValue* low,
                               const IndexKeyValue* high, bool lowExclusive, bool highExclusive,
                               bool findFirst) {
    IndexSearchRequest r{db};
    r.low = *low;
    r.hasHigh = high != nullptr;
    if (high) r.high = *high;
    r.lowExclusive = lowExclusive;
    r.highExclusive = highExclusive;
    r.findFirst = findFirst;
    // A pattern in the low value decides the walk by itself: the high bound and the exclusive
    // flags then have no effect.
    r.walk = IsPattern(r.low) ? Walk::kPattern : Walk::kRange;
    Search(db, t, r);
    // The caller's low value is replaced by the stored key, which may differ from the value
    // searched for, as with a pattern or a range. Without a find it stays unchanged.
    if (findFirst && r.foundRecord >= 0 && low->fType == kKeyTypeAlpha) *low = r.low;
    return findFirst ? r.foundRecord : -1;
}

void SearchIndexArrayIntoSet(DataFileContext& db, int16_t t, const IndexKeyValue* keys,
                             int32_t count) {
    IndexSearchRequest r{db};
    r.walk = Walk::kArray;
    r.array = keys;
    // Without keys the walk stops before it loads a page, and the sets are still prepared.
    r.arrayCount = keys ? std::max(count, 0) : 0;
    Search(db, t, r);
}

void SearchIndexIntoSet(DataFileContext& db, int16_t t, ValueCell* low, const ValueCell* high,
                        bool lowExclusive, bool highExclusive, bool findFirst) {
    if (!low) return;
    // An array together with a high bound does not get here but goes on as a scalar, where its
    // kind gives the undefined key type.
    if (IsIndexSearchArrayKind(low->fType) && !high) {
        // The vector must live until Search returns, since the request just points into it.
        const std::vector<IndexKeyValue> keys = ArrayKeys(*low);
        IndexSearchRequest r{db};
        r.walk = Walk::kArray;
        r.array = keys.data();
        r.arrayCount = static_cast<int32_t>(keys.size());
        r.findFirst = findFirst;
        Search(db, t, r);
        return;
    }
    IndexKeyValue lowKey = IndexKeyValueOfCell(*low);
    IndexKeyValue highKey{};
    if (high) highKey = IndexKeyValueOfCell(*high);
    const int32_t found = SearchIndexKeysIntoSet(db, t, &lowKey, high ? &highKey : nullptr,
                                                 lowExclusive, highExclusive, findFirst);
    // A find-first search hands the stored key of the record found back in the low value.
    if (found >= 0 && lowKey.fType == kKeyTypeAlpha) StoreAlphaIntoCell(lowKey, low);
}

int32_t FindRecordByIndex(DataFileContext& db, ValueCell* value, int16_t t, bool copy) {
    if (!value) return -1;
    IndexKeyValue key = IndexKeyValueOfCell(*value);
    int32_t answer = -1;
    if (InTransaction()) {
        Handle keptRecords = nullptr, keptTemporary = nullptr;
        // The caller's sets are put aside first, because the search would free or overwrite them.
        // Being taken out, they are not freed with the search's own sets below.
        TakeFoundRecordSets(&keptRecords, &keptTemporary);
        SearchIndexKeysIntoSet(db, t, &key, &key, false, false, true);
        // The find-first search leaves at most one bit set in the two bitmaps together, so the
        // first set bit is the answer.
        answer = FirstSetBit(gIndexSearchState.fFoundRecords);
        if (answer < 0) {
            const int32_t temporary = FirstSetBit(gIndexSearchState.fFoundTemporary);
            if (temporary >= 0) answer = kTemporaryRecordBase + temporary;
        }
        FreeFoundRecordSets();
        gIndexSearchState.fFoundRecords = keptRecords;
        gIndexSearchState.fFoundTemporary = keptTemporary;
    } else {
        gIndexProcessState.fReported = 0;
        int32_t path[kMaxIndexDepth];
        int32_t depth = 0;
        for (int32_t p = SharedRoot(db); p != -1 && answer < 0;) {
            // The same guard as in Enter, for a descent by loop: a page seen before or too many
            // levels end the search without an answer.
            if (depth >= kMaxIndexDepth || std::find(path, path + depth, p) != path + depth) {
                ReportDamagedIndex();
                break;
            }
            path[depth++] = p;
            Handle page = LoadIndexPage(db, p);
            if (!page) break;
            int32_t low = 1;
            int32_t high = IndexPageHead(page)->fKeyCount;
            int32_t mid = 0;
            uint8_t result = 0xFF;
            IndexKeyRecord e{};
            // Halving search in which an equal entry moves both ends, leaving low - high at 2,
            // while a miss leaves it at 1. On a page of 5 a hit at entry 3 gives high 2 and low 4.
            // Among duplicates the entry that is hit is answered, which need not be the first in
            // key order.
            while (high >= low && result != kKeyEqual) {
                mid = (low + high) / 2;
                GetIndexEntry(page, mid, &e);
                result = CompareBound(key, e);
                if (result == kKeyEqual || result == kKeySmaller) high = mid - 1;
                if (result == kKeyEqual || result == kKeyGreater) low = mid + 1;
            }
            int32_t next = -1;
            if (low - high == 2) {
                answer = e.fRecord;
                // The key as stored in the index replaces the one searched for, so that the copy
                // at the end hands it back.
                if (key.fType == kKeyTypeAlpha) key = IndexKeyValue{kKeyTypeAlpha, 0, e.fKey};
            } else if (high == 0) {
                next = IndexPageHead(page)->fLeftChild;
            } else {
                // After a miss, high is the last entry below the key, so the search goes on in the
                // child to its right. On an empty page, or with a key below all entries, high is 0
                // and the page's left child is taken.
                GetIndexEntry(page, high, &e);
                next = e.fChild;
            }
            ReleaseIndexPage(&page);
            p = next;
        }
    }
    if (answer >= 0 && copy && key.fType == kKeyTypeAlpha) StoreAlphaIntoCell(key, value);
    return answer;
}

void SearchIndexForStoredValue(DataFileContext& db, Handle d, int16_t f, int16_t t) {
    IndexKeyValue key{};
    if (!d) {
        key = IndexKeyValueOfCell(gStoredSearchValue.fCell);
    } else {
        const IndexStoredSearchValue& v = gStoredSearchValue;
        key.fType = kDeletedIndexKeyType;
        // The field's type chooses which stored member is read. A type without a case keeps the
        // undefined key type.
        switch (GetFieldType(d, f)) {
        case FieldType::kAlpha:
            AlphaKeyOf(v.fAlpha + 1, v.fAlpha[0], &key);
            break;
        case FieldType::kReal:
            key.fType = kKeyTypeReal;
            key.fKey.fReal = v.fReal;
            break;
        case FieldType::kDate:
            key.fType = kKeyTypeDate;
            key.fKey.fDate = v.fDate;
            break;
        case FieldType::kBoolean:
        case FieldType::kInteger:
            // The field type number is used directly as the key type, which holds just as long as
            // both numberings agree for these types.
            key.fType = static_cast<uint8_t>(GetFieldType(d, f));
            key.fKey.fShort = v.fShort;
            break;
        case FieldType::kLongInteger:
        case FieldType::kTime:
            key.fType = static_cast<uint8_t>(GetFieldType(d, f));
            key.fKey.fLong = v.fLong;
            break;
        case FieldType::kInteger64:
            key.fType = kKeyTypeInteger64;
            SetIndexKeyInteger64(&key.fKey, v.fLong64);
            break;
        default:
            break;
        }
    }
    SearchIndexKeysIntoSet(db, t, &key, &key, false, false, false);
}

void WalkIndexEntries(DataFileContext& db, IndexTreeChoice tree, IndexEntryVisitor visitor,
                      void* context) {
    IndexSearchRequest r{db};
    // With the undefined type as an inclusive low bound and no high bound, the range walk accepts
    // each entry. Neither the bitmaps nor the process's search limit are touched.
    r.low.fType = kDeletedIndexKeyType;
    r.callback = Callback::kVisit;
    r.visitor = visitor;
    r.visitorContext = context;
    gIndexProcessState.fReported = 0;
    if (!CurrentIndexDescriptor(db) || !visitor) return;
    if (tree == IndexTreeChoice::kShared)
        WalkFrom(r, SharedRoot(db));
    else
        WalkPrivateTree(r, tree == IndexTreeChoice::kAdded);
}

void ResetIndexSearchState() {
    // The handles are overwritten, not disposed of, so FreeFoundRecordSets or TakeFoundRecordSets
    // has to come first.
    gIndexSearchState = IndexSearchProcessState{};
}
