// The place-ordered reader of the maintenance tools over real files in a temporary folder: the
// packing and sorting of places, visits that read each byte once, requests outside the scan's
// length, a file shorter than its measure, read failures, and a seeded workload of requests
// compared with the file's bytes.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "Bytes.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"

using kztest::Bytes;

namespace {

uint8_t PatternByte(size_t i) {
    return uint8_t((i * 13 + i / 509) & 0xFF);
}
Bytes Pattern(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = PatternByte(i);
    return b;
}

// Whether the count bytes at p are the pattern's at offset.
bool IsPatternAt(const uint8_t* p, int64_t offset, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (p[i] != PatternByte(size_t(offset + i))) return false;
    return true;
}

constexpr SegmentPlaceScan::Reading kReadings[] = {SegmentPlaceScan::Reading::kReads,
                                                   SegmentPlaceScan::Reading::kMappedWherePossible};

class PlaceScan : public ::testing::Test {
protected:
    void SetUp() override { fFolder = std::make_unique<kztest::TempFolder>("kz-placescan"); }
    void TearDown() override {
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        if (fFile) FSClose(fFile);
    }
    void OpenPatternFile(size_t size) {
        fPath = fFolder->Path("Segment");
        ASSERT_TRUE(kztest::WriteFileBytes(fPath, Pattern(size)));
        fFile = kzstoragetest::OpenFile(fPath);
        ASSERT_NE(fFile, 0);
    }

    std::unique_ptr<kztest::TempFolder> fFolder;
    std::string fPath;
    FSIORefNum fFile = 0;
};

TEST(PlacePacking, APlaceKeepsItsSegmentOffsetAndItem) {
    struct Case {
        int32_t offset, segmentNumber, item;
    };
    const Case cases[] = {
        {0, 1, 0},          {64, 1, 1},         {2147479552, 64, kPlaceItemLimit - 1},
        {1 << 20, 3, 4095}, {128, 2, 16777215}, {64, 1, 1 << 30},
    };
    for (const Case& c : cases) {
        const uint64_t p = PackPlace(MakeDataAddress(c.offset, c.segmentNumber), c.item);
        EXPECT_EQ(PlaceOffset(p), c.offset);
        EXPECT_EQ(PlaceSegmentIndex(p), c.segmentNumber - 1);
        EXPECT_EQ(PlaceItem(p), c.item);
    }
}

TEST(PlacePacking, PlacesSortBySegmentThenOffsetThenItem) {
    // Small lists (a comparison sort) and large ones (the radix sort), sorted or not.
    for (const size_t n :
         {size_t{0}, size_t{1}, size_t{5}, size_t{255}, size_t{256}, size_t{20000}}) {
        std::mt19937 random(uint32_t(n) + 7);
        struct Block {
            int32_t segment, offset, item;
        };
        std::vector<Block> blocks;
        std::vector<uint64_t> places;
        for (size_t i = 0; i < n; ++i) {
            const Block b{int32_t(random() % 3) + 1, int32_t(random() % (1 << 25)) * 64,
                          int32_t(random() % kPlaceItemLimit)};
            blocks.push_back(b);
            places.push_back(PackPlace(MakeDataAddress(b.offset, b.segment), b.item));
        }
        SortPlaces(places);
        std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
            if (a.segment != b.segment) return a.segment < b.segment;
            if (a.offset != b.offset) return a.offset < b.offset;
            return a.item < b.item;
        });
        ASSERT_EQ(places.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(PlaceSegmentIndex(places[i]), blocks[i].segment - 1) << n << " at " << i;
            EXPECT_EQ(PlaceOffset(places[i]), blocks[i].offset) << n << " at " << i;
            EXPECT_EQ(PlaceItem(places[i]), blocks[i].item) << n << " at " << i;
        }
    }
}

// Places collected in the order of their items, as the tools collect them, some at the same
// place: sorted by place, the items of one place in their order.
TEST(PlacePacking, PlacesCollectedByItemSortByPlaceThenItem) {
    for (const size_t n : {size_t{300}, size_t{70000}}) {
        std::mt19937 random(uint32_t(n) + 11);
        std::vector<uint64_t> places;
        std::vector<uint64_t> expected;
        for (size_t i = 0; i < n; ++i) {
            // Few offsets, so that many items share one; items rise, spaced to use their high bits.
            const int32_t segment = int32_t(random() % 2) + 1;
            const int32_t offset = int32_t(random() % 64) * 64 + (i % 7 == 0 ? (1 << 30) : 0);
            const int32_t item = int32_t(i) * 30000;
            places.push_back(PackPlace(MakeDataAddress(offset, segment), item));
        }
        expected = places;
        std::sort(expected.begin(), expected.end());
        SortPlaces(places);
        EXPECT_EQ(places, expected) << n;
    }
}

// One scratch kept across sorts of lists that grow and shrink (as a chunk's places do), some
// collected by item and some not: each sort gives what a sort of its own gives. The sizes take
// digits of each width the sort chooses by size (8 bits for a few hundred places, 11 for tens
// of thousands, 16 for hundreds of thousands).
TEST(PlacePacking, SortsThatShareAScratchEachSortTheirOwnPlaces) {
    PlaceSortScratch scratch;
    std::mt19937 random(23);
    for (const size_t n : {size_t{70000}, size_t{300}, size_t{120000}, size_t{5000}, size_t{0},
                           size_t{300000}, size_t{65536}, size_t{700}}) {
        for (const bool byItem : {false, true}) {
            // Rising items spread over the item's range, whatever the number of places.
            const int64_t spacing = std::min<int64_t>(9000, kPlaceItemLimit / int64_t(n + 1));
            std::vector<uint64_t> places;
            for (size_t i = 0; i < n; ++i) {
                const int32_t segment = int32_t(random() % 3) + 1;
                const int32_t offset = int32_t(random() % (1 << 25)) * 64;
                const int32_t item =
                    byItem ? int32_t(int64_t(i) * spacing) : int32_t(random() % kPlaceItemLimit);
                places.push_back(PackPlace(MakeDataAddress(offset, segment), item));
            }
            std::vector<uint64_t> expected = places;
            std::sort(expected.begin(), expected.end());
            SortPlaces(places, scratch);
            EXPECT_EQ(places, expected) << n << (byItem ? " by item" : "");
        }
    }
}

TEST_F(PlaceScan, BlocksVisitedInPlaceOrderReadEachByteOnce) {
    // Blocks that tile the file, of sizes that straddle the runs' ends.
    const size_t size = 3 * 65536 + 1234;
    OpenPatternFile(size);
    SegmentPlaceScan scan(fFile, int64_t(size), 65536, SegmentPlaceScan::Reading::kReads);
    int64_t at = 0;
    for (int32_t k = 0; at < int64_t(size); ++k) {
        const int32_t count = int32_t(std::min<int64_t>(100 + (k * 37) % 900, int64_t(size) - at));
        const uint8_t* p = scan.Bytes(at, count);
        ASSERT_NE(p, nullptr) << at;
        ASSERT_TRUE(IsPatternAt(p, at, count)) << at;
        at += count;
    }
    EXPECT_EQ(scan.GetBytesRead(), int64_t(size));
    EXPECT_EQ(scan.GetError(), noErr);
}

TEST_F(PlaceScan, StretchesNoBlockAsksForAreNotRead) {
    const size_t size = 16 * 65536;
    OpenPatternFile(size);
    SegmentPlaceScan scan(fFile, int64_t(size), 65536, SegmentPlaceScan::Reading::kReads);
    // Two blocks with four runs of free space between them.
    ASSERT_NE(scan.Bytes(100, 200), nullptr);
    const uint8_t* p = scan.Bytes(5 * 65536 + 10, 300);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsPatternAt(p, 5 * 65536 + 10, 300));
    EXPECT_EQ(scan.GetBytesRead(), 2 * 65536);
}

TEST_F(PlaceScan, APlanReadsTheBlocksAndSmallGapsAndSkipsLongOnes) {
    const size_t size = 4 << 20;
    OpenPatternFile(size);
    struct Block {
        int32_t offset, size;
    };
    // Two blocks a small gap apart, one alone, one far out; then blocks whose sizes are wrong
    // (negative, far too large): their requests are still answered.
    const Block blocks[] = {{0, 1000},       {5056, 1000},  {100032, 500},
                            {3 << 20, 2000}, {3300032, -5}, {3400000, 0x7FFFFFFF}};
    std::vector<uint64_t> places;
    std::vector<int32_t> sizes;
    for (size_t k = 0; k < std::size(blocks); ++k) {
        places.push_back(PackPlace(MakeDataAddress(blocks[k].offset, 1), int32_t(k)));
        sizes.push_back(blocks[k].size);
    }
    SegmentPlaceScan scan(fFile, int64_t(size), 65536, SegmentPlaceScan::Reading::kReads);
    scan.Plan(places, sizes);
    for (size_t k = 0; k < 4; ++k) {
        const int64_t at = PlaceOffset(places[k]);
        ASSERT_EQ(at, blocks[k].offset);
        const uint8_t* p = scan.Bytes(at, blocks[k].size);
        ASSERT_NE(p, nullptr) << k;
        EXPECT_TRUE(IsPatternAt(p, at, blocks[k].size)) << k;
    }
    // Pages: the first two blocks in one read (8 KB), the third and the fourth alone (4 KB each).
    EXPECT_EQ(scan.GetBytesRead(), 16384);
    for (size_t k = 4; k < std::size(blocks); ++k) {
        const int64_t at = PlaceOffset(places[k]);
        const uint8_t* p = scan.Bytes(at, 300);
        ASSERT_NE(p, nullptr) << k;
        EXPECT_TRUE(IsPatternAt(p, at, 300)) << k;
    }
    EXPECT_LE(scan.GetBytesRead(), 16384 + 4096 + 65536);
    EXPECT_EQ(scan.GetError(), noErr);
}

TEST_F(PlaceScan, RequestsOutsideTheLengthGiveNoBytes) {
    const size_t size = 10000;
    OpenPatternFile(size);
    // The scan's length is below the file's: nothing past it is answered.
    for (const SegmentPlaceScan::Reading reading : kReadings) {
        SCOPED_TRACE(reading == SegmentPlaceScan::Reading::kReads ? "read" : "mapped");
        SegmentPlaceScan scan(fFile, 9000, 4096, reading);
        struct Case {
            const char* what;
            int64_t offset;
            int32_t count;
            bool answered;
        };
        const Case cases[] = {
            {"inside", 100, 50, true},
            {"ending at the length", 8990, 10, true},
            {"nothing at the length", 9000, 0, true},
            {"one byte past the length", 8990, 11, false},
            {"starting past the length", 9500, 1, false},
            {"a negative offset", -64, 10, false},
            {"a negative count", 100, -1, false},
            {"a count past any length", 100, 0x7FFFFFFF, false},
            {"an offset near the top", 0x7FFFFFC0, 64, false},
        };
        for (const Case& c : cases) {
            const uint8_t* p = scan.Bytes(c.offset, c.count);
            EXPECT_EQ(p != nullptr, c.answered) << c.what;
            if (p && c.count > 0) {
                EXPECT_TRUE(IsPatternAt(p, c.offset, c.count)) << c.what;
            }
        }
    }
}

TEST_F(PlaceScan, AFileShorterThanItsMeasureGivesNoBytesPastItsEnd) {
    OpenPatternFile(5000);
    for (const SegmentPlaceScan::Reading reading : kReadings) {
        SCOPED_TRACE(reading == SegmentPlaceScan::Reading::kReads ? "read" : "mapped");
        SegmentPlaceScan scan(fFile, 1 << 20, 65536, reading);
        const uint8_t* p = scan.Bytes(4000, 1000);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsPatternAt(p, 4000, 1000));
        EXPECT_EQ(scan.Bytes(4990, 20), nullptr);
        EXPECT_EQ(scan.Bytes(6000, 10), nullptr);
        // A request larger than a run, past the end too.
        EXPECT_EQ(scan.Bytes(0, 100000), nullptr);
        EXPECT_EQ(scan.GetError(), noErr);
    }
}

TEST_F(PlaceScan, RequestsLargerThanARunAndRequestsBehindTheWindow) {
    const size_t size = 300000;
    OpenPatternFile(size);
    for (const SegmentPlaceScan::Reading reading : kReadings) {
        SCOPED_TRACE(reading == SegmentPlaceScan::Reading::kReads ? "read" : "mapped");
        SegmentPlaceScan scan(fFile, int64_t(size), 8192, reading);
        const uint8_t* p = scan.Bytes(1000, 100000);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsPatternAt(p, 1000, 100000));
        p = scan.Bytes(200000, 3000);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsPatternAt(p, 200000, 3000));
        // Behind the window (an overlap, a place list not in order): read again.
        p = scan.Bytes(50, 400);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsPatternAt(p, 50, 400));
        // A request that starts late in a page and fills more than the run from that page on.
        p = scan.Bytes(4000, 8000);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsPatternAt(p, 4000, 8000));
    }
}

TEST_F(PlaceScan, AReadFailureGivesNoBytesAndIsKept) {
    const size_t size = 200000;
    OpenPatternFile(size);
    SegmentPlaceScan scan(fFile, int64_t(size), 65536, SegmentPlaceScan::Reading::kReads);
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 70000);
    EXPECT_NE(scan.Bytes(100, 100), nullptr);
    EXPECT_EQ(scan.Bytes(69990, 100), nullptr);
    EXPECT_EQ(scan.GetError(), ioErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    // Later requests read again; the first failure stays.
    const uint8_t* p = scan.Bytes(69990, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsPatternAt(p, 69990, 100));
    EXPECT_EQ(scan.GetError(), ioErr);
}

TEST_F(PlaceScan, AnEmptyFileAndAZeroLength) {
    OpenPatternFile(0);
    SegmentPlaceScan scan(fFile, 0);
    EXPECT_NE(scan.Bytes(0, 0), nullptr);
    EXPECT_EQ(scan.Bytes(0, 1), nullptr);
    EXPECT_EQ(scan.GetBytesRead(), 0);
    EXPECT_EQ(scan.GetError(), noErr);
}

TEST_F(PlaceScan, ASeededWorkloadAnswersTheFilesBytes) {
    const size_t size = 2 * 1024 * 1024 + 777;
    OpenPatternFile(size);
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        // The odd seeds read, the even ones answer the mapped bytes.
        const SegmentPlaceScan::Reading reading =
            seed % 2 ? SegmentPlaceScan::Reading::kReads
                     : SegmentPlaceScan::Reading::kMappedWherePossible;
        SegmentPlaceScan scan(fFile, int64_t(size), int32_t(4096 << (seed % 4)), reading);
        // Mostly forward with overlaps and small gaps, now and then a jump back or past the end.
        int64_t at = 0;
        for (int k = 0; k < 4000; ++k) {
            const uint32_t r = random() % 100;
            if (r < 3)
                at = int64_t(random() % size);
            else if (r < 60)
                at += int64_t(random() % 600);
            else if (r < 95)
                at -= std::min<int64_t>(at, int64_t(random() % 200));
            else
                at += int64_t(random() % 100000);
            const int32_t count = r == 99 ? int32_t(random() % 200000) : int32_t(random() % 3000);
            const uint8_t* p = scan.Bytes(at, count);
            const bool inside = at + count <= int64_t(size);
            ASSERT_EQ(p != nullptr, inside) << "seed " << seed << " step " << k;
            if (p) {
                ASSERT_TRUE(IsPatternAt(p, at, count)) << "seed " << seed << " step " << k;
            }
            if (!inside) at = 0;
        }
        EXPECT_EQ(scan.GetError(), noErr);
    }
}

// Without a test hook the file is mapped: its bytes are answered in place, nothing is read,
// and a file shorter than its measure still gives nothing past its end.
TEST_F(PlaceScan, AScanAnswersTheMappedBytesWithoutReading) {
    const size_t size = 300000;
    OpenPatternFile(size);
    SegmentPlaceScan scan(fFile, int64_t(size) + 5000, 65536);
    ASSERT_TRUE(scan.IsMapped());
    for (int64_t at : {int64_t(0), int64_t(123457), int64_t(4096), int64_t(size) - 10}) {
        const uint8_t* p = scan.Bytes(at, 10);
        ASSERT_NE(p, nullptr) << at;
        EXPECT_TRUE(IsPatternAt(p, at, 10)) << at;
    }
    EXPECT_EQ(scan.Bytes(int64_t(size) - 10, 11), nullptr);
    EXPECT_EQ(scan.Bytes(int64_t(size) + 100, 1), nullptr);
    EXPECT_EQ(scan.GetBytesRead(), 0);
    EXPECT_EQ(scan.GetError(), noErr);
}

// A mapped file that another program makes shorter during the visit: once a run's worth of
// bytes has been answered the scan measures the file again and gives nothing past its new end,
// where touching the mapping would end the program.
TEST_F(PlaceScan, AMappedFileMadeShorterDuringTheVisitGivesNoBytesPastItsNewEnd) {
    const size_t size = 300000;
    OpenPatternFile(size);
    SegmentPlaceScan scan(fFile, int64_t(size), 4096);
    ASSERT_TRUE(scan.IsMapped());
    const uint8_t* p = scan.Bytes(0, 4096);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsPatternAt(p, 0, 4096));
    ASSERT_EQ(::truncate(fPath.c_str(), 8192), 0);
    EXPECT_EQ(scan.Bytes(100000, 10), nullptr);
    p = scan.Bytes(4096, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsPatternAt(p, 4096, 10));
    EXPECT_EQ(scan.Bytes(8190, 10), nullptr);
}

// While a test injects read faults or watches the file operations, the scan reads, so that the
// fault meets the read and every read counts as a step.
TEST_F(PlaceScan, AScanMadeUnderATestHookReads) {
    const size_t size = 200000;
    OpenPatternFile(size);
    {
        kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 70000);
        SegmentPlaceScan scan(fFile, int64_t(size), 65536);
        EXPECT_FALSE(scan.IsMapped());
        EXPECT_EQ(scan.Bytes(69990, 100), nullptr);
        EXPECT_EQ(scan.GetError(), ioErr);
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    }
    {
        kzplat::FailStep(kzplat::StepKind::FileOperation, 1000000);
        SegmentPlaceScan scan(fFile, int64_t(size), 65536);
        EXPECT_FALSE(scan.IsMapped());
        ASSERT_NE(scan.Bytes(100, 100), nullptr);
        EXPECT_GE(kzplat::StepsCounted(kzplat::StepKind::FileOperation), 1);
        kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    }
    SegmentPlaceScan scan(fFile, int64_t(size), 65536);
    EXPECT_TRUE(scan.IsMapped());
}

} // namespace
