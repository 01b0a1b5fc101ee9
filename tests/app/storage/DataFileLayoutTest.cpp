/*
 * Checks how the fixed-size records of a data file pass between bytes and structs, and the
 * arithmetic for data addresses, bitmap pages and block sizes. The expected bytes are written out
 * by hand as hex, so loading and storing are held to the layout on disk and not merely to each
 * other. Plain loads and stores work in the host's order; decoding a header of either order runs
 * in a fixture that keeps the swap templates loaded for the length of a test. Everything happens
 * in memory, with no file opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "ByValue.h"
#include "Bytes.h"
#include "StorageTestSupport.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/internal/file/SwapTemplates.h"

using kztest::Bytes;
using kztest::Hex;
using kztest::ToHex;

namespace {

// A header in the host's (little-endian) order, written from the layout: mark -1, state 7,
// unused 0, reserved -1, directory 0x4880, 3 segments, segment table 0x4480, open state 1,
// version 3, preferences 0x200 bytes at 0x4A02, reserved words 1 to 8.
const char kLittleHeader[] = "FF FF FF FF 07 00 FF FF 80 48 00 00 03 00 00 00"
                             "80 44 00 00 01 00 03 00 00 02 00 00 02 4A 00 00"
                             "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"
                             "05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00";
// The same header in the other order.
const char kBigHeader[] = "FF FF FF FF 07 00 FF FF 00 00 48 80 00 00 00 03"
                          "00 00 44 80 00 01 00 03 00 00 02 00 00 00 4A 02"
                          "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04"
                          "00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 08";

// Called for headers read from kLittleHeader and from kBigHeader alike: the same values from both
// show that each field was swapped at its own width.
void ExpectTheHeader(const DataFileHeader& h) {
    EXPECT_EQ(h.fByteOrderMark, -1);
    EXPECT_EQ(h.fConsistencyState, 7);
    EXPECT_EQ(h.fUnused5, 0);
    EXPECT_EQ(h.fReserved6, -1);
    EXPECT_EQ(h.fTableDirectory, 0x4880);
    EXPECT_EQ(h.fSegmentCount, 3);
    EXPECT_EQ(h.fSegmentTable, 0x4480);
    EXPECT_EQ(h.fOpenState, 1);
    EXPECT_EQ(h.fFormatVersion, 3);
    EXPECT_EQ(h.fPreferencesSize, 0x200);
    EXPECT_EQ(h.fPreferences, 0x4A02);
    for (int i = 0; i < kHeaderReservedWords; ++i)
        EXPECT_EQ(h.fReserved[i], uint32_t(i + 1));
}

TEST(DataFileHeader, LoadsAndStoresTheHostOrderFields) {
    const Bytes bytes = Hex(kLittleHeader);
    DataFileHeader h;
    LoadDataFileHeader(bytes.data(), &h);
    ExpectTheHeader(h);
    // Filled with 0xEE so that a byte the store leaves out shows up in the comparison.
    Bytes stored(kDataFileHeaderSize, 0xEE);
    StoreDataFileHeader(h, stored.data());
    EXPECT_EQ(ToHex(stored), ToHex(bytes));
}

TEST(DataFileHeader, ANewHeaderHoldsTheNewFileValues) {
    Bytes stored(kDataFileHeaderSize, 0xEE);
    // The directory, the segment table and the preferences start at -1, the segment count at 0;
    // the open state 1 and version 3 are already set.
    StoreDataFileHeader(DataFileHeader(), stored.data());
    EXPECT_EQ(ToHex(stored), ToHex(Hex("FF FF FF FF 00 00 FF FF FF FF FF FF 00 00 00 00"
                                       "FF FF FF FF 01 00 03 00 00 00 00 00 FF FF FF FF"
                                       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")));
}

// Decoding may have to swap, so the templates are loaded before each test and disposed after it;
// the load and store tests do without them.
class ByteOrderMark : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates()); }
    void TearDown() override { DisposeSwapTemplates(); }

    // Decodes a copy; answers the result.
    OSErr Decode(Bytes bytes, DataFileHeader* h, bool* native) {
        return DecodeDataFileHeader(bytes.data(), h, native);
    }
};

TEST_F(ByteOrderMark, MinusOneWithAVersionOfThreeAsReadIsTheHostOrder) {
    DataFileHeader h;
    // Starts as the opposite of the expected answer, so a decode that never sets it fails the
    // test.
    bool native = false;
    ASSERT_EQ(Decode(Hex(kLittleHeader), &h, &native), noErr);
    EXPECT_TRUE(native);
    ExpectTheHeader(h);
}

// A mark of -1 is FF FF FF FF in both orders and settles nothing, so the version decides: the
// bytes 00 03 read in host order give 768, not 3.
TEST_F(ByteOrderMark, MinusOneWithAnotherVersionAsReadIsTheOtherOrder) {
    DataFileHeader h;
    bool native = true;
    ASSERT_EQ(Decode(Hex(kBigHeader), &h, &native), noErr);
    EXPECT_FALSE(native);
    ExpectTheHeader(h);
}

TEST_F(ByteOrderMark, AnotherNegativeMarkIsTheOtherOrder) {
    Bytes big = Hex(kBigHeader);
    // Read in host order the mark is now 0xFEFFFFFF, which is negative but not -1; that alone
    // tells the order.
    big[3] = 0xFE; // -2 in the other order
    DataFileHeader h;
    bool native = true;
    ASSERT_EQ(Decode(big, &h, &native), noErr);
    EXPECT_FALSE(native);
    EXPECT_EQ(h.fByteOrderMark, -2);
    EXPECT_EQ(h.fSegmentCount, 3);
}

// Zero reads the same in both orders, so neither mark nor version helps. The count does: 03 00 00
// 00 is 3 in host order, while 00 00 00 03 would be 50,331,648 segments and must therefore be
// swapped.
TEST_F(ByteOrderMark, VersionZeroLetsTheSegmentCountDecide) {
    Bytes little = Hex(kLittleHeader);
    little[22] = 0;
    Bytes big = Hex(kBigHeader);
    big[23] = 0;
    DataFileHeader h;
    bool native = false;
    ASSERT_EQ(Decode(little, &h, &native), noErr);
    EXPECT_TRUE(native);
    EXPECT_EQ(h.fSegmentCount, 3);
    EXPECT_EQ(h.fFormatVersion, 0);
    ASSERT_EQ(Decode(big, &h, &native), noErr);
    EXPECT_FALSE(native);
    EXPECT_EQ(h.fSegmentCount, 3);
    EXPECT_EQ(h.fTableDirectory, 0x4880);
}

// The patch replaces as many bytes of kLittleHeader as it holds, starting at offset and given in
// host order.
struct RefusedHeader {
    const char* what;
    int offset;
    const char* bytes;
};

// A mark must be negative. Version 4 is not 3 in either reading (4 or 1024), and -1 is FF FF in
// both orders, so swapping cannot rescue it.
TEST_F(ByteOrderMark, NotADataFile) {
    const RefusedHeader cases[] = {
        {"mark 0", 0, "00 00 00 00"},
        {"positive mark", 0, "FF FF FF 7F"},
        {"version 4", 22, "04 00"},
        {"version -1", 22, "FF FF"},
    };
    for (const RefusedHeader& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Hex(kLittleHeader);
        const Bytes patch = Hex(c.bytes);
        std::copy(patch.begin(), patch.end(), bytes.begin() + c.offset);
        DataFileHeader h;
        h.fSegmentCount = 99;
        bool native = false;
        EXPECT_EQ(Decode(bytes, &h, &native), kErrNotDataFile);
    }
}

TEST(SegmentTableEntry, LoadsAndStoresItsFields) {
    // Builds the 326 bytes piece by piece: the end at 0, the path at 40, block size and shift at
    // 300 and 304, the maximum size at 322, with zeros between.
    std::string hex = "00 44 00 00";
    for (int i = 4; i < 40; ++i)
        hex += " 00";
    hex += " 03 3A 53 32";
    for (int i = 44; i < 300; ++i)
        hex += " 00";
    hex += " 80 00 00 00 07 00";
    for (int i = 306; i < 322; ++i)
        hex += " 00";
    hex += " 00 00 10 00";
    const Bytes bytes = Hex(hex);
    ASSERT_EQ(bytes.size(), size_t(kSegmentTableEntrySize));
    SegmentTableEntry e;
    LoadSegmentTableEntry(bytes.data(), &e);
    EXPECT_EQ(e.fEnd, 17408);
    // The path is a length byte followed by its characters: 03 and then 3A 53 32.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kztest::ByValue(e.fPath) + 1),
                          kztest::ByValue(e.fPath[0])),
              ":S2");
    EXPECT_EQ(e.fBlockSize, 128);
    EXPECT_EQ(e.fBlockShift, 7);
    EXPECT_EQ(e.fMaximumSize, 0x100000);
    Bytes stored(kSegmentTableEntrySize, 0xEE);
    StoreSegmentTableEntry(e, stored.data());
    EXPECT_EQ(ToHex(stored), ToHex(bytes));
}

// The EE bytes in the expected hex stand where no named field lies. The target buffer starts as
// all EE, so the comparison holds only if storing leaves those gaps untouched.
TEST(TableDirectory, LoadsAndStoresOnlyTheNamedFields) {
    const Bytes head = Hex("05 00 00 46 00 00 02 00 78 56 34 12 03 00 02 00"
                           "00 00 FF FF FF FF EE EE EE EE 01 00 EE EE EE EE"
                           "EE EE EE EE EE EE EE EE EE EE");
    TableDirectoryHeader h;
    LoadTableDirectoryHeader(head.data(), &h);
    EXPECT_EQ(h.fTableCount, 5);
    EXPECT_EQ(h.fIndexTable, 0x4600);
    EXPECT_EQ(h.fIndexCount, 2);
    EXPECT_EQ(h.fIdentityStamp, 0x12345678u);
    EXPECT_EQ(h.fSortOrder, 3);
    EXPECT_EQ(h.fChangeHigh, 2u);
    EXPECT_EQ(h.fChangeLow, 0xFFFFFFFFu);
    EXPECT_EQ(h.fRenew, 1);
    EXPECT_EQ(h.fUnchanged, 0);
    Bytes stored(kTableDirectoryHeaderSize, 0xEE);
    StoreTableDirectoryHeader(h, stored.data());
    EXPECT_EQ(ToHex(stored), ToHex(head));

    // The free chain head 40 66 03 01 reads as 17,000,000, the value of kFreeChainEnd.
    const Bytes entry = Hex("10 00 00 00 00 50 00 00 01 00 00 00 40 66 03 01"
                            "07 00 00 00 02 00 00 00 01 EE EE EE EE EE EE EE");
    TableDirectoryEntry e;
    LoadTableDirectoryEntry(entry.data(), &e);
    EXPECT_EQ(e.fRecordSlots, 16);
    EXPECT_EQ(kztest::ByValue(e.fAddressDirectory), 0x5000);
    EXPECT_EQ(e.fAddressPageCount, 1);
    EXPECT_EQ(e.fFreeChainHead, kFreeChainEnd);
    EXPECT_EQ(e.fRecordCount, 7);
    EXPECT_EQ(e.fSegmentSelector, 2);
    EXPECT_EQ(e.fChanged, 1);
    Bytes storedEntry(kTableDirectoryEntrySize, 0xEE);
    StoreTableDirectoryEntry(e, storedEntry.data());
    EXPECT_EQ(ToHex(storedEntry), ToHex(entry));
}

// An address is a block's offset plus the segment number less 1. Blocks are at least 64 bytes,
// which leaves the low six bits of an offset free, enough for 64 segments: 16,896 in segment 3
// becomes 16,898.
TEST(DataAddress, SegmentIndexAndOffset) {
    EXPECT_EQ(MakeDataAddress(17920, 1), 17920);
    EXPECT_EQ(MakeDataAddress(16896, 3), 16898);
    EXPECT_EQ(DataAddressSegmentIndex(16898), 2);
    EXPECT_EQ(DataAddressOffset(16898), 16896);
    // Low bits 5 in a file of 4 segments, and negative addresses, are invalid.
    EXPECT_FALSE(IsValidDataAddress(128 + 5, 4));
    EXPECT_TRUE(IsValidDataAddress(128 + 3, 4));
    // The low bits of -1 give index 63, which 64 segments allow, and those of INT32_MIN give 0;
    // only the sign refuses them.
    EXPECT_FALSE(IsValidDataAddress(-1, 64));
    EXPECT_FALSE(IsValidDataAddress(INT32_MIN, 64));
}

// One 512-byte page has 4096 bits, one for each block. An end of 18,048 is 141 blocks of 128 and
// needs one page; a single byte past 4096 blocks needs a second.
TEST(AllocationBitmap, PagesCountedFromTheEnd) {
    EXPECT_EQ(BitmapPageCount(0, 128), 0);
    EXPECT_EQ(BitmapPageCount(18048, 128), 1);
    EXPECT_EQ(BitmapPageCount(int64_t{4096} * 128, 128), 1);
    EXPECT_EQ(BitmapPageCount(int64_t{4096} * 128 + 1, 128), 2);
    EXPECT_EQ(BitmapPageCount(kMaxSegmentEnd, 128), 4096);
    EXPECT_EQ(BitmapPageCount(int64_t{4096} * 4096 * 64 + 64, 64), 4097);
    // A negative end answers more than the 4096 pages a segment can have, so a caller's check of
    // that limit refuses it too.
    EXPECT_GT(BitmapPageCount(-1, 128), 4096);
}

// Size and shift must agree (1 << 7 is 128) and the size must be allowed for the segment: 64 in
// segment 1 only, and 256 not even with its matching shift of 8.
TEST(BlockSizes, SegmentOneMayHaveSmallBlocks) {
    EXPECT_TRUE(IsAcceptedBlockSize(1, 128, 7));
    EXPECT_TRUE(IsAcceptedBlockSize(1, 64, 6));
    EXPECT_TRUE(IsAcceptedBlockSize(2, 128, 7));
    EXPECT_FALSE(IsAcceptedBlockSize(2, 64, 6));
    EXPECT_FALSE(IsAcceptedBlockSize(1, 64, 7));
    EXPECT_FALSE(IsAcceptedBlockSize(1, 128, 6));
    EXPECT_FALSE(IsAcceptedBlockSize(1, 256, 8));
}

} // namespace
