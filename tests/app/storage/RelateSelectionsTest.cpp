#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "IndexFixture.h"
#include "RecordTestSupport.h"
#include "SelectionStandIn.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexSearches.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/selections/RelateSelections.h"
#include "toolbox/core/Ref32.h"

using kzstoragetest::AlphaKey;
using kzstoragetest::IndexSpec;
using kzstoragetest::LongKey;

namespace {

// Gives names one case, so that "Ann3" and "ANN3" count as equal in the expected results. The cast
// to unsigned char is needed because toupper is undefined for negative values other than EOF.
std::string Folded(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A progress window whose stop button is hit after a number of values.
class StoppingProgress final : public IStorageProgressServices {
public:
    void ProgressOpen(ConstStr255Param) override { ++opened; }
    void ProgressSetValue(int32_t, int32_t, bool) override { ++values; }
    // With stopAfter 2 the answer turns true once a third value has been set. A negative stopAfter
    // means it is not stopped at all.
    bool ProgressIsStopped() override { return stopAfter >= 0 && values > stopAfter; }
    void ProgressClose() override { ++closed; }
    int32_t opened = 0, closed = 0, values = 0;
    int32_t stopAfter = -1;
};

// Describes one field for TableDescriptor and CachedImage. The offset counts from the start of the
// record's fixed data, and a 0 in relatedTable or index means the field has none.
struct Field {
    FieldType type;
    int16_t alphaLength;
    int16_t offset;
    int16_t relatedTable = 0;
    int16_t relatedField = 0;
    int16_t index = 0;
};

void Put16BE(uint8_t* at, int32_t v) {
    at[0] = uint8_t(v >> 8);
    at[1] = uint8_t(v);
}

// A big-endian 'FIKz' descriptor written from its layout.
Handle TableDescriptor(int16_t table, int16_t fixed, const std::vector<Field>& fields) {
    // The buffer starts as zeros, so the bytes not written below are 0.
    std::vector<uint8_t> b(
        size_t(kTableDescriptorHeaderSize + kFieldDescriptorSize * int32_t(fields.size())), 0);
    Put16BE(&b[0], int32_t(fields.size()));
    Put16BE(&b[6], table);
    Put16BE(&b[22], fixed);
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t* f = &b[kTableDescriptorHeaderSize + kFieldDescriptorSize * i];
        // The field name is a Pascal string of two characters, "F1" for the first field. The
        // single digit holds for up to nine fields.
        f[0] = 2;
        f[1] = 'F';
        f[2] = uint8_t('1' + i);
        f[32] = uint8_t(fields[i].type);
        Put16BE(f + 34, fields[i].alphaLength);
        Put16BE(f + 36, fields[i].offset);
        Put16BE(f + 40, fields[i].relatedTable);
        Put16BE(f + 42, fields[i].relatedField);
        Put16BE(f + 44, fields[i].index);
        // The flag follows the index number, so a field with index 0 is not marked as indexed. One
        // test later clears this byte alone, leaving the number at offset 44.
        f[48] = fields[i].index > 0 ? kFieldIndexed : 0;
    }
    Handle h = NewHandle(Size(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}

// The fixed data of one record: a long, an alpha of at most 20 characters, a long.
struct Values {
    int32_t first = 0;
    std::string name;
    int32_t third = 0;
};

// Table 1, the one table: 1 id (long, index 1), 2 name (alpha, index 2), 3 a long that points
// back to table 2's field 1 (no index). Table 2, the many table: 1 the id of a record of table 1
// (long, index 3), 2 a name of table 1 (alpha, index 4), 3 a long without relation or index.
const std::vector<Field> kOne = {{FieldType::kLongInteger, 0, 0, 0, 0, 1},
                                 {FieldType::kAlpha, 20, 4, 0, 0, 2},
                                 {FieldType::kLongInteger, 0, 26, 2, 1, 0}};
const std::vector<Field> kMany = {{FieldType::kLongInteger, 0, 0, 1, 1, 3},
                                  {FieldType::kAlpha, 20, 4, 1, 2, 4},
                                  {FieldType::kLongInteger, 0, 26, 0, 0, 0}};
// The long takes bytes 0 to 3, the alpha its length byte and 20 characters at 4 to 24, and the
// last long starts at the even offset 26 and ends at 29: 30 bytes in all.
constexpr int16_t kFixed = 30;

// The cached block of a record image in host order: the prefix, then the image of three fields.
Handle CachedImage(const std::vector<Field>& fields, const Values& v) {
    const int32_t n = int32_t(fields.size());
    // The image is a header, 4 bytes for each field and the fixed data. Three fields thus put the
    // data 12 bytes after the header.
    const int32_t size = kRecordImageHeaderSize + 4 * n + kFixed;
    Handle h = CacheNewHandle(kCachedImagePrefixSize + size, kCacheKindRecordImage);
    auto* p = reinterpret_cast<uint8_t*>(*h);
    std::memset(p, 0, size_t(kCachedImagePrefixSize + size));
    p[1] = 1; // use
    uint8_t* image = p + kCachedImagePrefixSize;
    Store16Native(image, 1);
    Store16Native(image + 2, kFixed);
    Store16Native(image + 4, uint16_t(n));
    for (int32_t i = 0; i < n; ++i) {
        // Each field's entry holds its type in the first byte and its data offset in the last two.
        // The offsets are the same as in the descriptor but in host order, where the descriptor is
        // big-endian.
        image[8 + 4 * i] = uint8_t(fields[size_t(i)].type);
        Store16Native(image + 10 + 4 * i, uint16_t(fields[size_t(i)].offset));
    }
    uint8_t* data = image + kRecordImageHeaderSize + 4 * n;
    // Values go to fixed offsets 0, 4 and 26, which must agree with kOne and kMany. A name over 20
    // characters would break the layout; the longest generated here, such as "carl19", has 6.
    Store32Native(data, uint32_t(v.first));
    data[4] = uint8_t(v.name.size());
    std::memcpy(data + 5, v.name.data(), v.name.size());
    Store32Native(data + 26, uint32_t(v.third));
    return h;
}

// Holds the generated tables and the services the relates need. Records are numbered from 0, and a
// record's number is also its place in one or many.
class RelateSelectionsTest : public kzstoragetest::IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        // Installed after the base set-up and removed again in TearDown, since progress is a
        // member and ends with the fixture.
        SetStorageProgressServices(&progress);
    }
    void TearDown() override {
        states.reset();
        DisposeRecordImageCaches(open.db);
        // The table list still refers to the descriptors, so the references are zeroed before the
        // handles are disposed of and the base TearDown finds none of them dangling. The null
        // check covers a test in which the tables were not made.
        for (int16_t t = 1; t <= 2; ++t)
            if (TableEntry* e = GetTableEntry(open.db.fTableList, t)) e->fDescriptor = 0;
        for (Handle d : descriptors)
            DisposeHandle(d);
        FreeFoundRecordSets();
        SetStorageProgressServices(nullptr);
        IndexFixture::TearDown();
    }

    void SetSlots(int16_t t, int32_t slots) {
        TableDirectoryEntry e;
        // Reads the entry, changes the slot count and writes it back, so the other parts of the
        // directory entry are kept.
        ASSERT_TRUE(GetTableDirectoryEntry(open.db, t, &e));
        e.fRecordSlots = slots;
        ASSERT_TRUE(SetTableDirectoryEntry(open.db, t, e));
    }

    void Insert(int16_t index, const IndexKeyValue& key, int32_t record) {
        // IndexInsertKey is given no index number, so the index has to be chosen by Begin first
        // and given back by End. A failed ASSERT leaves this helper but not the test that called
        // it.
        ASSERT_TRUE(Begin(index));
        IndexInsertKey(open.db, key, record);
        End();
    }

    // 300 records of the one table with unique ids and names that repeat in other cases; 1500
    // of the many table pointing at ids and names, some of which no record holds.
    void Generate(uint32_t seed) {
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 2));
        ASSERT_TRUE(kzstoragetest::AddIndexes(
            open.db, {IndexSpec{kKeyTypeLongInteger, 32, 1}, IndexSpec{kKeyTypeAlpha, 32, 1},
                      IndexSpec{kKeyTypeLongInteger, 32, 2}, IndexSpec{kKeyTypeAlpha, 32, 2}}));
        // The descriptors must be in the table list before states->Make runs, because Make builds
        // the field information from them.
        descriptors = {TableDescriptor(1, kFixed, kOne), TableDescriptor(2, kFixed, kMany)};
        for (int16_t t = 1; t <= 2; ++t)
            GetTableEntry(open.db.fTableList, t)->fDescriptor = ToRef32(descriptors[size_t(t - 1)]);
        SetSlots(1, 300);
        SetSlots(2, 1500);
        states = std::make_unique<kzstoragetest::TableStates>();
        states->Make(open.db);
        std::mt19937 random(seed);
        static const char* kNames[] = {"ann",  "Ann", "bob", "carl", "Dora",
                                       "dora", "eve", "fay", "gus",  "hal"};
        for (int32_t n = 0; n < 300; ++n) {
            // Ids run from 1000 to 3093 in steps of 7. The names have 160 different values once
            // case is ignored, so 300 records must share some, which tests one name matching
            // several records.
            Values v{1000 + 7 * n, kNames[random() % 10] + std::to_string(random() % 20),
                     int32_t(random() % 1500)};
            one.push_back(v);
            // Image and keys come from the same values, so a relate through the index and one that
            // reads the records should find the same matches.
            ASSERT_TRUE(CacheRecordImage(open.db, n, 1, CachedImage(kOne, v)));
            Insert(1, LongKey(v.first), n);
            Insert(2, AlphaKey(v.name), n);
        }
        for (int32_t n = 0; n < 1500; ++n) {
            const Values& target = one[random() % 300];
            // About one id in eight is drawn from 5 to 904, below the lowest id of table 1, and so
            // matches nothing. About half of the names are put in upper case, so they match only
            // if case is ignored.
            Values v{random() % 8 == 0 ? 5 + int32_t(random() % 900) : target.first,
                     random() % 2 ? Folded(target.name) : target.name, int32_t(random())};
            many.push_back(v);
            ASSERT_TRUE(CacheRecordImage(open.db, n, 2, CachedImage(kMany, v)));
            Insert(3, LongKey(v.first), n);
            Insert(4, AlphaKey(v.name), n);
        }
    }

    std::vector<int32_t> RandomSelection(std::mt19937& random, size_t count, int32_t slots) {
        std::vector<int32_t> s;
        for (int32_t n = 0; n < slots; ++n)
            s.push_back(n);
        // Shuffling all slots and cutting the list gives distinct records in no particular order.
        // A count above the number of slots gives them all.
        std::shuffle(s.begin(), s.end(), random);
        s.resize(std::min(count, s.size()));
        return s;
    }

    // The records of the many table whose field (1 or 2) matches a record of the selection.
    std::vector<int32_t> ManyMatching(const std::vector<int32_t>& selection, int16_t field) {
        // Collects the keys of the selected records in sets, so duplicates in the selection or
        // among names do not repeat a result. The records come out in ascending order, and an
        // empty selection gives an empty result.
        std::set<int32_t> ids;
        std::set<std::string> names;
        for (int32_t n : selection) {
            ids.insert(one[size_t(n)].first);
            names.insert(Folded(one[size_t(n)].name));
        }
        std::vector<int32_t> out;
        for (int32_t n = 0; n < int32_t(many.size()); ++n)
            if (field == 1 ? ids.count(many[size_t(n)].first) > 0
                           : names.count(Folded(many[size_t(n)].name)) > 0)
                out.push_back(n);
        return out;
    }

    kzstoragetest::SelectionStandIn selections;
    StoppingProgress progress;
    std::unique_ptr<kzstoragetest::TableStates> states;
    std::vector<Handle> descriptors;
    // The values behind the generated records, and the source of every expected selection. A test
    // that changes a key has to change the value here too.
    std::vector<Values> one, many;
};

TEST_F(RelateSelectionsTest, ThroughTheIndexEqualsTheRecordByRecordRelateOnRandomSelections) {
    Generate(3);
    std::mt19937 random(17);
    for (int16_t field : {1, 2}) {
        // Covers none, one, a few, all but one and all of the 300 records of table 1.
        for (size_t count : {0u, 1u, 5u, 40u, 299u, 300u}) {
            SCOPED_TRACE("field " + std::to_string(field) + ", " + std::to_string(count) +
                         " selected");
            const std::vector<int32_t> selection = RandomSelection(random, count, 300);
            const std::vector<int32_t> expected = ManyMatching(selection, field);

            selections.Select(1, selection);
            // Table 2 gets an unrelated selection before each way of relating, so a call that does
            // nothing cannot pass on the result of the call before it.
            selections.Select(2, std::vector<int32_t>{1, 2, 3});
            EXPECT_TRUE(RelateThroughIndex(open.db, 1, field, 2, field));
            EXPECT_EQ(expected, selections.Selected(2)) << "through the index";

            selections.Select(2, std::vector<int32_t>{1, 2, 3});
            // The tables are named the other way round here: RelateThroughIndex takes the one
            // table first, RelateByScanning the many table first.
            ASSERT_EQ(noErr, RelateByScanning(open.db, 2, field, 1, field));
            EXPECT_EQ(expected, selections.Selected(2)) << "record by record";

            selections.Select(2, std::vector<int32_t>{1, 2, 3});
            ASSERT_EQ(noErr, RelateManySelection(open.db, 2, field));
            EXPECT_EQ(expected, selections.Selected(2)) << "the many selection";
            EXPECT_EQ(selection, selections.Selected(1)) << "the one table's selection stays";
        }
    }
    EXPECT_EQ(0, selections.busy);
    // After all the rounds nothing may be left over: progress windows, locks, the current index
    // and the set of found records.
    EXPECT_EQ(progress.opened, progress.closed);
    EXPECT_EQ(0, CountDefaultStorageLocksHeld());
    EXPECT_EQ(0, CurrentIndexNumber()) << "every index given back";
    EXPECT_EQ(nullptr, gIndexSearchState.fFoundRecords);
}

TEST_F(RelateSelectionsTest, InsideATransactionTheKeysAreThoseTheTransactionSees) {
    Generate(13);
    // Set before the first key changes, so that the changes below are made as part of a
    // transaction.
    gInTransaction = 1;
    std::mt19937 random(8);
    // Records of both tables change their ids in the transaction's private trees.
    for (int32_t change = 0; change < 80; ++change) {
        const bool inOne = change % 2 == 0;
        const int32_t n = int32_t(random() % (inOne ? 300 : 1500));
        Values& v = inOne ? one[size_t(n)] : many[size_t(n)];
        // The id is one from the original series, or in about one case in five that id plus 3.
        // Drawing 10 gives 1070, or 1073, which no record had at first. Ids of table 1 may now
        // repeat.
        const int32_t id = 1000 + 7 * int32_t(random() % 300) + (random() % 5 == 0 ? 3 : 0);
        const int16_t index = inOne ? 1 : 3;
        ASSERT_TRUE(Begin(index));
        // The delete needs the old key, so v.first takes the new id only after both index calls.
        // The same record may be drawn again later, and its current key must then be known.
        IndexDeleteKey(open.db, LongKey(v.first), n);
        IndexInsertKey(open.db, LongKey(id), n);
        End();
        v.first = id;
    }
    for (size_t count : {0u, 3u, 50u, 300u}) {
        SCOPED_TRACE(std::to_string(count) + " selected");
        const std::vector<int32_t> selection = RandomSelection(random, count, 300);
        selections.Select(1, selection);
        // The cached images still hold the old ids, since only keys were changed. That is why this
        // test relates through the index and does not compare with a scan.
        EXPECT_TRUE(RelateThroughIndex(open.db, 1, 1, 2, 1));
        EXPECT_EQ(ManyMatching(selection, 1), selections.Selected(2));
    }
    // The private trees are dropped while the transaction flag is still set, and the flag is
    // cleared last, so the tear-down runs outside the transaction.
    SetIndexPrivateMode(false);
    DisposeTransactionIndexTrees();
    gInTransaction = 0;
}

TEST_F(RelateSelectionsTest, AFieldWithoutTargetGivesMinus9951AndChangesNothing) {
    Generate(5);
    selections.Select(1, std::vector<int32_t>{1, 2});
    selections.Select(2, std::vector<int32_t>{4, 5, 6});
    struct Row {
        const char* name;
        int16_t table;
        int16_t field;
    };
    for (const Row& row : {Row{"a field without relation", 2, 3}, Row{"no such field", 2, 9},
                           Row{"a relation to a field the target lacks", 1, 3}}) {
        SCOPED_TRACE(row.name);
        if (row.table == 1) {
            // Table 1's field 3 names field 1 of table 2; give it field 7 instead.
            uint8_t* f = reinterpret_cast<uint8_t*>(*descriptors[0]) + FieldDescriptorOffset(3);
            // Offset 42 is where TableDescriptor puts the related field, high byte first. Table 2
            // has three fields, so field 7 cannot be found. The change stays in the descriptor,
            // and this row is the last.
            Put16BE(f + 42, 7);
        }
        // Cleared for each row, so the check below sees the error of this call and not one left by
        // the row before.
        gLastError = 0;
        EXPECT_EQ(kErrNoRelationTarget, RelateManySelection(open.db, row.table, row.field));
        EXPECT_EQ(kErrNoRelationTarget, gLastError);
        EXPECT_EQ((std::vector<int32_t>{1, 2}), selections.Selected(1));
        EXPECT_EQ((std::vector<int32_t>{4, 5, 6}), selections.Selected(2));
    }
}

TEST_F(RelateSelectionsTest, WithoutAnIndexTheRecordsAreRelatedOneByOne) {
    Generate(7);
    std::mt19937 random(2);
    const std::vector<int32_t> selection = RandomSelection(random, 25, 300);
    selections.Select(1, selection);
    // The one table's name field loses its index: the many table is searched record by record.
    uint8_t* f = reinterpret_cast<uint8_t*>(*descriptors[0]) + FieldDescriptorOffset(2);
    // Clears the flags byte of the name field, so it no longer counts as indexed although its
    // index and keys are still there.
    f[48] = 0;
    EXPECT_FALSE(RelateThroughIndex(open.db, 1, 2, 2, 2));
    // The same relate must still give the full result by another way, with names matched
    // regardless of case.
    EXPECT_EQ(noErr, RelateManySelection(open.db, 2, 2));
    EXPECT_EQ(ManyMatching(selection, 2), selections.Selected(2));
    EXPECT_GT(progress.values, 0) << "the record-by-record relate shows its progress";
}

TEST_F(RelateSelectionsTest, AStoppedRelateLeavesTheSelection) {
    Generate(9);
    selections.Select(1, std::vector<int32_t>{3, 4, 5, 6, 7, 8});
    selections.Select(2, std::vector<int32_t>{9});
    // The third progress value triggers the stop, in the middle of the scan. A stop is not an
    // error, so noErr is expected, but the selection of table 2 must stay as it was.
    progress.stopAfter = 2;
    EXPECT_EQ(noErr, RelateByScanning(open.db, 2, 1, 1, 1));
    EXPECT_EQ(std::vector<int32_t>{9}, selections.Selected(2));
    progress.values = 0;
    progress.stopAfter = 0;
    // One value against a limit of 0 means the window already reports a stop when the relate first
    // asks, before it has set a value itself.
    progress.values = 1;
    EXPECT_FALSE(RelateThroughIndex(open.db, 1, 1, 2, 1)) << "the user asked to stop";
    EXPECT_EQ(std::vector<int32_t>{9}, selections.Selected(2));
}

TEST_F(RelateSelectionsTest, RelatingAlongAPathOfRelationFields) {
    Generate(11);
    std::mt19937 random(4);
    const std::vector<int32_t> selection = RandomSelection(random, 60, 1500);
    selections.Select(2, selection);
    // A selection the relate has to replace. The same one is set again below, where it has to
    // survive.
    selections.Select(1, std::vector<int32_t>{0});
    // From the many table to the one table through field 1: the records of its ids.
    EXPECT_EQ(1, RelateOneSelection(open.db, 2, 1));
    // Several selected records may point at one id, and the set merges them. Ids that no record of
    // table 1 holds add nothing to the expected list.
    std::set<int32_t> ids;
    for (int32_t n : selection)
        ids.insert(many[size_t(n)].first);
    std::vector<int32_t> expected;
    for (int32_t n = 0; n < 300; ++n)
        if (ids.count(one[size_t(n)].first)) expected.push_back(n);
    EXPECT_EQ(expected, selections.Selected(1));

    // No path to a table that does not exist: the search does not go round the relations
    // between tables 1 and 2, and nothing changes.
    selections.Select(1, std::vector<int32_t>{0});
    // Table 2 points to table 1 through fields 1 and 2, and table 1 points back through field 3,
    // so a search that did not mark the tables it visited could circle between them.
    EXPECT_EQ(0, RelateOneSelection(open.db, 2, 3));
    EXPECT_EQ(0, RelateOneSelection(open.db, 1, 3));
    EXPECT_EQ(std::vector<int32_t>{0}, selections.Selected(1));
    EXPECT_EQ(0, RelateOneSelection(open.db, 2, 2)) << "a table reaches itself in no step";

    RelationPath path;
    // The search starts with every table marked as off the path and none as on it.
    std::memset(path.fOffPath, 0xFF, sizeof path.fOffPath);
    std::memset(path.fOnPath, 0, sizeof path.fOnPath);
    path.fTarget = 1;
    ASSERT_TRUE(FindRelationPath(open.db, 2, &path));
    using Step = std::pair<int16_t, int16_t>;
    // The steps are listed from the target back to the start: field 1 of table 1, then field 1 of
    // table 2. Field 2 also leads to table 1, but the path uses the first.
    EXPECT_EQ((std::vector<Step>{{1, 1}, {2, 1}}), path.fSteps);
    // The bit number is the table number, so reaching table 1 clears bit 1 and leaves 0xFD in the
    // first byte.
    EXPECT_EQ(0xFF & ~(1 << 1), path.fOffPath[0]) << "table 1 is on the path";
}

} // namespace
