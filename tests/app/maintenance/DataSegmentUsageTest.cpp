// The usage figures over hand-built segment files: bitmap page tables and pages written at
// their places, in both byte orders, for both block sizes and over two segments.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "maintenance/DataSegmentUsage.h"
#include "storage/DataFile.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::OpenSegments;
using kztest::Bytes;

namespace {

// Where the test puts the bitmap pages of segment 1 and of segment 2.
constexpr int32_t kPageA = 20480;
constexpr int32_t kPageB = 21504;
constexpr int32_t kSegment2Page = 16896;

class DataSegmentUsage : public ::testing::Test {
protected:
    void SetUp() override { fFolder = std::make_unique<kztest::TempFolder>("kz-usage"); }
    void TearDown() override { fOpen.Close(); }

    // Segment files of the given sizes, zero-filled.
    void Open(const std::vector<int32_t>& sizes, bool native) {
        std::vector<std::string> paths;
        for (size_t i = 0; i < sizes.size(); ++i)
            paths.push_back(fFolder->Path("Data" + std::to_string(i + 1)));
        ASSERT_TRUE(kzstoragetest::OpenNewSegments(fOpen, paths, 0, native));
        for (size_t i = 0; i < sizes.size(); ++i)
            ASSERT_EQ(SetEOF(fOpen.db.fSegments[i].fFile, sizes[i]), noErr);
    }
    void Put(int32_t segment, int32_t at, const Bytes& bytes) {
        ByteCount written = 0;
        ASSERT_EQ(FSWriteFork(fOpen.db.fSegments[segment - 1].fFile, fsFromStart, at, bytes.size(),
                              bytes.data(), &written),
                  noErr);
    }
    // A page table entry in the file's order.
    void PutAddress(int32_t segment, int32_t at, int32_t address) {
        Bytes b(4);
        if (fOpen.db.fNative)
            Store32Native(b.data(), uint32_t(address));
        else if (std::endian::native == std::endian::little)
            Store32BE(b.data(), uint32_t(address));
        else
            Store32LE(b.data(), uint32_t(address));
        Put(segment, at, b);
    }
    void SetSegment(int32_t segment, int32_t end, int32_t shift) {
        DataSegment& s = fOpen.db.fSegments[segment - 1];
        s.fEnd = end;
        s.fBlockShift = int16_t(shift);
        s.fBlockSize = 1 << shift;
    }

    std::unique_ptr<kztest::TempFolder> fFolder;
    OpenSegments fOpen;
};

// Segment 1 of 300,000 bytes, file of 300,000 bytes; its page table lists pages A and B.
// Format 6 (64-byte blocks): 2 pages of 256 KB, both counted: (2048 + 3) x 64 = 131,264 bytes
// used, trunc(100 x 128.1875 / 292.96875) = 43 %. Format 7 (128-byte blocks): 1 page of 512 KB,
// only A counted: 2048 x 128 = 262,144 bytes, trunc(100 x 256 / 292.96875) = 87 %.
TEST_F(DataSegmentUsage, BlockSizeDecidesThePagesAndTheirWorth) {
    struct Case {
        int32_t shift;
        bool native;
        double used;
        int32_t percent;
    } const cases[] = {{6, true, 131264, 43},
                       {7, true, 262144, 87},
                       {6, false, 131264, 43},
                       {7, false, 262144, 87}};
    for (const Case& c : cases) {
        SCOPED_TRACE("shift " + std::to_string(c.shift) + (c.native ? ", native" : ", swapped"));
        Open({300000}, c.native);
        SetSegment(1, 300000, c.shift);
        const int32_t table = (1 << c.shift) + 512; // 576 or 640
        PutAddress(1, table, kPageA);
        PutAddress(1, table + 4, kPageB);
        Bytes a(512, 0), b(512, 0);
        std::fill(a.begin(), a.begin() + 256, 0xFF);
        b[10] = 0x07;
        Put(1, kPageA, a);
        Put(1, kPageB, b);
        double used = -1, total = -1;
        int32_t percent = -1;
        ComputeDataSegmentUsage(fOpen.db, &used, &total, &percent);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(total, 300000);
        EXPECT_EQ(percent, c.percent);
        EXPECT_EQ(fOpen.db.fCurrentSegment, 1);
        fOpen.Close();
    }
}

// Two segments: segment 2's page table lies at 512; total is the sum of the files' ends.
// Segment 1 (128-byte blocks, end 300,000, file 300,000): page A, 262,144 bytes. Segment 2
// (end 17,408, file 20,000): one page at 16,896 with blocks 0 to 135 in use (17 bytes FF),
// 17,408 bytes. Used 279,552 of 320,000: trunc(100 x 273 / 312.5) = 87 %.
TEST_F(DataSegmentUsage, EverySegmentCounts) {
    Open({300000, 20000}, true);
    SetSegment(1, 300000, 7);
    SetSegment(2, 17408, 7);
    PutAddress(1, 640, kPageA);
    Bytes a(512, 0);
    std::fill(a.begin(), a.begin() + 256, 0xFF);
    Put(1, kPageA, a);
    PutAddress(2, 512, MakeDataAddress(kSegment2Page, 2));
    Bytes p(512, 0);
    std::fill(p.begin(), p.begin() + 17, 0xFF);
    Put(2, kSegment2Page, p);
    double used = -1, total = -1;
    int32_t percent = -1;
    ComputeDataSegmentUsage(fOpen.db, &used, &total, &percent);
    EXPECT_EQ(used, 279552);
    EXPECT_EQ(total, 320000);
    EXPECT_EQ(percent, 87);
    EXPECT_EQ(fOpen.db.fCurrentSegment, 2);
}

TEST_F(DataSegmentUsage, EdgeCases) {
    struct Case {
        const char* what;
        int32_t fileSize, end;
        int32_t address; // of the one page; its page marks 8 blocks
        double used, total;
        int32_t percent;
    } const cases[] = {
        {"segments of 0 KB give 0 %", 0, 0, 0, 0, 0, 0},
        {"less than 1 KB of file still divides", 1000, 1000, 0, 1024, 1000, 102},
        {"a page address outside the segments adds nothing", 30000, 30000, 63, 0, 30000, 0},
        {"a negative page address adds nothing", 30000, 30000, -1, 0, 30000, 0},
        {"a page past the file's end adds nothing", 30000, 30000, 40960, 0, 30000, 0},
        {"one page of 8 blocks in a small file", 4096, 4096, 1024, 1024, 4096, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({c.fileSize}, true);
        SetSegment(1, c.end, 7);
        if (c.fileSize >= 644) {
            PutAddress(1, 640, c.address);
            if (c.address >= 0 && c.address + 512 <= c.fileSize) Put(1, c.address, Bytes(1, 0xFF));
        }
        double used = -1, total = -1;
        int32_t percent = -1;
        ComputeDataSegmentUsage(fOpen.db, &used, &total, &percent);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(percent, c.percent);
        fOpen.Close();
    }
}

TEST_F(DataSegmentUsage, WithoutMemoryNothingIsStoredButAZeroPercent) {
    Open({300000}, true);
    SetSegment(1, 300000, 7);
    for (long step = 1; step <= 2; ++step) {
        SCOPED_TRACE("allocation " + std::to_string(step));
        double used = -1, total = -1;
        int32_t percent = -1;
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        ComputeDataSegmentUsage(fOpen.db, &used, &total, &percent);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        EXPECT_EQ(used, -1);
        EXPECT_EQ(total, -1);
        EXPECT_EQ(percent, 0);
    }
}

} // namespace
