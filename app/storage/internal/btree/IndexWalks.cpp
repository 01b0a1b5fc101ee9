/*
 * Walks an index in key order on behalf of a table's selection: it rewrites the selection in that
 * order, computes the sum, average, minimum or maximum of its keys, or marks a tree's records in a
 * bitmap. The selection is first turned into bitmaps, so an index entry costs one bit test. Inside
 * a transaction the removed-keys tree fills a further bitmap, and the shared and added-keys trees
 * are walked together. Pages load for the process's current index in the private mode in force, so
 * BeginIndexAccess and the mode come before a walk. Sorting uses its bitmaps up; a statistic
 * leaves them intact.
 */
#include "storage/internal/btree/IndexWalks.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"

namespace {

// Record numbers from here on live in a bitmap of their own, at their distance from this base:
// 18,000,005 is bit 5 of fTemporary. Lower numbers index fSelection and fRemoved directly.
constexpr int32_t kTemporaryBase = 18000000;

// A record-set bitmap of the call: bit n at byte n / 8, mask 1 << (n mod 8); a cache block (a
// selection's bitmap taken over) or a heap handle (made here).
struct Bits {
    // Copying a Bits copies the handle alone and no destructor disposes of it, so exactly one
    // holder has to call Free or hand the block on.
    Handle fHandle = nullptr;
    // The bits that may be touched, 0 to fCount - 1, without the two spare bytes at the end of the
    // block.
    int32_t fCount = 0;

    // A missing handle or a number out of range reads as not set, so an empty Bits behaves as an
    // empty set. Record 13 is byte 1, bit 5. The handle is dereferenced anew at each access
    // because a relocatable block can move between calls.
    bool Test(int32_t n) const {
        return fHandle && n >= 0 && n < fCount &&
               ((reinterpret_cast<const uint8_t*>(*fHandle)[n >> 3] >> (n & 7)) & 1) != 0;
    }
    void Set(int32_t n) {
        if (fHandle && n >= 0 && n < fCount)
            reinterpret_cast<uint8_t*>(*fHandle)[n >> 3] |= uint8_t(1u << (n & 7));
    }
    void Clear(int32_t n) {
        if (fHandle && n >= 0 && n < fCount)
            reinterpret_cast<uint8_t*>(*fHandle)[n >> 3] &= uint8_t(~(1u << (n & 7)));
    }
    int32_t CountSet() const {
        int32_t total = 0;
        for (int32_t n = 0; n < fCount; ++n)
            total += Test(n) ? 1 : 0;
        return total;
    }
    // Room for bit n, the new bytes cleared.
    bool Cover(int32_t n) {
        if (!fHandle || n < fCount) return fHandle != nullptr;
        const int32_t old = CacheGetHandleSize(fHandle);
        // For n = 20 this gives (2 + 1 + 3) / 2 * 2 = 6 bytes, hence 32 usable bits. As n is at or
        // past fCount here, the new size exceeds the old one and the cleared length below is
        // positive.
        const int32_t bytes = ((n / 8 + 1 + 3) / 2) * 2;
        if (CacheSetHandleSize(fHandle, bytes) != noErr) return false;
        // The master pointer is read after the resize, which may have moved the block.
        std::memset(*fHandle + old, 0, size_t(bytes - old));
        Adopt(fHandle);
        return true;
    }
    // Takes the block without copying it and derives the range from its size: 12 bytes give (12 -
    // 2) * 8 = 80 bits, a block of two bytes or less gives none.
    void Adopt(Handle h) {
        fHandle = h;
        const int32_t bytes = h ? CacheGetHandleSize(h) : 0;
        fCount = bytes > 2 ? (bytes - 2) * 8 : 0;
    }
    bool Make(int32_t bits) {
        // At least two spare bytes after the last meaningful one.
        const int32_t bytes = (((bits + 7) / 8 + 3) / 2) * 2;
        // For 10 bits the block has 4 bytes and 16 usable bits. For 0 bits it has 2 bytes and no
        // usable bit, which is still a success.
        Handle h = NewHandleClear(bytes);
        if (!h) return false;
        Adopt(h);
        return true;
    }
    void Free() {
        if (fHandle) CacheDisposeHandle(fHandle);
        fHandle = nullptr;
        fCount = 0;
    }
};

// The membership bitmaps of one call.
struct Membership {
    Bits fSelection;
    // Made only inside a transaction and when the selection had to be read number by number;
    // otherwise it has no handle and tests as empty.
    Bits fTemporary;
    // Records whose shared entry the transaction took away. BuildMembership only makes it empty;
    // the caller fills it with CollectBelow once the index is open.
    Bits fRemoved;
    // fSelection's block came from the table, so it can be given back instead of being disposed
    // of.
    bool fTakenOver = false;
    // The selection's size as the selection services report it; a record selected twice counts
    // twice here but sets one bit.
    int32_t fSize = 0;
    bool fInTransaction = false;
};

// A table without a directory entry has 0 slots, which leads to bitmaps that ignore every number.
int32_t RecordSlots(DataFileContext& db, int16_t t) {
    TableDirectoryEntry entry;
    return GetTableDirectoryEntry(db, t, &entry) ? entry.fRecordSlots : 0;
}

// Builds the bitmaps of table t's selection; yieldEvery: a yield after so many records (1 for
// a selection kept in a spill file).
bool BuildMembership(DataFileContext& db, int16_t t, Membership& m, int32_t yieldEvery) {
    IStorageSelectionServices& selections = StorageSelectionServices();
    IStorageProcessServices& process = StorageProcessServices();
    m.fInTransaction = process.TransactionOpen();
    int32_t size = 0;
    // A selection already kept as a bitmap is taken as it is, which saves reading its numbers;
    // from here on this call is responsible for the block.
    if (Handle bitmap = selections.TakeSelectionBitmap(t, &size)) {
        m.fSelection.Adopt(bitmap);
        m.fTakenOver = true;
        m.fSize = size;
    } else {
        m.fSize = selections.SelectionSize(t);
        if (!m.fSelection.Make(RecordSlots(db, t))) return SetEngineError(memFullErr), false;
        if (m.fInTransaction) {
            const int32_t temporaries = process.TransactionRecordCounter(t);
            // One bit more than the counter, and at least one, so that there is a block for Cover
            // to grow if a higher number turns up.
            if (!m.fTemporary.Make(temporaries > 0 ? temporaries + 1 : 1)) {
                m.fSelection.Free();
                return SetEngineError(memFullErr), false;
            }
        }
        const int32_t every = selections.SelectionIsPaged(t) ? 1 : yieldEvery;
        for (int32_t p = 0; p < m.fSize; ++p) {
            const int32_t n = selections.GetSelectedRecordNumber(p, t);
            if (n >= kTemporaryBase) {
                // Outside a transaction fTemporary has no handle, so Cover refuses and such a
                // number is passed over.
                if (m.fTemporary.Cover(n - kTemporaryBase)) m.fTemporary.Set(n - kTemporaryBase);
            } else
                m.fSelection.Set(n);
            if ((p + 1) % every == 0) process.YieldIfSliceUsed();
        }
    }
    // On failure everything gained so far is undone: a bitmap taken over returns to the table, one
    // made here is disposed of. The caller then has nothing to end.
    if (m.fInTransaction && !m.fRemoved.Make(RecordSlots(db, t))) {
        if (m.fTakenOver)
            selections.GiveBackSelectionBitmap(db, t, m.fSelection.fHandle, m.fSize);
        else
            m.fSelection.Free();
        // Forgets the handle without disposing of it, as it may belong to the table again.
        m.fSelection = Bits();
        m.fTemporary.Free();
        return SetEngineError(memFullErr), false;
    }
    return true;
}

// Frees the bitmaps; a bitmap taken over goes back to the table when giveBack is set.
void EndMembership(DataFileContext& db, int16_t t, Membership& m, bool giveBack) {
    if (m.fTakenOver && giveBack)
        StorageSelectionServices().GiveBackSelectionBitmap(db, t, m.fSelection.fHandle, m.fSize);
    else
        m.fSelection.Free();
    // Needed after giving the bitmap back, so that a later Free cannot dispose of the table's
    // block.
    m.fSelection = Bits();
    m.fTemporary.Free();
    m.fRemoved.Free();
}

// Yields -1 when the transaction has no state for the index; the walks take -1 as an empty tree.
// The root is meaningful in private mode only.
int32_t RootOfAddedTree(int16_t index) {
    const TransactionIndexState* t = GetTransactionIndexState(index);
    return t ? t->fAddedRoot : -1;
}

int32_t RootOfRemovedTree(int16_t index) {
    const TransactionIndexState* t = GetTransactionIndexState(index);
    return t ? t->fRemovedRoot : -1;
}

// Marks the record of each entry at or below page. Bits are a set, so order and repetition do not
// matter, and numbers beyond the bitmap are ignored. A page that cannot be loaded, or one at the
// depth limit, drops its subtree without telling the caller. The parent's page stays held during
// the recursion.
void CollectBelow(DataFileContext& db, Bits& bits, int32_t page, int32_t depth) {
    if (page < 0 || depth >= kMaxIndexDepth) return;
    Handle h = LoadIndexPage(db, page);
    if (!h) return;
    const int32_t n = IndexPageHead(h)->fKeyCount;
    CollectBelow(db, bits, IndexPageHead(h)->fLeftChild, depth + 1);
    for (int32_t i = 1; i <= n; ++i) {
        IndexKeyRecord r;
        GetIndexEntry(h, i, &r);
        bits.Set(r.fRecord);
        CollectBelow(db, bits, r.fChild, depth + 1);
    }
    ReleaseIndexPage(&h);
}

// --- ordering a selection ---

struct OrderedWalkRequest {
    // The number of positions the result has room for; the shared walk ends as soon as it is
    // reached.
    int32_t fLimit = 0;
    // Entries passed, selected or not; this is the progress value measured against fMaximum.
    int32_t fVisited = 0;
    int32_t fMaximum = 0;
    int32_t fPlaced = 0;
    Membership* fBits = nullptr;
    int16_t fTable = 0;
    bool fAscending = true;
    // The tree is walked downwards (else upwards).
    bool fDescendingWalk = false;
    // Positions are filled from the back.
    bool fFromBack = false;
    // Set by the user's stop, a page that fails to load or a tree too deep; the caller then
    // discards the partial order.
    bool fStopped = false;
};

// Assigns the next free position. With fLimit 5 and filling from the back, the first record goes
// to 5 - 0 - 1 = 4, the second to 3. Records beyond the limit are dropped, so no position outside
// the resized selection is written.
void Place(OrderedWalkRequest& rq, int32_t record) {
    if (rq.fPlaced >= rq.fLimit) return;
    const int32_t position = rq.fFromBack ? rq.fLimit - rq.fPlaced - 1 : rq.fPlaced;
    StorageSelectionServices().SetSelectedRecordNumber(position, rq.fTable, record);
    ++rq.fPlaced;
}

bool UpdateProgress(OrderedWalkRequest& rq) {
    IStorageProgressServices& progress = StorageProgressServices();
    progress.ProgressSetValue(rq.fVisited, rq.fMaximum, false);
    if (progress.ProgressIsStopped()) rq.fStopped = true;
    return !rq.fStopped;
}

// Declared ahead because the page walk and the entry step call each other.
void WalkIndexIntoSelection(DataFileContext& db, OrderedWalkRequest& rq, int32_t page,
                            int32_t depth);

// Handles one entry together with the subtree to its right. Those keys are larger, so the subtree
// follows the entry going upwards and precedes it going downwards.
void AddEntryToOrderedSelection(DataFileContext& db, OrderedWalkRequest& rq,
                                const IndexKeyRecord& r, int32_t depth) {
    auto handle = [&]() {
        ++rq.fVisited;
        Bits& selection = rq.fBits->fSelection;
        if (selection.Test(r.fRecord)) {
            // Clearing the bit makes a record appear once even if the index holds several entries
            // for it. This is why the bitmap is used up by a sort.
            selection.Clear(r.fRecord);
            Place(rq, r.fRecord);
        }
    };
    if (rq.fDescendingWalk) {
        WalkIndexIntoSelection(db, rq, r.fChild, depth + 1);
        if (!rq.fStopped) handle();
    } else {
        handle();
        WalkIndexIntoSelection(db, rq, r.fChild, depth + 1);
    }
}

// In-order recursion that ends early once the limit is reached or the walk is stopped. Each page
// is held while its subtrees are visited and released on the way out, also after a stop.
void WalkIndexIntoSelection(DataFileContext& db, OrderedWalkRequest& rq, int32_t page,
                            int32_t depth) {
    if (rq.fStopped || rq.fPlaced >= rq.fLimit || page == -1) return;
    // A tree this deep counts as damaged, which also ends the recursion if links form a loop.
    if (depth >= kMaxIndexDepth) {
        ReportDamagedIndex();
        rq.fStopped = true;
        return;
    }
    Handle h = LoadIndexPage(db, page);
    if (!h) {
        rq.fStopped = true;
        return;
    }
    // Progress is updated once per page here, not per entry.
    if (!UpdateProgress(rq)) {
        ReleaseIndexPage(&h);
        return;
    }
    const int32_t n = IndexPageHead(h)->fKeyCount;
    const int32_t left = IndexPageHead(h)->fLeftChild;
    if (!rq.fDescendingWalk) {
        // The left link holds the keys below entry 1, so it comes first upwards and last
        // downwards.
        WalkIndexIntoSelection(db, rq, left, depth + 1);
        for (int32_t i = 1; i <= n && !rq.fStopped && rq.fPlaced < rq.fLimit; ++i) {
            IndexKeyRecord r;
            GetIndexEntry(h, i, &r);
            AddEntryToOrderedSelection(db, rq, r, depth);
        }
    } else {
        for (int32_t i = n; i >= 1 && !rq.fStopped && rq.fPlaced < rq.fLimit; --i) {
            IndexKeyRecord r;
            GetIndexEntry(h, i, &r);
            AddEntryToOrderedSelection(db, rq, r, depth);
        }
        WalkIndexIntoSelection(db, rq, left, depth + 1);
    }
    ReleaseIndexPage(&h);
}

// An in-order cursor over one tree, as an explicit stack of pages.
class TreeCursor {
public:
    // Loads nothing; Start does. Both trees can be walked in step because each cursor sets its own
    // private mode around page calls and switches it off afterwards.
    TreeCursor(DataFileContext& db, bool privateTree, bool ascending)
        : fDb(db), fPrivate(privateTree), fAscending(ascending) {}
    ~TreeCursor() { Close(); }

    // Positions the cursor on the first entry in its order below root.
    void Start(int32_t root) {
        // Descend stacks the pages down to the first leaf in the walk's order; Settle then drops
        // pages with nothing left and reads the entry.
        Descend(root);
        Settle();
    }
    // False both at the end of the tree and after a failure, so a caller has to ask Failed to tell
    // them apart.
    bool HasEntry() const { return fDepth > 0 && !fFailed; }
    bool Failed() const { return fFailed; }
    const IndexKeyRecord& Entry() const { return fEntry; }
    // Moves past the current entry.
    void Advance() {
        // With entries 10 and 20 in a leaf, a descending cursor starts at position 2 (20), moves
        // to 1 (10), then to 0, and Settle pops the page. An ascending one counts 0, 1, 2 and
        // reads entry position + 1.
        if (!HasEntry()) return;
        Level& top = fStack[fDepth - 1];
        int32_t child;
        if (fAscending) {
            ++top.fPosition;
            // The subtree right of the entry just taken comes before the page's next entry.
            child = fEntry.fChild;
        } else {
            --top.fPosition;
            // Uses the lowered position: the subtree between the next entry and the one just
            // taken, or the left link when no entry remains.
            child = ChildBefore(top);
        }
        Descend(child);
        Settle();
    }
    void Close() {
        // Pages have to be released in the mode they were loaded in, and the mode in force may be
        // the other tree's.
        SetIndexPrivateMode(fPrivate);
        while (fDepth > 0)
            ReleaseIndexPage(&fStack[--fDepth].fPage);
        SetIndexPrivateMode(false);
    }

private:
    struct Level {
        int32_t fNumber;
        // Ascending: the entries taken so far; descending: the entries still to take.
        int32_t fPosition;
        Handle fPage;
    };

    int32_t KeyCount(const Level& level) const { return IndexPageHead(level.fPage)->fKeyCount; }
    // Descending: the subtree to walk before entry fPosition is taken next.
    int32_t ChildBefore(const Level& level) const {
        if (level.fPosition >= 1) {
            IndexKeyRecord r;
            GetIndexEntry(level.fPage, level.fPosition, &r);
            return r.fChild;
        }
        return IndexPageHead(level.fPage)->fLeftChild;
    }
    void Descend(int32_t page) {
        SetIndexPrivateMode(fPrivate);
        while (page != -1 && !fFailed) {
            // Also keeps fStack within its bounds; the pages already stacked remain for Close to
            // release.
            if (fDepth >= kMaxIndexDepth) {
                ReportDamagedIndex();
                fFailed = true;
                break;
            }
            Handle h = LoadIndexPage(fDb, page);
            if (!h) {
                fFailed = true;
                break;
            }
            Level level{page, 0, h};
            if (fAscending) {
                fStack[fDepth++] = level;
                page = IndexPageHead(h)->fLeftChild;
            } else {
                // A page is entered at its last entry, whose right subtree holds the largest keys
                // and is descended first.
                level.fPosition = IndexPageHead(h)->fKeyCount;
                fStack[fDepth++] = level;
                page = ChildBefore(fStack[fDepth - 1]);
            }
        }
        SetIndexPrivateMode(false);
    }
    // Pops the finished pages and reads the current entry.
    void Settle() {
        SetIndexPrivateMode(fPrivate);
        while (fDepth > 0) {
            Level& top = fStack[fDepth - 1];
            // Popping can cascade: finishing the last leaf below a page's last entry finishes that
            // page too, and so on up to the root. At depth 0 the walk is over.
            const bool done = fAscending ? top.fPosition >= KeyCount(top) : top.fPosition <= 0;
            if (!done) break;
            ReleaseIndexPage(&top.fPage);
            --fDepth;
        }
        SetIndexPrivateMode(false);
        if (fDepth > 0 && !fFailed) {
            const Level& top = fStack[fDepth - 1];
            GetIndexEntry(top.fPage, fAscending ? top.fPosition + 1 : top.fPosition, &fEntry);
        }
    }

    DataFileContext& fDb;
    bool fPrivate;
    bool fAscending;
    bool fFailed = false;
    Level fStack[kMaxIndexDepth] = {};
    int32_t fDepth = 0;
    IndexKeyRecord fEntry = {};
};

// Whether the shared entry a comes first in the walk's order before the added entry b.
bool SharedFirst(const IndexKeyRecord& a, const IndexKeyRecord& b, uint8_t keyType,
                 bool ascending) {
    // The record number takes part in the comparison, so equal keys are ordered by record. If both
    // agree, the shared entry goes first in either direction.
    IndexKeyValue va;
    IndexKeyValueOfRecord(a, keyType, &va);
    const uint8_t code = CompareKeyWithEntry(va, b, a.fRecord, true);
    return ascending ? code != kKeyGreater : code != kKeySmaller;
}

// Merges the two trees like two sorted lists, taking the earlier front entry and advancing that
// cursor alone. A record given a new key in the transaction has its old entry in the shared tree,
// skipped through fRemoved, and its new one in the added tree, which decides its place.
void MergedOrder(DataFileContext& db, OrderedWalkRequest& rq, int16_t index, bool ascending) {
    const uint8_t keyType = gIndexProcessState.fKeyType;
    TreeCursor shared(db, false, ascending);
    TreeCursor added(db, true, ascending);
    shared.Start(gIndexProcessState.fRoot);
    added.Start(RootOfAddedTree(index));
    Membership& m = *rq.fBits;
    while (!rq.fStopped && (shared.HasEntry() || added.HasEntry())) {
        const bool fromShared =
            shared.HasEntry() &&
            (!added.HasEntry() || SharedFirst(shared.Entry(), added.Entry(), keyType, ascending));
        const int32_t record = fromShared ? shared.Entry().fRecord : added.Entry().fRecord;
        ++rq.fVisited;
        if (record >= kTemporaryBase) {
            // Temporary records are accepted from the added-keys tree alone.
            if (!fromShared && m.fTemporary.Test(record - kTemporaryBase)) {
                m.fTemporary.Clear(record - kTemporaryBase);
                Place(rq, record);
            }
        } else if (m.fSelection.Test(record) && (!fromShared || !m.fRemoved.Test(record))) {
            // The removed bit bars the shared entry only; testing it for added entries too would
            // lose records whose key was changed.
            m.fSelection.Clear(record);
            Place(rq, record);
        }
        if (fromShared)
            shared.Advance();
        else
            added.Advance();
        UpdateProgress(rq);
    }
    // A failed cursor looks exhausted to the loop, so without this test a partial order would pass
    // as complete.
    if (shared.Failed() || added.Failed()) rq.fStopped = true;
}

void MergedOrderAscending(DataFileContext& db, OrderedWalkRequest& rq, int16_t index) {
    MergedOrder(db, rq, index, true);
}

void MergedOrderDescending(DataFileContext& db, OrderedWalkRequest& rq, int16_t index) {
    MergedOrder(db, rq, index, false);
}

// --- statistics ---

struct StatisticRequest {
    Membership* fBits = nullptr;
    bool fFound = false;
    double fResult = 0;
    int16_t fMode = 0;
    uint8_t fKeyType = 0;
    // A record whose index entry is to be ignored, its value coming from the caller instead; -1
    // for none.
    int32_t fExcluded = -1;
    // The entries walked are the shared tree's (the removed records are left out).
    bool fShared = true;
};

// Returns false for key types without a numeric value, whose entries are then left out of the
// statistic.
bool KeyAsReal(const IndexKey& key, uint8_t keyType, double* out) {
    switch (keyType) {
    case kKeyTypeReal:
        *out = key.fReal;
        return true;
    case kKeyTypeBoolean:
    case kKeyTypeInteger:
        *out = key.fShort;
        return true;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        *out = key.fLong;
        return true;
    // A double holds integers exactly up to 2^53, so 9,007,199,254,740,993 becomes
    // 9,007,199,254,740,992.
    case kKeyTypeInteger64:
        *out = static_cast<double>(IndexKeyInteger64(key));
        return true;
    default:
        return false;
    }
}

// Decides whether an entry counts. The removed bit matters in the shared tree only: if record 12
// changed from key 5 to 9, the shared 5 is skipped and the added 9 counts.
bool IsSelected(const StatisticRequest& rq, int32_t record) {
    if (record == rq.fExcluded) return false;
    const Membership& m = *rq.fBits;
    if (record >= kTemporaryBase) return m.fTemporary.Test(record - kTemporaryBase);
    if (!m.fSelection.Test(record)) return false;
    return !(rq.fShared && m.fInTransaction && m.fRemoved.Test(record));
}

// Walks upwards, so the first selected entry with a numeric key is the minimum and ends the walk;
// in the other modes it adds up every such key, the average being divided later by the caller. A
// subtree whose page does not load contributes nothing.
void FindMinOrSum(DataFileContext& db, StatisticRequest& rq, int32_t page, int32_t depth) {
    if (page < 0 || depth >= kMaxIndexDepth) return;
    if (rq.fMode == kIndexStatisticMinimum && rq.fFound) return;
    StorageProcessServices().YieldIfSliceUsed();
    Handle h = LoadIndexPage(db, page);
    if (!h) return;
    FindMinOrSum(db, rq, IndexPageHead(h)->fLeftChild, depth + 1);
    const int32_t n = IndexPageHead(h)->fKeyCount;
    for (int32_t i = 1; i <= n && !(rq.fMode == kIndexStatisticMinimum && rq.fFound); ++i) {
        IndexKeyRecord r;
        GetIndexEntry(h, i, &r);
        double value;
        if (IsSelected(rq, r.fRecord) && KeyAsReal(r.fKey, rq.fKeyType, &value)) {
            if (rq.fMode == kIndexStatisticMinimum) {
                rq.fResult = value;
                rq.fFound = true;
                // Leaves the loop rather than the function, so that the page is still released.
                break;
            }
            rq.fResult += value;
            rq.fFound = true;
        }
        FindMinOrSum(db, rq, r.fChild, depth + 1);
    }
    ReleaseIndexPage(&h);
}

// The mirror of the minimum search: right subtree, entry, then leftwards, ending at the first
// selected entry, which has the largest key.
void FindMaxInSelection(DataFileContext& db, StatisticRequest& rq, int32_t page, int32_t depth) {
    if (page < 0 || depth >= kMaxIndexDepth || rq.fFound) return;
    StorageProcessServices().YieldIfSliceUsed();
    Handle h = LoadIndexPage(db, page);
    if (!h) return;
    const int32_t n = IndexPageHead(h)->fKeyCount;
    for (int32_t i = n; i >= 1 && !rq.fFound; --i) {
        IndexKeyRecord r;
        GetIndexEntry(h, i, &r);
        FindMaxInSelection(db, rq, r.fChild, depth + 1);
        if (rq.fFound) break;
        double value;
        if (IsSelected(rq, r.fRecord) && KeyAsReal(r.fKey, rq.fKeyType, &value)) {
            rq.fResult = value;
            rq.fFound = true;
        }
    }
    // The left link holds the page's smallest keys, so it is tried last.
    if (!rq.fFound) FindMaxInSelection(db, rq, IndexPageHead(h)->fLeftChild, depth + 1);
    ReleaseIndexPage(&h);
}

// Runs one walk over the shared tree (private off) or the added-keys tree (private on).
template <typename Walk>
void OverTree(DataFileContext& db, StatisticRequest& rq, bool shared, int32_t root, Walk walk) {
    // The flag and the private mode have to change together: IsSelected consults the removed
    // records only for the shared tree. Private mode is off again afterwards, as the rest of the
    // code expects.
    rq.fShared = shared;
    SetIndexPrivateMode(!shared);
    walk(db, rq, root, 0);
    SetIndexPrivateMode(false);
}

} // namespace

// The bitmap stays the caller's and is neither grown nor freed. The index and private mode in
// force at the call decide which tree page belongs to.
void CollectTreeRecords(DataFileContext& db, Handle bitmap, int32_t page) {
    Bits bits;
    bits.Adopt(bitmap);
    CollectBelow(db, bits, page, 0);
}

// Turns the selection into bitmaps, empties it, then refills it in the order the index yields.
// Records without an index entry drop out, and the call still succeeds. If the walk is stopped the
// selection ends up empty and the result is false. Every exit reports the selection as changed.
bool SortSelectionByIndex(DataFileContext& db, Handle fields, int16_t field, int16_t table,
                          bool ascending) {
    IStorageSelectionServices& selections = StorageSelectionServices();
    IStorageProgressServices& progress = StorageProgressServices();
    const int16_t index = fields ? GetFieldIndexNumber(fields, field) : -1;
    if (index < 1 || !BeginIndexAccess(db, index)) {
        selections.SelectionChanged(table);
        return false;
    }
    const int32_t records = selections.CountTableRecords(db, table);
    const int32_t former = selections.SelectionSize(table);
    bool sequential = false;
    // True when the selection covers nearly the whole table: of 10,000 records, 19 missing give
    // 19,000 / 10,000 = 1, while 20 missing give 2. The 64-bit product cannot overflow.
    if (records > 0 && int64_t(records - former) * 1000 / records <= 1) {
        AdjustIndexPageUsage(db, index, 1);
        gIndexProcessState.fSequentialScan = 1;
        sequential = true;
    }
    progress.ProgressOpenKind(reinterpret_cast<ConstStr255Param>("\0"), kProgressKindIndexWalk);
    Membership m;
    const bool paged = selections.SelectionIsPaged(table);
    if (!BuildMembership(db, table, m, paged ? 1 : 1024)) {
        if (sequential) gIndexProcessState.fSequentialScan = 0;
        EndIndexAccess(db);
        progress.ProgressClose();
        selections.SelectionChanged(table);
        return false;
    }
    if (m.fInTransaction) {
        SetIndexPrivateMode(true);
        // Has to precede the merge, which reads fRemoved to skip shared entries the transaction
        // took away.
        CollectBelow(db, m.fRemoved, RootOfRemovedTree(index), 0);
        SetIndexPrivateMode(false);
    }
    const int32_t formerSize = m.fSize;
    // Safe only now that the membership is in the bitmaps; the old order is gone from here on.
    selections.ResizeTableSelection(db, table, 0);
    // Counting bits removes repetitions: records 5, 5, 7 give 2 positions instead of 3.
    int32_t count = m.fSelection.CountSet() + m.fTemporary.CountSet();
    if (count > formerSize) count = formerSize;
    OrderedWalkRequest rq;
    rq.fBits = &m;
    rq.fTable = table;
    rq.fAscending = ascending;
    // Inside a transaction the merge also passes added entries, so their possible number is added
    // to the progress range.
    rq.fMaximum =
        records +
        (m.fInTransaction ? StorageProcessServices().TransactionRecordCounter(table) + 1 : 0);
    bool ok = count == 0 || selections.ResizeTableSelection(db, table, count);
    rq.fLimit = ok ? count : 0;
    if (ok && count > 0) {
        if (m.fInTransaction) {
            if (ascending)
                MergedOrderAscending(db, rq, index);
            else
                MergedOrderDescending(db, rq, index);
        } else {
            rq.fDescendingWalk = !ascending;
            if (!ascending && IndexTableServices().TableAllowsReadAhead(table) && !paged) {
                // Upwards through the tree, filling from the back.
                rq.fDescendingWalk = false;
                // The upward walk yields the exact reverse sequence, so writing it from the last
                // position down gives descending order.
                rq.fFromBack = true;
            }
            WalkIndexIntoSelection(db, rq, gIndexProcessState.fRoot, 0);
        }
        if (rq.fStopped) {
            selections.ResizeTableSelection(db, table, 0);
            ok = false;
        } else if (rq.fPlaced < rq.fLimit) {
            // With 10 positions and 7 records placed from the back, positions 3 to 9 are filled
            // and move to 0 to 6 before the cut to 7. Copying upwards is correct as each target
            // lies below its source.
            if (rq.fFromBack)
                for (int32_t i = 0; i < rq.fPlaced; ++i)
                    selections.SetSelectedRecordNumber(
                        i, table,
                        selections.GetSelectedRecordNumber(rq.fLimit - rq.fPlaced + i, table));
            selections.ResizeTableSelection(db, table, rq.fPlaced);
        }
    }
    // The walk has cleared bits, so a bitmap taken over no longer describes the selection and is
    // disposed of, not given back.
    EndMembership(db, table, m, false);
    if (sequential) gIndexProcessState.fSequentialScan = 0;
    EndIndexAccess(db);
    progress.ProgressClose();
    selections.SelectionChanged(table);
    return ok;
}

// Computes the statistic from index keys without loading records. For excluded, the index entry is
// skipped and value is used in its place. The result is also 0 when memory runs out, the selection
// is empty, the index cannot be opened or no numeric key is found.
double IndexStatistic(DataFileContext& db, int16_t index, int16_t mode, uint8_t keyType,
                      int16_t table, int32_t excluded, const IndexKey* value) {
    Membership m;
    if (!BuildMembership(db, table, m, 1024)) return 0;
    // The statistic runs in every pass of the scheduler.
    IStorageProcessServices& process = StorageProcessServices();
    process.SetEveryOtherPass(0);
    const int32_t size = m.fSize;
    // An empty selection stops here, before the index is opened, so the average below never
    // divides by zero.
    if (size <= 0 || !BeginIndexAccess(db, index)) {
        process.SetEveryOtherPass(0);
        EndMembership(db, table, m, true);
        return 0;
    }
    if (m.fInTransaction) {
        // Whatever form the selection has, the records whose shared keys the transaction took
        // away are collected, so that every statistic leaves them out.
        SetIndexPrivateMode(true);
        CollectBelow(db, m.fRemoved, RootOfRemovedTree(index), 0);
        SetIndexPrivateMode(false);
    }
    StatisticRequest rq;
    rq.fBits = &m;
    rq.fMode = mode;
    rq.fKeyType = keyType;
    rq.fExcluded = excluded;
    double caller = 0;
    // Without a numeric value the excluded record is still skipped but nothing replaces it.
    const bool hasCaller = excluded >= 0 && value && KeyAsReal(*value, keyType, &caller);
    switch (mode) {
    case kIndexStatisticSum:
    case kIndexStatisticAverage:
        OverTree(db, rq, true, gIndexProcessState.fRoot, FindMinOrSum);
        // The same request goes on, so the added keys are summed on top of the shared ones.
        if (m.fInTransaction) OverTree(db, rq, false, RootOfAddedTree(index), FindMinOrSum);
        if (hasCaller) rq.fResult += caller;
        // Divides by the selection's size, not by the number of keys found: keys 10, 20 and 30
        // plus a caller's 5 in a selection of 4 give 65 / 4 = 16.25.
        if (mode == kIndexStatisticAverage) rq.fResult /= size;
        break;
    case kIndexStatisticMinimum:
    case kIndexStatisticMaximum: {
        const bool minimum = mode == kIndexStatisticMinimum;
        auto walk = minimum ? FindMinOrSum : FindMaxInSelection;
        bool found = false;
        double best = 0;
        // Keeps the best of up to three candidates: the caller's value, the shared tree's and the
        // added tree's. The found flag lets the first one win whatever its sign.
        auto keep = [&](double v) {
            if (!found || (minimum ? v < best : v > best)) best = v;
            found = true;
        };
        if (hasCaller) keep(caller);
        OverTree(db, rq, true, gIndexProcessState.fRoot, walk);
        if (rq.fFound) keep(rq.fResult);
        if (m.fInTransaction) {
            // The second search needs its own request with fFound cleared, since a value found in
            // the shared tree would end it at once.
            StatisticRequest more = rq;
            more.fFound = false;
            more.fResult = 0;
            OverTree(db, more, false, RootOfAddedTree(index), walk);
            if (more.fFound) keep(more.fResult);
        }
        rq.fResult = found ? best : 0;
        break;
    }
    default:
        break;
    }
    EndIndexAccess(db);
    process.SetEveryOtherPass(0);
    // The walks only tested bits, so a bitmap taken over is still the selection and returns to the
    // table.
    EndMembership(db, table, m, true);
    return rq.fResult;
}
