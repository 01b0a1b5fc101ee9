/*
 * Tests record scanning at four levels: a cursor that walks a bitmap of record numbers, two sorts,
 * a sequential reader over a list or a bitmap, and the reading of one field's value from a record
 * image. Most reader tests save sample records, reopen the data file so that the image cache
 * starts empty, and call ReaderNext until it returns a negative number. Damage is made by changing
 * a block's bytes in the file while the database is open. Results are held against the model, the
 * image cache and the damage noted. Lists and bitmaps are disposed of only after the reader or
 * cursor on them is closed.
 */
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "RecordSavingTestSupport.h"
#include "access/RecordScanning.h"
#include "access/RecordSets.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/StoredFields.h"

namespace kzaccesstest {
namespace {

// Fixture over the indexed table. Scanning state is reset on both sides of a test because it lives
// outside the fixture: ReaderImageIsLent, for one, takes no reader and would otherwise carry over
// into the next test.
class Scanning : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        ResetRecordScanning();
        BuildIndexedTable();
    }
    void TearDown() override {
        ResetRecordScanning();
        SavingTest::TearDown();
    }

    // count records with the sample values 1 .. count, flushed and read back with an empty cache.
    void SaveRecords(int32_t count) {
        // Record numbers start at 0, so the sample of seed k becomes record k - 1: SaveRecords(5)
        // gives records 0 to 4.
        for (int32_t k = 1; k <= count; ++k)
            SaveNew(SampleValues(uint32_t(k)));
        // Without the reopening, the images just saved could be handed out from the cache and the
        // file would not be read at all.
        FlushAndReopen();
    }

    // Sets bit r % 8, counted from the lowest, of byte r / 8 for each record: record 10 sets bit 2
    // of byte 1. The handle starts cleared, so records not named stay out. Every record must be
    // below bits, as nothing here checks it, and the caller disposes of the handle.
    Handle Bitmap(const std::vector<int32_t>& records, int32_t bits) {
        Handle h = NewHandleClear(RecordSetBitmapBytes(bits));
        for (int32_t r : records)
            (*h)[r / 8] = char(uint8_t((*h)[r / 8]) | (1 << (r % 8)));
        return h;
    }

    // Packs the numbers as native 32-bit integers, four bytes each and without a count, so the
    // caller passes the count along separately. The caller also disposes of the handle.
    Handle List(const std::vector<int32_t>& records) {
        Handle h = NewHandle(Size(records.size() * 4));
        std::memcpy(*h, records.data(), records.size() * 4);
        return h;
    }

    // Changes only the slot count of table 1: the entry is read first and written back whole, so
    // its other values survive. No records are made for the added slots.
    void SetSlots(int32_t slots) {
        TableDirectoryEntry entry;
        ASSERT_TRUE(GetTableDirectoryEntry(open.db, 1, &entry));
        entry.fRecordSlots = slots;
        ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, entry));
    }

    // The stored block of record n: its address and bytes (stored length).
    kztest::Bytes StoredBlock(int32_t n, DataAddress* address) {
        int32_t size = 0;
        *address = GetRecordAddress(open.db, n, 1, &size);
        // With what follows the block in the file, so that a crafted length can be checksummed.
        kztest::Bytes bytes(size_t(size > 0 ? size : 0) + 512);
        // The bytes come straight from the file, not through the database cache, so they are
        // current only after a flush; the tests call this after FlushAndReopen.
        std::ifstream in(paths[0], std::ios::binary);
        in.seekg(DataAddressOffset(*address));
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        // A block near the end of the file has fewer than 512 bytes after it; the buffer is cut to
        // what was really read, so that WriteBlock does not lengthen the file.
        bytes.resize(size_t(in.gcount()));
        return bytes;
    }
    void WriteBlock(DataAddress address, const kztest::Bytes& bytes) {
        // Opened for both reading and writing because an output stream opened with out alone would
        // truncate the data file.
        std::fstream out(paths[0], std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(DataAddressOffset(address));
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The checksum the block's image gives, written back.
    static void FixChecksum(kztest::Bytes* block) {
        // The block header holds the image length at offset 10 and the checksum at offset 2. The
        // checksum covers only the image after the header, so the length must be set before this
        // is called, and the block must hold that many bytes after its header.
        const int32_t length = LoadS32Native(block->data() + 10);
        Store16Native(block->data() + 2, RecordImageChecksum(block->data() + kRecordBlockHeaderSize,
                                                             length, RecordBlockOrder::kHost));
    }

    // One result of ReaderNext, copied out so that it outlives the image. A record that came
    // without its image has image false and an empty alpha.
    struct Delivered {
        int32_t record;
        bool image;
        std::string alpha;
    };
    // Drains a reader that is already open, from wherever it stands, and leaves closing it to the
    // caller. Each image is released before the next record is asked for, so no two are held at
    // once.
    std::vector<Delivered> ReadAll(SequentialRecordReader* reader) {
        std::vector<Delivered> out;
        for (;;) {
            Handle image = nullptr;
            const int32_t n = ReaderNext(open.db, reader, &image);
            if (n < 0) break;
            Delivered d{n, image != nullptr, ""};
            StoredFieldValue v;
            // fAlpha is a length byte followed by the characters: for "12" the byte is 2 and the
            // text starts at fAlpha + 1.
            if (image && GetStoredFieldValue(image, 1, uint8_t(FieldType::kAlpha), &v))
                d.alpha.assign(reinterpret_cast<const char*>(v.fAlpha + 1), v.fAlpha[0]);
            ReleaseReaderImage(&image);
            EXPECT_EQ(nullptr, image);
            out.push_back(d);
            // Ends the loop if the reader never reports its end, so that a test fails on its count
            // instead of hanging.
            if (out.size() > 100000) break;
        }
        return out;
    }
    // The records of the list read through a reader opened on it and closed again.
    std::vector<Delivered> ReadList(const std::vector<int32_t>& numbers) {
        Handle list = List(numbers);
        SequentialRecordReader reader;
        EXPECT_TRUE(OpenReaderOnList(&reader, 1, list, int32_t(numbers.size())));
        const std::vector<Delivered> got = ReadAll(&reader);
        CloseSequentialReader(&reader);
        DisposeHandle(list);
        return got;
    }
    // Every record came with its image, its alpha field the model's.
    void ExpectEveryImage(const std::vector<Delivered>& got) {
        // An empty result passes here, so callers check the number of records first. at() throws
        // for a record the model does not hold.
        for (const Delivered& d : got) {
            EXPECT_TRUE(d.image) << d.record;
            EXPECT_EQ(model.at(d.record).alpha, d.alpha) << d.record;
        }
    }

    // Collects the damage registered during a test. It is only emptied by hand, which matters
    // where one test goes through several damaged blocks.
    kzstoragetest::RecordingDamage damage;
};

// --- the cursor ---

struct CursorRow {
    // The records set in the bitmap, in ascending order, and the run list the cursor should build
    // while it first goes through them.
    const char* name;
    std::vector<int32_t> records;
    std::vector<int16_t> runs;
};

// In the run list a negative entry is a step forward and a positive one a count of consecutive
// records. The first step counts from 0, later ones from the last record of the run before. For 5,
// 6, 7 and 40000: -5 leads to 5, 3 covers 5 to 7, and the remaining 40000 - 7 = 39993 exceeds 16
// bits' reach, so it is split into -32767 and -7226. A list that begins with record 0 still opens
// with a step, of 0.
TEST_F(Scanning, CursorEdgeCasesRecordAndReplayTheirRuns) {
    // No records are saved here. The slot count is raised to the bitmap's 50000 bits so that
    // numbers such as 40000 lie within the table.
    SetSlots(50000);
    const CursorRow rows[] = {
        {"empty bitmap", {}, {}},
        {"5, 6, 7 and 40000", {5, 6, 7, 40000}, {-5, 3, -32767, -7226, 1}},
        {"record 0 alone", {0}, {0, 1}},
        {"a gap of exactly 32767", {0, 32767}, {0, 1, -32767, 1}},
        {"a gap of 32768", {1, 32769}, {-1, 1, -32767, -1, 1}},
    };
    for (const CursorRow& row : rows) {
        SCOPED_TRACE(row.name);
        Handle bitmap = Bitmap(row.records, 50000);
        RecordRunCursor cursor;
        OpenRecordRunCursor(open.db, &cursor, 1, bitmap);
        std::vector<int32_t> got;
        for (int32_t n; (n = RecordRunCursorNext(open.db, &cursor, nullptr)) >= 0;) {
            if (got.empty()) {
                // The first record of the replay: the list is complete now.
                std::vector<int16_t> runs;
                // Entries are read as 16-bit values through the cursor's handle, which is why a
                // longer step needs more than one entry.
                for (int32_t k = 0; k < cursor.fRunCount; ++k)
                    runs.push_back(reinterpret_cast<int16_t*>(*cursor.fRunList)[k]);
                EXPECT_EQ(row.runs, runs);
            }
            got.push_back(n);
        }
        EXPECT_EQ(row.records, got);
        EXPECT_EQ(-1, RecordRunCursorNext(open.db, &cursor, nullptr)) << "exhausted stays so";
        CloseRecordRunCursor(&cursor);
        DisposeHandle(bitmap);
    }
}

TEST_F(Scanning, CursorHandsOutCachedRecordsFirstThenTheOthersByNumber) {
    SaveRecords(5);
    // Loading and then unloading record 3 leaves its image in the cache, the only one there after
    // the reopening; the assertion below makes sure of it.
    Load(3);
    UnloadCurrentRecord(open.db, 1);
    ASSERT_NE(nullptr, FindCachedRecordImage(open.db, 3, 1));
    Handle bitmap = Bitmap({0, 1, 2, 3, 4}, 5);
    RecordRunCursor cursor;
    OpenRecordRunCursor(open.db, &cursor, 1, bitmap);
    std::vector<std::pair<int32_t, bool>> got;
    Handle image = nullptr;
    // image is not cleared between calls, so the expected false values also require the cursor to
    // set it to null for a record that is not cached.
    for (int32_t n; (n = RecordRunCursorNext(open.db, &cursor, &image)) >= 0;)
        got.emplace_back(n, image != nullptr);
    const std::vector<std::pair<int32_t, bool>> expected = {
        {3, true}, {0, false}, {1, false}, {2, false}, {4, false}};
    EXPECT_EQ(expected, got);
    CloseRecordRunCursor(&cursor);
    DisposeHandle(bitmap);
}

// --- sorting ---

TEST_F(Scanning, SortByKeysAgreesWithASortOfThePairs) {
    // The fixed seed makes every run use the same data, so a failing round can be repeated.
    std::mt19937 random(109);
    for (int round = 0; round < 200; ++round) {
        const int32_t n = int32_t(random() % 60) + 1;
        std::vector<int32_t> items(n), keys(n), third(n);
        for (int32_t k = 0; k < n; ++k) {
            items[k] = k;
            // Only 20 different keys, -10 to 9, for up to 60 items, so equal keys are frequent.
            // Their order among themselves is left open by the checks.
            keys[k] = int32_t(random() % 20) - 10;
            third[k] = k * 7;
        }
        const std::vector<int32_t> before = keys;
        // The last index is inclusive, so a single item is sorted with the bounds 0 and 0.
        SortByKeys(items.data(), keys.data(), third.data(), 0, n - 1);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        for (int32_t k = 0; k < n; ++k) {
            // Each item holds its own starting position, so it names the key that must now stand
            // beside it. Keys 3, -1 become -1, 3 with items 1, 0 and third values 7, 0.
            EXPECT_EQ(before[items[k]], keys[k]) << "items move with their keys";
            EXPECT_EQ(items[k] * 7, third[k]);
        }
    }
}

// Record 4 is the only cached one and must move to the front whatever its address; the address
// order is checked from the second place on.
TEST_F(Scanning, SortPutsCachedRecordsFirstAndTheOthersByAddress) {
    SaveRecords(6);
    Load(4);
    UnloadCurrentRecord(open.db, 1);
    Handle list = List({5, 2, 4, 0, 3, 1});
    Handle permutation = nullptr;
    SortRecordNumbersByAddress(open.db, 1, list, 6, &permutation);
    ASSERT_NE(nullptr, permutation);
    const auto* r = reinterpret_cast<const int32_t*>(*list);
    EXPECT_EQ(4, r[0]);
    int32_t last = -1;
    for (int k = 1; k < 6; ++k) {
        int32_t size = 0;
        const DataAddress a = GetRecordAddress(open.db, r[k], 1, &size);
        EXPECT_GT(a, last) << "by address";
        last = a;
    }
    const std::vector<int32_t> old = {5, 2, 4, 0, 3, 1};
    // The permutation gives, for each new place, the place in the old list: record 4 stood at
    // index 2, so the first entry is 2.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(old[size_t(reinterpret_cast<int32_t*>(*permutation)[k])], r[k]);
    DisposeHandle(permutation);
    // Inside a transaction nothing moves and no permutation is made.
    const std::vector<int32_t> sorted(r, r + 6);
    // The reversed order is surely not the sorted one, so a sort that ran in spite of the
    // transaction would show.
    std::vector<int32_t> reversed(sorted.rbegin(), sorted.rend());
    std::memcpy(*list, reversed.data(), 24);
    // This flag is global, so it is put back right after the call, before any check or clean-up
    // runs.
    gInTransaction = 1;
    SortRecordNumbersByAddress(open.db, 1, list, 6, &permutation);
    gInTransaction = 0;
    // The variable still held the handle disposed of above, so null here shows that the call
    // itself clears it.
    EXPECT_EQ(nullptr, permutation);
    EXPECT_EQ(reversed, std::vector<int32_t>(reinterpret_cast<int32_t*>(*list),
                                             reinterpret_cast<int32_t*>(*list) + 6));
    DisposeHandle(list);
}

// --- the reader ---

TEST_F(Scanning, ReaderReadsEveryRecordOfAListWithItsImage) {
    SaveRecords(40);
    std::vector<int32_t> numbers;
    for (int32_t k = 0; k < 40; ++k)
        numbers.push_back(k);
    const std::vector<Delivered> got = ReadList(numbers);
    ASSERT_EQ(40u, got.size());
    ExpectEveryImage(got);
    EXPECT_TRUE(damage.noted.empty());
    // No image came from the cache and each was released, so nothing may be left marked as lent.
    EXPECT_FALSE(ReaderImageIsLent());
}

// Record 7 is cached beforehand and so comes first, as the cache's own handle; 1, 3 and 9 follow
// from the file. Two images are held at the same time to show that reading on does not disturb the
// lent one.
TEST_F(Scanning, ReaderOnARecordSetLendsTheCachedImageAndFeedsTheCache) {
    SaveRecords(10);
    Load(7);
    UnloadCurrentRecord(open.db, 1);
    Handle bitmap = Bitmap({1, 3, 7, 9}, 10);
    SequentialRecordReader reader;
    ASSERT_TRUE(OpenReaderOnRecordSet(open.db, &reader, 1, bitmap));
    Handle first = nullptr;
    EXPECT_EQ(7, ReaderNext(open.db, &reader, &first));
    EXPECT_EQ(FindCachedRecordImage(open.db, 7, 1), first) << "lent, not copied";
    EXPECT_TRUE(ReaderImageIsLent());
    Handle second = nullptr;
    EXPECT_EQ(1, ReaderNext(open.db, &reader, &second));
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // Releasing the lent image ends the lending although the second image is still held, so an
    // image read from the file does not count as lent.
    ReleaseReaderImage(&first);
    EXPECT_FALSE(ReaderImageIsLent());
    ReleaseReaderImage(&second);
    EXPECT_NE(nullptr, FindCachedRecordImage(open.db, 7, 1)) << "a lent image stays cached";
    const std::vector<Delivered> rest = ReadAll(&reader);
    CloseSequentialReader(&reader);
    ASSERT_EQ(2u, rest.size());
    EXPECT_EQ(3, rest[0].record);
    EXPECT_EQ(9, rest[1].record);
    // The cache had room: what was read went into it.
    EXPECT_NE(nullptr, FindCachedRecordImage(open.db, 1, 1));
    EXPECT_NE(nullptr, FindCachedRecordImage(open.db, 9, 1));
    DisposeHandle(bitmap);
}

TEST_F(Scanning, TheCallersCopyHoldsTheFixedPartAndNoMore) {
    SaveRecords(3);
    Handle list = List({0, 1, 2});
    SequentialRecordReader reader;
    ASSERT_TRUE(OpenReaderOnList(&reader, 1, list, 3));
    for (int k = 0; k < 3; ++k) {
        Handle image = nullptr;
        const int32_t n = ReaderNext(open.db, &reader, &image);
        ASSERT_NE(nullptr, image);
        const auto* p = reinterpret_cast<const uint8_t*>(*image) + kCachedImagePrefixSize;
        // The fixed part is an 8-byte header, 4 bytes for each field and the values, whose total
        // size stands at offset 2 and the field count at offset 4. Eight fields with 60 bytes of
        // values would give 8 + 32 + 60 = 100 bytes, and the cache prefix comes on top.
        const int32_t fixed = 8 + 4 * LoadS16Native(p + 4) + LoadS16Native(p + 2);
        EXPECT_EQ(fixed + kCachedImagePrefixSize, CacheGetHandleSize(image)) << n;
        ReleaseReaderImage(&image);
    }
    CloseSequentialReader(&reader);
    DisposeHandle(list);
}

TEST_F(Scanning, ARecordLongerThanTheBufferComesWithoutImage) {
    Values big = SampleValues(1);
    // The text alone is one byte over 128 KB. Such a record is still delivered by number, is not
    // registered as damage, and must not keep the next one from coming with its image.
    big.text = std::string(131073, 't');
    SaveNew(big);
    SaveNew(SampleValues(2));
    FlushAndReopen();
    const std::vector<Delivered> got = ReadList({0, 1});
    ASSERT_EQ(2u, got.size());
    EXPECT_FALSE(got[0].image);
    EXPECT_TRUE(got[1].image);
    EXPECT_TRUE(damage.noted.empty());
}

TEST_F(Scanning, AFailedBatchReadHandsEveryRecordOutWithoutImage) {
    SaveRecords(5);
    // Records 1 to 4 lie one after the other (record 0 before the first address page).
    DataAddress a = 0;
    (void)StoredBlock(1, &a);
    Handle list = List({0, 1, 2, 3, 4});
    SequentialRecordReader reader;
    ASSERT_TRUE(OpenReaderOnList(&reader, 1, list, 5));
    // Both the read and its retry fail.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, DataAddressOffset(a) + 20, 2);
    // The fault lies 20 bytes into record 1's block, so the batch of records 1 to 4 fails as a
    // whole. Their numbers must still come out, in order, or a scan would silently lose records.
    const std::vector<Delivered> got = ReadAll(&reader);
    // Cleared before the reader is closed and the fixture is torn down, so that later file access
    // does not meet the fault.
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    CloseSequentialReader(&reader);
    ASSERT_EQ(5u, got.size());
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(k, got[size_t(k)].record);
        EXPECT_EQ(k == 0, got[size_t(k)].image) << k;
    }
    DisposeHandle(list);
}

// A way to spoil a block and whether the damage must also be registered. An unknown tag is refused
// like the rest but not registered.
struct CraftRow {
    const char* name;
    void (*craft)(kztest::Bytes* block);
    bool registered;
};

TEST_F(Scanning, CraftedBlocksAreRefusedAndRegistered) {
    const CraftRow rows[] = {
        {"a wrong checksum", [](kztest::Bytes* b) { (*b)[20] ^= 0x5A; }, true},
        {"an image longer than the stored length",
         [](kztest::Bytes* b) {
             // Its checksum right over the longer image: only the length test refuses it.
             Store32Native(b->data() + 10, uint32_t(LoadS32Native(b->data() + 10) + 100));
             FixChecksum(b);
         },
         true},
        {"a fixed part past the image",
         [](kztest::Bytes* b) {
             // The size of the fixed values is set far beyond the image. The checksum is made
             // right again, so that the refusal must come from the range test; the field count
             // below is handled the same way.
             Store16Native(b->data() + kRecordBlockHeaderSize + 2, 30000);
             FixChecksum(b);
         },
         true},
        {"a field count past the image",
         [](kztest::Bytes* b) {
             // The entries of 400 fields would take 1600 bytes.
             Store16Native(b->data() + kRecordBlockHeaderSize + 4, 400);
             FixChecksum(b);
         },
         true},
        {"an unknown tag", [](kztest::Bytes* b) { Store16Native(b->data(), 0x1234); }, false},
        {"a plain block with a wrong checksum",
         [](kztest::Bytes* b) {
             Store16Native(b->data(), kRecordTagPlain);
             (*b)[20] ^= 0x5A;
         },
         true},
    };
    SaveRecords(3);
    for (const CraftRow& row : rows) {
        SCOPED_TRACE(row.name);
        DataAddress a = 0;
        // Kept whole, with the bytes after the block, so that the row can put the file back
        // exactly as it was.
        const kztest::Bytes original = StoredBlock(1, &a);
        kztest::Bytes crafted = original;
        row.craft(&crafted);
        WriteBlock(a, crafted);
        // The noted damage and the engine error are cleared for each row; otherwise a row could
        // pass on what an earlier one left behind.
        damage.noted.clear();
        SetEngineError(noErr);
        Handle list = List({0, 1, 2});
        SequentialRecordReader reader;
        ASSERT_TRUE(OpenReaderOnList(&reader, 1, list, 3));
        Handle image = nullptr;
        EXPECT_EQ(0, ReaderNext(open.db, &reader, &image));
        EXPECT_NE(nullptr, image);
        ReleaseReaderImage(&image);
        EXPECT_EQ(1, ReaderNext(open.db, &reader, &image));
        EXPECT_EQ(nullptr, image);
        // The bad record is still delivered by number; the reason for the missing image is found
        // only in the engine's last error.
        EXPECT_EQ(kErrDamagedRecord, gLastError);
        EXPECT_EQ(row.registered ? 1u : 0u, damage.noted.size());
        EXPECT_EQ(nullptr, FindCachedRecordImage(open.db, 1, 1)) << "a bad block is never cached";
        EXPECT_EQ(2, ReaderNext(open.db, &reader, &image));
        EXPECT_NE(nullptr, image) << "the record after the damaged one is sound";
        ReleaseReaderImage(&image);
        EXPECT_EQ(-1, ReaderNext(open.db, &reader, &image));
        CloseSequentialReader(&reader);
        DisposeHandle(list);
        WriteBlock(a, original);
        // The sound records 0 and 2 entered the image cache while being read. They are taken out
        // so that each row starts with none of its records cached; record 1 never got in.
        UncacheRecordImage(open.db, 0, 1);
        UncacheRecordImage(open.db, 2, 1);
    }
}

// A plain block (0x4444) is held to its checksum like the others: with the checksum right it
// comes with its image and enters the image cache.
TEST_F(Scanning, APlainBlockWithItsChecksumRightIsReadAndCached) {
    SaveRecords(3);
    DataAddress a = 0;
    kztest::Bytes block = StoredBlock(1, &a);
    // The tag lies in the header, outside the bytes the checksum covers, so the stored checksum
    // stays right without FixChecksum.
    Store16Native(block.data(), kRecordTagPlain);
    WriteBlock(a, block);
    const std::vector<Delivered> got = ReadList({0, 1, 2});
    ASSERT_EQ(3u, got.size());
    ExpectEveryImage(got);
    EXPECT_NE(nullptr, FindCachedRecordImage(open.db, 1, 1));
    EXPECT_TRUE(damage.noted.empty());
}

// A bitmap with no record set: the reader ends at once, and stays ended (the cursor's own
// empty row is among its edge cases).
TEST_F(Scanning, AReaderOverAnEmptyBitmapEndsAtOnce) {
    SaveRecords(3);
    Handle bitmap = Bitmap({}, 64);
    SequentialRecordReader reader;
    ASSERT_TRUE(OpenReaderOnRecordSet(open.db, &reader, 1, bitmap));
    Handle image = nullptr;
    EXPECT_EQ(-1, ReaderNext(open.db, &reader, &image));
    EXPECT_EQ(nullptr, image);
    // Asked again after the end, the reader must neither start over nor fail.
    EXPECT_EQ(-1, ReaderNext(open.db, &reader, &image));
    CloseSequentialReader(&reader);
    EXPECT_TRUE(damage.noted.empty());
    DisposeHandle(bitmap);
}

class ScanningTwoSegments : public Scanning {
protected:
    void SetUp() override {
        // Calls SavingTest's SetUp rather than Scanning's, which would build the table with a
        // single segment; segmentCount has to be set before the build. TearDown is Scanning's.
        SavingTest::SetUp();
        ResetRecordScanning();
        segmentCount = 2;
        BuildIndexedTable();
    }
};

// Three records that lie one after the other in the first segment and one in the second: the
// first batch takes the three, the fourth starts a batch of its own in its segment.
TEST_F(ScanningTwoSegments, ABatchEndsWhereItsSegmentEnds) {
    for (uint32_t k = 1; k <= 3; ++k)
        SaveNew(SampleValues(k));
    // The first segment has no room left: the next record goes to the second.
    open.db.fSegments[0].fMaximumSize = open.db.fSegments[0].fEnd + kSegmentReserve;
    SaveNew(SampleValues(4));
    FlushAndReopen();
    std::vector<DataAddress> addresses;
    for (int32_t n = 0; n < 4; ++n) {
        int32_t size = 0;
        addresses.push_back(GetRecordAddress(open.db, n, 1, &size));
    }
    // These assertions secure the layout the test rests on: records 2 and 3 are neighbours in the
    // list but lie in different segments, so one read cannot take both.
    ASSERT_EQ(0, DataAddressSegmentIndex(addresses[2]));
    ASSERT_EQ(1, DataAddressSegmentIndex(addresses[3]));
    const std::vector<Delivered> got = ReadList({1, 2, 3});
    ASSERT_EQ(3u, got.size());
    ExpectEveryImage(got);
    EXPECT_TRUE(damage.noted.empty());
}

// --- one field of an image ---

// An image handle of the given fields: prefix, header, entries, values.
struct ImageField {
    FieldType type;
    kztest::Bytes value;
};
// Each entry holds the type at offset 0 and, at offset 2, where its value begins, counted from the
// end of the entries. Values are padded to even length: alpha "12" takes 3 bytes and 1 of padding,
// so a real after it begins at 4 and, being 10 bytes long, puts the next value at 14. The prefix
// stays zero and the caller disposes of the handle.
Handle MakeImage(const std::vector<ImageField>& fields) {
    kztest::Bytes values;
    std::vector<int16_t> offsets;
    for (const ImageField& f : fields) {
        offsets.push_back(int16_t(values.size()));
        values.insert(values.end(), f.value.begin(), f.value.end());
        if (values.size() % 2) values.push_back(0);
    }
    kztest::Bytes image(kCachedImagePrefixSize + 8 + 4 * fields.size());
    uint8_t* p = image.data() + kCachedImagePrefixSize;
    Store16Native(p, 1);
    Store16Native(p + 2, uint16_t(values.size()));
    Store16Native(p + 4, uint16_t(fields.size()));
    for (size_t k = 0; k < fields.size(); ++k) {
        p[8 + 4 * k] = uint8_t(fields[k].type);
        Store16Native(p + 8 + 4 * k + 2, uint16_t(offsets[k]));
    }
    image.insert(image.end(), values.begin(), values.end());
    Handle h = NewHandle(Size(image.size()));
    std::memcpy(*h, image.data(), image.size());
    return h;
}
kztest::Bytes ImgShort(int16_t v) {
    kztest::Bytes b(2);
    Store16Native(b.data(), uint16_t(v));
    return b;
}
kztest::Bytes ImgLong(int32_t v) {
    kztest::Bytes b(4);
    Store32Native(b.data(), uint32_t(v));
    return b;
}
// A real is stored as a 10-byte extended number, not as the 8 bytes of a double.
kztest::Bytes ImgReal(double v) {
    kztest::Bytes b(10);
    StoreX80(b.data(), v);
    return b;
}
kztest::Bytes ImgDate(int16_t day, int16_t month, int16_t year) {
    kztest::Bytes b = ImgShort(day);
    for (int16_t v : {month, year}) {
        const kztest::Bytes w = ImgShort(v);
        b.insert(b.end(), w.begin(), w.end());
    }
    return b;
}
// A length byte, then the characters without a terminator, so s can have at most 255 characters.
kztest::Bytes ImgAlpha(const std::string& s) {
    kztest::Bytes b(s.size() + 1);
    b[0] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), b.begin() + 1);
    return b;
}

TEST_F(Scanning, StoredFieldValuesConvertAsTheTableGives) {
    // 1 alpha "12", 2 real -7.9, 3 integer -3, 4 long 70000, 5 date, 6 boolean 1.
    Handle image = MakeImage({{FieldType::kAlpha, ImgAlpha("12")},
                              {FieldType::kReal, ImgReal(-7.9)},
                              {FieldType::kInteger, ImgShort(-3)},
                              {FieldType::kLongInteger, ImgLong(70000)},
                              {FieldType::kDate, ImgDate(5, 6, 2000)},
                              {FieldType::kBoolean, ImgShort(1)}});
    StoredFieldValue v;
    ASSERT_TRUE(GetStoredFieldValue(image, 1, uint8_t(FieldType::kAlpha), &v));
    EXPECT_EQ(2, v.fAlpha[0]);
    ASSERT_TRUE(GetStoredFieldValue(image, 2, uint8_t(FieldType::kReal), &v));
    EXPECT_DOUBLE_EQ(-7.9, v.fReal);
    ASSERT_TRUE(GetStoredFieldValue(image, 2, uint8_t(FieldType::kInteger), &v));
    EXPECT_EQ(-7, v.fShort) << "truncated toward zero";
    // A real does not convert to a boolean, though the integer field below does.
    EXPECT_FALSE(GetStoredFieldValue(image, 2, uint8_t(FieldType::kBoolean), &v));
    ASSERT_TRUE(GetStoredFieldValue(image, 3, uint8_t(FieldType::kReal), &v));
    EXPECT_EQ(-3.0, v.fReal);
    ASSERT_TRUE(GetStoredFieldValue(image, 3, uint8_t(FieldType::kBoolean), &v));
    // The stored -3 reads as 1: a boolean is normalised, not copied.
    EXPECT_EQ(1, v.fShort);
    ASSERT_TRUE(GetStoredFieldValue(image, 4, uint8_t(FieldType::kInteger), &v));
    // 70000 - 65536 = 4464, so the high bits are dropped without a failure.
    EXPECT_EQ(int16_t(70000 & 0xFFFF), v.fShort) << "low 16 bits";
    ASSERT_TRUE(GetStoredFieldValue(image, 4, uint8_t(FieldType::kTime), &v));
    EXPECT_EQ(70000, v.fLong);
    ASSERT_TRUE(GetStoredFieldValue(image, 5, uint8_t(FieldType::kDate), &v));
    EXPECT_EQ(5, v.fDate.day);
    EXPECT_EQ(2000, v.fDate.year);
    EXPECT_FALSE(GetStoredFieldValue(image, 5, uint8_t(FieldType::kLongInteger), &v));
    EXPECT_FALSE(GetStoredFieldValue(image, 1, uint8_t(FieldType::kDate), &v));
    EXPECT_FALSE(GetStoredFieldValue(image, 1, uint8_t(FieldType::kText), &v));
    // A field added after the record was written reads as the empty value.
    v.fLong = 9;
    // The image has six fields. v was given a nonzero value first, so the 0 must come from the
    // call; the alpha below is prepared the same way.
    ASSERT_TRUE(GetStoredFieldValue(image, 7, uint8_t(FieldType::kLongInteger), &v));
    EXPECT_EQ(0, v.fLong);
    v.fAlpha[0] = 4;
    ASSERT_TRUE(GetStoredFieldValue(image, 12, uint8_t(FieldType::kAlpha), &v));
    EXPECT_EQ(0, v.fAlpha[0]);
    // Field numbers start at 1. 0 is refused, unlike a number past the last field.
    EXPECT_FALSE(GetStoredFieldValue(image, 0, uint8_t(FieldType::kAlpha), &v));
    DisposeHandle(image);
}

// Each row spoils one number or the size of a small image: a long integer at value offset 0 and
// alpha "ab" at 4, 8 bytes of values with the padding. Cutting 8 bytes therefore removes both
// values. The call must return false whatever the image claims about itself.
TEST_F(Scanning, CraftedImagesNeverReadOutsideTheirHandle) {
    struct Row {
        const char* name;
        void (*craft)(Handle h);
        int32_t field;
        FieldType wanted;
    };
    const Row rows[] = {
        {"a value offset past the image",
         [](Handle h) { Store16Native(*h + kCachedImagePrefixSize + 8 + 2, 2000); }, 1,
         FieldType::kLongInteger},
        {"a negative value offset",
         [](Handle h) { Store16Native(*h + kCachedImagePrefixSize + 8 + 2, 0xFFF0); }, 1,
         FieldType::kLongInteger},
        {"an alpha length past the image",
         [](Handle h) { (*h)[kCachedImagePrefixSize + 8 + 8 + 4] = char(200); }, 2,
         FieldType::kAlpha},
        // The length byte one more than the bytes after it: the last character is missing.
        {"an alpha cut by its last byte",
         [](Handle h) {
             // The alpha's length byte: after the prefix, the header, two entries of 4 bytes and
             // the long integer's 4 bytes. Three bytes follow it, "ab" and the padding, so the
             // length is set to 4.
             const int32_t at = kCachedImagePrefixSize + 8 + 8 + 4;
             (*h)[at] = char(GetHandleSize(h) - at - 1 + 1);
         },
         2, FieldType::kAlpha},
        {"an entry table past the image",
         [](Handle h) { Store16Native(*h + kCachedImagePrefixSize + 4, 300); }, 2,
         FieldType::kAlpha},
        {"a long value cut by the image's end",
         [](Handle h) { SetHandleSize(h, GetHandleSize(h) - 8); }, 1, FieldType::kLongInteger},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Handle image =
            MakeImage({{FieldType::kLongInteger, ImgLong(5)}, {FieldType::kAlpha, ImgAlpha("ab")}});
        // The image is built anew for each row, as the change is made in place and one row even
        // shrinks the handle.
        row.craft(image);
        StoredFieldValue v;
        EXPECT_FALSE(GetStoredFieldValue(image, row.field, uint8_t(row.wanted), &v));
        DisposeHandle(image);
    }
    Handle tiny = NewHandle(kRecordBlockHeaderSize);
    StoredFieldValue v;
    EXPECT_FALSE(GetStoredFieldValue(tiny, 1, uint8_t(FieldType::kAlpha), &v));
    DisposeHandle(tiny);
}

} // namespace
} // namespace kzaccesstest
