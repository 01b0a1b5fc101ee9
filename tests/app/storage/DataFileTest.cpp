/*
 * Lays out new data files in a temporary folder, in the host's byte order and in the other one,
 * and compares them byte by byte with images built by hand. The same files are then read back
 * through a fresh context, patched to see which error code each damage gets, and changed through
 * the calls that keep header, directory and segment table up to date. OpenSegments carries the
 * context and its open files through a test, and the swap templates have to be loaded before any
 * layout or read. The last tests make file operations and allocations fail, one by one or at a
 * chosen place.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "FailEachStep.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::OpenSegments;
using kztest::Bytes;
using kztest::Hex;
using kztest::ToHex;

namespace {

constexpr int32_t kZeroFill = 18 * 1024;
// All four bytes differ, so a stamp left in the wrong order is seen: 78 56 34 12 in a host-order
// file, 12 34 56 78 in the other.
constexpr uint32_t kStamp = 0x12345678;
constexpr int16_t kSortOrder = 0x0102;

// A file image built field by field from the layout; every byte not put is 0.
struct Image {
    explicit Image(size_t size) : bytes(size, 0) {}
    // The bytes go in as given, so the caller picks the byte order. If they would not fit, the
    // assertion marks the test failed and returns from Put alone, before anything is copied.
    void Put(size_t at, const std::string& hex) {
        const Bytes b = Hex(hex);
        ASSERT_LE(at + b.size(), bytes.size());
        std::copy(b.begin(), b.end(), bytes.begin() + long(at));
    }
    // The caller keeps at + count within the image.
    void Fill(size_t at, size_t count, uint8_t value) {
        std::fill(bytes.begin() + long(at), bytes.begin() + long(at + count), value);
    }
    Bytes bytes;
};

// A length-byte path in hex.
std::string PathHex(const std::string& path) {
    // The length has to fit one byte, so a path may have 255 characters at most; ":Data.KzD" gives
    // 09 and then nine character bytes.
    std::string hex = ToHex(Bytes{uint8_t(path.size())});
    for (char c : path)
        hex += " " + ToHex(Bytes{uint8_t(c)});
    return hex;
}

// The new data file's segment 1, written from the layout: 1 segment ends at 18,048 with blocks
// 0 to 140 used; 3 segments have a 1024-byte segment table, the directory at 18,560 and the
// end at 18,688 with blocks 0 to 145 used.
Image GoldenSegment1(int segments, bool little) {
    // The sizes follow from 128-byte blocks. One table entry of 326 bytes takes 3 blocks, so the
    // directory follows at 17,536 + 384 = 17,920; three entries take 978 bytes, hence 8 blocks,
    // and put it at 18,560. The directory's 42 bytes take one more block, which gives the ends
    // 18,048 and 18,688.
    const bool one = segments == 1;
    const size_t end = one ? 18048 : 18688;
    Image image(end);
    // Header.
    image.Put(0, "FF FF FF FF 00 00 FF FF");
    image.Put(8, one ? (little ? "00 46 00 00" : "00 00 46 00")
                     : (little ? "80 48 00 00" : "00 00 48 80"));
    image.Put(12, one ? (little ? "01 00 00 00" : "00 00 00 01")
                      : (little ? "03 00 00 00" : "00 00 00 03"));
    image.Put(16, little ? "80 44 00 00" : "00 00 44 80");
    image.Put(20, little ? "01 00 03 00" : "00 01 00 03");
    // No preferences are placed: their address is -1 and their size, at 24, stays 0.
    image.Put(28, "FF FF FF FF");
    // Bitmap page table: its first entry is the first bitmap page, 17,024.
    image.Put(640, little ? "80 42 00 00" : "00 00 42 80");
    // First bitmap page.
    if (one) {
        // Each byte covers eight blocks, lowest bit first. 17 full bytes cover blocks 0 to 135,
        // and 1F adds the five blocks 136 to 140.
        image.Fill(17024, 17, 0xFF);
        image.Put(17024 + 17, "1F");
    } else {
        // 146 blocks: 18 full bytes cover 144 of them, and 03 adds blocks 144 and 145.
        image.Fill(17024, 18, 0xFF);
        image.Put(17024 + 18, "03");
    }
    // Segment table at 17,536.
    const char* names[] = {":Data.KzD", ":Data2.KzS", ":Data3.KzS"};
    // Entries follow each other every 326 bytes without padding. Only the first one's end depends
    // on the number of segments; a later segment ends at 17,408 (0x4400) in a new file.
    for (int n = 1; n <= segments; ++n) {
        const size_t at = 17536 + size_t(n - 1) * 326;
        if (n == 1)
            image.Put(at, one ? (little ? "80 46 00 00" : "00 00 46 80")
                              : (little ? "00 49 00 00" : "00 00 49 00"));
        else
            image.Put(at, little ? "00 44 00 00" : "00 00 44 00");
        image.Put(at + 40, PathHex(names[n - 1]));
        image.Put(at + 300, little ? "80 00 00 00 07 00" : "00 00 00 80 00 07");
    }
    // Table directory: no table, no index table, stamp, sort order, counter 0, unchanged.
    const size_t directory = one ? 17920 : 18560;
    image.Put(directory, little ? "00 00 FF FF FF FF 00 00 78 56 34 12 02 01"
                                : "00 00 FF FF FF FF 00 00 12 34 56 78 01 02");
    // The unchanged flag is a single byte and so the same in both orders.
    image.Put(directory + 27, "01");
    return image;
}

// Segment n (2 or 3) of a new file: its number, its bitmap page table's first entry (16,896 +
// n - 1), and blocks 0 to 135 used; it ends at 17,408.
Image GoldenLaterSegment(int n, bool little) {
    // The bitmap page at 16,896 is 512 bytes long and ends the segment at 17,408, which is 136
    // blocks or 17 full bitmap bytes.
    Image image(17408);
    image.Put(0, little ? ToHex(Bytes{uint8_t(n), 0}) : ToHex(Bytes{0, uint8_t(n)}));
    // This entry is a data address, so its low bits name the segment: 16,897 for segment 2 and
    // 16,898 for segment 3.
    image.Put(512, little ? ToHex(Bytes{uint8_t(n - 1), 0x42, 0, 0})
                          : ToHex(Bytes{0, 0, 0x42, uint8_t(n - 1)}));
    image.Fill(16896, 17, 0xFF);
    return image;
}

// Segment n is at index n - 1. The names have to match those in GoldenSegment1, since the layout
// stores them in the segment table.
std::vector<std::string> SegmentPaths(const kztest::TempFolder& folder, int segments) {
    std::vector<std::string> paths = {folder.Path("Data.KzD")};
    for (int n = 2; n <= segments; ++n)
        paths.push_back(folder.Path("Data" + std::to_string(n) + ".KzS"));
    return paths;
}

// A new directory with a known stamp.
void NewDirectory(DataFileContext& db) {
    ASSERT_EQ(NewTableDirectory(db, kSortOrder), noErr);
    // The stamp is replaced in the memory copy, which is in host order whatever the file's order,
    // because the golden bytes need a known value. It lies at offset 8 of the directory.
    Store32Native(*db.fDirectory + 8, kStamp);
}

bool LayOut(OpenSegments& open, const kztest::TempFolder& folder, int segments, bool native) {
    if (!kzstoragetest::OpenNewSegments(open, SegmentPaths(folder, segments), kZeroFill, native))
        return false;
    // The directory has to exist before the layout, which places it and writes it to the file.
    NewDirectory(open.db);
    return LayOutNewDataFile(open.db) == noErr;
}

// Opens the files as the open code reads them: header, segment table, every later segment's
// number, table directory.
OSErr ReadBack(const std::vector<std::string>& paths, OpenSegments& open) {
    // The order matters: the header gives the byte order, the number of segments and the place of
    // the segment table; the table fills the segment records; the directory comes last, as its
    // address is checked against the known segments.
    InitDataFileContext(open.db);
    const FSIORefNum file = kzstoragetest::OpenFile(paths[0]);
    if (file == 0) return fnfErr;
    // Stored before the first read, so that the open file is not lost when a read fails.
    open.db.fSegments[0].fFile = file;
    OSErr err = ReadDataFileHeader(open.db, file);
    if (err == noErr) err = ReadSegmentTable(open.db, file);
    // Runs only after the header and the segment table were read, and stops at the first error,
    // which is then the answer.
    for (int32_t n = 2; err == noErr && n <= DataSegmentCount(open.db); ++n) {
        // The file may claim more segments than the test has paths for; that is answered like a
        // missing file.
        if (size_t(n) > paths.size()) return fnfErr;
        DataSegment& s = open.db.fSegments[n - 1];
        s.fFile = kzstoragetest::OpenFile(paths[size_t(n - 1)]);
        if (s.fFile == 0) return fnfErr;
        s.fOpen = true;
        // Each later file begins with its own segment number, so a file standing in the wrong
        // place is noticed here.
        err = CheckSegmentFileNumber(open.db, s.fFile, n);
    }
    if (err == noErr) err = ReadTableDirectory(open.db);
    return err;
}

struct LayoutCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its list.
    const char* name;
    int segments;
    bool native;
};

class NewDataFile : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates()); }
    void TearDown() override { DisposeSwapTemplates(); }
};

// The golden image is compared up to the segment's end only, since the file itself may be longer
// than that.
TEST_P(NewDataFile, MatchesTheLayoutUpToEachSegmentEnd) {
    const LayoutCase& c = GetParam();
    kztest::TempFolder folder("kz-layout");
    {
        // The inner block ends the writing context before the files are read from disk.
        OpenSegments open;
        ASSERT_TRUE(LayOut(open, folder, c.segments, c.native));
        EXPECT_EQ(open.db.fSegments[0].fEnd, c.segments == 1 ? 18048 : 18688);
        for (int n = 2; n <= c.segments; ++n)
            EXPECT_EQ(open.db.fSegments[n - 1].fEnd, 17408);
        DataFileRuleBreak broken;
        EXPECT_TRUE(CheckDataFileLayout(open.db, &broken)) << broken.fRule << " " << broken.fWhere;
    }
    // The host is little-endian: the file of the other order is big-endian.
    const bool little = c.native;
    const std::vector<std::string> paths = SegmentPaths(folder, c.segments);
    const Bytes first = kztest::ReadFileBytes(paths[0]);
    const Image golden = GoldenSegment1(c.segments, little);
    // Stops the test before the range below could run past a file that is too short.
    ASSERT_GE(first.size(), golden.bytes.size());
    EXPECT_EQ(ToHex(Bytes(first.begin(), first.begin() + long(golden.bytes.size()))),
              ToHex(golden.bytes));
    for (int n = 2; n <= c.segments; ++n) {
        SCOPED_TRACE("segment " + std::to_string(n));
        const Bytes later = kztest::ReadFileBytes(paths[size_t(n - 1)]);
        const Image want = GoldenLaterSegment(n, little);
        ASSERT_GE(later.size(), want.bytes.size());
        EXPECT_EQ(ToHex(Bytes(later.begin(), later.begin() + long(want.bytes.size()))),
                  ToHex(want.bytes));
    }
}

// The second context starts fresh, so the byte order it reports can come only from the file.
TEST_P(NewDataFile, ReadsBackAsItWasLaidOut) {
    const LayoutCase& c = GetParam();
    kztest::TempFolder folder("kz-layout");
    {
        OpenSegments open;
        ASSERT_TRUE(LayOut(open, folder, c.segments, c.native));
    }
    OpenSegments open;
    ASSERT_EQ(ReadBack(SegmentPaths(folder, c.segments), open), noErr);
    EXPECT_EQ(open.db.fNative, c.native);
    EXPECT_EQ(open.db.fHeader.fSegmentCount, c.segments);
    EXPECT_EQ(open.db.fHeader.fSegmentTable, 17536);
    EXPECT_EQ(open.db.fHeader.fTableDirectory, c.segments == 1 ? 17920 : 18560);
    EXPECT_EQ(open.db.fSegments[0].fEnd, c.segments == 1 ? 18048 : 18688);
    // The length byte of ":Data.KzD".
    EXPECT_EQ(kztest::ByValue(open.db.fSegments[0].fPath[0]), 9);
    for (int n = 2; n <= c.segments; ++n) {
        EXPECT_EQ(open.db.fSegments[n - 1].fEnd, 17408);
        EXPECT_EQ(open.db.fSegments[n - 1].fBlockSize, 128);
        EXPECT_EQ(open.db.fSegments[n - 1].fBlockShift, 7);
    }
    ASSERT_NE(open.db.fDirectory, nullptr);
    EXPECT_EQ(GetHandleSize(open.db.fDirectory), kTableDirectoryHeaderSize);
    TableDirectoryHeader header;
    // The directory in memory is in host order even when the file is not, so the plain load serves
    // both cases.
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*open.db.fDirectory), &header);
    EXPECT_EQ(header.fTableCount, 0);
    EXPECT_EQ(header.fIndexTable, -1);
    EXPECT_EQ(header.fIdentityStamp, kStamp);
    EXPECT_EQ(header.fSortOrder, kSortOrder);
    EXPECT_EQ(header.fUnchanged, 1);
    DataFileRuleBreak broken;
    EXPECT_TRUE(CheckDataFileLayout(open.db, &broken)) << broken.fRule << " " << broken.fWhere;
}

const LayoutCase kLayoutCases[] = {
    {"OneSegmentHostOrder", 1, true},
    {"OneSegmentOtherOrder", 1, false},
    {"ThreeSegmentsHostOrder", 3, true},
    {"ThreeSegmentsOtherOrder", 3, false},
};
INSTANTIATE_TEST_SUITE_P(Layouts, NewDataFile, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- crafted files ---

struct CraftedCase {
    const char* name;
    int segment; // the file patched
    size_t offset;
    const char* bytes; // host order
    OSErr expected;
    size_t secondOffset = 0; // a second patch of the same file, when bytes are given
    const char* secondBytes = nullptr;
};

// Offsets in the three-segment host-order file.
constexpr size_t kEntry1 = 17536;
// Valid for three segments only: with one segment there is no second entry, and the directory lies
// at 17,920.
constexpr size_t kEntry2 = 17536 + 326;
constexpr size_t kDirectory = 18560;

// The addresses are broken in different ways. 0x4481 is a sound address, but in segment 2, where
// the segment table may not be; 0x4885 names segment 6 of 3; 0x100000 is in segment 1 but beyond
// its file. A count of 0x7FFF tables would need 42 + 32,767 * 32 = 1,048,586 bytes. A count of
// 0x41 is 65, one more than the 64 segments allowed.
const CraftedCase kCraftedCases[] = {
    {"MarkZero", 1, 0, "00 00 00 00", kErrNotDataFile},
    {"MarkPositive", 1, 0, "01 00 00 00", kErrNotDataFile},
    {"VersionFour", 1, 22, "04 00", kErrNotDataFile},
    {"NoSegment", 1, 12, "00 00 00 00", kErrNotDataFile},
    {"SixtyFiveSegments", 1, 12, "41 00 00 00", kErrNotDataFile},
    {"SegmentTableOutsideSegmentOne", 1, 16, "81 44 00 00", eofErr},
    {"SegmentTableMissing", 1, 16, "FF FF FF FF", eofErr},
    {"SegmentOneBlocksOf256", 1, kEntry1 + 300, "00 01 00 00 08 00", kErrBadSegmentBlockSize},
    {"SegmentOneBlocksOf64WithShift7", 1, kEntry1 + 300, "40 00 00 00 07 00",
     kErrBadSegmentBlockSize},
    {"SegmentTwoBlocksOf64", 1, kEntry2 + 300, "40 00 00 00 06 00", kErrBadSegmentBlockSize},
    {"SegmentEndPastTheLargest", 1, kEntry1, "01 F0 FF 7F", eofErr},
    {"SegmentEndNegative", 1, kEntry2, "00 00 00 80", eofErr},
    // With 64-byte blocks, an end of 1 GiB + 64 needs 4097 bitmap pages.
    {"SmallBlocksEndNeedingTooManyPages", 1, kEntry1 + 300, "40 00 00 00 06 00", eofErr, kEntry1,
     "40 00 00 40"},
    {"SmallBlocksEndOfOneGiB", 1, kEntry1 + 300, "40 00 00 00 06 00", noErr, kEntry1,
     "00 00 00 40"},
    {"DirectoryInAnUnknownSegment", 1, 8, "85 48 00 00", eofErr},
    {"DirectoryPastTheFile", 1, 8, "00 00 10 00", eofErr},
    {"NegativeTableCount", 1, kDirectory, "FF FF", kErrNotDataFile},
    {"TablesPastTheFile", 1, kDirectory, "FF 7F", eofErr},
    {"SegmentThreeHoldsNumberTwo", 3, 0, "02 00", kErrWrongSegmentNumber},
};

class CraftedDataFile : public ::testing::TestWithParam<CraftedCase> {
protected:
    void SetUp() override { ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates()); }
    void TearDown() override { DisposeSwapTemplates(); }
};

// The patch is made with the files closed, and the read must answer the expected code and leave
// the same code in gLastError. One case expects noErr: an end of exactly 1 GiB needs 4096 pages of
// 64-byte blocks, and reading does not hold it against the much shorter file.
TEST_P(CraftedDataFile, GetsItsCode) {
    const CraftedCase& c = GetParam();
    kztest::TempFolder folder("kz-crafted");
    {
        OpenSegments open;
        ASSERT_TRUE(LayOut(open, folder, 3, true));
    }
    const std::vector<std::string> paths = SegmentPaths(folder, 3);
    const std::string& patched = paths[size_t(c.segment - 1)];
    Bytes bytes = kztest::ReadFileBytes(patched);
    const Bytes patch = Hex(c.bytes);
    // Checked before the copy, which would otherwise write past the buffer.
    ASSERT_LE(c.offset + patch.size(), bytes.size());
    std::copy(patch.begin(), patch.end(), bytes.begin() + long(c.offset));
    if (c.secondBytes) {
        const Bytes second = Hex(c.secondBytes);
        ASSERT_LE(c.secondOffset + second.size(), bytes.size());
        std::copy(second.begin(), second.end(), bytes.begin() + long(c.secondOffset));
    }
    ASSERT_TRUE(kztest::WriteFileBytes(patched, bytes));
    const Bytes before = kztest::ReadFileBytes(patched);

    OpenSegments open;
    EXPECT_EQ(ReadBack(paths, open), c.expected);
    EXPECT_EQ(gLastError, c.expected);
    // Reading changed nothing in the files.
    open.Close();
    EXPECT_EQ(kztest::ReadFileBytes(patched), before);
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedDataFile, ::testing::ValuesIn(kCraftedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Laid out in the other order, so the patches below are written big-endian and a lost byte order
// would show.
TEST(CraftedDataFile, AFailedReadLeavesTheContextAsItWas) {
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    kztest::TempFolder folder("kz-crafted");
    {
        OpenSegments open;
        ASSERT_TRUE(LayOut(open, folder, 3, false));
    }
    const std::vector<std::string> paths = SegmentPaths(folder, 3);
    OpenSegments open;
    ASSERT_EQ(ReadBack(paths, open), noErr);
    const DataSegment kept = open.db.fSegments[1];
    const DataFileHeader header = open.db.fHeader;
    // A block size of 64 in segment 2's entry (in the file's order) is refused, and the
    // records stay.
    const FSIORefNum file = open.db.fSegments[0].fFile;
    // Reading has moved the file's position, so it is set before each write.
    ASSERT_EQ(SetFPos(file, fsFromStart, int32_t(kEntry2 + 300)), noErr);
    // Size 64 and shift 6 agree with each other; they are refused because only segment 1 may have
    // such blocks.
    const uint8_t sixtyFour[] = {0, 0, 0, 64, 0, 6};
    int32_t n = 6;
    ASSERT_EQ(FSWrite(file, &n, sixtyFour), noErr);
    EXPECT_EQ(ReadSegmentTable(open.db, file), kErrBadSegmentBlockSize);
    // The end, the open file and the block size are those of the earlier good read: a refused
    // table does not leave the records half replaced.
    EXPECT_EQ(open.db.fSegments[1].fEnd, kept.fEnd);
    EXPECT_EQ(open.db.fSegments[1].fFile, kept.fFile);
    EXPECT_EQ(open.db.fSegments[1].fBlockSize, 128);
    // A header that is not a data file leaves the header and the byte order.
    const uint8_t zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(SetFPos(file, fsFromStart, 0), noErr);
    // FSWrite sets the count to the bytes it wrote, so it is given anew for each call.
    n = 4;
    ASSERT_EQ(FSWrite(file, &n, zero), noErr);
    EXPECT_EQ(ReadDataFileHeader(open.db, file), kErrNotDataFile);
    EXPECT_FALSE(open.db.fNative);
    EXPECT_EQ(open.db.fHeader.fTableDirectory, header.fTableDirectory);
    DisposeSwapTemplates();
}

// --- the header's and the directory's state ---

class OpenNewFile : public ::testing::Test {
protected:
    // The templates come first, as Make lays out a file and needs them. Each test gets a folder of
    // its own.
    void SetUp() override {
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        fFolder = std::make_unique<kztest::TempFolder>("kz-state");
    }
    void TearDown() override {
        // The files are closed while their folder still exists.
        fOpen.Close();
        DisposeSwapTemplates();
    }
    // A one-segment file: the segment table at 17,536, the directory at 17,920 and the end at
    // 18,048. The tests below count on these numbers.
    void Make(bool native) { ASSERT_TRUE(LayOut(fOpen, *fFolder, 1, native)); }
    Bytes FileBytes() { return kztest::ReadFileBytes(fFolder->Path("Data.KzD")); }

    // Declared before fOpen and therefore destroyed after it.
    std::unique_ptr<kztest::TempFolder> fFolder;
    OpenSegments fOpen;
};

TEST_F(OpenNewFile, ConsistencyStateInEachOrder) {
    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "host order" : "other order");
        // Both passes use the same path, so the file of the pass before is closed before a new one
        // is made.
        fOpen.Close();
        Make(native);
        EXPECT_EQ(WriteConsistencyState(fOpen.db, kStateFlushingInCommit, -1), noErr);
        Bytes bytes = FileBytes();
        // The state is one byte and -1 is the same in both orders, so this holds for both passes;
        // 0x0102 below is what tells them apart.
        EXPECT_EQ(ToHex(Bytes(bytes.begin() + 4, bytes.begin() + 8)), "07 00 FF FF");
        EXPECT_EQ(WriteConsistencyState(fOpen.db, kStateConsistent, 0x0102), noErr);
        bytes = FileBytes();
        EXPECT_EQ(ToHex(Bytes(bytes.begin() + 4, bytes.begin() + 8)),
                  native ? "00 00 02 01" : "00 00 01 02");
        // The header in memory follows each write and stays in host order.
        EXPECT_EQ(fOpen.db.fHeader.fConsistencyState, kStateConsistent);
        EXPECT_EQ(fOpen.db.fHeader.fReserved6, 0x0102);
    }
}

TEST_F(OpenNewFile, ConsistencyStateExtendsAShortFile) {
    Make(true);
    // Cut to 2 bytes, the file has lost its own state field. Writing the state has to bring it
    // back to a length of 18,560, with zeros in the gap; the two bytes FF FF at the start are what
    // was left of the mark.
    ASSERT_EQ(SetEOF(fOpen.db.fSegments[0].fFile, 2), noErr);
    EXPECT_EQ(WriteConsistencyState(fOpen.db, kStateFlushing, -1), noErr);
    const Bytes bytes = FileBytes();
    ASSERT_EQ(bytes.size(), size_t(18048 + 512));
    EXPECT_EQ(ToHex(Bytes(bytes.begin(), bytes.begin() + 8)), "FF FF 00 00 06 00 FF FF");
}

TEST_F(OpenNewFile, ChangeCounterCarriesAndRenews) {
    Make(true);
    // Loads the directory afresh at each call, so each check sees the handle's present contents.
    auto header = [this] {
        TableDirectoryHeader h;
        LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*fOpen.db.fDirectory), &h);
        return h;
    };
    TableDirectoryHeader h = header();
    // The counter is kept in two halves of 32 bits: FFFFFFFE counts to FFFFFFFF, and the next
    // change sets the low half to 0 and carries 1 into the high half.
    h.fChangeLow = 0xFFFFFFFE;
    StoreTableDirectoryHeader(h, reinterpret_cast<uint8_t*>(*fOpen.db.fDirectory));
    CountDataChange(fOpen.db);
    EXPECT_EQ(header().fChangeHigh, 0u);
    EXPECT_EQ(header().fChangeLow, 0xFFFFFFFFu);
    // The first counted change clears the flag that a new directory starts with.
    EXPECT_EQ(header().fUnchanged, 0);
    EXPECT_EQ(header().fIdentityStamp, kStamp);
    CountDataChange(fOpen.db);
    EXPECT_EQ(header().fChangeHigh, 1u);
    EXPECT_EQ(header().fChangeLow, 0u);
    // The renew flag draws a new stamp once.
    h = header();
    h.fRenew = 1;
    StoreTableDirectoryHeader(h, reinterpret_cast<uint8_t*>(*fOpen.db.fDirectory));
    kzplat::AdvanceTicks(1000);
    CountDataChange(fOpen.db);
    EXPECT_EQ(header().fRenew, 0);
    EXPECT_NE(header().fIdentityStamp, kStamp);
    // Renewing the stamp does not restart the counter; the change is counted as usual.
    EXPECT_EQ(header().fChangeLow, 1u);
}

TEST_F(OpenNewFile, DirectoryEntriesMarkedAndRead) {
    Make(false);
    // Two tables, as the open code adds them; then the whole directory is written in the
    // file's order and read again.
    SetHandleSize(fOpen.db.fDirectory, TableDirectorySize(2));
    ASSERT_EQ(MemError(), noErr);
    // Taken after the resize, which may move the block. It stays good as long as nothing below
    // resizes the handle again.
    auto* bytes = reinterpret_cast<uint8_t*>(*fOpen.db.fDirectory);
    TableDirectoryHeader h;
    LoadTableDirectoryHeader(bytes, &h);
    h.fTableCount = 2;
    StoreTableDirectoryHeader(h, bytes);
    for (int32_t t = 1; t <= 2; ++t) {
        // Storing an entry writes its named fields only, and the bytes gained by the resize hold
        // no defined value, so they are cleared first.
        std::memset(bytes + TableDirectoryEntryOffset(t), 0, kTableDirectoryEntrySize);
        TableDirectoryEntry e;
        e.fRecordSlots = 10 * t;
        e.fFreeChainHead = t == 1 ? kFreeChainEnd : 4;
        StoreTableDirectoryEntry(e, bytes + TableDirectoryEntryOffset(t));
    }
    EXPECT_EQ(GetTableFreeRecordChain(fOpen.db, 1), kFreeChainEnd);
    EXPECT_EQ(GetTableFreeRecordChain(fOpen.db, 2), 4);
    // Table 3 is past the count of 2 and has no entry; the answer is that of an empty chain.
    EXPECT_EQ(GetTableFreeRecordChain(fOpen.db, 3), kFreeChainEnd);
    MarkTableDirectoryDirty(fOpen.db, 2);
    MarkTableDirectoryDirty(fOpen.db, 3);
    EXPECT_TRUE(fOpen.db.fDirectoryChanged);
    EXPECT_TRUE(fOpen.db.fDataChanged);
    ASSERT_EQ(WriteTableDirectory(fOpen.db), noErr);
    // The memory copy stays in host order.
    TableDirectoryEntry e;
    // Writing in the other order must not leave the handle swapped, or each later access would
    // read wrong numbers.
    LoadTableDirectoryEntry(
        reinterpret_cast<uint8_t*>(*fOpen.db.fDirectory) + TableDirectoryEntryOffset(2), &e);
    EXPECT_EQ(e.fRecordSlots, 20);
    EXPECT_EQ(e.fChanged, 1);
    // On disk: big-endian.
    const Bytes file = FileBytes();
    // Two entries make 42 + 2 * 32 = 106 bytes, which still fit the directory's one block, so it
    // stays at 17,920. Entry 2 starts at 42 + 32 = 74, and its changed flag is 24 bytes further
    // on.
    EXPECT_EQ(ToHex(Bytes(file.begin() + 17920, file.begin() + 17922)), "00 02");
    EXPECT_EQ(ToHex(Bytes(file.begin() + 17920 + 74, file.begin() + 17920 + 74 + 4)),
              "00 00 00 14");
    EXPECT_EQ(file[17920 + 74 + 24], 1);
    // Reading converts back to host order; the free chain head 4 shows it.
    ASSERT_EQ(ReadTableDirectory(fOpen.db), noErr);
    EXPECT_EQ(GetHandleSize(fOpen.db.fDirectory), TableDirectorySize(2));
    EXPECT_EQ(GetTableFreeRecordChain(fOpen.db, 2), 4);
}

// Rounds up to whole blocks of segment 1: 129 bytes take two blocks of 128, 65 bytes take two
// blocks of 64, and 0 stays 0.
TEST_F(OpenNewFile, RoundsToSegmentOnesBlocks) {
    Make(true);
    EXPECT_EQ(RoundToBlockSize(fOpen.db, 0), 0);
    EXPECT_EQ(RoundToBlockSize(fOpen.db, 1), 128);
    EXPECT_EQ(RoundToBlockSize(fOpen.db, 42), 128);
    EXPECT_EQ(RoundToBlockSize(fOpen.db, 129), 256);
    fOpen.db.fSegments[0].fBlockSize = 64;
    EXPECT_EQ(RoundToBlockSize(fOpen.db, 65), 128);
    // The table's size is the plain 326 bytes of one entry, not rounded to blocks.
    EXPECT_EQ(SegmentTableSize(fOpen.db), 326);
}

TEST_F(OpenNewFile, ASegmentTableNotPlacedGetsSpaceInSegmentOne) {
    Make(true);
    // The context forgets the place, but its blocks stay marked as used, so the search for space
    // finds the first free block only at the segment's end.
    fOpen.db.fHeader.fSegmentTable = kNoDataAddress;
    EXPECT_EQ(WriteSegmentTable(fOpen.db), noErr);
    // The first free blocks after the directory: 18,048, three blocks; the header names it.
    EXPECT_EQ(fOpen.db.fHeader.fSegmentTable, 18048);
    // 326 bytes take three blocks of 128, so the end moves up by 384 to 18,432.
    EXPECT_EQ(fOpen.db.fSegments[0].fEnd, 18048 + 384);
    const Bytes bytes = FileBytes();
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 16, bytes.begin() + 20)), "80 46 00 00");
    // Its entry of segment 1 holds the end that placing it made.
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 18048, bytes.begin() + 18052)), "00 48 00 00");
    DisposeSegmentBitmaps(fOpen.db);
}

// The header that would name the new place cannot be written: the table keeps its old place, in
// memory as on disk, and the new place is given back.
TEST_F(OpenNewFile, ASegmentTableWhoseHeaderFailsKeepsItsOldPlace) {
    Make(true);
    fOpen.db.fHeader.fSegmentTable = kNoDataAddress;
    const Bytes before = FileBytes();
    // Twice: the write is retried once.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 16, 2);
    EXPECT_EQ(WriteSegmentTable(fOpen.db), ioErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(fOpen.db.fHeader.fSegmentTable, kNoDataAddress);
    // The blocks taken for the new place are free again; otherwise each failed attempt would lose
    // 384 bytes of the file.
    EXPECT_TRUE(IsRangeFree(fOpen.db, 18048, 384));
    const Bytes after = FileBytes();
    // Only the 64 header bytes are compared, since bytes in the new place may have been written
    // before the header failed.
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 64), Bytes(before.begin(), before.begin() + 64));
    // Once the file can be written the table is placed as usual.
    EXPECT_EQ(WriteSegmentTable(fOpen.db), noErr);
    // The same place as a first attempt would get, which confirms that the failed one left nothing
    // allocated.
    EXPECT_EQ(fOpen.db.fHeader.fSegmentTable, 18048);
    DisposeSegmentBitmaps(fOpen.db);
}

// A table with a place it no longer fits (a segment was added) moves; the header that would
// name the new place cannot be written: the old place stays allocated and named, so the table
// the header names on disk is still there.
TEST_F(OpenNewFile, AMovingSegmentTableWhoseHeaderFailsKeepsItsOldPlaceAllocated) {
    Make(true);
    const DataAddress old = fOpen.db.fHeader.fSegmentTable;
    // The room is counted in table entries, not in bytes; a file laid out with one segment has
    // room for one.
    const int32_t room = fOpen.db.fSegmentTableRoom;
    ASSERT_NE(old, kNoDataAddress);
    ASSERT_EQ(room, 1);
    ASSERT_FALSE(IsRangeFree(fOpen.db, old, room * kSegmentTableEntrySize));
    // The second segment exists in memory only. Its file is set to 0 so that the copied record
    // does not refer to segment 1's open file.
    fOpen.db.fSegments[1] = fOpen.db.fSegments[0];
    fOpen.db.fSegments[1].fFile = 0;
    fOpen.db.fHeader.fSegmentCount = 2;
    ASSERT_FALSE(SegmentTableFits(fOpen.db));
    const Bytes before = FileBytes();
    // Twice: the write is retried once.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 16, 2);
    EXPECT_EQ(WriteSegmentTable(fOpen.db), ioErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(fOpen.db.fHeader.fSegmentTable, old);
    EXPECT_EQ(fOpen.db.fSegmentTableRoom, room);
    // The old blocks may be given back only once the header on disk names the new place. Freed
    // earlier, they could be reused while the file still points to them.
    EXPECT_FALSE(IsRangeFree(fOpen.db, old, room * kSegmentTableEntrySize));
    const Bytes after = FileBytes();
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 64), Bytes(before.begin(), before.begin() + 64));
    // Takes the made-up segment out again before the cleanup.
    fOpen.db.fHeader.fSegmentCount = 1;
    DisposeSegmentBitmaps(fOpen.db);
}

// Each break is undone before the next, so that the rule reported belongs to one known cause.
TEST_F(OpenNewFile, WalkerNamesTheBrokenRule) {
    Make(true);
    DataFileRuleBreak broken;
    ASSERT_TRUE(CheckDataFileLayout(fOpen.db, &broken));
    fOpen.db.fSegments[0].fEnd = -5;
    EXPECT_FALSE(CheckDataFileLayout(fOpen.db, &broken));
    EXPECT_EQ(broken.fRule, "S2");
    EXPECT_EQ(broken.fWhere, "segment 1: end -5");
    fOpen.db.fSegments[0].fEnd = 18048;
    // The low bits 3 name segment 4, and the file has one.
    fOpen.db.fHeader.fTableDirectory = 17920 + 3;
    EXPECT_FALSE(CheckDataFileLayout(fOpen.db, &broken));
    EXPECT_EQ(broken.fRule, "H2");
    fOpen.db.fHeader.fTableDirectory = 17920;
    // The handle now has room for one entry, 74 bytes, while the directory still counts no table
    // and should have 42.
    SetHandleSize(fOpen.db.fDirectory, TableDirectorySize(1));
    ASSERT_EQ(MemError(), noErr);
    EXPECT_FALSE(CheckDataFileLayout(fOpen.db, &broken));
    EXPECT_EQ(broken.fRule, "D1");
}

// Every file operation of the layout failing in turn: the layout reports the failure, leaks
// nothing, and the retry of an input/output error makes a single failure harmless.
TEST(NewDataFileFaults, EveryFileOperationFailingInTurn) {
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    kztest::TempFolder folder("kz-faults");
    const std::vector<std::string> paths = SegmentPaths(folder, 2);
    OpenSegments open;
    kztest::FailEachStepSpec spec;
    spec.kind = kzplat::StepKind::FileOperation;
    // Runs before every attempt, so each one starts from newly opened files and a new directory
    // and not from what a failed layout left behind.
    spec.prepare = [&] {
        open.Close();
        ASSERT_TRUE(kzstoragetest::OpenNewSegments(open, paths, kZeroFill, false));
        NewDirectory(open.db);
    };
    OSErr result = noErr;
    spec.operation = [&] {
        result = LayOutNewDataFile(open.db);
        return result == noErr;
    };
    int retried = 0;
    // A run may succeed although its failure was reached: the retry has absorbed it, and such runs
    // are counted. The files must then read back as if nothing had happened.
    spec.verify = [&](const kztest::StepRun& run) {
        if (run.succeeded) {
            retried += run.reached;
            // The writing context is closed before a second one opens the same files.
            open.Close();
            OpenSegments back;
            EXPECT_EQ(ReadBack(paths, back), noErr);
        } else {
            EXPECT_NE(result, noErr);
            EXPECT_EQ(gLastError, result);
        }
    };
    const long steps = kztest::FailEachStep(spec);
    // Guards against a loop that tested nothing: the layout must really have gone through several
    // file operations, and at least one failure must have been retried.
    EXPECT_GT(steps, 5);
    EXPECT_GT(retried, 0);
    // Every allocation failing in turn: a missing buffer fails the layout with -108, or is
    // done without (the zeros that lengthen a file are then written block by block).
    spec.kind = kzplat::StepKind::Allocation;
    // The preparation and the operation stay as they were; only the failing step and the check
    // change.
    spec.verify = [&](const kztest::StepRun& run) {
        if (run.succeeded) {
            open.Close();
            OpenSegments back;
            EXPECT_EQ(ReadBack(paths, back), noErr);
        } else {
            EXPECT_EQ(result, memFullErr);
        }
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    open.Close();
    DisposeSwapTemplates();
}

} // namespace
