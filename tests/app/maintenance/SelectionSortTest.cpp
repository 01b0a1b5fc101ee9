// The selection sort and the renumbering over a data file made in a temporary folder: records
// written by hand from the stored block layout (some in the other byte order), sorted through
// the running process's table state, renumbered, and failures injected into the file half-way.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../access/AccessTestSupport.h"
#include "../storage/CacheRegion.h"
#include "ByValue.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "access/AccessProcessState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "maintenance/DataCheck.h"
#include "maintenance/SelectionSort.h"
#include "maintenance/TableSort.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kzaccesstest::FieldSpec;
using kzaccesstest::MakeDescriptor;

// Table 1: 1 long integer, 2 alpha(20), 3 real, 4 date, 5 integer, 6 64-bit integer,
// 7 alpha(100), 8 boolean, 9 time; fixed data 160 bytes.
constexpr int16_t kTable = 1;
constexpr int32_t kFixed = 160;
constexpr int32_t kFieldCount = 9;
constexpr int32_t kImageLength = 8 + 4 * kFieldCount + kFixed;
const FieldSpec kFields[kFieldCount] = {
    {FieldType::kLongInteger, 0, 0}, {FieldType::kAlpha, 20, 4},    {FieldType::kReal, 0, 26},
    {FieldType::kDate, 0, 36},       {FieldType::kInteger, 0, 42},  {FieldType::kInteger64, 0, 44},
    {FieldType::kAlpha, 100, 52},    {FieldType::kBoolean, 0, 154}, {FieldType::kTime, 0, 156},
};

struct Record {
    int32_t number = 0;
    int32_t longValue = 0;
    std::string alpha;
    double real = 0;
    int16_t day = 0, month = 0, year = 0;
    int16_t integer = 0;
    std::string longAlpha;
    int16_t boolean = 0;
    int32_t time = 0;
    // Written in the other byte order, with the plain tag 0x4444.
    bool other = false;
};

Record R(int32_t n) {
    Record r;
    r.number = n;
    return r;
}

void Put16(uint8_t* p, uint16_t v, bool host) {
    Store16Native(p, host ? v : uint16_t(v >> 8 | v << 8));
}
void Put32(uint8_t* p, uint32_t v, bool host) {
    Store32Native(p, host ? v : ByteSwapped32(v));
}

// The stored block of a record: header and image, in the record's own order.
std::vector<uint8_t> Block(const Record& r) {
    const bool host = !r.other;
    std::vector<uint8_t> image(kImageLength, 0);
    Put16(&image[0], 1, host);
    Put16(&image[2], kFixed, host);
    Put16(&image[4], kFieldCount, host);
    for (int i = 0; i < kFieldCount; ++i) {
        image[8 + 4 * i] = uint8_t(kFields[i].type);
        Put16(&image[8 + 4 * i + 2], uint16_t(kFields[i].offset), host);
    }
    uint8_t* fixed = &image[8 + 4 * kFieldCount];
    Put32(fixed + 0, uint32_t(r.longValue), host);
    fixed[4] = uint8_t(r.alpha.size());
    std::memcpy(fixed + 5, r.alpha.data(), r.alpha.size());
    StoreX80(fixed + 26, r.real);
    Put16(fixed + 36, uint16_t(r.day), host);
    Put16(fixed + 38, uint16_t(r.month), host);
    Put16(fixed + 40, uint16_t(r.year), host);
    Put16(fixed + 42, uint16_t(r.integer), host);
    fixed[52] = uint8_t(r.longAlpha.size());
    std::memcpy(fixed + 53, r.longAlpha.data(), r.longAlpha.size());
    Put16(fixed + 154, uint16_t(r.boolean), host);
    Put32(fixed + 156, uint32_t(r.time), host);
    std::vector<uint8_t> block(kRecordBlockHeaderSize, 0);
    const RecordBlockOrder order = host ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
    Put16(&block[0], r.other ? kRecordTagPlain : kRecordTagWritten, host);
    Put16(&block[2], RecordImageChecksum(image.data(), kImageLength, order), host);
    Put16(&block[4], RecordBlockDate(3, 4, 2005), host);
    Put32(&block[6], RecordBlockKey(r.number, kTable), host);
    Put32(&block[10], kImageLength, host);
    block.insert(block.end(), image.begin(), image.end());
    return block;
}

// The progress window: counts the windows opened and runs a step when the nth opens.
class Progress final : public IStorageProgressServices {
public:
    void ProgressOpen(ConstStr255Param title) override {
        ++opened;
        titles.emplace_back(reinterpret_cast<const char*>(title + 1), title[0]);
        if (opened == atOpen && step) step();
    }
    void ProgressSetValue(int32_t, int32_t, bool) override {}
    void ProgressSetText(ConstStr255Param) override {}
    bool ProgressIsStopped() override { return false; }
    void ProgressClose() override {}
    void SizeText(int64_t, Str255 out) override { out[0] = 0; }

    int opened = 0;
    int atOpen = 0;
    std::function<void()> step;
    std::vector<std::string> titles;
};

// The engine's process services with no other process to give a turn to.
// A scheduler with other processes but no cache process; it stops answering true after a while
// so that a wait that never ends shows as a failure, not a hang.
class YieldingWithoutCacheProcess final : public IStorageProcessServices {
public:
    bool YieldNow() override { return ++fYields < 1000; }
    int fYields = 0;
};

class SelectionSort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        region = std::make_unique<kzstoragetest::CacheRegion>(4 << 20);
        ASSERT_TRUE(region->Ok());
        folder = std::make_unique<kztest::TempFolder>("kz-sort");
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
        descriptor =
            MakeDescriptor(std::vector<FieldSpec>(kFields, kFields + kFieldCount), kFixed, kTable);
        GetTableEntry(open.db.fTableList, kTable)->fDescriptor = ToRef32(descriptor);
        SetOpenDataFile(&open.db);
        states = NewProcessTableStateArray();
        states[kTable - 1].set(NewProcessTableState(&open.db, kTable));
        gCurrentTableStates = states;
        InstallAccessStorageServices();
        SetStorageProgressServices(&progress);
        gStopRequest = 0;
    }
    void TearDown() override {
        SetStorageProgressServices(nullptr);
        RemoveAccessStorageServices();
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(states);
        SetOpenDataFile(nullptr);
        if (GetTableEntry(open.db.fTableList, kTable))
            GetTableEntry(open.db.fTableList, kTable)->fDescriptor = 0;
        open.Close();
        DisposeHandle(descriptor);
        region.reset();
        kzplat::ResetForTest();
    }

    // Between the cases of one test, a start as fresh as between tests: the process-wide state
    // reset through its table, then the platform's.
    void StartAgain() {
        TearDown();
        kztest::ResetProcessObjects();
        kzplat::ResetForTest();
        SetUp();
    }

    DataFileContext& Db() { return open.db; }
    ProcessTableState* State() { return GetCurrentTableState(kTable); }

    // Records 0 to 6 whose long field holds 5, 2, 5, 1, 2, 5, 0 (equal keys on purpose), written.
    std::vector<Record> WriteRepeatedKeys() {
        std::vector<Record> records;
        const int32_t keys[] = {5, 2, 5, 1, 2, 5, 0};
        for (int32_t n = 0; n < 7; ++n) {
            Record r = R(n);
            r.longValue = keys[n];
            records.push_back(r);
        }
        Write(records, 7, {});
        return records;
    }
    // Writes the records (numbers below slots) and chains the free numbers given, first to last.
    void Write(const std::vector<Record>& records, int32_t slots,
               const std::vector<int32_t>& free) {
        TableDirectoryEntry entry;
        ASSERT_TRUE(GetTableDirectoryEntry(Db(), kTable, &entry));
        entry.fRecordSlots = slots;
        entry.fRecordCount = int32_t(records.size());
        entry.fFreeChainHead = free.empty() ? kFreeChainEnd : free.front();
        ASSERT_TRUE(SetTableDirectoryEntry(Db(), kTable, entry));
        for (const Record& r : records) {
            const std::vector<uint8_t> block = Block(r);
            const DataAddress address = AllocateDataSpace(Db(), int32_t(block.size()), 0, 0);
            ASSERT_GT(address, 0);
            ASSERT_EQ(SeekDataAddress(Db(), address, 0), noErr);
            ASSERT_EQ(DataFileWrite(Db(), block.data(), int32_t(block.size()), Db().fCurrentFile),
                      noErr);
            SetRecordAddress(Db(), r.number, kTable, address, int32_t(block.size()));
            ASSERT_EQ(gLastError, noErr);
            addresses[r.number] = address;
        }
        for (size_t k = 0; k < free.size(); ++k) {
            const int32_t next = k + 1 < free.size() ? free[k + 1] : kFreeChainEnd;
            SetRecordAddress(Db(), free[k], kTable, -(next + 1), 0);
        }
        ASSERT_EQ(kzstoragetest::WriteBack(Db()), noErr);
    }

    // The 14 header bytes at an address, as the file holds them.
    std::vector<uint8_t> Header(DataAddress address) {
        std::vector<uint8_t> h(kRecordBlockHeaderSize);
        EXPECT_EQ(ReadDataAtAddress(Db(), h.data(), kRecordBlockHeaderSize, address, 0, true),
                  noErr);
        return h;
    }

    // The current selection as a list (a bitmap is read as its set bits).
    std::vector<int32_t> Selection() {
        std::vector<int32_t> out;
        ProcessTableState* s = State();
        Handle h = FromRef32As<char*>(s->fSelection);
        if (s->fBitmap) {
            for (int32_t n = 0; n < CacheGetHandleSize(h) * 8; ++n)
                if ((*h)[n / 8] & (1 << (n % 8))) out.push_back(n);
        } else {
            for (int32_t p = 0; p < s->fRecord.fSelectionSize; ++p)
                out.push_back(reinterpret_cast<int32_t*>(*h)[p]);
        }
        return out;
    }

    void SelectAll() {
        SortContext c;
        c.fDb = &Db();
        c.fTable = kTable;
        c.fDescriptor = descriptor;
        ASSERT_TRUE(SelectAllRecords(c));
    }

    void SortBy(std::vector<std::pair<int16_t, bool>> items) {
        for (auto [field, ascending] : items)
            ASSERT_TRUE(AddSortCriterion(Db(), kTable, ascending ? 1 : 0, kSortKindField, field,
                                         kTable, nullptr));
    }

    std::unique_ptr<kzstoragetest::CacheRegion> region;
    std::unique_ptr<kztest::TempFolder> folder;
    std::vector<std::string> paths;
    kzstoragetest::OpenSegments open;
    Handle descriptor = nullptr;
    ProcessTableStateArray* states = nullptr;
    Progress progress;
    std::map<int32_t, DataAddress> addresses;
};

std::vector<Record> Numbered(int32_t count, const std::vector<int32_t>& skip = {}) {
    std::vector<Record> out;
    for (int32_t n = 0; n < count; ++n)
        if (std::find(skip.begin(), skip.end(), n) == skip.end()) out.push_back(R(n));
    return out;
}

TEST_F(SelectionSort, SelectAllRecordsLeavesOutTheChainOfFreeNumbers) {
    Write(Numbered(10, {3, 5, 8}), 10, {3, 5, 8});
    SelectAll();
    EXPECT_EQ(1, State()->fBitmap);
    EXPECT_EQ(7, State()->fRecord.fSelectionSize);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 4, 6, 7, 9}), Selection());
}

TEST_F(SelectionSort, InsideATransactionSelectAllRecordsLeavesOutTheRecordsItDeleted) {
    Write(Numbered(10, {3}), 10, {3});
    gInTransaction = 1;
    ASSERT_TRUE(SetTransactionRecordEntry(4, kTable, -1));
    ASSERT_TRUE(SetTransactionRecordEntry(9, kTable, -1));
    SelectAll();
    EXPECT_EQ(7, State()->fRecord.fSelectionSize);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 5, 6, 7, 8}), Selection());
    DisposeTransactionTrees(State()->fTransactionTrees);
    gInTransaction = 0;
}

TEST_F(SelectionSort, ADamagedChainSelectsNothing) {
    // 3 -> 5 -> 3: a cycle.
    Write(Numbered(10, {3, 5}), 10, {3, 5});
    SetRecordAddress(Db(), 5, kTable, -(3 + 1), 0);
    SortContext c;
    c.fDb = &Db();
    c.fTable = kTable;
    c.fDescriptor = descriptor;
    EXPECT_FALSE(SelectAllRecords(c));
    EXPECT_EQ(kErrDamagedFreeChain, gLastError);
    EXPECT_EQ(0, State()->fRecord.fSelectionSize);
}

// The sorts as rows: the field and direction, the keys by record, and the order expected.
TEST_F(SelectionSort, SortsOrderTheSelectionAsTheirPathSays) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, bool>> items;
        std::vector<Record> records;
        std::vector<int32_t> expected;
    };
    auto longs = [](std::vector<int32_t> values) {
        std::vector<Record> out;
        for (size_t n = 0; n < values.size(); ++n) {
            Record r = R(int32_t(n));
            r.longValue = values[n];
            r.integer = int16_t(values[n] % 3);
            r.alpha = std::string(1, char('a' + values[n] % 26));
            r.longAlpha = char('a' + values[n] % 26) + std::string(90, 'x');
            r.real = values[n] / 4.0;
            r.day = int16_t(1 + values[n] % 28);
            r.month = 5;
            r.year = 2001;
            out.push_back(r);
        }
        return out;
    };
    const std::vector<int32_t> keys = {5, 2, 5, 1, 2, 5, 0};
    const Case cases[] = {
        {"no record", {{1, true}}, {}, {}},
        {"one record", {{1, true}}, longs({7}), {0}},
        {"long ascending: equal keys by ascending number",
         {{1, true}},
         longs(keys),
         {6, 3, 1, 4, 0, 2, 5}},
        {"long descending: equal keys by descending number",
         {{1, false}},
         longs(keys),
         {5, 2, 0, 4, 1, 3, 6}},
        {"integer ascending (typed)", {{5, true}}, longs(keys), {6, 3, 0, 1, 2, 4, 5}},
        {"real ascending (typed)", {{3, true}}, longs(keys), {6, 3, 1, 4, 0, 2, 5}},
        {"date descending (typed)", {{4, false}}, longs(keys), {5, 2, 0, 4, 1, 3, 6}},
        {"short alpha ascending (typed)", {{2, true}}, longs(keys), {6, 3, 1, 4, 0, 2, 5}},
        {"long alpha: equal keys by descending number",
         {{7, true}},
         longs(keys),
         {6, 3, 4, 1, 5, 2, 0}},
        {"64-bit keys all equal: descending number",
         {{6, true}},
         longs(keys),
         {6, 5, 4, 3, 2, 1, 0}},
        {"two items: integer, then long descending",
         {{5, true}, {1, false}},
         longs(keys),
         {6, 3, 5, 2, 0, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        Write(c.records, int32_t(c.records.size()), {});
        SelectAll();
        SortBy(c.items);
        EXPECT_TRUE(SortTableSelection(Db(), kTable, 0, false, false));
        EXPECT_EQ(c.expected, Selection());
        EXPECT_EQ(int32_t(c.records.size()), GetLastSortSize());
    }
}

// A table state that asks for record-by-record loading sorts by comparisons alone: equal keys
// end in descending record-number order (the typed sort leaves them ascending), and the index
// builder gets no keys from it.
TEST_F(SelectionSort, RecordByRecordLoadingSortsByComparisons) {
    WriteRepeatedKeys();
    SelectAll();
    State()->fRecordByRecordSort = 1;
    SortBy({{1, true}});
    EXPECT_TRUE(SortTableSelection(Db(), kTable, 0, false, false));
    EXPECT_EQ((std::vector<int32_t>{6, 3, 4, 1, 5, 2, 0}), Selection());
    Handle sorted = nullptr;
    bool inMemory = true;
    int32_t keySize = 0;
    EXPECT_FALSE(IndexSortKeys(Db(), kTable, 1, &sorted, &inMemory, &keySize));
    EXPECT_EQ(nullptr, sorted);
    State()->fRecordByRecordSort = 0;
    SelectAll();
    SortBy({{1, true}});
    EXPECT_TRUE(SortTableSelection(Db(), kTable, 0, false, false));
    EXPECT_EQ((std::vector<int32_t>{6, 3, 1, 4, 0, 2, 5}), Selection());
}

// A sort by one indexed field walks the index when the selection is a large enough share of the
// table (the table state's threshold, in 100,000ths): record 0's stored value is changed behind
// the index's back, so the walk orders it by its indexed key and the sort by its new value.
TEST_F(SelectionSort, OneIndexedFieldOverMostOfTheTableWalksTheIndex) {
    struct Case {
        const char* name;
        int32_t threshold;
        bool beingBuilt;
        bool ascending;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"the index", 9000, false, true, {6, 3, 1, 4, 0, 2, 5}},
        {"the index, descending", 9000, false, false, {5, 2, 0, 4, 1, 3, 6}},
        {"a threshold above the share: the sort", 100000, false, true, {6, 3, 1, 4, 2, 5, 0}},
        {"an index being built: the sort", 9000, true, true, {6, 3, 1, 4, 2, 5, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartAgain();
        const std::vector<Record> records = WriteRepeatedKeys();
        ASSERT_TRUE(QueueIndexCreation(Db(), descriptor, 1, 0, 50, 0));
        RunIndexJobs(Db());
        ASSERT_TRUE(FieldAttributes(descriptor, 1) & kFieldIndexed);
        // Record 0 now holds 100; its index entry still says 5.
        Record changed = records[0];
        changed.longValue = 100;
        const std::vector<uint8_t> block = Block(changed);
        ASSERT_EQ(SeekDataAddress(Db(), addresses[0], 0), noErr);
        ASSERT_EQ(DataFileWrite(Db(), block.data(), int32_t(block.size()), Db().fCurrentFile),
                  noErr);
        UncacheRecordImage(Db(), 0, kTable);
        if (k.beingBuilt)
            SetFieldAttributes(descriptor, 1,
                               uint8_t(FieldAttributes(descriptor, 1) | kFieldIndexBeingBuilt));
        SelectAll();
        State()->fTableValues[kIndexSortThresholdValue] = k.threshold;
        SortBy({{1, k.ascending}});
        EXPECT_TRUE(SortTableSelection(Db(), kTable, 0, false, false));
        EXPECT_EQ(k.expected, Selection());
    }
}

TEST_F(SelectionSort, WithoutItemsTheEditorIsAskedAndItsCancelStops) {
    Write(Numbered(3), 3, {});
    SelectAll();
    EXPECT_FALSE(SortTableSelection(Db(), kTable, 0, false, false));
    EXPECT_EQ(0, GetSortResultWord());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Selection());
}

// IndexSortKeys hands the keys back in the order the index's own comparison gives: by key,
// then by record number; alpha keys cut to the 80 characters an index keeps.
TEST_F(SelectionSort, IndexSortKeysGivesTheIndexOrderAndItsKeys) {
    struct Case {
        int16_t field;
        int32_t keySize;
    };
    for (const Case& k : {Case{1, 4}, Case{2, 22}, Case{7, 82}, Case{3, 8}, Case{5, 2}}) {
        SCOPED_TRACE(k.field);
        StartAgain();
        std::vector<Record> records;
        uint32_t seed = 12345;
        for (int32_t n = 0; n < 300; ++n) {
            seed = seed * 1103515245 + 12345;
            Record r = R(n);
            const int32_t v = int32_t(seed >> 16) % 40 - 20;
            r.longValue = v;
            r.integer = int16_t(v);
            r.real = v * 0.5;
            r.alpha = std::string(1 + (seed >> 8) % 3, char('a' + (seed >> 12) % 4));
            r.longAlpha =
                std::string(75, 'q') + char('a' + (seed >> 12) % 4) + std::string(10, 'z');
            r.other = n % 3 == 0;
            records.push_back(r);
        }
        Write(records, 300, {});
        SelectAll();
        Handle keys = nullptr;
        bool inMemory = false;
        int32_t keySize = 0;
        ASSERT_TRUE(IndexSortKeys(Db(), kTable, k.field, &keys, &inMemory, &keySize));
        ASSERT_NE(nullptr, keys);
        EXPECT_EQ(k.keySize, keySize);
        const std::vector<int32_t> order = Selection();
        ASSERT_EQ(300u, order.size());
        // The model: the index's comparison over the record values.
        auto keyOf = [&](int32_t n) {
            IndexKeyValue v{};
            const Record& r = records[size_t(n)];
            switch (k.field) {
            case 1:
                v.fType = kKeyTypeLongInteger;
                v.fKey.fLong = r.longValue;
                break;
            case 2:
            case 7: {
                const std::string& s = k.field == 2 ? r.alpha : r.longAlpha;
                const size_t length = std::min<size_t>(s.size(), 80);
                v.fType = kKeyTypeAlpha;
                v.fKey.fAlpha[0] = uint8_t(length);
                std::memcpy(v.fKey.fAlpha + 1, s.data(), length);
                break;
            }
            case 3:
                v.fType = kKeyTypeReal;
                v.fKey.fReal = r.real;
                break;
            default:
                v.fType = kKeyTypeInteger;
                v.fKey.fShort = r.integer;
            }
            return v;
        };
        std::vector<int32_t> model(300);
        for (int32_t n = 0; n < 300; ++n)
            model[size_t(n)] = n;
        std::sort(model.begin(), model.end(), [&](int32_t a, int32_t b) {
            IndexKeyRecord entry{};
            entry.fRecord = b;
            entry.fKey = keyOf(b).fKey;
            return CompareKeyWithEntry(keyOf(a), entry, a, true) == kKeySmaller;
        });
        EXPECT_EQ(model, order);
        // The keys stand in the same order, each that of its record.
        for (size_t p = 0; p < order.size(); ++p) {
            const uint8_t* key = reinterpret_cast<const uint8_t*>(*keys) + p * size_t(keySize);
            const IndexKeyValue expected = keyOf(order[p]);
            ASSERT_EQ(0, std::memcmp(key, &expected.fKey, size_t(keySize))) << p;
        }
        if (inMemory)
            DisposeHandle(keys);
        else
            CacheDisposeHandle(keys);
    }
}

// The index builder's sort (SelectAllRecords and IndexSortKeys) against the order it replaced:
// every live record read in number order, its key made as the index makes it, sorted by the
// index's exact comparison and then the record number. Seeded keys of every keyed type, with
// free numbers on the chain and records of the other byte order. 64-bit keys have no typed
// sort: nothing is handed back and the builder builds record by record.
TEST_F(SelectionSort, TheIndexBuildersSortGivesTheOrderOfTheIndexOnEveryKeyedType) {
    struct Case {
        const char* name;
        int16_t field;
        uint8_t keyType;
        bool handedBack;
    };
    const Case cases[] = {
        {"long integer", 1, kKeyTypeLongInteger, true},
        {"alpha", 2, kKeyTypeAlpha, true},
        {"real", 3, kKeyTypeReal, true},
        {"date", 4, kKeyTypeDate, true},
        {"integer", 5, kKeyTypeInteger, true},
        {"64-bit integer", 6, kKeyTypeInteger64, false},
        {"alpha over 80 characters", 7, kKeyTypeAlpha, true},
        {"boolean", 8, kKeyTypeBoolean, true},
        {"time", 9, kKeyTypeTime, true},
    };
    constexpr int32_t kSlots = 400;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartAgain();
        std::vector<Record> records;
        std::vector<int32_t> free;
        uint32_t seed = 777u + uint32_t(k.field);
        for (int32_t n = 0; n < kSlots; ++n) {
            seed = seed * 1103515245 + 12345;
            if ((seed >> 20) % 7 == 0) {
                free.push_back(n);
                continue;
            }
            Record r = R(n);
            const int32_t v = int32_t(seed >> 16) % 50 - 25;
            r.longValue = v * 1000;
            r.integer = int16_t(v);
            r.real = v * 0.25;
            r.day = int16_t(1 + (seed >> 9) % 3);
            r.month = int16_t(1 + (seed >> 11) % 2);
            r.year = int16_t(1999 + (seed >> 13) % 3);
            r.alpha = std::string(1 + (seed >> 8) % 3, "aBbA"[(seed >> 12) % 4]);
            r.longAlpha = std::string(78, 'm') + "aBbA"[(seed >> 12) % 4] + std::string(12, 'z');
            r.boolean = int16_t((seed >> 14) & 1);
            r.time = v * 60;
            r.other = n % 4 == 1;
            records.push_back(r);
        }
        Write(records, kSlots, free);

        // The order replaced: key as the index makes it, then the record number.
        auto keyOf = [&](const Record& r) {
            IndexKeyValue v{};
            v.fType = k.keyType;
            switch (k.field) {
            case 1:
                v.fKey.fLong = r.longValue;
                break;
            case 2:
            case 7: {
                const std::string& text = k.field == 2 ? r.alpha : r.longAlpha;
                const size_t length = std::min<size_t>(text.size(), kIndexAlphaKeyMax);
                v.fKey.fAlpha[0] = uint8_t(length);
                std::memcpy(v.fKey.fAlpha + 1, text.data(), length);
                break;
            }
            case 3:
                v.fKey.fReal = r.real;
                break;
            case 4:
                v.fKey.fDate = DateRecord{r.day, r.month, r.year};
                break;
            case 5:
                v.fKey.fShort = r.integer;
                break;
            case 8:
                v.fKey.fShort = r.boolean;
                break;
            case 9:
                v.fKey.fLong = r.time;
                break;
            default:
                break;
            }
            return v;
        };
        std::vector<IndexKeyRecord> model;
        for (const Record& r : records) {
            IndexKeyRecord e;
            MakeIndexKeyRecord(keyOf(r), r.number, -1, &e);
            model.push_back(e);
        }
        std::stable_sort(model.begin(), model.end(),
                         [&](const IndexKeyRecord& a, const IndexKeyRecord& b) {
                             IndexKeyValue value;
                             IndexKeyValueOfRecord(a, k.keyType, &value);
                             return CompareKeyWithEntry(value, b, a.fRecord, true) == kKeySmaller;
                         });

        Handle keys = nullptr;
        bool heap = false;
        int32_t element = 0;
        const bool sorted = SortTableByField(Db(), kTable, k.field, &keys, &heap, &element);
        ASSERT_EQ(k.handedBack, sorted);
        if (!sorted) {
            EXPECT_EQ(nullptr, keys);
            continue;
        }
        ASSERT_EQ(int32_t(sizeof(IndexKeyRecord)), element);
        const int32_t bytes = heap ? GetHandleSize(keys) : CacheGetHandleSize(keys);
        ASSERT_EQ(int32_t(model.size()) * element, bytes);
        std::vector<int32_t> expectedOrder;
        for (size_t p = 0; p < model.size(); ++p) {
            IndexKeyRecord got;
            std::memcpy(&got, *keys + p * sizeof got, sizeof got);
            expectedOrder.push_back(model[p].fRecord);
            ASSERT_EQ(model[p].fRecord, got.fRecord) << p;
            EXPECT_EQ(-1, got.fChild);
            IndexKeyValue value;
            IndexKeyValueOfRecord(got, k.keyType, &value);
            EXPECT_EQ(kKeyEqual, CompareKeyWithEntry(value, model[p], -1, true)) << p;
        }
        // The selection holds the records in the same order.
        EXPECT_EQ(expectedOrder, Selection());
        if (heap)
            DisposeHandle(keys);
        else
            CacheDisposeHandle(keys);
    }
}

// --- the renumbering ---

// Records 0..9 less 3, 5 and 8, sorted by the long field descending (its value is the old
// number), become 0..6: old 9 is new 0, old 0 is new 6; the records of the other byte order keep
// it in their headers.
TEST_F(SelectionSort, RenumberingFollowsTheSortedSelection) {
    std::vector<Record> records = Numbered(10, {3, 5, 8});
    for (Record& r : records) {
        r.longValue = r.number;
        r.other = r.number % 2 == 1;
    }
    Write(records, 10, {3, 5, 8});
    TableDirectoryEntry before;
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), kTable, &before));
    std::vector<DataAddress> oldPages(size_t(before.fAddressPageCount));
    ASSERT_EQ(ReadDataAtAddress(Db(), oldPages.data(), 4 * before.fAddressPageCount,
                                before.fAddressDirectory, 0, true),
              noErr);
    SortBy({{1, false}});
    ASSERT_TRUE(SortTableSelection(Db(), kTable, 0, true, false));
    const std::vector<int32_t> oldByNew = {9, 7, 6, 4, 2, 1, 0};
    TableDirectoryEntry after;
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), kTable, &after));
    EXPECT_EQ(7, after.fRecordSlots);
    EXPECT_EQ(7, after.fRecordCount);
    EXPECT_EQ(kFreeChainEnd, after.fFreeChainHead);
    EXPECT_NE(before.fAddressDirectory, after.fAddressDirectory);
    for (int32_t p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        int32_t size = 0;
        const DataAddress address = GetRecordAddress(Db(), p, kTable, &size);
        EXPECT_EQ(addresses[oldByNew[size_t(p)]], address);
        EXPECT_EQ(kRecordBlockHeaderSize + kImageLength, size);
        const std::vector<uint8_t> h = Header(address);
        const bool other = oldByNew[size_t(p)] % 2 == 1;
        EXPECT_EQ(other ? RecordBlockOrder::kOther : RecordBlockOrder::kHost,
                  DetectRecordBlockOrder(h.data(), p, kTable, size, true));
        const RecordBlockHeader header = LoadRecordBlockHeader(
            h.data(), other ? RecordBlockOrder::kOther : RecordBlockOrder::kHost);
        EXPECT_EQ(RecordBlockKey(p, kTable), header.fKey);
        EXPECT_EQ(other ? kRecordTagPlain : kRecordTagWritten, header.fTag);
    }
    // The old directory and every old address page, 32,768 bytes, are free again.
    EXPECT_TRUE(IsRangeFree(Db(), before.fAddressDirectory, kAddressDirectorySize));
    for (DataAddress page : oldPages) {
        const DataAddress a =
            int32_t(Db().fNative ? uint32_t(page) : ByteSwapped32(uint32_t(page)));
        EXPECT_TRUE(IsRangeFree(Db(), a, kRecordAddressPageSize)) << a;
    }
    // The records load under their new numbers.
    for (int32_t p = 0; p < 7; ++p) {
        Handle buffer = nullptr;
        LoadRecord(Db(), descriptor, &buffer, p, kTable, false);
        ASSERT_NE(nullptr, buffer);
        int32_t value = -1;
        GetFieldValue(descriptor, buffer, 1, &value);
        EXPECT_EQ(oldByNew[size_t(p)], value);
        DisposeRecordBuffer(descriptor, buffer);
    }
}

TEST_F(SelectionSort, RenumberingEdgeCases) {
    struct Case {
        const char* name;
        int32_t slots;
        std::vector<int32_t> live;
        std::vector<int32_t> free;
        // Select only these before renumbering (empty: all).
        std::vector<int32_t> only;
        OSErr result;
        int32_t slotsAfter;
    };
    const Case cases[] = {
        {"one record is renumbered without a sort", 5, {4}, {0, 1, 2, 3}, {}, noErr, 1},
        {"no record: the table ends with no slot", 3, {}, {0, 1, 2}, {}, noErr, 0},
        {"a selection without every record changes nothing", 4, {0, 1, 2, 3}, {}, {1, 2}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        std::vector<Record> records;
        for (int32_t n : c.live)
            records.push_back(R(n));
        Write(records, c.slots, c.free);
        SortContext context;
        context.fDb = &Db();
        context.fTable = kTable;
        context.fDescriptor = descriptor;
        ASSERT_TRUE(SelectAllRecords(context));
        if (!c.only.empty()) {
            ResizeTableSelection(Db(), kTable, 0);
            ResizeTableSelection(Db(), kTable, int32_t(c.only.size()));
            for (size_t p = 0; p < c.only.size(); ++p)
                ASSERT_EQ(1, SetSelectedRecordNumber(int32_t(p), kTable, c.only[p]));
        }
        EXPECT_EQ(c.result, RenumberRecordsBySelection(context));
        TableDirectoryEntry after;
        ASSERT_TRUE(GetTableDirectoryEntry(Db(), kTable, &after));
        EXPECT_EQ(c.slotsAfter, after.fRecordSlots);
        for (size_t p = 0; p < c.live.size() && c.result == noErr; ++p) {
            int32_t size = 0;
            EXPECT_EQ(addresses[c.live[p]], GetRecordAddress(Db(), int32_t(p), kTable, &size));
        }
    }
}

// A selection that names a deleted record whose entry reads as the lookup's error value (-2: a
// deleted record followed by record 1 in the chain) stops the renumbering before anything
// changes: no record loses its entry.
TEST_F(SelectionSort, ASelectedDeletedRecordStopsTheRenumbering) {
    Write(Numbered(4, {0, 1}), 4, {0, 1});
    SortContext context;
    context.fDb = &Db();
    context.fTable = kTable;
    context.fDescriptor = descriptor;
    ASSERT_TRUE(SelectAllRecords(context));
    ResizeTableSelection(Db(), kTable, 0);
    ResizeTableSelection(Db(), kTable, 2);
    ASSERT_EQ(1, SetSelectedRecordNumber(0, kTable, 0));
    ASSERT_EQ(1, SetSelectedRecordNumber(1, kTable, 2));
    EXPECT_EQ(kErrDamagedRecordAddress, RenumberRecordsBySelection(context));
    TableDirectoryEntry after;
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), kTable, &after));
    EXPECT_EQ(4, after.fRecordSlots);
    EXPECT_EQ(2, after.fRecordCount);
    EXPECT_EQ(0, after.fFreeChainHead);
    for (int32_t n : {2, 3}) {
        int32_t size = 0;
        EXPECT_EQ(addresses[n], GetRecordAddress(Db(), n, kTable, &size)) << n;
    }
}

// A failure injected into the data file half-way leaves every header and every address entry
// as it was, and the table directory entry too.
TEST_F(SelectionSort, AFailureHalfWayLeavesEveryHeaderAsItWas) {
    struct Case {
        const char* name;
        // The header (by position in the sorted order) whose write fails; -1: every write
        // fails from the second pass on; -2: the table directory's write, once every header
        // holds its new number.
        int32_t header;
    };
    const Case cases[] = {
        {"the first header written", 0}, {"a header half-way", 3},
        {"the last header", 6},          {"the disk is full from the second pass on", -1},
        {"the table directory", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        std::vector<Record> records = Numbered(10, {3, 5, 8});
        for (Record& r : records) {
            r.longValue = r.number;
            r.other = r.number % 3 == 0;
        }
        Write(records, 10, {3, 5, 8});
        std::map<int32_t, std::vector<uint8_t>> headers;
        for (auto [n, address] : addresses)
            headers[n] = Header(address);
        TableDirectoryEntry before;
        ASSERT_TRUE(GetTableDirectoryEntry(Db(), kTable, &before));
        const std::vector<int32_t> oldByNew = {9, 7, 6, 4, 2, 1, 0};
        // The fault comes with the second pass, once the first has read every header.
        progress.atOpen = 0;
        progress.step = [&] {
            if (c.header >= 0) {
                const DataAddress a = addresses[oldByNew[size_t(c.header)]];
                kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt,
                                        int64_t(DataAddressOffset(a)) + 6, 2);
            } else if (c.header == -2) {
                kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt,
                                        DataAddressOffset(Db().fHeader.fTableDirectory), 2);
            } else {
                kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 0);
            }
        };
        SortBy({{1, false}});
        SortContext context;
        context.fDb = &Db();
        context.fTable = kTable;
        context.fDescriptor = descriptor;
        ASSERT_TRUE(SelectAllRecords(context));
        {
            SortContext sort;
            sort.fDb = &Db();
            sort.fTable = kTable;
            sort.fDescriptor = descriptor;
            sort.fItemCount = 1;
            sort.fItems[0].fTable = kTable;
            sort.fItems[0].fField = 1;
            sort.fItems[0].fType = 9;
            sort.fItems[0].fKeySize = 4;
            sort.fItems[0].fAscending = false;
            SortSelection(sort);
        }
        // The renumbering's second pass is the second window it opens.
        progress.atOpen = progress.opened + 2;
        EXPECT_NE(noErr, RenumberRecordsBySelection(context));
        EXPECT_EQ(progress.atOpen, progress.opened);
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        for (auto [n, address] : addresses)
            EXPECT_EQ(headers[n], Header(address)) << "record " << n;
        TableDirectoryEntry after;
        ASSERT_TRUE(GetTableDirectoryEntry(Db(), kTable, &after));
        EXPECT_EQ(before.fAddressDirectory, after.fAddressDirectory);
        EXPECT_EQ(before.fAddressPageCount, after.fAddressPageCount);
        EXPECT_EQ(before.fRecordSlots, after.fRecordSlots);
        EXPECT_EQ(before.fFreeChainHead, after.fFreeChainHead);
        for (auto [n, address] : addresses) {
            int32_t size = 0;
            EXPECT_EQ(address, GetRecordAddress(Db(), n, kTable, &size)) << "record " << n;
        }
        int32_t size = 0;
        EXPECT_EQ(-(5 + 1), GetRecordAddress(Db(), 3, kTable, &size));
    }
}

TEST_F(SelectionSort, TheTemporaryAddressFileLiesInTheRunsPrivateFolder) {
    FSSpec spec;
    ASSERT_EQ(noErr, TempAddressFileSpec(&spec));
    EXPECT_EQ(std::string("tempaddr"),
              std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]));
    int16_t volume = 0;
    int32_t dir = 0;
    ASSERT_EQ(noErr, FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &dir));
    EXPECT_EQ(dir, kztest::ByValue(spec.parID));
    // Not the folder of the database.
    const FSSpec data = Db().fSegments[0].fSpec;
    EXPECT_NE(kztest::ByValue(data.parID), kztest::ByValue(spec.parID));
}

TEST_F(SelectionSort, FlaggedIndexesOfTheTableAreQueuedForRebuilding) {
    // Field 1 indexed as index 1; the index of another table stays unmarked.
    ASSERT_TRUE(kzstoragetest::AddIndexes(Db(), {{9, 127, kTable}, {9, 127, 2}}));
    uint8_t* f = reinterpret_cast<uint8_t*>(*descriptor) + FieldDescriptorOffset(1);
    f[kFdAttributes] = kFieldIndexed;
    Store16BE(f + kFdIndexNumber, 1);
    GetIndexDescriptor(Db().fIndexDescriptors, 1)->fFirstField = 1;
    IndexRebuildFlags flags;
    FlagTableIndexes(Db(), kTable, flags);
    EXPECT_TRUE(flags.IsSet(1));
    EXPECT_FALSE(flags.IsSet(2));
    // No cache process and no builder run here: the rebuild only queues the job and does not
    // wait for it, even though yielding would go on answering true.
    YieldingWithoutCacheProcess yielding;
    SetStorageProcessServices(&yielding);
    OSErr flushed = -1;
    EXPECT_EQ(1, RebuildFlaggedIndexes(Db(), flags, &flushed));
    EXPECT_EQ(noErr, flushed);
    SetStorageProcessServices(nullptr);
    EXPECT_EQ(0, yielding.fYields);
    EXPECT_FALSE(flags.IsSet(1));
    // The index is emptied first, then built again from its field.
    ASSERT_EQ(2, IndexJobCount(Db()));
    EXPECT_EQ(kIndexJobDeleteQueued, IndexJobState(*GetIndexJob(Db(), 1)));
    EXPECT_EQ(1, GetIndexJob(Db(), 1)->fIndex);
    const IndexJob& create = *GetIndexJob(Db(), 2);
    EXPECT_EQ(kIndexJobCreateQueued, IndexJobState(create));
    EXPECT_EQ(1, create.fDefinition.fFirstField);
    EXPECT_EQ(kTable, create.fDefinition.fTable);
    EXPECT_EQ(0, create.fDefinition.fDepth);
    EXPECT_EQ(kRebuildFillPercentage, create.fFill);
    EXPECT_EQ(1, create.fSortedAllowed);
}

// The rebuild of a damaged index reaches every index the flags name: a subtable's field along
// the index's path, and an index whose field is gone (only emptied).
TEST_F(SelectionSort, FlaggedIndexesOfSubtablesAreRebuiltAlongTheirPath) {
    // Table 1: 1 long, 2 a subtable of (1 long, 2 alpha 20).
    Handle sub =
        MakeDescriptor({{FieldType::kLongInteger, 0, 0}, {FieldType::kAlpha, 20, 4}}, 26, kTable);
    Handle table =
        MakeDescriptor({{FieldType::kLongInteger, 0, 0}, {FieldType::kSubtable, 0, 4}}, 8, kTable);
    SetSubtableDescriptor(table, 2, sub);
    GetTableEntry(Db().fTableList, kTable)->fDescriptor = ToRef32(table);
    ASSERT_TRUE(kzstoragetest::AddIndexes(Db(), {{0, 40, kTable}, {9, 127, kTable}}));
    IndexDescriptor* inner = GetIndexDescriptor(Db().fIndexDescriptors, 1);
    inner->fFirstField = 2;
    inner->fDepth = 1;
    inner->fPath[0] = 2;
    // Index 2 names field 7 of a table of two fields.
    GetIndexDescriptor(Db().fIndexDescriptors, 2)->fFirstField = 7;
    IndexRebuildFlags flags;
    flags.Set(1);
    flags.Set(2);
    YieldingWithoutCacheProcess yielding;
    SetStorageProcessServices(&yielding);
    OSErr flushed = -1;
    EXPECT_EQ(2, RebuildFlaggedIndexes(Db(), flags, &flushed));
    EXPECT_EQ(noErr, flushed);
    SetStorageProcessServices(nullptr);
    ASSERT_EQ(3, IndexJobCount(Db()));
    EXPECT_EQ(kIndexJobDeleteQueued, IndexJobState(*GetIndexJob(Db(), 1)));
    EXPECT_EQ(1, GetIndexJob(Db(), 1)->fIndex);
    const IndexJob& create = *GetIndexJob(Db(), 2);
    EXPECT_EQ(kIndexJobCreateQueued, IndexJobState(create));
    EXPECT_EQ(kTable, create.fDefinition.fTable);
    EXPECT_EQ(2, create.fDefinition.fFirstField);
    EXPECT_EQ(1, create.fDefinition.fDepth);
    EXPECT_EQ(2, create.fDefinition.fPath[0]);
    EXPECT_EQ(kIndexJobDeleteQueued, IndexJobState(*GetIndexJob(Db(), 3)));
    EXPECT_EQ(2, GetIndexJob(Db(), 3)->fIndex);
    DisposeIndexJobs(Db());
    GetTableEntry(Db().fTableList, kTable)->fDescriptor = ToRef32(descriptor);
    DisposeHandle(table);
    DisposeHandle(sub);
}

} // namespace
