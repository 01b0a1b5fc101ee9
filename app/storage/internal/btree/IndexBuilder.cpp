/*
 * Builds and deletes the indexes of a data file from its queue of jobs, in a process of its own.
 * CacheProcessStartIndexBuilder starts that process, and RunIndexJobs takes the job at the head,
 * runs it and then removes it. A new index is made either by sorting the keys and laying out pages
 * from the leaves up, or by walking the records and inserting their keys one by one, which also
 * takes over when the sorted way fails for a reason other than space. db.fIndexBuilder holds what
 * the steps share: the definition being built and the pause, cancel and stop requests. The current
 * index is the one between BeginIndexAccess and EndIndexAccess, and the field marks in the table
 * descriptors are written before an index's storage is freed.
 */
#include "storage/internal/btree/IndexBuilder.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstdio>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CachePurge.h"
#include "storage/internal/services/StorageServiceSlots.h"
#include "toolbox/core/Ref32.h"

namespace {

// When gLastError holds this after a failed sorted build, RunCreateIndexJob does not try again
// record by record.
constexpr OSErr kErrNoSpace = -9999;
// Ticks a paused builder waits before it looks again.
constexpr uint32_t kPausedBuilderTicks = 60;

// Forgets what an earlier step left, so that the next build or job does not start with the error
// of the one before.
void ClearErrors() {
    SetEngineError(noErr);
    gStorageFlag = 0;
}

bool QuitAsked() {
    return StorageProcessServices().ProcessAskedToQuit();
}

void WriteDescriptor(Handle d, bool flush) {
    // A failure stays in the engine error
    (void)WriteStructureResource(d, flush);
}

// Appends a length-byte string to another, at most 255 characters in all.
void AppendText(Str255 out, const uint8_t* text, size_t length) {
    // The first byte of out is its length, so the room is 255 less that. With 250 characters in
    // out and 10 to add, 5 are copied and the length becomes 255; the rest is dropped without a
    // sign.
    const size_t room = size_t(255 - out[0]);
    const size_t n = length < room ? length : room;
    std::memcpy(out + 1 + out[0], text, n);
    out[0] = uint8_t(out[0] + n);
}

void AppendPText(Str255 out, const uint8_t* text) {
    AppendText(out, text + 1, text[0]);
}

// The progress text while record's lock is refused.
void LockWaitText(int32_t record, Str255 out) {
    GetIndString(out, kRecordLockWaitList, kRecordLockWaitItem);
    // The longest 32-bit number, a minus sign and ten digits, takes 12 bytes with its end mark, so
    // the length snprintf answers is that of the text in the buffer.
    char number[16];
    const int length = std::snprintf(number, sizeof number, "%d", int(record));
    AppendText(out, reinterpret_cast<const uint8_t*>(number), size_t(length));
}

// How the wait for a record's lock ended.
enum class LockWait : uint8_t { kGranted, kStopped, kQuit, kFailed };

// Takes record i's lock for the build, waiting while another process holds it: the progress
// says so and keeps moving until the lock is granted or the build is to end (a stop the user
// confirms, a cancel, a quit). The wait counts among the record-lock waits. With no other
// process that could give the lock back the build fails.
LockWait TakeRecordLock(DataFileContext& db, int16_t t, int32_t i, int32_t slots) {
    IStorageSelectionServices& selections = StorageSelectionServices();
    // A lock that is free is taken here, before the wait is counted or the progress text changed.
    if (selections.TryRecordLock(t, i)) return LockWait::kGranted;
    IStorageProgressServices& progress = StorageProgressServices();
    IStorageProcessServices& process = StorageProcessServices();
    process.EnterLockWait();
    Str255 text = {0};
    LockWaitText(i, text);
    progress.ProgressSetText(text);
    LockWait result = LockWait::kGranted;
    for (;;) {
        progress.ProgressSetValue(i + 1, slots, false);
        // The order of the tests matters: the dialog comes up only for a designer or administrator
        // and only while no quit is asked, since AskStopIndexing answers for a quit by itself and
        // sets fStopAll.
        if (progress.ProgressIsStopped() && selections.CurrentUserIsDesignerOrAdmin() &&
            !QuitAsked() && AskStopIndexing(db)) {
            result = LockWait::kStopped;
            break;
        }
        if (db.fIndexBuilder.fCancelCurrent) {
            result = LockWait::kStopped;
            break;
        }
        if (QuitAsked()) {
            result = LockWait::kQuit;
            break;
        }
        // With the requests to end looked at first, the process gives way once between two tries;
        // the holder of the lock can release it only while it runs.
        if (!process.YieldNow()) {
            result = LockWait::kFailed;
            break;
        }
        if (selections.TryRecordLock(t, i)) break;
    }
    // The loop is left by break alone, never by return, so that each EnterLockWait has its
    // LeaveLockWait and the waiting text is taken away however the wait ended.
    process.LeaveLockWait();
    const uint8_t none[1] = {0};
    progress.ProgressSetText(none);
    return result;
}

// Empties the current index's descriptor: no root, no free page, no page.
void EmptyCurrentIndex(DataFileContext& db) {
    // Works on the index opened by BeginIndexAccess, so callers must stand between that call and
    // EndIndexAccess.
    IndexDescriptor* d = CurrentIndexDescriptor(db);
    if (!d) return;
    d->fRoot = -1;
    d->fFreeHead = -1;
    d->fPageCount = 0;
}

// --- the bottom-up load ---

struct LevelCursor {
    // The page being filled and its number; null before the level has a page.
    Handle fPage = nullptr;
    int32_t fNumber = -1;
    // The page's position in its level and the keys it is to take.
    int32_t fOrdinal = 0;
    int32_t fTarget = 0;
};

// The keys page k of a level of pages pages takes, with keys keys to share among them.
int32_t PageTarget(int32_t keys, int32_t pages, int32_t fill, int32_t k) {
    // Every page but the last takes fill keys and one key goes up between two pages.
    const int32_t rest = keys - (pages - 1) * (fill + 1);
    // With 11 keys and a fill of 4 there are 3 pages: rest is 11 - 2 * 5 = 1, so the pages take 4,
    // 4 and 1 keys, and 2 go up as separators.
    if (rest > 0) return k < pages - 1 ? fill : rest;
    // The last page would be empty: the one before it gives it a key.
    if (k < pages - 2) return fill;
    // With 10 keys and a fill of 4, rest is 10 - 2 * 5 = 0, so the 3 pages take 4, 3 and 1 keys
    // and 2 go up, which makes 10 again.
    return k == pages - 2 ? fill - 1 : 1;
}

// Lays out a tree from keys that arrive in index order, holding one open page per level. Each
// page's key count is settled beforehand by PlanSortedLevels and PageTarget, so no page is split
// or visited again. Nothing here compares keys: an order that is wrong on the way in is wrong in
// the tree. After a failure fFailed stays set and further keys are refused.
class BottomUpLoad {
public:
    BottomUpLoad(DataFileContext& db, int32_t keys, int32_t fill)
        : fDb(db), fFill(fill), fPlan(PlanSortedLevels(keys, fill)), fLevels(fPlan.size()) {
        // Level 0 shares out all the keys; each level above gets one separator for each page but
        // the first of the level below. For 100 keys and a fill of 10 the plan is 10 pages, then
        // 1, and the key counts are 100 and 9.
        fKeys.push_back(keys);
        for (size_t i = 1; i < fPlan.size(); ++i)
            fKeys.push_back(fPlan[i - 1] - 1);
    }
    // Covers a load given up halfway: pages still open are placed and released. It also runs after
    // an explicit PlaceAll, so ReleaseIndexPage must leave the cursor's handle null for Place to
    // pass it over.
    ~BottomUpLoad() { PlaceAll(); }

    bool Failed() const { return fFailed; }

    void Add(const IndexKeyRecord& key) { AddAt(0, key); }

    void PlaceAll() {
        for (size_t i = 0; i < fLevels.size(); ++i)
            Place(fLevels[i]);
    }

    // The number of the page last opened at the top planned level, or -1 while that level has
    // none. It names the root of the whole tree only once the last key is added.
    int32_t Root() const { return fLevels.empty() ? -1 : fLevels.back().fNumber; }

private:
    // Ends the level's current page, if it has one, and begins the next with leftChild as the
    // child before its first key. The ordinal moves on first, because PageTarget needs the
    // position of the new page, and the full page is released before another is asked for.
    bool Open(size_t level, int32_t leftChild) {
        LevelCursor& c = fLevels[level];
        if (c.fPage) ++c.fOrdinal;
        Place(c);
        int32_t number = -1;
        Handle page = NewIndexPage(fDb, &number);
        if (!page) {
            fFailed = true;
            return false;
        }
        IndexPageHead(page)->fLeftChild = leftChild;
        IndexPageHead(page)->fChanged = 1;
        c.fPage = page;
        c.fNumber = number;
        c.fTarget = PageTarget(fKeys[level], fPlan[level], fFill, c.fOrdinal);
        return true;
    }
    void Place(LevelCursor& c) {
        if (!c.fPage) return;
        PlaceIndexPage(fDb, c.fNumber, c.fPage);
        ReleaseIndexPage(&c.fPage);
    }
    // Adds a key at a level; a full page sends it up as the separator before a new page.
    void AddAt(size_t level, IndexKeyRecord key) {
        // A key sent above the last planned level has nowhere to go. That happens when the plan
        // was cut at kMaxIndexDepth; otherwise the top level is one page whose target takes all
        // the separators sent to it.
        if (fFailed || level >= fLevels.size()) {
            fFailed = true;
            return;
        }
        LevelCursor& c = fLevels[level];
        if (!c.fPage) {
            // The level's first page: its leftmost child is the first page below.
            const int32_t left = level == 0 ? -1 : fFirstBelow[level - 1];
            if (!Open(level, left)) return;
            // Done with the first leaf, before any separator goes up, so that a higher level finds
            // an entry for the level below it.
            fFirstBelow.resize(fLevels.size(), -1);
            fFirstBelow[level] = c.fNumber;
        }
        if (IndexPageHead(c.fPage)->fKeyCount < c.fTarget) {
            // Leaf entries have no child. Higher up, fChild already names the page that follows
            // the separator.
            if (level == 0) key.fChild = -1;
            if (!AppendIndexEntry(c.fPage, key)) fFailed = true;
            return;
        }
        // The page is complete: the key separates it from the next page of the level.
        StorageProcessServices().YieldIfSliceUsed();
        // The key leaves this level, so the child it carried, holding the keys just after it,
        // becomes the leftmost child of the new page. The key then gets the new page as its child.
        // With a target of 4, the fifth key opens the second leaf and goes to level 1, whose first
        // page has the first leaf at its left.
        const int32_t below = level == 0 ? -1 : key.fChild;
        if (!Open(level, below)) return;
        key.fChild = fLevels[level].fNumber;
        AddAt(level + 1, key);
    }

    DataFileContext& fDb;
    int32_t fFill;
    // Must stay declared before fLevels: members are initialised in the order of declaration, and
    // fLevels takes its size from the plan.
    std::vector<int32_t> fPlan;
    std::vector<int32_t> fKeys;
    std::vector<LevelCursor> fLevels;
    std::vector<int32_t> fFirstBelow = std::vector<int32_t>(1, -1);
    bool fFailed = false;
};

} // namespace

// --- services ---

StopIndexingAnswer IIndexStopDialog::AskStopIndexing() {
    // With no dialog of its own an installation lets the build go on: the user's stop is then not
    // confirmed.
    return StopIndexingAnswer::kContinue;
}

void SetIndexStopDialog(IIndexStopDialog* dialog) {
    StorageSlots().stopDialog.Install(dialog);
}

IIndexStopDialog& IndexStopDialog() {
    return StorageSlots().stopDialog.Get();
}

// The base service sorts nothing and hands out no keys. BuildIndexBySorting then fails, unless a
// stop was asked for, and RunCreateIndexJob turns to the records.
bool IIndexSortServices::SortTableByField(DataFileContext&, int16_t, int16_t, Handle* keys,
                                          bool* heapBlock, int32_t* elementSize) {
    if (keys) *keys = nullptr;
    if (heapBlock) *heapBlock = true;
    if (elementSize) *elementSize = 0;
    return false;
}

void SetIndexSortServices(IIndexSortServices* services) {
    StorageSlots().sort.Install(services);
}

IIndexSortServices& IndexSortServices() {
    return StorageSlots().sort.Get();
}

// --- the bottom-up load ---

int32_t SortedBuildFill(int32_t capacity, int32_t fillPercentage) {
    // The percentage covers the upper half of a page: for a capacity of 100, 0 gives 50, 80 gives
    // 90, and 100 would give 100 but is held at 99, leaving room for one more key. The lower bound
    // is applied last, so a capacity of 1 still gives 1, which PlanSortedLevels needs.
    const int32_t half = capacity / 2;
    int32_t fill = half + fillPercentage * half / 100;
    if (fill > capacity - 1) fill = capacity - 1;
    if (fill < 1) fill = 1;
    return fill;
}

// Answers the number of pages in each level, leaves first. For 100 keys and a fill of 10, p is 111
// / 11 = 10; the 9 separators between those pages make the next level, where p is 20 / 11 = 1 and
// the plan ends. No keys give an empty plan, and a plan that reaches kMaxIndexDepth stops there
// even if its last level has several pages.
std::vector<int32_t> PlanSortedLevels(int32_t keys, int32_t fill) {
    std::vector<int32_t> pages;
    if (keys <= 0 || fill < 1) return pages;
    int32_t level = keys;
    for (;;) {
        // Pages p hold level - (p - 1) keys with p - 1 going up: the fewest p with room.
        const int32_t p = int32_t((int64_t(level) + 1 + fill) / (int64_t(fill) + 1));
        const int32_t count = p < 1 ? 1 : p;
        pages.push_back(count);
        if (count == 1 || pages.size() >= size_t(kMaxIndexDepth)) break;
        level = count - 1;
    }
    return pages;
}

// The keys must already be in index order, and the index to fill must be the current one. False
// means a stop, a quit or a failure alike, and the caller tells them apart. With no keys the
// descriptor is left as EmptyCurrentIndex made it, with no root.
bool LoadSortedKeys(DataFileContext& db, const IndexKeyRecord* keys, int32_t count, int32_t fill) {
    if (count <= 0) return true;
    IStorageProgressServices& progress = StorageProgressServices();
    BottomUpLoad load(db, count, fill);
    for (int32_t k = 0; k < count && !load.Failed(); ++k) {
        load.Add(keys[k]);
        // The progress and the requests to stop are looked at for the first key, then every 256
        // keys, and for the last one.
        if ((k & 255) == 0 || k + 1 == count) {
            progress.ProgressSetValue(k + 1, count, false);
            if (progress.ProgressIsStopped() || QuitAsked()) {
                // The open pages are placed before the root is stored, so the descriptor does not
                // name a page that is still only in the cursor.
                load.PlaceAll();
                if (IndexDescriptor* d = CurrentIndexDescriptor(db)) d->fRoot = load.Root();
                return false;
            }
        }
    }
    load.PlaceAll();
    if (IndexDescriptor* d = CurrentIndexDescriptor(db)) d->fRoot = load.Root();
    return !load.Failed();
}

// --- the builds ---

bool RecordFieldKey(Handle d, Handle buffer, int16_t n, IndexKeyValue* key) {
    // The whole key is cleared first, so the bytes its type does not use are zero and not whatever
    // the caller's memory held.
    std::memset(key, 0, sizeof *key);
    const FieldType type = GetFieldType(d, n);
    if (!IsKeyedFieldType(type)) return false;
    uint8_t value[256] = {0};
    StorageSelectionServices().GetFieldValue(d, buffer, n, value);
    key->fType = uint8_t(type);
    switch (type) {
    case FieldType::kAlpha: {
        // A longer text is cut to the length an index key can hold, so texts that differ only
        // after that give the same key.
        const uint8_t length = value[0] > kIndexAlphaKeyMax ? kIndexAlphaKeyMax : value[0];
        key->fKey.fAlpha[0] = length;
        std::memcpy(key->fKey.fAlpha + 1, value + 1, length);
        break;
    }
    case FieldType::kReal:
        std::memcpy(&key->fKey.fReal, value, sizeof(double));
        break;
    case FieldType::kDate:
        std::memcpy(&key->fKey.fDate, value, 6);
        break;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        std::memcpy(&key->fKey.fShort, value, 2);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        std::memcpy(&key->fKey.fLong, value, 4);
        break;
    case FieldType::kInteger64:
        std::memcpy(key->fKey.fLong64, value, 8);
        break;
    default:
        return false;
    }
    return true;
}

// Follows the definition's path down through subtables and inserts a key for each subrecord it
// reaches, all under the number of the parent record. With fDepth 1, field is the subtable at
// depth 0 and fPath[0] the keyed field of its subrecords; with fDepth 0 the field is keyed at
// once. The index must be the current one.
void InsertRecordKeys(DataFileContext& db, Handle d, Handle buffer, int16_t field, int32_t depth,
                      const IndexDefinition& definition, int32_t record) {
    if (!d || !buffer) return;
    if (depth < definition.fDepth) {
        const FieldSlot* slot = BufferSlot(buffer, field);
        if (!slot || GetFieldType(d, field) != FieldType::kSubtable) return;
        Handle sub = SubtableDescriptor(d, field);
        const int16_t next =
            depth < kIndexDefinitionPathLength ? definition.fPath[depth] : int16_t(0);
        // Ends the walk of a chain whose links run in a circle, which would otherwise never reach
        // a null link.
        int32_t guard = 0;
        for (Handle r = FromRef32As<char*>(slot->fValue); r && guard < 1000000;
             r = FromRef32As<char*>(BufferHeader(r)->fAllLink), ++guard)
            InsertRecordKeys(db, sub, r, next, depth + 1, definition, record);
        return;
    }
    IndexKeyValue key;
    if (!RecordFieldKey(d, buffer, field, &key)) return;
    IndexInsertKey(db, key, record);
}

// True when the current build is to end. fStopAll is set anew from each answer and also covers the
// jobs still queued. A quit counts as stopping all and brings up no dialog.
bool AskStopIndexing(DataFileContext& db) {
    IndexBuilderState& builder = db.fIndexBuilder;
    const StopIndexingAnswer answer =
        QuitAsked() ? StopIndexingAnswer::kStopAll : IndexStopDialog().AskStopIndexing();
    builder.fStopAll = answer == StopIndexingAnswer::kStopAll;
    return answer != StopIndexingAnswer::kContinue;
}

void IndexBuildTitle(DataFileContext& db, const IndexDefinition& definition, Str255 out) {
    GetIndString(out, kIndexBuildTitleList, kIndexBuildTitleItem);
    const int16_t t = definition.fTable;
    // Each name has 32 bytes, a length and up to 31 characters. Table 3 starts at byte 64, so the
    // block must have at least 96. The length is held to 31 below, so a bad one cannot lead past
    // the copy.
    if (db.fTableNames && t >= 1 && GetHandleSize(db.fTableNames) >= Size(32) * t) {
        uint8_t name[32];
        std::memcpy(name, *db.fTableNames + 32 * (t - 1), 32);
        if (name[0] > 31) name[0] = 31;
        AppendPText(out, name);
    }
    AppendText(out, reinterpret_cast<const uint8_t*>(kIndexBuildNameSeparator),
               sizeof kIndexBuildNameSeparator - 1);
    IndexDefinition field = definition;
    field.fKind = kFieldIndexDefinition;
    Handle d = nullptr;
    int16_t n = 0;
    if (ResolveIndexDefinition(db, field, nullptr, &d, &n) && d && n > 0) {
        uint8_t name[32];
        GetFieldName(d, n, name);
        AppendPText(out, name);
    }
}

// Empties index n, then inserts the keys of each record in number order. The index is taken and
// given back for each record, so that others can have it in between, while the record's lock is
// held from before the load until its keys are in. Each way out of the loop reaches the common
// end, which undoes the table's mark, the progress window and the build state.
IndexBuildResult BuildIndexByRecords(DataFileContext& db, const IndexDefinition& definition,
                                     int16_t n) {
    IStorageSelectionServices& selections = StorageSelectionServices();
    IStorageProgressServices& progress = StorageProgressServices();
    IStorageProcessServices& process = StorageProcessServices();
    IndexBuilderState& builder = db.fIndexBuilder;
    builder.fBuilding = definition;
    builder.fBuilding.fKind = kFieldIndexDefinition;
    builder.fCancelCurrent = false;
    ClearErrors();
    Handle fields = nullptr;
    int16_t field = 0;
    if (!ResolveIndexDefinition(db, definition, nullptr, &fields, &field) ||
        !BeginIndexAccess(db, n)) {
        builder.fBuilding.fKind = kIndexDefinitionBuilt;
        return IndexBuildResult::kFailed;
    }
    SetIndexBuildState(db, n, -1);
    EmptyCurrentIndex(db);
    EndIndexAccess(db);
    const int16_t t = definition.fTable;
    Handle table = TableDescriptorOf(db, t);
    Str255 title = {0};
    IndexBuildTitle(db, definition, title);
    progress.ProgressOpen(title);
    selections.SetTableBeingIndexed(t, true);
    TableDirectoryEntry entry;
    const int32_t slots = GetTableDirectoryEntry(db, t, &entry) ? entry.fRecordSlots : 0;
    IndexBuildResult result = IndexBuildResult::kBuilt;
    for (int32_t i = 0; i < slots; ++i) {
        process.YieldIfSliceUsed();
        progress.ProgressSetValue(i + 1, slots, false);
        if (progress.ProgressIsStopped() && selections.CurrentUserIsDesignerOrAdmin() &&
            !QuitAsked() && AskStopIndexing(db)) {
            result = IndexBuildResult::kStopped;
            break;
        }
        if (builder.fCancelCurrent) {
            result = IndexBuildResult::kStopped;
            break;
        }
        if (QuitAsked()) {
            result = IndexBuildResult::kQuit;
            break;
        }
        int32_t size = 0;
        // A slot without a record has no address and is passed over before any lock is asked for.
        if (GetRecordAddress(db, i, t, &size) <= 0) continue;
        const LockWait lock = TakeRecordLock(db, t, i, slots);
        if (lock != LockWait::kGranted) {
            result = lock == LockWait::kStopped ? IndexBuildResult::kStopped
                     : lock == LockWait::kQuit  ? IndexBuildResult::kQuit
                                                : IndexBuildResult::kFailed;
            break;
        }
        SetIndexBuildState(db, n, i);
        Handle buffer = nullptr;
        LoadRecord(db, table, &buffer, i, t, false);
        if (!buffer) {
            selections.ReleaseRecordLock(t, i);
            continue;
        }
        if (BeginIndexAccess(db, n)) {
            InsertRecordKeys(db, table, buffer, definition.fFirstField, 0, definition, i);
            // Read while the index is still held; the break waits until the lock and the buffer
            // have been given back below.
            const bool failed = gIndexProcessState.fReported != 0;
            EndIndexAccess(db);
            if (failed) result = IndexBuildResult::kFailed;
        }
        selections.ReleaseRecordLock(t, i);
        StorageAccessServices().DisposeRecordBuffer(table, buffer);
        if (result == IndexBuildResult::kFailed) break;
    }
    selections.SetTableBeingIndexed(t, false);
    progress.ProgressClose();
    SetIndexBuildState(db, 0, -1);
    builder.fBuilding.fKind = kIndexDefinitionBuilt;
    return result;
}

// Keeps index n from start to end, unlike the build by records, because LoadSortedKeys fills pages
// that the descriptor names only at the close. The sort hands over a block of keys that this
// method must free.
IndexBuildResult BuildIndexBySorting(DataFileContext& db, const IndexDefinition& definition,
                                     int16_t n, int16_t fill) {
    IStorageSelectionServices& selections = StorageSelectionServices();
    IStorageProgressServices& progress = StorageProgressServices();
    IndexBuilderState& builder = db.fIndexBuilder;
    builder.fBuilding = definition;
    builder.fBuilding.fKind = kFieldIndexDefinition;
    builder.fCancelCurrent = false;
    const int16_t t = definition.fTable;
    if (!BeginIndexAccess(db, n)) {
        builder.fBuilding.fKind = kIndexDefinitionBuilt;
        return IndexBuildResult::kFailed;
    }
    // The sort's window, then the load's, titled like the record-by-record build's.
    const uint8_t untitled[1] = {0};
    progress.ProgressOpen(untitled);
    SetIndexBuildState(db, n, -1);
    EmptyCurrentIndex(db);
    Str255 title = {0};
    IndexBuildTitle(db, definition, title);
    Handle keys = nullptr;
    bool heap = true;
    int32_t element = 0;
    IndexBuildResult result = IndexBuildResult::kFailed;
    if (IndexSortServices().SortTableByField(db, t, definition.fFirstField, &keys, &heap,
                                             &element) &&
        keys) {
        // A sort can end with keys although a stop, a cancel or a quit came meanwhile, so these
        // are looked at before the load starts.
        if (progress.ProgressIsStopped()) {
            result = IndexBuildResult::kStopped;
        } else if (builder.fCancelCurrent) {
            result = IndexBuildResult::kStopped;
        } else if (QuitAsked()) {
            result = IndexBuildResult::kQuit;
        } else if (element != int32_t(sizeof(IndexKeyRecord))) {
            result = IndexBuildResult::kFailed;
        } else {
            const int32_t bytes = heap ? GetHandleSize(keys) : CacheGetHandleSize(keys);
            const int32_t count = bytes / element;
            const int32_t f = SortedBuildFill(gIndexProcessState.fCapacity, fill);
            progress.ProgressOpen(title);
            selections.SetTableBeingIndexed(t, true);
            // The load works through a bare pointer into the block while it makes pages and
            // yields, so the block must not move until the load is over. The heap flag chooses the
            // calls that measure, lock and free it: a block of the cache must not go to the Memory
            // Manager's.
            if (heap)
                HLock(keys);
            else
                CacheHLock(keys);
            const bool loaded =
                LoadSortedKeys(db, reinterpret_cast<const IndexKeyRecord*>(*keys), count, f);
            if (heap)
                HUnlock(keys);
            else
                CacheHUnlock(keys);
            selections.SetTableBeingIndexed(t, false);
            progress.ProgressClose();
            if (loaded)
                result = IndexBuildResult::kBuilt;
            else if (gIndexProcessState.fReported)
                result = IndexBuildResult::kFailed;
            else
                result = QuitAsked() ? IndexBuildResult::kQuit : IndexBuildResult::kStopped;
        }
    } else if (progress.ProgressIsStopped()) {
        result = IndexBuildResult::kStopped;
    }
    // Freed whatever the result, also when the sort answered false but left a block.
    if (keys) {
        if (heap)
            DisposeHandle(keys);
        else
            CacheDisposeHandle(keys);
    }
    selections.ResizeTableSelection(db, t, 0);
    SetIndexBuildState(db, 0, -1);
    progress.ProgressClose();
    EndIndexAccess(db);
    builder.fBuilding.fKind = kIndexDefinitionBuilt;
    return result;
}

// --- the jobs ---

void ClearIndexFlags(Handle d, int16_t index) {
    // Takes the indexed mark off the fields that name this index, in the table and in its
    // subtables. The index number stays in the field; only the attribute goes. Each descriptor is
    // written at most once, after all its fields, and not at all if nothing in it changed.
    if (!d) return;
    bool changed = false;
    const int16_t count = DescriptorFieldCount(d);
    for (int16_t j = 1; j <= count; ++j) {
        const FieldType type = GetFieldType(d, j);
        if (type == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, j);
            // A subtable that names its own parent as its descriptor would recurse without end.
            if (sub && sub != d) ClearIndexFlags(sub, index);
            continue;
        }
        if (type == FieldType::kText || type == FieldType::kPicture || type == FieldType::kBlob)
            continue;
        const uint8_t attributes = FieldAttributes(d, j);
        if (FieldIndexNumber(d, j) == index && (attributes & kFieldIndexed)) {
            SetFieldAttributes(d, j, uint8_t(attributes & ~kFieldIndexed));
            changed = true;
        }
    }
    if (changed) WriteDescriptor(d, true);
}

namespace {

void ClearIndexFlagsEverywhere(DataFileContext& db, int16_t index) {
    for (int32_t t = 1; t <= TableListCount(db.fTableList); ++t)
        ClearIndexFlags(TableDescriptorOf(db, int16_t(t)), index);
}

// Frees index n's storage with its marks: the structure-changing flag around it. The storage
// is freed only once the cleared marks are on the disk: freed pages can be taken again at once,
// and a structure the disk still holds with the marks would name an index made of them. When the
// disk refuses the flush the failure is alerted and left in the engine error, and the index
// keeps its storage (space lost, nothing named twice); false then.
bool DeleteIndex(DataFileContext& db, int16_t n) {
    // placeholder
    IndexBuilderState& builder = db.fIndexBuilder;
    builder.fStructureChanging = true;
    ClearIndexFlagsEverywhere(db, n);
    const OSErr synced = FlushDatabaseVolumes(&db);
    if (synced == noErr) {
        // A read error only leaves pages unfreed: the index is deleted either way
        (void)DeleteIndexStorage(db, n);
    } else {
        StorageAlertServices().ErrorAlertOS(kAlertContextWrite, synced);
        SetEngineError(synced);
    }
    builder.fStructureChanging = false;
    builder.fStructureChanged = true;
    return synced == noErr;
}

} // namespace

void DropMatchingIndexes(DataFileContext& db, const IndexJob& job) {
    // Compares table, first field, depth and path, and goes on after a match, so that several
    // indexes of the same definition all get their turn. Deleted descriptors are still in the list
    // and are told by their key type.
    const int32_t count = IndexDescriptorCount(db.fIndexDescriptors);
    for (int32_t i = 1; i <= count; ++i) {
        const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        if (!d || d->fKeyType == kDeletedIndexKeyType) continue;
        IndexDefinition definition = MakeIndexDefinition(d->fTable, d->fFirstField);
        definition.fDepth = d->fDepth;
        for (int32_t k = 0; k < kIndexDefinitionPathLength; ++k)
            definition.fPath[k] = d->fPath[k];
        if (SameIndexDefinition(definition, job.fDefinition)) DeleteIndex(db, int16_t(i));
    }
}

void RunCreateIndexJob(DataFileContext& db, const IndexJob& job) {
    IndexBuilderState& builder = db.fIndexBuilder;
    IndexDefinition definition = job.fDefinition;
    definition.fKind = kFieldIndexDefinition;
    Handle d = nullptr;
    int16_t field = 0;
    // A field that can no longer be found ends the job with nothing changed.
    if (!ResolveIndexDefinition(db, definition, nullptr, &d, &field)) return;
    const FieldType type = GetFieldType(d, field);
    // After the user stops all indexing, the create jobs still queued come through here: each
    // loses its marks and is not built, so the field does not wait for an index.
    if (builder.fStopAll || !IsKeyedFieldType(type)) {
        SetFieldIndexNumber(d, field, -1);
        SetFieldAttributes(
            d, field,
            uint8_t(FieldAttributes(d, field) & ~(kFieldIndexed | kFieldIndexBeingBuilt)));
        WriteDescriptor(d, true);
        return;
    }
    builder.fStructureChanging = true;
    const int16_t n = CreateIndexDescriptor(db, uint8_t(type), definition);
    IndexBuildResult result = IndexBuildResult::kFailed;
    if (n > 0) {
        SetFieldIndexNumber(d, field, n);
        SetFieldAttributes(
            d, field, uint8_t(FieldAttributes(d, field) | kFieldIndexed | kFieldIndexBeingBuilt));
        // Both marks are written before the build begins. They are what a quit leaves behind for
        // the job to be queued again from.
        WriteDescriptor(d, false);
        // The sort takes one field of the table itself, so a path through subtables is built from
        // the records, as is a table without records.
        const bool sorted =
            job.fSortedAllowed != 0 && StorageProcessServices().SortedIndexBuildsAllowed() &&
            StorageSelectionServices().CountTableRecords(db, definition.fTable) > 0 &&
            definition.fDepth == 0;
        if (sorted) {
            result = BuildIndexBySorting(db, definition, n, job.fFill);
            if (result == IndexBuildResult::kFailed && gLastError != kErrNoSpace) {
                // The errors of the sorted attempt are cleared, and the second build empties the
                // same descriptor again before it inserts.
                ClearErrors();
                result = BuildIndexByRecords(db, definition, n);
            }
        } else {
            result = BuildIndexByRecords(db, definition, n);
        }
    }
    // However the build ended, the field gives up its index number, and the descriptor is written
    // before the storage is freed, so that it does not name pages already given back. The
    // attributes differ: a quit leaves them set, a stop or a failure takes both off.
    if (result != IndexBuildResult::kBuilt) {
        SetFieldIndexNumber(d, field, -1);
        if (result == IndexBuildResult::kQuit) {
            // Queued again from its marks at the next start. The storage is freed whole: the
            // quit request waits until it is.
            WriteDescriptor(d, true);
            IStorageProcessServices& process = StorageProcessServices();
            const int32_t quit = process.SuspendQuitRequest();
            if (n > 0)
                // A read error only leaves pages unfreed: the index is deleted either way
                (void)DeleteIndexStorage(db, n);
            process.RestoreQuitRequest(quit);
        } else {
            SetFieldAttributes(
                d, field,
                uint8_t(FieldAttributes(d, field) & ~(kFieldIndexed | kFieldIndexBeingBuilt)));
            WriteDescriptor(d, true);
            if (n > 0)
                // A read error only leaves pages unfreed: the index is deleted either way
                (void)DeleteIndexStorage(db, n);
        }
    } else {
        SetFieldAttributes(d, field, uint8_t(FieldAttributes(d, field) & ~kFieldIndexBeingBuilt));
        WriteDescriptor(d, false);
        // The built pages leave the cache once the disk has them; a flush it refused is shown,
        // and the pages stay marked for the next flush.
        const OSErr flushed = FlushDatabaseCache(db, true);
        if (flushed == noErr)
            PurgeIndexFully(db, n);
        else
            StorageAlertServices().ErrorAlertDatabase(kAlertContextWrite, flushed,
                                                      definition.fTable, -1);
    }
    ClearErrors();
    builder.fStructureChanging = false;
    builder.fStructureChanged = true;
}

void RunDeleteIndexJob(DataFileContext& db, const IndexJob& job) {
    const int16_t n = job.fIndex;
    const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, n);
    if (!d || d->fKeyType == kDeletedIndexKeyType) return;
    IStorageProcessServices& process = StorageProcessServices();
    // DeleteIndex lowers this flag at its end; raising it here covers the wait for the index as
    // well.
    db.fIndexBuilder.fStructureChanging = true;
    // Waits for the index like BeginIndexAccess, then keeps it.
    while (GetIndexDescriptor(db.fIndexDescriptors, n)->fUse > kIndexUseFree)
        if (!process.YieldNow()) break;
    // Asked for again after the wait: other processes ran meanwhile, and a pointer from before
    // need not still be good.
    IndexDescriptor* held = GetIndexDescriptor(db.fIndexDescriptors, n);
    const uint8_t use = held->fUse;
    held->fUse = kIndexInUse;
    // An index that keeps its storage is given back as it was taken.
    if (!DeleteIndex(db, n)) GetIndexDescriptor(db.fIndexDescriptors, n)->fUse = use;
}

void RunIndexJobs(DataFileContext& db) {
    IStorageProcessServices& process = StorageProcessServices();
    IndexBuilderState& builder = db.fIndexBuilder;
    builder.fStopAll = false;
    for (int i = 0; i < 4; ++i)
        process.YieldNow();
    // A quit ends the loop between jobs and leaves the rest queued. fStopAll does not end it, so
    // the create jobs that follow can clear their marks.
    while (IndexJobCount(db) > 0 && !QuitAsked()) {
        if (builder.fPaused) {
            process.DelayCurrentProcess(kPausedBuilderTicks);
            if (!process.YieldNow()) break;
            continue;
        }
        IndexJob* head = GetIndexJobForChange(db, 1);
        const uint8_t state = IndexJobState(*head);
        // A job already marked as running is started again from the beginning, like a queued one.
        // The state sits in the high byte of fCode, and the low byte becomes 0.
        if (state == kIndexJobCreateQueued || state == kIndexJobCreateRunning) {
            head->fCode = int16_t(kIndexJobCreateRunning << 8);
            // Worked on as a copy, since the queue can change while the job lets other processes
            // run.
            const IndexJob job = *head;
            DropMatchingIndexes(db, job);
            RunCreateIndexJob(db, job);
        } else if (state == kIndexJobDeleteQueued || state == kIndexJobDeleteRunning) {
            head->fCode = int16_t(kIndexJobDeleteRunning << 8);
            const IndexJob job = *head;
            RunDeleteIndexJob(db, job);
        }
        // The job leaves the queue only after it has run, so new jobs must be queued behind it:
        // whatever is first now is removed. A job in any other state is dropped without work.
        RemoveHeadIndexJob(db);
    }
    StorageStructureServices().UpdateResourceFile(nullptr);
    if (builder.fStopAll) DisposeIndexJobs(db);
    // Zero tells CacheProcessStartIndexBuilder that no builder runs and that it may start one.
    builder.fProcess = 0;
    builder.fStopAll = false;
}

void IndexBuilderMain() {
    // The start and the end are both reported even when no data file is open.
    StorageProcessServices().IndexBuilderStarted();
    if (DataFileContext* db = GetOpenDataFile()) RunIndexJobs(*db);
    StorageProcessServices().EndIndexBuilder();
}

void CacheProcessStartIndexBuilder(DataFileContext* db) {
    if (!db) return;
    IStorageProcessServices& process = StorageProcessServices();
    // A reference, so the assignments below change the builder's state itself. The number of a
    // process that has died is reset to 0, or it would keep a new builder from starting.
    int16_t& number = db->fIndexBuilder.fProcess;
    if (number != 0 && !process.ProcessAlive(number)) number = 0;
    if (number != 0 || process.ApplicationShuttingDown() || !process.DatabaseOpen() ||
        db->fUnusable || IndexJobCount(*db) == 0)
        return;
    number = process.StartIndexBuilder();
}
