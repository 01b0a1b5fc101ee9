// Record-set bitmaps: the size rule, the bit operations in whole 16-bit units limited to the
// table's record slots (or its temporary records), golden bytes written from the layout.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "../storage/CacheRegion.h"
#include "access/AccessProcessState.h"
#include "access/RecordSets.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes into a new handle that the caller must dispose of. The copy is skipped when the
// allocation failed or the vector is empty, so an empty vector gives a handle of size 0.
Handle HandleOf(const Bytes& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

Bytes BytesOf(Handle h) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

// An open data file whose directory holds table 1 of 20 record slots and table 2 of 1000.
class RecordSets : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is built as stored bytes, the header first and then one entry per table at
        // the offset of its number, so the code under test reads the slot counts from the same
        // layout as in a real file.
        db.fDirectory = NewHandleClear(TableDirectorySize(2));
        auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
        TableDirectoryHeader header;
        header.fTableCount = 2;
        StoreTableDirectoryHeader(header, bytes);
        for (int t = 1; t <= 2; ++t) {
            TableDirectoryEntry entry;
            entry.fRecordSlots = t == 1 ? 20 : 1000;
            entry.fFreeChainHead = kFreeChainEnd;
            StoreTableDirectoryEntry(entry, bytes + TableDirectoryEntryOffset(t));
        }
        SetOpenDataFile(&db);
    }
    void TearDown() override {
        // The open file is withdrawn before its directory is disposed of, so no lookup can reach a
        // dead handle through it.
        SetOpenDataFile(nullptr);
        DisposeHandle(db.fDirectory);
        db.fDirectory = nullptr;
    }
    kzstoragetest::CacheRegion region{1 << 20};
    DataFileContext db;
};

// The size is the bits rounded up to whole 16-bit units plus two bytes: 17 bits need two units, 4
// + 2 = 6, and 1000 bits need 63 units, 126 + 2 = 128. Zero and negative counts leave just the two
// spare bytes.
TEST(RecordSetBitmapBytes, KeepTwoSpareBytesInEvenBlocks) {
    const struct {
        int32_t bits, bytes;
    } rows[] = {{0, 2}, {1, 4}, {8, 4}, {16, 4}, {17, 6}, {20, 6}, {1000, 128}, {-3, 2}};
    for (const auto& r : rows)
        EXPECT_EQ(RecordSetBitmapBytes(r.bits), r.bytes) << r.bits;
}

TEST_F(RecordSets, FillAllOnTwentySlotsSetsThirtyTwoBitsAndCountsTwenty) {
    Handle h = NewHandle(0);
    ASSERT_EQ(ResizeRecordSetBitmap(db, h, 1), noErr);
    EXPECT_EQ(BytesOf(h), (Bytes{0, 0, 0, 0, 0, 0}));
    // Twenty slots round up to two units, so bits 20 to 31 are set as well, while the count stops
    // at bit 19.
    RecordSetFillAll(db, h, 1);
    EXPECT_EQ(BytesOf(h), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(RecordSetCount(db, h, 1), 20);
    RecordSetInvert(db, h, 1);
    EXPECT_EQ(BytesOf(h), (Bytes{0, 0, 0, 0, 0, 0}));
    // A second inversion sets the bits again, so that the clearing has something to clear.
    RecordSetInvert(db, h, 1);
    RecordSetClearAll(db, h, 1);
    EXPECT_EQ(BytesOf(h), (Bytes{0, 0, 0, 0, 0, 0}));
    DisposeHandle(h);
}

TEST_F(RecordSets, TwoBitmapsCombineInWholeUnitsUpToTheLimit) {
    const Bytes a = {0x0F, 0xF0, 0xAA, 0x55, 0x11, 0x22};
    const Bytes b = {0x3C, 0x3C, 0xFF, 0x00, 0xFF, 0xFF};
    const struct {
        void (*op)(const DataFileContext&, Handle, Handle, int16_t);
        Bytes expected;
    } rows[] = {
        // 20 slots: two units (4 bytes); bytes 4 and 5 stay.
        {RecordSetIntersect, {0x0C, 0x30, 0xAA, 0x00, 0x11, 0x22}},
        {RecordSetUnion, {0x3F, 0xFC, 0xFF, 0x55, 0x11, 0x22}},
        {RecordSetMinus, {0x03, 0xC0, 0x00, 0x55, 0x11, 0x22}},
    };
    // The first bitmap receives the result and the second is only read. For the first byte, 0x0F
    // with 0x3C gives 0x0C for the intersection, 0x3F for the union and 0x03 for the difference.
    for (const auto& r : rows) {
        Handle x = HandleOf(a);
        Handle y = HandleOf(b);
        r.op(db, x, y, 1);
        EXPECT_EQ(BytesOf(x), r.expected);
        EXPECT_EQ(BytesOf(y), b);
        r.op(db, x, nullptr, 1);
        EXPECT_EQ(BytesOf(x), r.expected) << "a missing bitmap changes nothing";
        DisposeHandle(x);
        DisposeHandle(y);
    }
    // The smaller block bounds the units: 3 bytes against table 2's 1000 slots.
    Handle x = HandleOf({0x00, 0x00, 0x00});
    Handle y = HandleOf(Bytes(128, 0xFF));
    RecordSetUnion(db, x, y, 2);
    EXPECT_EQ(BytesOf(x), (Bytes{0xFF, 0xFF, 0xFF}));
    // The block is already all ones here, so the zeros below show the inversion reaching the odd
    // third byte too.
    RecordSetFillAll(db, x, 2);
    RecordSetInvert(db, x, 2);
    EXPECT_EQ(BytesOf(x), (Bytes{0, 0, 0}));
    DisposeHandle(x);
    DisposeHandle(y);
}

TEST_F(RecordSets, TheNextRecordIsFoundBelowTheLimitOnly) {
    // Bits 3, 17 and 19, and 25 past table 1's 20 slots.
    Handle h = HandleOf({0x08, 0x00, 0x0A, 0x02, 0x00, 0x00});
    // Bits count from the low end of each byte: 0x0A in byte 2 is 16 + 1 and 16 + 3. The start
    // itself is included, and a negative start searches from 0.
    const struct {
        int32_t start, found;
    } rows[] = {{0, 3}, {-5, 3}, {3, 3}, {4, 17}, {18, 19}, {20, -1}, {1 << 30, -1}};
    for (const auto& r : rows)
        EXPECT_EQ(RecordSetNextRecord(db, h, r.start, 1), r.found) << r.start;
    EXPECT_EQ(RecordSetNextRecord(db, h, 20, 2), 25) << "table 2 has 1000 slots";
    EXPECT_EQ(RecordSetCount(db, h, 1), 3);
    EXPECT_EQ(RecordSetCount(db, h, 2), 4);
    EXPECT_EQ(RecordSetCount(db, h, 3), 0) << "no table 3";
    EXPECT_EQ(RecordSetNextRecord(db, nullptr, 0, 1), -1);
    EXPECT_EQ(RecordSetCount(db, nullptr, 1), 0);
    // The same handle comes back and still belongs to the caller, who disposes of it next.
    EXPECT_EQ(ReleaseRecordSet(h), h);
    DisposeHandle(h);
}

TEST_F(RecordSets, GrowthClearsTheNewBytesAndTemporaryBitmapsCountTheTransaction) {
    Handle h = HandleOf({0xFF, 0xFF});
    ASSERT_EQ(ResizeRecordSetBitmap(db, h, 2), noErr);
    Bytes expected(128, 0);
    expected[0] = expected[1] = 0xFF;
    EXPECT_EQ(BytesOf(h), expected);
    // Table 1's temporary records: the running process's count in its table state.
    ProcessTableStateArray* states = NewProcessTableStateArray();
    ASSERT_NE(states, nullptr);
    states[0].set(NewProcessTableState(nullptr, 1));
    states[0].get()->fTemporaryRecords = 40;
    gCurrentTableStates = states;
    InstallAccessStorageServices();
    // A negative table number asks for the temporary records of that table, so -1 reads the 40 set
    // in the first state above.
    EXPECT_EQ(RecordSetBitCount(db, -1), 40);
    ASSERT_EQ(ResizeRecordSetBitmap(db, h, -1), noErr);
    // Forty bits take three units, 6 + 2 = 8 bytes, so the handle shrinks from 128.
    EXPECT_EQ(GetHandleSize(h), 8);
    RecordSetFillAll(db, h, -1);
    EXPECT_EQ(RecordSetCount(db, h, -1), 40);
    // The services and the global pointer go before the array they lead to is disposed of.
    RemoveAccessStorageServices();
    gCurrentTableStates = nullptr;
    DisposeProcessTableStates(states);
    EXPECT_EQ(ResizeRecordSetBitmap(db, nullptr, 1), paramErr);
    DisposeHandle(h);
}

} // namespace
