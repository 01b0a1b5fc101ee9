// The cache purge over a real data file with a table and an index, in a 256 KB cache: clean
// index pages, address pages and directories go and are read again; every changed item, page
// in use and protected handle stays (rows); the purge asks the cache process for a flush when
// clean items do not suffice, and a purge inside a purge answers 0.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ByValue.h"
#include "IndexFixture.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/cache/CachePurge.h"
#include "toolbox/core/Ref32.h"

using kzstoragetest::IndexSpec;

namespace {

// Enough keys for a tree whose pages, directory and address pages can be watched in the cache;
// only every thousandth of the slots gets an address, five in all.
constexpr int32_t kKeys = 3000;
constexpr int32_t kSlots = 5000;

// A cache process that flushes at once when the purge yields to it; it can be paused. The
// purge's own nested call is made from inside the yield.
class FlushingCacheProcess final : public IStorageProcessServices {
public:
    bool CacheProcessExists() override { return true; }
    bool CacheProcessPaused() override { return paused; }
    // Runs inside the purge that yielded. The nested purge comes first, while the outer one is
    // still under way, and only then is the file flushed; the flag is set by hand because the
    // flush has already ended when this returns. The data file pointer must be set before.
    bool YieldNow() override {
        ++yields;
        nested = PurgeCache(1 << 30);
        (void)FlushDatabaseCache(*db, true);
        GetCacheFlushState().fFlushFinished = true;
        return true;
    }
    DataFileContext* db = nullptr;
    bool paused = false;
    int32_t yields = 0;
    // Starts at -1, so a 0 found later proves that the nested call was really made.
    int32_t nested = -1;
};

class CachePurgeOfTables : public kzstoragetest::IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        ResetCacheFlushState();
        // Destroys the old region before the new one is built; assigning alone would construct the
        // new one while the old still existed.
        region.reset();
        region = std::make_unique<kzstoragetest::CacheRegion>(256 * 1024);
        ASSERT_TRUE(region->Ok());
        Make({IndexSpec{}});
        SetSlots(kSlots);
        SetOpenDataFile(&open.db);
        ASSERT_TRUE(Begin(1));
        // 7919 and 3000 have no common factor, so each key from 0 to 2999 comes exactly once but
        // out of order: 0, 1919, 838 and so on. Inserting them this way reaches pages all over the
        // tree.
        for (int32_t k = 0; k < kKeys; ++k)
            IndexInsertKey(open.db, kzstoragetest::LongKey((k * 7919) % kKeys), (k * 7919) % kKeys);
        End();
        for (int32_t n = 0; n < kSlots; n += 1000)
            SetRecordAddress(open.db, n, 1, Address(n), 64);
        ASSERT_EQ(gLastError, noErr);
    }
    // The services go first because they may point to an object local to a test that ended early.
    void TearDown() override {
        SetStorageProcessServices(nullptr);
        SetOpenDataFile(nullptr);
        ResetCacheFlushState();
        IndexFixture::TearDown();
    }
    // A different multiple of 64 for each record that is set: record 2000 gives 64 * 102 = 6528. A
    // mixed-up address therefore shows in the comparison.
    static DataAddress Address(int32_t n) { return 64 * (n / 1000 + 100); }
    void SetSlots(int32_t slots) { kzstoragetest::SetRecordSlots(open.db, 1, slots); }
    TableEntry* Table() { return GetTableEntry(open.db.fTableList, 1); }
    // The callback takes a plain function and a context pointer, so the vector travels through the
    // context. The handles are valid only until a purge frees their pages.
    std::vector<Handle> IndexPages() {
        std::vector<Handle> out;
        ForEachCachedIndexPage(
            open.db, 1,
            [](int32_t, Handle block, void* context) {
                static_cast<std::vector<Handle>*>(context)->push_back(block);
            },
            &out);
        return out;
    }
    // The table and its page list hold 32-bit references, which are turned back into handles here.
    // Gives null when the table has no page list in the cache, as after a full purge.
    Handle AddressPage(int32_t g) {
        Handle pages = FromRef32As<char*>(kztest::ByValue(Table()->fAddressPages));
        return pages ? FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[g]) : nullptr;
    }
    // The whole tree and the addresses read again, from the cache or the file.
    void ExpectEverythingReadable() {
        ASSERT_TRUE(Begin(1));
        EXPECT_EQ(Entries().size(), size_t(kKeys));
        End();
        for (int32_t n = 0; n < kSlots; n += 1000)
            EXPECT_EQ(GetRecordAddress(open.db, n, 1, nullptr), Address(n)) << n;
    }
};

TEST_F(CachePurgeOfTables, CleanPagesAndTablesGoAndAreReadAgain) {
    // Writing back first makes the items clean, and the reading that follows brings them into the
    // cache; without both steps the purge would have nothing it may free.
    ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
    ExpectEverythingReadable();
    ASSERT_FALSE(IndexPages().empty());
    ASSERT_NE(AddressPage(0), nullptr);
    const IndexDescriptor* d = Descriptor();
    ASSERT_NE(kztest::ByValue(d->fCachedDirectory), 0u);
    ASSERT_NE(kztest::ByValue(Table()->fAddressDirectory), 0u);
    const bool changedBefore = open.db.fDataChanged;
    // A gigabyte is far more than the 256 KB cache holds, so the purge cannot stop early with its
    // goal met and has to try whatever it may free.
    EXPECT_GT(PurgeCache(1 << 30), 0);
    EXPECT_TRUE(IndexPages().empty());
    EXPECT_EQ(open.db.fIndexPageTables, nullptr);
    EXPECT_EQ(kztest::ByValue(d->fCachedPages), 0u);
    EXPECT_EQ(kztest::ByValue(d->fCachedDirectory), 0u);
    EXPECT_EQ(kztest::ByValue(Table()->fAddressPages), 0u);
    EXPECT_EQ(kztest::ByValue(Table()->fAddressDirectory), 0u);
    EXPECT_EQ(open.db.fDataChanged, changedBefore) << "a purge changes nothing of the file";
    ExpectEverythingReadable();
    EXPECT_FALSE(IndexPages().empty());
}

TEST_F(CachePurgeOfTables, ChangedPagesInUsePagesAndProtectedHandlesStay) {
    ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
    ExpectEverythingReadable();
    enum class Hold { kNone, kChanged, kFlushPending, kInUse, kLocked, kBeingWritten, kTreeInWork };
    const Hold rows[] = {Hold::kNone,   Hold::kChanged,      Hold::kFlushPending, Hold::kInUse,
                         Hold::kLocked, Hold::kBeingWritten, Hold::kTreeInWork};
    // Each row sets one single hold on the root page, purges, and looks whether the page stayed.
    // Then the hold is taken away and a second purge has to free it, which shows that nothing else
    // had kept it.
    for (Hold hold : rows) {
        const int label = static_cast<int>(hold);
        ASSERT_TRUE(Begin(1));
        // Walks the tree to bring its pages back, since the row before ended with none in the
        // cache.
        Entries();
        End();
        const int32_t root = Descriptor()->fRoot;
        Handle page = FindCachedIndexPage(open.db, root, 1, false);
        ASSERT_NE(page, nullptr) << label;
        IndexPageHeader* h = IndexPageHead(page);
        if (hold == Hold::kChanged) h->fChanged = 1;
        if (hold == Hold::kFlushPending) h->fFlushPending = 1;
        if (hold == Hold::kInUse) h->fUseCount = 1;
        if (hold == Hold::kLocked) CacheHLock(page);
        if (hold == Hold::kBeingWritten) gFlushBlockBeingWritten = page;
        if (hold == Hold::kTreeInWork) open.db.fIndexPageTableInWork = 1;
        PurgeCache(1 << 30);
        const bool stays = hold != Hold::kNone;
        EXPECT_EQ(FindCachedIndexPage(open.db, root, 1, false) == page, stays) << label;
        // Only a page that stayed may be touched through h; in the row without a hold its memory
        // has been freed.
        if (stays) {
            h->fChanged = 0;
            h->fFlushPending = 0;
            h->fUseCount = 0;
            CacheHUnlock(page);
            gFlushBlockBeingWritten = nullptr;
            open.db.fIndexPageTableInWork = 0;
            EXPECT_GT(PurgeCache(1 << 30), 0) << label;
        }
        EXPECT_TRUE(IndexPages().empty()) << label;
    }
}

TEST_F(CachePurgeOfTables, ChangedAddressPagesAndTablesInWorkStay) {
    ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
    enum class Hold { kNone, kDirty, kTableInWork, kAddressBit, kLocked, kDirectoryChanged };
    const Hold rows[] = {Hold::kNone,       Hold::kDirty,  Hold::kTableInWork,
                         Hold::kAddressBit, Hold::kLocked, Hold::kDirectoryChanged};
    for (Hold hold : rows) {
        const int label = static_cast<int>(hold);
        ExpectEverythingReadable();
        Handle page = AddressPage(0);
        ASSERT_NE(page, nullptr) << label;
        const uint32_t directory = kztest::ByValue(Table()->fAddressDirectory);
        // A first word other than 0 marks an address page as changed, and the row sets it back to
        // 0 afterwards.
        if (hold == Hold::kDirty) reinterpret_cast<uint32_t*>(*page)[0] = 1;
        if (hold == Hold::kTableInWork) open.db.fTableInWork = 1;
        if (hold == Hold::kAddressBit) TakeStorageLock(StorageLockArray::kRecordAddress, 1);
        if (hold == Hold::kLocked) CacheHLock(page);
        if (hold == Hold::kDirectoryChanged) Table()->fDirectoryChanged = 1;
        PurgeCache(1 << 30);
        // The holds differ in reach: a changed or locked page keeps only itself, a changed
        // directory keeps only the directory, while a table in work or a taken address lock keeps
        // both.
        const bool pageStays = hold != Hold::kNone && hold != Hold::kDirectoryChanged;
        const bool directoryStays = hold == Hold::kTableInWork || hold == Hold::kAddressBit ||
                                    hold == Hold::kDirectoryChanged;
        EXPECT_EQ(AddressPage(0) == page, pageStays) << label;
        EXPECT_EQ(kztest::ByValue(Table()->fAddressDirectory) == directory, directoryStays)
            << label;
        if (pageStays) {
            if (hold == Hold::kDirty) reinterpret_cast<uint32_t*>(*page)[0] = 0;
            if (hold == Hold::kAddressBit) ReleaseStorageLock(StorageLockArray::kRecordAddress, 1);
            if (hold == Hold::kLocked) CacheHUnlock(page);
            open.db.fTableInWork = 0;
        }
        // Cleared outside the branch above, because in the row with the changed directory the page
        // itself is gone and that branch is skipped.
        Table()->fDirectoryChanged = 0;
        PurgeCache(1 << 30);
        EXPECT_EQ(kztest::ByValue(Table()->fAddressPages), 0u) << label;
        EXPECT_EQ(kztest::ByValue(Table()->fAddressDirectory), 0u) << label;
    }
    ExpectEverythingReadable();
}

TEST_F(CachePurgeOfTables, ChangedItemsGoOnlyAfterTheCacheProcessFlushedThem) {
    FlushingCacheProcess process;
    process.db = &open.db;
    SetStorageProcessServices(&process);
    ASSERT_TRUE(open.db.fDataChanged);
    // Paused, the cache process cannot flush: the purge does not wait and frees no changed page.
    process.paused = true;
    // Nothing has been written since the fixture inserted the keys, so the cached pages are
    // changed ones and their number must not fall while the process is paused.
    const size_t pages = IndexPages().size();
    PurgeCache(1 << 30);
    EXPECT_EQ(process.yields, 0);
    EXPECT_EQ(IndexPages().size(), pages);
    // Running, it flushes: the pages are written, then freed, and read again from the file.
    process.paused = false;
    EXPECT_GT(PurgeCache(1 << 30), 0);
    EXPECT_GE(process.yields, 1);
    EXPECT_EQ(process.nested, 0) << "a purge called while one runs answers 0";
    EXPECT_TRUE(IndexPages().empty());
    // Takes the process out before the last reading, so the entries have to come back without its
    // help.
    SetStorageProcessServices(nullptr);
    ExpectEverythingReadable();
}

TEST_F(CachePurgeOfTables, PurgingAnIndexFullyDropsItsCleanPagesAndTablesOnly) {
    ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
    ExpectEverythingReadable();
    Handle pending = IndexPages().front();
    // One page with a pending flush has to survive, while the other pages of the index and its
    // directory go.
    IndexPageHead(pending)->fFlushPending = 1;
    PurgeIndexFully(open.db, 1);
    EXPECT_EQ(IndexPages(), std::vector<Handle>{pending});
    EXPECT_EQ(kztest::ByValue(Descriptor()->fCachedDirectory), 0u);
    EXPECT_NE(kztest::ByValue(Table()->fAddressPages), 0u) << "the table's address pages stay";
    // The table was made with a single index, so 2 and 0 name none; both calls have to return
    // without doing harm, as the reading at the end confirms.
    PurgeIndexFully(open.db, 2);
    PurgeIndexFully(open.db, 0);
    IndexPageHead(pending)->fFlushPending = 0;
    ExpectEverythingReadable();
}

} // namespace
