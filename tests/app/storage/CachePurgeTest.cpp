// The cache purge over record images: the protected images as rows, least used first, emptied
// nodes going with their images unless the flush walks them, the ageing of the use bytes, and a
// small cache that keeps taking images while every modified one stays.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ByValue.h"
#include "CacheRegion.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/cache/CachePurge.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"

namespace {

class CachePurge : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        gLastError = 0;
        ASSERT_TRUE(region->Ok());
        db.fTableList = NewTableList(3);
        SetOpenDataFile(&db);
    }
    void TearDown() override {
        gFlushBlockBeingWritten = nullptr;
        SetOpenDataFile(nullptr);
        for (int16_t t = 1; t <= 3; ++t) {
            ImageCacheRuleBreak broken;
            EXPECT_TRUE(CheckRecordImageCache(db, t, &broken)) << broken.fRule << broken.fWhere;
        }
        DisposeRecordImageCaches(db);
        DisposeHandle(db.fTableList);
        CacheZoneRuleBreak broken;
        EXPECT_TRUE(CheckCacheZone(&broken)) << broken.fRule << broken.fWhere;
        ResetDefaultStorageLocks();
    }
    // A cached image of record n of table t with that use byte and flag byte.
    Handle Cache(int32_t n, int16_t t, uint8_t use, uint8_t flags = 0, int32_t bytes = 8) {
        Handle h = CacheNewHandle(kCachedImagePrefixSize + bytes, kCacheKindRecordImage);
        if (!h) return nullptr;
        std::memset(*h, 0, kCachedImagePrefixSize + bytes);
        if (!CacheRecordImage(db, n, t, h)) {
            CacheDisposeHandle(h);
            return nullptr;
        }
        (*h)[0] = char(flags);
        (*h)[1] = char(use);
        return h;
    }
    Handle Cached(int32_t n, int16_t t) {
        // Looked up without counting a use: the use byte is put back.
        Handle h = FindCachedRecordImage(db, n, t);
        if (h) --(*h)[1];
        return h;
    }

    std::unique_ptr<kzstoragetest::CacheRegion> region =
        std::make_unique<kzstoragetest::CacheRegion>(4 << 20);
    DataFileContext db;
};

TEST_F(CachePurge, ProtectedImagesStayAndTheOthersGo) {
    enum class Hold { kNone, kModified, kBeingSaved, kLocked, kBeingWritten, kTreeInWork };
    const struct {
        Hold hold;
        bool stays;
    } rows[] = {
        {Hold::kNone, false},  {Hold::kModified, true},     {Hold::kBeingSaved, true},
        {Hold::kLocked, true}, {Hold::kBeingWritten, true}, {Hold::kTreeInWork, true},
    };
    for (const auto& r : rows) {
        const auto label = static_cast<int>(r.hold);
        const uint8_t flags = r.hold == Hold::kModified     ? kCachedImageModified
                              : r.hold == Hold::kBeingSaved ? kCachedImageBeingSaved
                                                            : 0;
        Handle h = Cache(5, 2, 1, flags);
        ASSERT_NE(h, nullptr);
        if (r.hold == Hold::kLocked) CacheHLock(h);
        if (r.hold == Hold::kBeingWritten) gFlushBlockBeingWritten = h;
        if (r.hold == Hold::kTreeInWork) db.fImageTreeInWork = 2;
        const int32_t freed = PurgeCache(1 << 30);
        db.fImageTreeInWork = 0;
        gFlushBlockBeingWritten = nullptr;
        EXPECT_EQ(Cached(5, 2) == h, r.stays) << label;
        EXPECT_EQ(freed > 0, !r.stays) << label;
        if (r.stays) {
            CacheHUnlock(h);
            UncacheRecordImage(db, 5, 2);
        }
        EXPECT_EQ(kztest::ByValue(GetTableEntry(db.fTableList, 2)->fImageCacheRoot), 0u) << label;
    }
}

TEST_F(CachePurge, TheLeastUsedGoFirstAndTheUseBytesAgeAfterwards) {
    int32_t fourImages = 0;
    for (int32_t n = 0; n < 4; ++n)
        fourImages += CacheBlockFootprint(Cache(n, 1, uint8_t(n + 1)));
    Handle fifth = Cache(4, 1, 5);
    Handle busy = Cache(300, 3, 10, kCachedImageModified);
    const uint32_t generation = PurgeGeneration();
    // Pass 4 frees the fourth image and satisfies the purge.
    EXPECT_EQ(PurgeCache(fourImages), fourImages);
    EXPECT_EQ(PurgeGeneration(), generation + 1);
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(Cached(n, 1), nullptr) << n;
    ASSERT_EQ(Cached(4, 1), fifth);
    EXPECT_EQ((*fifth)[1], 4);
    EXPECT_EQ((*busy)[1], 9) << "modified images age too";
    (*busy)[0] = 0;
}

// The whole-cache purge throws away every unchanged image, however much used, in one purge;
// a modified one stays.
TEST_F(CachePurge, TheWholeCachePurgeLeavesOnlyWhatMayNotGo) {
    int32_t footprints = 0;
    for (int32_t n = 0; n < 50; ++n)
        footprints += CacheBlockFootprint(Cache(n, 1, uint8_t(1 + n * 5)));
    Handle busy = Cache(300, 3, 10, kCachedImageModified);
    const uint32_t generation = PurgeGeneration();
    EXPECT_GE(PurgeDatabaseCache(), footprints);
    EXPECT_EQ(PurgeGeneration(), generation + 1);
    for (int32_t n = 0; n < 50; ++n)
        EXPECT_EQ(Cached(n, 1), nullptr) << n;
    EXPECT_EQ(Cached(300, 3), busy);
    (*busy)[0] = 0;
}

TEST_F(CachePurge, EmptiedNodesGoWithTheirImages) {
    int32_t all = 0;
    for (int32_t n : {0, 1, 70000})
        all += CacheBlockFootprint(Cache(n, 1, 3));
    // A root, two level-2 nodes and two leaves.
    Handle probe = CacheNewHandle(kImageCacheNodeSize, kCacheKindRecordImageNode);
    const int32_t node = CacheBlockFootprint(probe);
    CacheDisposeHandle(probe);
    all += 5 * node;
    EXPECT_EQ(PurgeCache(1 << 30), all);
    EXPECT_EQ(kztest::ByValue(GetTableEntry(db.fTableList, 1)->fImageCacheRoot), 0u);
}

TEST_F(CachePurge, NodesTheFlushWalksStay) {
    Cache(3, 1, 1);
    Cache(70000, 1, 1);
    IStorageProcessServices& process = StorageProcessServices();
    process.WaitAndSetLockBit(StorageLockArray::kFlushTables, 1);
    process.WaitAndSetLockBit(StorageLockArray::kFlushDirectories, 0);
    process.WaitAndSetLockBit(StorageLockArray::kFlushPageGroups, 0);
    PurgeCache(1 << 30);
    EXPECT_EQ(Cached(3, 1), nullptr);
    EXPECT_EQ(Cached(70000, 1), nullptr);
    // The walked path stays whole; the root stays while its table is walked.
    ASSERT_NE(kztest::ByValue(GetTableEntry(db.fTableList, 1)->fImageCacheRoot), 0u);
    process.ClearLockBit(StorageLockArray::kFlushTables, 1);
    process.ClearLockBit(StorageLockArray::kFlushDirectories, 0);
    process.ClearLockBit(StorageLockArray::kFlushPageGroups, 0);
    EXPECT_GT(PurgeCache(1 << 30), 0);
    EXPECT_EQ(kztest::ByValue(GetTableEntry(db.fTableList, 1)->fImageCacheRoot), 0u);
}

TEST_F(CachePurge, WithEveryImageModifiedNothingIsFreed) {
    for (int32_t n = 0; n < 50; ++n)
        Cache(n, 2, 1, kCachedImageModified);
    EXPECT_EQ(PurgeCache(1 << 30), 0);
    for (int32_t n = 0; n < 50; ++n)
        (*Cached(n, 2))[0] = 0;
}

TEST_F(CachePurge, ASmallCacheKeepsTakingImagesAndKeepsEveryModifiedOne) {
    DisposeRecordImageCaches(db);
    region.reset();
    region = std::make_unique<kzstoragetest::CacheRegion>(256 * 1024);
    ASSERT_TRUE(region->Ok());
    // Every tenth image is modified (table 1); the clean ones alternate between tables 2 and 3
    // by leaf, so that while one table's tree grows the other's images can make room.
    const auto tableOf = [](int32_t n) -> int16_t {
        return n % 10 == 0 ? 1 : int16_t(2 + (n / 256) % 2);
    };
    // Far more than the cache holds: the clean images make room for the new ones.
    for (int32_t n = 0; n < 1500; ++n)
        ASSERT_NE(Cache(n, tableOf(n), 1, n % 10 == 0 ? kCachedImageModified : 0, 1000), nullptr)
            << n;
    int32_t kept = 0;
    for (int32_t n = 0; n < 1500; ++n) {
        Handle h = Cached(n, tableOf(n));
        if (n % 10 == 0) {
            ASSERT_NE(h, nullptr) << n;
            (*h)[0] = 0;
        }
        if (h) ++kept;
    }
    EXPECT_LT(kept, 1500);
}

TEST_F(CachePurge, APurgeWhileAnIndexPageIsRegisteredLeavesThatIndexsTreeAlone) {
    db.fIndexDescriptors = NewHandleClear(kIndexDescriptorSize);
    const auto page = [] {
        Handle h = CacheNewHandle(kIndexPageHeaderSize + 64, kCacheKindIndexPage);
        std::memset(*h, 0, kIndexPageHeaderSize + 64);
        // Held while the cache fills.
        IndexPageHead(h)->fUseCount = 1;
        return h;
    };
    Handle first = page();
    Handle second = page();
    ASSERT_TRUE(RegisterIndexPage(db, 0, 1, first));
    // The cache fills with blocks the purge cannot free.
    std::vector<Handle> fillers;
    while (CacheFreeBytes() > 1024) {
        Handle h = CacheNewHandle(512, kCacheKindWork);
        fillers.push_back(h);
        if (CacheGetBlockKind(h) != kCacheKindWork) break;
    }
    IndexPageHead(first)->fUseCount = 0;
    IndexPageHead(second)->fUseCount = 0;
    // Page 512 needs a new node: its allocation purges, which must not free the nodes that the
    // registration holds (nor the clean page 0 under them).
    EXPECT_TRUE(RegisterIndexPage(db, 512, 1, second));
    EXPECT_EQ(FindCachedIndexPage(db, 0, 1, false), first);
    EXPECT_EQ(FindCachedIndexPage(db, 512, 1, false), second);
    EXPECT_EQ(db.fIndexPageTableInWork, 0);
    for (Handle h : fillers)
        CacheDisposeHandle(h);
    ForgetIndexPage(db, 0, 1);
    ForgetIndexPage(db, 512, 1);
    CacheDisposeHandle(db.fIndexPageTables);
    db.fIndexPageTables = nullptr;
    DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = nullptr;
}

// Loaded allocation-bitmap pages of a data file of one segment, written out and clean.
class CachePurgeOfBitmaps : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        region = std::make_unique<kzstoragetest::CacheRegion>(4 << 20);
        ASSERT_TRUE(region->Ok());
        paths = kzstoragetest::DataFilePaths(folder.Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        taken = AllocateDataSpace(open.db, 256, 0, 0);
        ASSERT_GT(taken, 0);
        ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
        SetOpenDataFile(&open.db);
    }
    void TearDown() override {
        BitmapRuleBreak broken;
        EXPECT_TRUE(CheckSegmentBitmaps(open.db, 1, &broken)) << broken.fRule << broken.fWhere;
        SetOpenDataFile(nullptr);
        open.Close();
        region.reset();
        DisposeSwapTemplates();
        ResetDefaultStorageLocks();
    }
    Handle Page0() {
        Handle pages = open.db.fSegments[0].fLoadedPages;
        return pages ? FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[0]) : nullptr;
    }

    kztest::TempFolder folder{"purge"};
    std::unique_ptr<kzstoragetest::CacheRegion> region;
    kzstoragetest::OpenSegments open;
    std::vector<std::string> paths;
    DataAddress taken = 0;
};

TEST_F(CachePurgeOfBitmaps, ACleanPageGoesAndIsReadAgainWhenNeeded) {
    Handle page = Page0();
    ASSERT_NE(page, nullptr);
    // The page, then the emptied page list and the unchanged table of page addresses.
    const DataSegment& s = open.db.fSegments[0];
    ASSERT_FALSE(s.fBitmapPageTableChanged);
    const int32_t footprint = CacheBlockFootprint(page) + CacheBlockFootprint(s.fLoadedPages) +
                              CacheBlockFootprint(s.fBitmapPageTable);
    EXPECT_EQ(PurgeCache(1 << 30), footprint);
    EXPECT_EQ(s.fLoadedPages, nullptr);
    EXPECT_EQ(s.fBitmapPageTable, nullptr);
    // The allocator reads the page again: the space taken before stays taken.
    const DataAddress next = AllocateDataSpace(open.db, 256, 0, 0);
    ASSERT_GT(next, 0);
    EXPECT_NE(next, taken);
    EXPECT_NE(Page0(), nullptr);
}

TEST_F(CachePurgeOfBitmaps, AChangedTableOfPageAddressesKeepsItsPageList) {
    DataSegment& s = open.db.fSegments[0];
    s.fBitmapPageTableChanged = true;
    Handle list = s.fLoadedPages;
    Handle table = s.fBitmapPageTable;
    const int32_t page = CacheBlockFootprint(Page0());
    EXPECT_EQ(PurgeCache(1 << 30), page);
    // The flush finds the changed table through the list.
    EXPECT_EQ(s.fLoadedPages, list);
    EXPECT_EQ(s.fBitmapPageTable, table);
    s.fBitmapPageTableChanged = false;
}

TEST_F(CachePurgeOfBitmaps, AModifiedPageOrASegmentInUseKeepsItsPages) {
    const struct {
        bool modified, segmentHeld, locked;
    } rows[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& r : rows) {
        Handle page = Page0();
        ASSERT_NE(page, nullptr);
        if (r.modified) (*page)[kBitmapPageSize] |= char(kBitmapPageModified);
        if (r.segmentHeld) TakeStorageLock(StorageLockArray::kSegment, 1);
        if (r.locked) CacheHLock(page);
        EXPECT_EQ(PurgeCache(1 << 30), 0);
        EXPECT_EQ(Page0(), page);
        if (r.modified) (*page)[kBitmapPageSize] &= char(~kBitmapPageModified);
        if (r.segmentHeld) ReleaseStorageLock(StorageLockArray::kSegment, 1);
        if (r.locked) CacheHUnlock(page);
    }
}

} // namespace
