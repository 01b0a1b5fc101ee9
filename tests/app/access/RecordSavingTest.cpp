// Saving records through the access layer's buffers and table states into a real data file with
// indexes: the image written (a golden, and round trips through the record loader, also after a
// flush and a fresh cache), the index keys kept in step with the values (checked against a model
// after seeded batches), the unique check, new space for a record without any, and the keys of a
// save inside a transaction on the process's private trees.
#include "RecordSavingTestSupport.h"

#include <kzmac/MacMemory.h>

#include <bit>
#include <cstring>
#include <random>

#include "access/RecordBuffers.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"

namespace {

using kzaccesstest::KeyList;
using kzaccesstest::SavingTest;
using kzaccesstest::Values;
using kztest::Bytes;

// Bytes of a 16-bit and a 32-bit word in the host's order (the cached image's order).
void Put16(Bytes& b, uint16_t v) {
    // The halves are pushed in the order a native store would leave them in memory, so the
    // expected image can be compared with the cache on either kind of host: 7 becomes 07 00 on a
    // little-endian one and 00 07 on a big-endian one.
    if constexpr (std::endian::native == std::endian::little) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    } else {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
}
void Put32(Bytes& b, uint32_t v) {
    // Both the halves and the bytes within them follow the host, so 0x01020304 becomes 04 03 02 01
    // on a little-endian host.
    if constexpr (std::endian::native == std::endian::little) {
        Put16(b, uint16_t(v));
        Put16(b, uint16_t(v >> 16));
    } else {
        Put16(b, uint16_t(v >> 16));
        Put16(b, uint16_t(v));
    }
}

// --- the image ---

class SmallTable : public SavingTest {
protected:
    // Field 1 alpha(20), 2 integer, 3 long integer, 4 text; none indexed.
    void SetUp() override {
        SavingTest::SetUp();
        // The offsets follow from the sizes: alpha(20) needs a length byte and 20 characters, 21
        // bytes rounded up to 22, so the integer is at 22, the long integer at 24, and the fixed
        // part ends at 28. The text has no place in the fixed part's layout, so its offset is 0.
        Build({{FieldType::kAlpha, 20, 0},
               {FieldType::kInteger, 0, 22},
               {FieldType::kLongInteger, 0, 24},
               {FieldType::kText, 0, 0}},
              28, {}, {});
    }
};

// The expected image is built by hand rather than with the writer, so a change of layout shows
// here even when writer and loader change together. It comes to 40 bytes: 8 at the front, four
// entries of 4, then 4 + 2 + 4 for the fixed values and 4 + 2 for the text.
TEST_F(SmallTable, TheImageIsLaidOutFieldByFieldWithAnOddAlphaPacked) {
    NewRecord();
    SetAlpha(1, "abc");
    SetShort(2, 7);
    SetLong(3, 0x01020304);
    SetText(4, "hi");
    Save();
    ASSERT_EQ(0, gSaveError);
    ASSERT_EQ(0, CurrentNumber());
    Bytes image;
    Put16(image, 1);
    Put16(image, 10); // "abc" takes (3 + 2) & ~1 = 4 bytes, then 2 and 4
    Put16(image, 4);
    image.push_back(1); // a text follows
    image.push_back(0);
    // One entry of four bytes for each field. The offsets count within the packed values, not the
    // buffer: the alpha is at 0 and takes 4 bytes, so the integer is at 4 and the long integer at
    // 6. The text carries the flag 1 and offset 0.
    for (auto [type, flag, offset] : {std::tuple{0, 0, 0}, {8, 0, 4}, {9, 0, 6}, {2, 1, 0}}) {
        image.push_back(uint8_t(type));
        image.push_back(uint8_t(flag));
        Put16(image, uint16_t(offset));
    }
    for (uint8_t c : {uint8_t(3), uint8_t('a'), uint8_t('b'), uint8_t('c')})
        image.push_back(c);
    Put16(image, 7);
    Put32(image, 0x01020304);
    // The text comes after the fixed values, as a 32-bit length followed by its characters without
    // padding.
    Put32(image, 2);
    image.push_back('h');
    image.push_back('i');
    EXPECT_EQ(kztest::ToHex(image), kztest::ToHex(CachedImage(0)));
    EXPECT_EQ(int32_t(image.size()), Record()->fImageSize);
    int32_t size = 0;
    const DataAddress address = GetRecordAddress(open.db, 0, 1, &size);
    EXPECT_GT(address, 0);
    // The size kept with the address covers the block header as well as the image, so it is larger
    // than fImageSize by that header.
    EXPECT_EQ(int32_t(image.size()) + kRecordBlockHeaderSize, size);
    EXPECT_EQ(address, Record()->fStoredAddress);
    EXPECT_EQ(1, RecordCount());
}

TEST_F(SmallTable, EveryAlphaLengthRoundTripsThroughTheLoaderByteForByte) {
    // The lengths cover the empty value, the full 20 characters and both parities. By (n + 2) &
    // ~1, lengths 2 and 3 both pack into 4 bytes while 4 needs 6, so a wrong rounding moves the
    // fields behind the alpha.
    for (int length : {0, 1, 2, 3, 4, 5, 19, 20}) {
        SCOPED_TRACE(length);
        NewRecord();
        SetAlpha(1, std::string(size_t(length), 'x'));
        SetShort(2, int16_t(-length));
        SetLong(3, length * 1000);
        SetText(4, std::string(size_t(length % 3), 't'));
        Save();
        ASSERT_EQ(0, gSaveError);
        const int32_t n = CurrentNumber();
        // The image is copied before the load replaces the buffer, so that the last check can
        // write the loaded buffer out again and compare it with what the save produced.
        const Bytes saved = CachedImage(n);
        EXPECT_EQ(int32_t(saved.size()), RecordImageSize(Descriptor(), Buffer()));
        Load(n);
        EXPECT_EQ(std::string(size_t(length), 'x'), Alpha(1));
        EXPECT_EQ(-length, Short(2));
        EXPECT_EQ(length * 1000, Long(3));
        EXPECT_EQ(std::string(size_t(length % 3), 't'), Text(4));
        EXPECT_EQ(kztest::ToHex(saved), kztest::ToHex(ImageOf(Buffer())));
    }
}

TEST_F(SmallTable, SavedRecordsReadBackAfterAFlushAndAFreshCache) {
    std::vector<std::string> names;
    for (int k = 0; k < 40; ++k) {
        NewRecord();
        // Lengths run from 0 to 20 and then start again, so 40 records use each alpha length at
        // least once.
        names.push_back(std::string(size_t(k % 21), char('a' + k % 26)));
        SetAlpha(1, names.back());
        SetLong(3, k);
        SetText(4, "text " + std::to_string(k));
        Save();
        ASSERT_EQ(0, gSaveError);
    }
    // Changes that grow and shrink records, some moved, some rewritten in place.
    for (int k = 0; k < 40; k += 3) {
        Load(k);
        // Record 0 shrinks to an empty text, record 3 grows from 6 to 21 characters and record 39
        // reaches 273.
        SetText(4, std::string(size_t(k * 7), 'g'));
        Save();
        ASSERT_EQ(0, gSaveError);
    }
    // The images have to be taken before the flush and reopen, which throws the whole cache region
    // away.
    std::vector<Bytes> images;
    for (int k = 0; k < 40; ++k)
        images.push_back(CachedImage(k));
    FlushAndReopen();
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        // With no image in the cache, the load that follows has to get its bytes from the data
        // file.
        ASSERT_TRUE(CachedImage(k).empty()) << "a fresh cache";
        Load(k);
        EXPECT_EQ(names[size_t(k)], Alpha(1));
        EXPECT_EQ(k, Long(3));
        EXPECT_EQ(k % 3 == 0 ? std::string(size_t(k * 7), 'g') : "text " + std::to_string(k),
                  Text(4));
        EXPECT_EQ(kztest::ToHex(images[size_t(k)]), kztest::ToHex(ImageOf(Buffer())));
    }
    EXPECT_EQ(40, RecordCount());
}

TEST_F(SmallTable, ARecordAtAddressZeroGetsNewSpace) {
    NewRecord();
    SetAlpha(1, "first");
    Save();
    ASSERT_EQ(0, gSaveError);
    // The image size of the first version is kept for the entry below. If the size word were left
    // out, the save could choose new space because of the size alone, and the address 0 would not
    // be what is tested.
    const int32_t size = RecordImageSize(Descriptor(), Buffer()) + kRecordBlockHeaderSize;
    // The record's entry names no space, with a size word that rounds like the new image's.
    UncacheRecordImage(open.db, 0, 1);
    SetRecordAddress(open.db, 0, 1, 0, size);
    // The loaded record holds its own copy of the address, so it has to be cleared along with the
    // table's entry. Otherwise the two would disagree and the save could still find the old place.
    Record()->fStoredAddress = 0;
    SetAlpha(1, "second");
    SaveExistingRecord(open.db, 1);
    ASSERT_EQ(0, gSaveError);
    int32_t stored = 0;
    const DataAddress address = GetRecordAddress(open.db, 0, 1, &stored);
    EXPECT_GT(address, 0) << "never written at 0 or -3";
    EXPECT_EQ(address, Record()->fStoredAddress);
    FlushAndReopen();
    Load(0);
    EXPECT_EQ("second", Alpha(1));
}

TEST_F(SmallTable, ARecordLoadedReadOnlyIsNotSavedAndRaisesNoError) {
    NewRecord();
    SetAlpha(1, "kept");
    Save();
    Load(0);
    // Setting the flag by hand stands for a read-only load. The buffer is changed afterwards, so
    // an unchanged cached image shows that the save skipped the record and not that there was
    // nothing to save.
    Record()->fLocked = 1;
    SetAlpha(1, "changed");
    const Bytes before = CachedImage(0);
    Save();
    EXPECT_EQ(0, gSaveError);
    EXPECT_EQ(kztest::ToHex(before), kztest::ToHex(CachedImage(0)));
}

// --- index keys ---

class IndexedTable : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
    }
};

TEST_F(IndexedTable, ADuplicatedUniqueValueIsRefusedAndLeavesEveryIndexAsItWas) {
    Values a = SampleValues(1);
    a.alpha = "abc";
    SaveNew(a);
    Values b = SampleValues(2);
    SaveNew(b);
    // The entries of all indexes are kept, not just those of the unique name, because a refused
    // save must not leave part of its keys behind in the other trees.
    const auto before = AllIndexEntries();
    const int32_t count = RecordCount();
    // A new record and a changed one, each with the first one's unique name.
    Values c = SampleValues(3);
    c.alpha = "abc";
    NewRecord();
    Put(c);
    Save();
    EXPECT_EQ(1, gSaveError);
    EXPECT_EQ(kErrDuplicateValue, gLastError);
    EXPECT_EQ(kNewRecordNumber, CurrentNumber());
    EXPECT_TRUE(AlertSeen(kAlertItemSaveFailed, kErrDuplicateValue));
    EXPECT_EQ(before, AllIndexEntries());
    EXPECT_EQ(count, RecordCount());
    // Numbers start at 0, so record 1 is the one made from b. Its long integer is changed as well,
    // to a value nobody holds: that index would show it if keys were replaced before the unique
    // check had passed.
    Load(1);
    SetAlpha(1, "abc");
    SetLong(4, 999);
    Save();
    EXPECT_EQ(1, gSaveError);
    EXPECT_EQ(before, AllIndexEntries());
    // Loading again replaces the edited buffer with the stored record.
    Load(1);
    EXPECT_EQ(b.alpha, Alpha(1)) << "the stored record is the old one";
}

TEST_F(IndexedTable, AnAlphaEndingInTheWildcardIsNoDuplicateOfWhatItWouldMatch) {
    Values a = SampleValues(1);
    a.alpha = "abc";
    SaveNew(a);
    Values b = SampleValues(2);
    // The installed name comparison takes a final @ in its second text as a wildcard, so with it
    // "abc" equals "ab@". The unique check has to compare the keys literally for this save to
    // pass.
    b.alpha = "ab@";
    SaveNew(b);
    EXPECT_EQ(0, gSaveError);
    EXPECT_EQ(1, CurrentNumber());
    CheckIndexesAgainstModel();
}

TEST_F(IndexedTable, TheIndexedFieldsOfTheTableAndItsSubtablesAreCounted) {
    // Six fields of the table itself (1, 2, 3, 4, 5 and 8) and the one of its subtable make 7.
    EXPECT_EQ(7, CountIndexedFields(table));
    EXPECT_EQ(1, CountIndexedFields(subtable));
    EXPECT_EQ(0, CountIndexedFields(nullptr));
}

// The key being saved is already in the unique index, but under this record's own number, so it
// must not count as a duplicate.
TEST_F(IndexedTable, SavingTheSameValueAgainIsNoDuplicateOfItself) {
    Values a = SampleValues(1);
    SaveNew(a);
    Load(0);
    SetAlpha(1, a.alpha);
    SetLong(4, a.longValue);
    Save();
    EXPECT_EQ(0, gSaveError);
    CheckIndexesAgainstModel();
}

class SeededSaves : public SavingTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
    }
};

TEST_P(SeededSaves, TheIndexesEqualAScanOfTheRecordsAfterEveryBatch) {
    // The seed is the test's parameter, so a failing run repeats the same saves.
    std::mt19937 random(GetParam());
    // No record is deleted here, so next is both the number of records and the number the next one
    // gets. Records 0 to next - 1 can be picked without checking that they exist.
    int32_t next = 0;
    for (int batch = 0; batch < 6; ++batch) {
        for (int step = 0; step < 25; ++step) {
            const bool change = next > 0 && random() % 2 == 0;
            if (!change) {
                Values v = SampleValues(uint32_t(random()));
                // The name is replaced because field 1 is unique: the counter behind UniqueName
                // rules out a repeat.
                v.alpha = UniqueName(random);
                SaveNew(v);
                ASSERT_EQ(0, gSaveError);
                ++next;
                continue;
            }
            const int32_t n = int32_t(random() % uint32_t(next));
            // The changes are made on a copy. The model keeps the old values until the save has
            // gone through, and PutChanges needs both versions to find the differences.
            Values v = model[n];
            Load(n);
            switch (random() % 5) {
            case 0:
                v.alpha = UniqueName(random);
                break;
            case 1:
                // Few distinct values are drawn, so many records share a key and the trees must
                // tell them apart by record number. Quarters are exact in binary and compare
                // without rounding.
                v.real = double(random() % 50) / 4;
                v.integer = int16_t(random() % 7);
                break;
            case 2:
                v.date = {int16_t(1 + random() % 28), int16_t(1 + random() % 12), 2000};
                // The shift by 40 leaves the low 32 bits zero, so these keys differ in their high
                // word alone.
                v.int64 = int64_t(random() % 9) << 40;
                break;
            case 3:
                if (!v.subs.empty()) v.subs.erase(v.subs.begin() + long(random() % v.subs.size()));
                break;
            default:
                // This appends a sub-record and then sets one to "z", perhaps the new one itself,
                // so the same save can both add and replace keys of the subtable's index.
                v.subs.push_back(std::string(1, char('a' + random() % 4)));
                if (!v.subs.empty()) v.subs[random() % v.subs.size()] = "z";
                break;
            }
            PutChanges(model[n], v);
            Save();
            ASSERT_EQ(0, gSaveError);
            model[n] = v;
        }
        CheckIndexesAgainstModel();
        // The last two batches work on trees and records read back from the file instead of those
        // still in the cache.
        if (batch == 3) FlushAndReopen();
    }
    for (int32_t n = 0; n < next; ++n) {
        Load(n);
        ExpectValues(model[n]);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededSaves, ::testing::Values(1u, 29u, 4711u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

// --- inside a transaction (the process's private trees) ---

TEST_F(IndexedTable, ATransactionSaveMovesTheOldKeyToTheRemovedTreeAndTheNewToTheAdded) {
    Values v = SampleValues(5);
    v.alpha = "abc";
    v.subs = {"x", "x", "y"};
    SaveNew(v);
    const auto shared = AllIndexEntries();
    // The record was saved before this, so its keys are in the shared trees and the changes below
    // go to the private ones. TearDown clears the flag and disposes of those trees.
    gInTransaction = 1;
    Load(0);
    SetAlpha(1, "abd");
    // One sub-record of three changes: every sub-record's keys are replaced.
    SetSubAlpha(0, "w");
    Save();
    ASSERT_EQ(0, gSaveError);
    EXPECT_EQ(shared, AllIndexEntries()) << "the shared trees stay as they were";
    EXPECT_EQ((KeyList{"abc/0"}), PrivateEntries(kNameIndex, false));
    EXPECT_EQ((KeyList{"abd/0"}), PrivateEntries(kNameIndex, true));
    // Equal sub-records give equal entries, here "x/0" twice, and each must be removed. All three
    // old keys and all three new ones appear, though only the first sub-record changed.
    EXPECT_EQ((KeyList{"x/0", "x/0", "y/0"}), PrivateEntries(kSubIndex, false));
    EXPECT_EQ((KeyList{"w/0", "x/0", "y/0"}), PrivateEntries(kSubIndex, true));
    // Fields that did not change keep their keys where they are.
    EXPECT_EQ(KeyList{}, PrivateEntries(kLongIndex, false));
    EXPECT_EQ(KeyList{}, PrivateEntries(kLongIndex, true));
    EXPECT_NE(0, GetTransactionRecord(0, 1)) << "the image went to the transaction";
}

TEST_F(IndexedTable, InsideATransactionTheUniqueCheckSeesTheTransactionsOwnKeys) {
    Values a = SampleValues(1);
    a.alpha = "abc";
    SaveNew(a);
    // From here on a name's state depends on two places: the shared tree still holds "abc" for
    // record 0, while the private trees note it as removed and "new" as added.
    gInTransaction = 1;
    // The transaction renames record 0: its old name is free, its new one taken.
    Load(0);
    SetAlpha(1, "new");
    Save();
    ASSERT_EQ(0, gSaveError);
    Values b = SampleValues(2);
    b.alpha = "abc";
    NewRecord();
    Put(b);
    Save();
    EXPECT_EQ(0, gSaveError) << "abc was removed by the transaction";
    Values c = SampleValues(3);
    // "new" is in the private tree of added keys but not in the shared one, so a check of the
    // shared tree alone would miss it.
    c.alpha = "new";
    NewRecord();
    Put(c);
    Save();
    EXPECT_EQ(1, gSaveError);
    EXPECT_EQ(kErrDuplicateValue, gLastError);
}

} // namespace

namespace {

TEST_F(SmallTable, ARecordThatOutgrowsItsBlocksMovesAndItsOldSpaceIsFreed) {
    NewRecord();
    SetAlpha(1, "grows");
    SetText(4, "short");
    Save();
    ASSERT_EQ(0, gSaveError);
    int32_t oldSize = 0;
    const DataAddress old = GetRecordAddress(open.db, 0, 1, &oldSize);
    // The text grows from 5 to 1000 characters, more than the old blocks can take, so the image
    // has to be written elsewhere.
    SetText(4, std::string(1000, 'g'));
    Save();
    ASSERT_EQ(0, gSaveError);
    int32_t newSize = 0;
    const DataAddress moved = GetRecordAddress(open.db, 0, 1, &newSize);
    EXPECT_NE(old, moved);
    EXPECT_EQ(RecordImageSize(Descriptor(), Buffer()) + kRecordBlockHeaderSize, newSize);
    EXPECT_TRUE(IsRangeFree(open.db, old, oldSize));
    EXPECT_FALSE(IsRangeFree(open.db, moved, newSize));
    // A change within the same blocks stays where it is.
    SetText(4, std::string(999, 'h'));
    Save();
    int32_t size = 0;
    EXPECT_EQ(moved, GetRecordAddress(open.db, 0, 1, &size));
    EXPECT_EQ(newSize - 1, size);
}

class RelatedSaves : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildRelatedTables(true);
        // Table 2's field 1 leads to table 1 and table 1's field 2 back to table 2, both
        // automatic many-to-one: a cycle.
        SetFieldRelationFlags(table2, 1,
                              uint8_t(FieldRelationFlags(table2, 1) | kRelationAutoManyToOne));
        // These words are stored high byte first, so + 1 addresses the low byte. The high bytes
        // stay as MakeDescriptor left them.
        const int32_t at = FieldDescriptorOffset(2);
        (*table)[at + kFdRelatedTable + 1] = 2;
        (*table)[at + kFdRelatedField + 1] = 2;
        SetFieldRelationFlags(table, 2, kRelationAutoManyToOne);
    }
    // The table chosen here stays current afterwards, so a test has to set current itself before
    // it reads another table's record.
    void Start(int16_t t, int32_t value) {
        current = t;
        NewRecord();
        SetLong(1, value);
        SetAlpha(2, "row");
    }
};

TEST_F(RelatedSaves, EachRelatedTablesCurrentRecordIsSavedOnceAlongACycle) {
    // Both tables now hold a new record that is not saved yet. The save starts at table 2, goes on
    // to table 1 and would come back to table 2 if the cycle were not stopped.
    Start(1, 5);
    Start(2, 5);
    SaveCurrentRecord(open.db, 2, 0, true);
    ASSERT_EQ(0, gSaveError);
    current = 2;
    EXPECT_EQ(0, CurrentNumber());
    current = 1;
    EXPECT_EQ(0, CurrentNumber()) << "table 1's record was saved through the relation";
    // RecordCount looks at table 1. One record there, and one entry in each index below, show that
    // neither record was saved a second time on the way round.
    EXPECT_EQ(1, RecordCount());
    EXPECT_EQ((KeyList{"5/0"}), IndexEntries(1));
    EXPECT_EQ((KeyList{"5/0"}), IndexEntries(2));
    // Without the flag only the table itself is saved.
    Start(1, 6);
    Start(2, 6);
    SaveCurrentRecord(open.db, 2, 0, false);
    current = 1;
    EXPECT_EQ(kNewRecordNumber, CurrentNumber());
}

} // namespace

namespace {

TEST_F(SmallTable, WithoutRoomNothingIsSavedAndANewRecordGivesItsNumberBack) {
    NewRecord();
    SetAlpha(1, "kept");
    Save();
    ASSERT_EQ(0, gSaveError);
    const Bytes before = CachedImage(0);
    // The segment may not grow past its present end: no segment has room.
    DataSegment& segment = open.db.fSegments[0];
    segment.fMaximumSize = segment.fEnd;
    EXPECT_FALSE(HasRoomToSave(open.db, 1, 100));
    NewRecord();
    SetAlpha(1, "no room");
    Save();
    EXPECT_EQ(1, gSaveError);
    EXPECT_EQ(kErrNoRoomToSave, gLastError);
    // The save must leave the record as a new one: if it kept a number after the refusal, a later
    // save would treat it as existing.
    EXPECT_EQ(kNewRecordNumber, CurrentNumber());
    EXPECT_TRUE(AlertSeen(kAlertItemSaveFailed, kErrNoRoomToSave));
    EXPECT_EQ(1, RecordCount());
    EXPECT_EQ(1, GetTableFreeRecordChain(open.db, 1)) << "number 1 stays free, in the chain";
    // An existing record rewritten in place is refused the same way, and stays as it was.
    Load(0);
    // The new value is as long as the old one, so no new space is needed, and still the save is
    // refused.
    SetAlpha(1, "kepT");
    Save();
    EXPECT_EQ(1, gSaveError);
    EXPECT_EQ(1, gSaveNoRoom);
    EXPECT_EQ(kErrNoRoomToSave, gLastError);
    EXPECT_EQ(kztest::ToHex(before), kztest::ToHex(CachedImage(0)));
    // With room again, both go through.
    segment.fMaximumSize = 0;
    // The buffer still holds "kepT" from the refused attempt, so saving again without a load is
    // enough.
    Save();
    EXPECT_EQ(0, gSaveError);
    NewRecord();
    SetAlpha(1, "room");
    Save();
    EXPECT_EQ(0, gSaveError);
    // Number 1, given back by the refused save, is taken from the chain again instead of a new
    // number 2.
    EXPECT_EQ(1, CurrentNumber());
}

} // namespace
