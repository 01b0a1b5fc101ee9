#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CacheRegion.h"
#include "FailEachStep.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::CacheRegion;
using kzstoragetest::OpenSegments;

namespace {

constexpr int32_t kEnd1 = 18048; // a new one-segment file
constexpr int32_t kEnd2 = 18432; // segment 1 of a new two- or three-segment file
constexpr int32_t kBlocksPerPage = 4096;

// --- services the tests install ---

struct RecordedAlert {
    int16_t context;
    OSErr err;
};

class RecordingAlerts final : public IStorageAlertServices {
public:
    void ErrorAlertOS(int16_t context, OSErr err) override {
        alerts.push_back(RecordedAlert{context, err});
        SetEngineError(err);
    }
    std::vector<RecordedAlert> alerts;
};

class TransactionProcess final : public IStorageProcessServices {
public:
    bool TransactionOpen() override { return open; }
    bool CommittingTransaction() override { return committing; }
    bool open = false;
    bool committing = false;
};

class FileServices final : public IStorageFileServices {
public:
    uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt) override {
        return type == kPrefSegmentGrow && id == kPrefSegmentGrowId ? grow : dflt;
    }
    OSErr GetVolumeFreeBytes(int16_t, int32_t* bytes) override {
        *bytes = free;
        return freeKnown ? OSErr(noErr) : OSErr(nsvErr);
    }
    bool AddDataSegment(DataFileContext&, int32_t, bool) override {
        ++addAsked;
        return false;
    }
    uint8_t grow = 0;
    int32_t free = 0;
    bool freeKnown = false;
    int addAsked = 0;
};

// --- a reference bitmap per segment ---

// The bits of each segment as the allocator must have them, in the bitmap pages' own form:
// bit b in byte b / 8, least significant first.
struct Model {
    std::vector<std::vector<uint8_t>> bits; // by segment index
    void Init(const DataFileContext& db) {
        bits.assign(size_t(DataSegmentCount(db)), {});
        // A new file's blocks are all in use up to each end.
        for (int32_t n = 1; n <= DataSegmentCount(db); ++n)
            Set(n, 0, db.fSegments[n - 1].fEnd / 128 - 1, true);
    }
    std::vector<uint8_t>& Of(int32_t segment) { return bits[size_t(segment - 1)]; }
    void Set(int32_t segment, int64_t first, int64_t last, bool on) {
        auto& bytes = Of(segment);
        if (bytes.size() * 8 <= size_t(last)) bytes.resize(size_t(last / 8 + 1), 0);
        for (int64_t b = first; b <= last; ++b) {
            const auto mask = uint8_t(1u << (b & 7));
            bytes[size_t(b >> 3)] =
                uint8_t(on ? bytes[size_t(b >> 3)] | mask : bytes[size_t(b >> 3)] & ~mask);
        }
    }
    bool Used(int32_t segment, int64_t b) {
        auto& bytes = Of(segment);
        return size_t(b >> 3) < bytes.size() && (bytes[size_t(b >> 3)] >> (b & 7)) & 1;
    }
    bool AnyUsed(int32_t segment, int64_t first, int64_t last) {
        for (int64_t b = first; b <= last; ++b)
            if (Used(segment, b)) return true;
        return false;
    }
    int64_t Blocks(int32_t segment) { return int64_t(Of(segment).size()) * 8; }
};

// Blocks of a range.
int64_t FirstBlock(DataAddress a) {
    return DataAddressOffset(a) >> 7;
}
int64_t LastBlock(DataAddress a, int32_t size) {
    return (int64_t{DataAddressOffset(a)} + (size <= 0 ? 1 : size) - 1) >> 7;
}

int32_t Pages(const DataSegment& s) {
    return s.fBitmapPageTable ? CacheGetHandleSize(s.fBitmapPageTable) / 4 : 0;
}
DataAddress TableEntry(const DataSegment& s, int32_t page) {
    return reinterpret_cast<int32_t*>(*s.fBitmapPageTable)[page];
}

::testing::AssertionResult BitmapsHold(const DataFileContext& db) {
    DataFileRuleBreak layout;
    if (!CheckDataFileLayout(db, &layout))
        return ::testing::AssertionFailure() << layout.fRule << ": " << layout.fWhere;
    return kzstoragetest::SpaceAndCacheHold(db);
}

// The loaded pages agree with the model, page by page.
::testing::AssertionResult MatchesModel(const DataFileContext& db, Model& model) {
    for (int32_t n = 1; n <= DataSegmentCount(db); ++n) {
        const DataSegment& s = db.fSegments[n - 1];
        if (!s.fLoadedPages) continue;
        const auto& bytes = model.Of(n);
        const auto* loaded = reinterpret_cast<const uint32_t*>(*s.fLoadedPages);
        for (int32_t page = 0; page < Pages(s); ++page) {
            if (loaded[page] == 0) continue;
            uint8_t want[512] = {};
            for (size_t i = 0; i < 512; ++i)
                if (size_t(page) * 512 + i < bytes.size()) want[i] = bytes[size_t(page) * 512 + i];
            Handle h = FromRef32As<char*>(loaded[page]);
            if (std::memcmp(*h, want, 512) == 0) continue;
            for (int64_t b = int64_t(page) * kBlocksPerPage; b < (page + 1) * kBlocksPerPage; ++b)
                if (IsBlockInUse(db, n, b) != model.Used(n, b))
                    return ::testing::AssertionFailure()
                           << "segment " << n << " block " << b << ": " << !model.Used(n, b)
                           << " in the bitmap";
        }
    }
    return ::testing::AssertionSuccess();
}

class SpaceAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        SetStorageAlertServices(&alerts);
        SetStorageFileServices(&files);
        folder = std::make_unique<kztest::TempFolder>("alloc");
        // Files of the other byte order convert their records through the templates.
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    }
    void TearDown() override {
        open.Close();
        SetStorageAlertServices(nullptr);
        SetStorageFileServices(nullptr);
        SetStorageProcessServices(nullptr);
        DisposeSwapTemplates();
    }
    void Make(int32_t segments, bool native = true) {
        paths = kzstoragetest::DataFilePaths(folder->Path(), segments);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, native));
        model.Init(open.db);
    }
    // Allocates and records it in the model, checking that it took free blocks only.
    DataAddress Take(int32_t size, int32_t selector = 0) {
        std::vector<int32_t> pagesBefore;
        for (int32_t n = 1; n <= DataSegmentCount(open.db); ++n)
            pagesBefore.push_back(int32_t(SegmentBitmapPages(open.db.fSegments[n - 1])));
        const DataAddress a = AllocateDataSpace(open.db, size, 0, selector);
        if (a < 0 || a == kTransactionPlaceholder) return a;
        const int32_t n = DataAddressSegmentIndex(a) + 1;
        EXPECT_FALSE(model.AnyUsed(n, FirstBlock(a), LastBlock(a, size)))
            << "allocated blocks in use at " << a;
        EXPECT_LE(int64_t{DataAddressOffset(a)} + (size <= 0 ? 1 : size),
                  open.db.fSegments[n - 1].fEnd);
        model.Set(n, FirstBlock(a), LastBlock(a, size), true);
        const DataSegment& s = open.db.fSegments[n - 1];
        for (int32_t j = pagesBefore[size_t(n - 1)]; j < Pages(s); ++j) {
            const int64_t block = DataAddressOffset(TableEntry(s, j)) >> 7;
            EXPECT_FALSE(model.AnyUsed(n, block, block + 3)) << "page " << j << " placed on use";
            // The first page a claim adds goes to the 8-block-aligned end, the next right after.
            if (j == pagesBefore[size_t(n - 1)]) {
                EXPECT_EQ(block % 8, 0) << "page " << j;
            }
            model.Set(n, block, block + 3, true);
        }
        return a;
    }
    void Give(DataAddress a, int32_t size) {
        FreeDataSpace(open.db, a, size);
        model.Set(DataAddressSegmentIndex(a) + 1, FirstBlock(a), LastBlock(a, size), false);
    }

    RecordingAlerts alerts;
    FileServices files;
    std::unique_ptr<kztest::TempFolder> folder;
    std::vector<std::string> paths;
    OpenSegments open;
    Model model;
};

// --- lengthening ahead ---

TEST_F(SpaceAllocationTest, LengtheningAheadGivesTheFileTheLengthTheRuleGives) {
    // Requests that cross the rule's 128 KB steps and several of the large steps, and a page of
    // the bitmap added on the way.
    std::vector<int32_t> sizes;
    for (int k = 0; k < 700; ++k)
        sizes.push_back(k % 7 == 0 ? 200000 : 3000 + 97 * (k % 13));
    std::vector<DataAddress> taken[2];
    int32_t lengths[2] = {0, 0};
    for (int ahead = 0; ahead < 2; ++ahead) {
        SCOPED_TRACE(ahead ? "lengthened ahead" : "by the rule");
        open.Close();
        folder = std::make_unique<kztest::TempFolder>(ahead ? "alloc-ahead" : "alloc-rule");
        Make(1);
        DataSegment& s = open.db.fSegments[0];
        if (ahead) StartLengtheningAhead(s, 0);
        int32_t most = 0;
        for (const int32_t size : sizes) {
            taken[ahead].push_back(Take(size));
            int32_t length = 0;
            ASSERT_EQ(noErr, GetEOF(s.fFile, &length));
            // Ahead, the file is at least as long as the rule makes it, by whole steps.
            EXPECT_GE(length, s.fEnd);
            most = std::max(most, length);
        }
        if (ahead) {
            EXPECT_EQ(0, most % kLengthAheadLeast) << "lengthened by whole steps";
            ASSERT_EQ(noErr, FinishLengtheningAhead(s));
            EXPECT_EQ(0, s.fLengthStep);
        }
        ASSERT_EQ(noErr, GetEOF(s.fFile, &lengths[ahead]));
        EXPECT_TRUE(BitmapsHold(open.db));
    }
    EXPECT_EQ(taken[0], taken[1]);
    EXPECT_EQ(lengths[0], lengths[1]);
    EXPECT_GT(lengths[0], 2 * kLengthAheadLeast);
}

// --- edge cases ---

TEST_F(SpaceAllocationTest, ARequestOfNothingTakesOneBlock) {
    Make(1);
    for (int32_t size : {0, -7, 1}) {
        const DataAddress a = Take(size);
        EXPECT_EQ(gLastError, noErr);
        EXPECT_EQ(DataAddressSegmentIndex(a), 0);
        EXPECT_EQ(open.db.fSegments[0].fEnd, DataAddressOffset(a) + 128) << size;
    }
    EXPECT_EQ(Take(0), kEnd1 + 3 * 128);
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
}

TEST_F(SpaceAllocationTest, SelectorsOutsideTheSegmentsCountAsAny) {
    Make(2);
    // Segment 1 first, in order.
    EXPECT_EQ(DataAddressSegmentIndex(Take(100, -2)), 0);
    EXPECT_EQ(DataAddressSegmentIndex(Take(100, 3)), 0);
    EXPECT_EQ(DataAddressSegmentIndex(Take(100, 2)), 1);
    EXPECT_EQ(DataAddressSegmentIndex(Take(100, -1)), 0);
    EXPECT_EQ(Take(100, 2), MakeDataAddress(kNewSegmentEnd + 128, 2));
    EXPECT_TRUE(BitmapsHold(open.db));
}

TEST_F(SpaceAllocationTest, TheEngineSelectorIgnoresSegmentOnesMaximumSize) {
    Make(1);
    // A limit of 100,000 - 64 KB leaves 16,416 bytes after the layout's end.
    open.db.fSegments[0].fMaximumSize = 100000;
    EXPECT_EQ(Take(20000, 0), kNoDataAddress);
    EXPECT_EQ(gLastError, noErr); // no room is no error
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(open.db.fSegments[0].fEnd, kEnd1);
    EXPECT_EQ(Take(20000, kSelectorEngine), kEnd1);
    EXPECT_EQ(Take(100, kSelectorEngine), kEnd1 + 20096);
    EXPECT_EQ(Take(100, 0), kNoDataAddress);
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
}

TEST_F(SpaceAllocationTest, AMaximumSizeKeepsTheEndBelowItLessTheReserve) {
    Make(2);
    open.db.fSegments[1].fMaximumSize = 1024 * 1024;
    int taken = 0;
    while (Take(8000, 2) != kNoDataAddress)
        ++taken;
    EXPECT_GT(taken, 100);
    EXPECT_LE(open.db.fSegments[1].fEnd, 1024 * 1024 - 65536);
    EXPECT_GT(open.db.fSegments[1].fEnd, 1024 * 1024 - 65536 - 8192);
    EXPECT_EQ(open.db.fSegments[0].fEnd, kEnd2); // selector 2 never spills
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
}

TEST_F(SpaceAllocationTest, InsideATransactionNothingIsAllocatedOrFreed) {
    Make(1);
    const DataAddress a = Take(500);
    TransactionProcess process;
    process.open = true;
    SetStorageProcessServices(&process);
    EXPECT_EQ(AllocateDataSpace(open.db, 500, 0, 0), kTransactionPlaceholder);
    EXPECT_EQ(AllocateDataSpace(open.db, 500, 0, 1), kTransactionPlaceholder);
    // The engine's own structures are placed at once.
    EXPECT_EQ(Take(500, kSelectorEngine), a + 512);
    FreeDataSpace(open.db, a, 500);
    EXPECT_FALSE(IsRangeFree(open.db, a, 500));
    SetStorageProcessServices(nullptr);
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
}

TEST_F(SpaceAllocationTest, AFreeRunAtTheEndIsReusedAndTheEndMovedPastIt) {
    Make(1);
    const DataAddress a = Take(1000);
    const DataAddress b = Take(1000);
    Give(b, 1000);
    EXPECT_EQ(open.db.fSegments[0].fEnd, DataAddressOffset(b) + 1024); // freeing keeps the end
    const DataAddress c = Take(3000);
    EXPECT_EQ(c, b);
    EXPECT_EQ(open.db.fSegments[0].fEnd, DataAddressOffset(b) + 3072);
    (void)a;
    EXPECT_TRUE(IsRangeFree(open.db, c + 3072, 128)); // the space past the end
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
}

TEST_F(SpaceAllocationTest, GrowingPastAPageAddsABitmapPageAtTheAlignedEnd) {
    Make(1);
    // Page 0 covers 512 KB; this run ends 100 bytes past it.
    const int32_t size = 4096 * 128 - kEnd1 + 100;
    const DataAddress a = Take(size);
    ASSERT_EQ(a, kEnd1);
    const DataSegment& s = open.db.fSegments[0];
    ASSERT_EQ(Pages(s), 2);
    // The run ends in block 4096; the page goes to block 4104 (8-aligned after 4097).
    EXPECT_EQ(TableEntry(s, 1), 4104 * 128);
    EXPECT_EQ(s.fEnd, (4104 + 4) * 128);
    EXPECT_TRUE(s.fBitmapPageTableChanged);
    for (int64_t b = 4097; b < 4104; ++b)
        EXPECT_FALSE(IsBlockInUse(open.db, 1, b)) << b;
    for (int64_t b = 4104; b < 4108; ++b)
        EXPECT_TRUE(IsBlockInUse(open.db, 1, b)) << b;
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
    // The new page is written with the table, and read back the same.
    EXPECT_EQ(WriteSegmentBitmaps(open.db, 1), noErr);
    EXPECT_EQ(WriteSegmentTable(open.db), noErr);
    const kztest::Bytes file = kztest::ReadFileBytes(paths[0]);
    EXPECT_EQ(kztest::ToHex(kztest::Bytes(file.begin() + 644, file.begin() + 648)), "00 04 08 00");
    // Blocks 4096 (bit 0) and 4104 to 4107 (bits 8 to 11) of page 1.
    EXPECT_EQ(
        kztest::ToHex(kztest::Bytes(file.begin() + 4104 * 128, file.begin() + 4104 * 128 + 3)),
        "01 0F 00");
}

TEST_F(SpaceAllocationTest, ALargeRequestMaySpanPagesAndUsesAnyPageWithAFreeBlock) {
    Make(1);
    const int32_t big = 5000 * 128; // more than 4090 blocks
    const DataAddress a = Take(big);
    const DataAddress b = Take(1000);
    ASSERT_GT(b, a);
    Give(a, big);
    // Page 0's largest run is below 5000 blocks, yet the run found starts in it and spans into
    // page 1.
    const DataAddress c = Take(big);
    EXPECT_EQ(c, a);
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
    // A smaller request that page 0 cannot hold in one run skips it by its hint (3955 free
    // blocks), and so does not see the run that starts there either: it takes the trailing
    // run of the last page, after b.
    Give(c, big);
    const DataAddress d = Take(4000 * 128);
    EXPECT_EQ(d, b + 1024);
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
}

TEST_F(SpaceAllocationTest, FreeingPastTheLastPageStopsAfterTheBlocksBeforeIt) {
    Make(1);
    const DataAddress a = Take(1000);
    alerts.alerts.clear();
    // From a's blocks to well past page 0 (the only page).
    FreeDataSpace(open.db, a, 4096 * 128);
    EXPECT_EQ(gLastError, eofErr);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].context, kAlertContextAllocation);
    EXPECT_EQ(alerts.alerts[0].err, eofErr);
    model.Set(1, FirstBlock(a), kBlocksPerPage - 1, false);
    EXPECT_TRUE(IsRangeFree(open.db, a, 1000));
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
}

// --- faults mended: addresses and counts from outside ---

TEST_F(SpaceAllocationTest, AnInvalidAddressIsRefusedWithoutTouchingAnything) {
    Make(2);
    struct Case {
        DataAddress address;
        const char* what;
    };
    const Case cases[] = {
        {-128, "negative"},
        {-2, "negative, -1 apart"},
        {kEnd1 + 2, "segment index 2 of 2 segments"},
        {kEnd1 + 63, "segment index 63"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.alerts.clear();
        FreeDataSpace(open.db, c.address, 512);
        EXPECT_EQ(gLastError, eofErr);
        EXPECT_FALSE(IsRangeFree(open.db, c.address, 512));
        EXPECT_EQ(gLastError, eofErr);
        for (const DataSegment& s : open.db.fSegments)
            EXPECT_EQ(s.fBitmapPageTable, nullptr); // nothing was even loaded
    }
    // -1 is no address: nothing at all.
    SetEngineError(noErr);
    FreeDataSpace(open.db, kNoDataAddress, 512);
    EXPECT_EQ(gLastError, noErr);
}

TEST_F(SpaceAllocationTest, AnEndThatNeedsMorePagesThanASegmentHasIsRefused) {
    Make(1);
    struct Case {
        int32_t end, blockSize;
        int16_t shift;
        OSErr expected;
    };
    const Case cases[] = {
        {-5, 128, 7, eofErr},            // a negative end
        {2000000000, 64, 6, eofErr},     // 7630 pages of 64-byte blocks
        {2147479552, 128, 7, dskFulErr}, // the largest end: no room, not reported
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        DisposeSegmentBitmaps(open.db);
        DataSegment& s = open.db.fSegments[0];
        s.fEnd = c.end;
        s.fBlockSize = c.blockSize;
        s.fBlockShift = c.shift;
        alerts.alerts.clear();
        EXPECT_EQ(AllocateDataSpace(open.db, 100, 0, 0), kNoDataAddress);
        EXPECT_EQ(gLastError, c.expected);
        EXPECT_EQ(s.fEnd, c.end);
        EXPECT_EQ(s.fBitmapPageTable, nullptr);
        EXPECT_EQ(alerts.alerts.size(), c.expected == dskFulErr ? 0u : 1u);
    }
}

TEST_F(SpaceAllocationTest, ACraftedBitmapPageAddressReadsNothingOutside) {
    Make(2);
    const int32_t size = 4096 * 128 - kEnd2 + 100;
    ASSERT_EQ(Take(size), kEnd2);
    ASSERT_EQ(WriteSegmentBitmaps(open.db, 1), noErr);
    ASSERT_EQ(WriteSegmentTable(open.db), noErr);
    open.Close();
    const int32_t pageOne = 4104 * 128;
    // Entry 1 of segment 1's bitmap page table: the third segment, then past the end.
    for (int32_t crafted : {pageOne + 2, pageOne + 1, 8 * 1024 * 1024, -64}) {
        SCOPED_TRACE(crafted);
        kztest::Bytes file = kztest::ReadFileBytes(paths[0]);
        Store32LE(file.data() + 644, static_cast<uint32_t>(crafted));
        ASSERT_TRUE(kztest::WriteFileBytes(paths[0], file));
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
        EXPECT_FALSE(IsRangeFree(open.db, 4200 * 128, 128));
        alerts.alerts.clear();
        EXPECT_EQ(AllocateDataSpace(open.db, 600 * 1024, 0, 1), kNoDataAddress);
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].err, eofErr);
        open.Close();
    }
}

// --- volumes without room ---

TEST_F(SpaceAllocationTest, AFullVolumeLeavesTheSegmentAsItWasAndTriesTheNext) {
    Make(2);
    // Segment 1's file grows to 320 KB (223,232 rounded to 128 KB, and 64 KB ahead); the
    // volume then ends at 340 KB, which segment 2 stays below.
    ASSERT_EQ(Take(200 * 1024, 1), kEnd2);
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 340 * 1024);
    const int32_t end1 = open.db.fSegments[0].fEnd;
    ASSERT_EQ(end1, kEnd2 + 200 * 1024);
    alerts.alerts.clear();
    const DataAddress a = Take(200 * 1024);
    EXPECT_EQ(a, MakeDataAddress(kNewSegmentEnd, 2));
    EXPECT_EQ(open.db.fSegments[0].fEnd, end1);
    EXPECT_TRUE(alerts.alerts.empty());
    // Segment 1 alone: no room, no error, nothing shown.
    EXPECT_EQ(Take(200 * 1024, 1), kNoDataAddress);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(open.db.fSegments[0].fEnd, end1);
    // Growth that the file's length already covers needs no room on the volume.
    EXPECT_EQ(Take(90 * 1024, 1), end1);
    EXPECT_TRUE(BitmapsHold(open.db));
    EXPECT_TRUE(MatchesModel(open.db, model));
    // Known free bytes that cannot hold the growth answer -34 without the second attempt.
    files.freeKnown = true;
    files.free = 1000;
    EXPECT_EQ(Take(200 * 1024, 1), kNoDataAddress);
    EXPECT_EQ(gLastError, noErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_TRUE(BitmapsHold(open.db));
}

TEST_F(SpaceAllocationTest, WithSegmentGrowthAllowedAFullDataFileAsksForASegment) {
    Make(1);
    open.db.fSegments[0].fMaximumSize = 100000;
    // Not allowed: nothing asked.
    EXPECT_EQ(AllocateDataSpaceOrGrow(open.db, 40000, 0, 0), kNoDataAddress);
    EXPECT_EQ(files.addAsked, 0);
    files.grow = 1;
    // Allowed, but the volume is short of 64 MB: answered without adding.
    files.freeKnown = true;
    files.free = 1000000;
    EXPECT_EQ(AllocateDataSpaceOrGrow(open.db, 40000, 0, 0), kNoDataAddress);
    EXPECT_EQ(files.addAsked, 0);
    files.free = 0x7FFFFFFE;
    EXPECT_EQ(AllocateDataSpaceOrGrow(open.db, 40000, 0, 0), kNoDataAddress);
    EXPECT_EQ(files.addAsked, 1);
    EXPECT_EQ(AddSegmentWhenFull(open.db), -1);
}

// --- seeded workloads over one to three segments ---

struct Live {
    DataAddress address;
    int32_t size;
};

class AllocationWorkload : public SpaceAllocationTest,
                           public ::testing::WithParamInterface<std::tuple<int, uint32_t>> {};

TEST_P(AllocationWorkload, EveryStepKeepsTheBitmapsAndTheModel) {
    const int segments = std::get<0>(GetParam());
    CacheRegion region(2 * 1024 * 1024);
    ASSERT_TRUE(region.Ok());
    Make(segments, segments != 2);
    std::mt19937 random(std::get<1>(GetParam()));
    std::vector<Live> live;
    for (int step = 0; step < 1000; ++step) {
        const unsigned op = random() % 8;
        if (op < 5 || live.empty()) {
            int32_t size;
            switch (random() % 10) {
            case 0:
                size = int32_t(random() % (700 * 1024)); // crosses pages
                break;
            case 1:
                size = int32_t(random() % 40000);
                break;
            default:
                size = int32_t(14 + random() % 2000); // records
            }
            const int32_t selector = int32_t(random() % (segments + 2)) - 1;
            const DataAddress a = Take(size, selector);
            ASSERT_GE(a, 0) << "step " << step;
            live.push_back(Live{a, size});
        } else {
            const size_t i = random() % live.size();
            Give(live[i].address, live[i].size);
            live.erase(live.begin() + long(i));
        }
        ASSERT_EQ(alerts.alerts.size(), 0u) << "step " << step;
        ASSERT_TRUE(BitmapsHold(open.db)) << "step " << step;
        ASSERT_TRUE(MatchesModel(open.db, model)) << "step " << step;
        if (step % 50 == 0 && !live.empty()) {
            const Live& l = live[random() % live.size()];
            ASSERT_FALSE(IsRangeFree(open.db, l.address, l.size)) << "step " << step;
        }
    }
    // The run grew segments across bitmap pages.
    int32_t pages = 0;
    for (int32_t n = 1; n <= segments; ++n)
        pages = std::max(pages, Pages(open.db.fSegments[n - 1]));
    EXPECT_GT(pages, 2);
    // Written back and read as the open code reads the file, the bitmaps are the model's.
    for (int32_t n = 1; n <= segments; ++n)
        ASSERT_EQ(WriteSegmentBitmaps(open.db, n), noErr);
    ASSERT_EQ(WriteSegmentTable(open.db), noErr);
    std::vector<int32_t> ends;
    for (int32_t n = 1; n <= segments; ++n)
        ends.push_back(open.db.fSegments[n - 1].fEnd);
    ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
    for (int32_t n = 1; n <= segments; ++n) {
        EXPECT_EQ(open.db.fSegments[n - 1].fEnd, ends[size_t(n - 1)]);
        ASSERT_EQ(LoadSegmentBitmaps(open.db, n), noErr);
        for (int64_t b = 0; b < model.Blocks(n); ++b)
            if (b * 128 < ends[size_t(n - 1)]) {
                bool used = !IsRangeFree(open.db, MakeDataAddress(int32_t(b * 128), n), 1);
                ASSERT_EQ(used, model.Used(n, b)) << "segment " << n << " block " << b;
            }
    }
    ASSERT_TRUE(MatchesModel(open.db, model));
    EXPECT_TRUE(BitmapsHold(open.db));
    open.Close();
}

INSTANTIATE_TEST_SUITE_P(Segments, AllocationWorkload,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Values(7u, 99u)),
                         kzstoragetest::SegmentsAndSeedName);

// --- every step failing in turn ---

// A run that grows the segment past its first page: the allocation, then the write-back.
struct GrowthRun {
    int32_t end = 0;
    int32_t pages = 0;
    DataAddress result = 0;
    bool bitmapsHold = false;
    std::string broken;
};

void CheckFailEachStep(kzplat::StepKind kind, bool someRunsFail) {
    RecordingAlerts alerts;
    SetStorageAlertServices(&alerts);
    kztest::TempFolder folder("allocfail");
    const auto paths = kzstoragetest::DataFilePaths(folder.Path(), 1);
    OpenSegments open;
    const int32_t size = 4096 * 128 - kEnd1 + 100;
    GrowthRun seen;
    kztest::FailEachStepSpec spec;
    spec.kind = kind;
    spec.prepare = [&] {
        open.Close();
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
    };
    spec.operation = [&] {
        seen.result = AllocateDataSpace(open.db, size, 0, 0);
        seen.end = open.db.fSegments[0].fEnd;
        seen.pages = Pages(open.db.fSegments[0]);
        BitmapRuleBreak found;
        seen.bitmapsHold =
            CheckSegmentBitmaps(open.db, 1, &found) && CountDefaultStorageLocksHeld() == 0;
        seen.broken = found.fRule + ": " + found.fWhere;
        OSErr err = seen.result >= 0 ? WriteSegmentBitmaps(open.db, 1) : OSErr(noErr);
        if (err == noErr && seen.result >= 0) err = WriteSegmentTable(open.db);
        DisposeSegmentBitmaps(open.db);
        return seen.result >= 0 && err == noErr;
    };
    int failed = 0;
    spec.verify = [&](const kztest::StepRun& run) {
        EXPECT_TRUE(seen.bitmapsHold) << seen.broken;
        if (seen.result < 0) {
            ++failed;
            // A failed allocation leaves the end and the pages as they were.
            EXPECT_EQ(seen.end, kEnd1);
            EXPECT_LE(seen.pages, 1);
        } else {
            EXPECT_EQ(seen.result, kEnd1);
            EXPECT_EQ(seen.end, 4108 * 128);
            EXPECT_EQ(seen.pages, 2);
        }
        if (run.succeeded) {
            // What was written reads back whole.
            open.Close();
            OpenSegments back;
            ASSERT_EQ(kzstoragetest::OpenDataFiles(back, paths), noErr);
            EXPECT_EQ(back.db.fSegments[0].fEnd, 4108 * 128);
            ASSERT_EQ(LoadSegmentBitmaps(back.db, 1), noErr);
            EXPECT_FALSE(IsRangeFree(back.db, kEnd1 + size - 1, 1));
            EXPECT_FALSE(IsRangeFree(back.db, 4104 * 128, 512));
            EXPECT_TRUE(IsRangeFree(back.db, 4097 * 128, 7 * 128));
            BitmapRuleBreak found;
            EXPECT_TRUE(CheckSegmentBitmaps(back.db, 1, &found)) << found.fRule << found.fWhere;
        }
    };
    EXPECT_GT(kztest::FailEachStep(spec), 2);
    if (someRunsFail) {
        EXPECT_GT(failed, 0);
    }
    open.Close();
    SetStorageAlertServices(nullptr);
}

TEST(SpaceAllocationFaults, EveryAllocationFailingLeavesEndAndBitmapsConsistent) {
    kzplat::ResetForTest();
    ResetDefaultStorageLocks();
    // No cache region: every table comes from the heap, whose steps fail in turn.
    CheckFailEachStep(kzplat::StepKind::Allocation, true);
}

TEST(SpaceAllocationFaults, EveryFileOperationFailingLeavesEndAndBitmapsConsistent) {
    kzplat::ResetForTest();
    ResetDefaultStorageLocks();
    // A failed length change is tried again without the growth ahead, and a failed read once
    // more: every run still allocates.
    CheckFailEachStep(kzplat::StepKind::FileOperation, false);
}

} // namespace
