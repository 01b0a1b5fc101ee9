#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "IndexFixture.h"
#include "SelectionStandIn.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/btree/IndexWalks.h"
#include "toolbox/core/Ref32.h"

using kzstoragetest::IndexSpec;
using kzstoragetest::LongKey;

namespace {

// The temporary records a transaction adds are numbered from here, far above the table's own
// record numbers.
constexpr int32_t kTemporary = 18000000;
using Pair = std::pair<int32_t, int32_t>; // key, record

// Every table refuses the read-ahead of index pages.
class NoReadAhead final : public IIndexTableServices {
public:
    bool TableAllowsReadAhead(int16_t) override { return false; }
};

// A one-field descriptor (big-endian, as loaded): a long integer field indexed by index.
Handle IndexedFieldDescriptor(int16_t index) {
    // The place where a second field would start is the size of a descriptor with one field. The
    // caller owns the handle.
    Handle d = NewHandleClear(FieldDescriptorOffset(2));
    uint8_t* b = reinterpret_cast<uint8_t*>(*d);
    // The low byte of a big-endian 16-bit word; the high byte is 0 from NewHandleClear.
    b[kTdFieldCount + 1] = 1;
    b[kTdFixedSize + 1] = 4;
    uint8_t* f = b + FieldDescriptorOffset(1);
    // The field's name with its length first: two characters, F1.
    f[0] = 2;
    f[1] = 'F';
    f[2] = '1';
    f[kFdType] = uint8_t(FieldType::kLongInteger);
    SetFieldIndexNumber(d, 1, index);
    SetFieldAttributes(d, 1, kFieldIndexed);
    return d;
}

// The records in the order a walk over the pairs (sorted by key, then record) places them:
// each selected record at its first pair.
std::vector<int32_t> Placed(std::vector<Pair> pairs, const std::vector<int32_t>& selection,
                            bool ascending) {
    // With the pairs (1, 7), (3, 8) and (5, 7), ascending gives 7, 8 and descending gives 7, 8 as
    // well, since record 7 is met first from either end. Descending is therefore not simply the
    // reverse when a record has several entries.
    std::sort(pairs.begin(), pairs.end());
    if (!ascending) std::reverse(pairs.begin(), pairs.end());
    std::set<int32_t> wanted(selection.begin(), selection.end());
    std::vector<int32_t> out;
    for (const Pair& p : pairs)
        if (wanted.erase(p.second)) out.push_back(p.second);
    return out;
}

class IndexWalksTest : public kzstoragetest::IndexFixture {
protected:
    void TearDown() override {
        // Puts the default services back, so that a test's own object is not used by the next one.
        SetIndexTableServices(nullptr);
        if (fields) DisposeHandle(fields);
        IndexFixture::TearDown();
    }
    // A table of slots records and index 1 of the key type over field 1, holding the pairs.
    void MakeIndex(uint8_t keyType, int32_t slots, uint8_t half = 32) {
        Make({IndexSpec{keyType, half}});
        // Read, changed and written back as a whole, so the other values of the entry are kept.
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(open.db, 1, &e));
        e.fRecordSlots = slots;
        ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, e));
        fields = IndexedFieldDescriptor(1);
    }
    // Opens and closes the index itself, so the callers in this file stand outside any Begin and
    // End pair of their own.
    void Insert(const std::vector<Pair>& pairs) {
        ASSERT_TRUE(Begin());
        for (const Pair& p : pairs)
            IndexInsertKey(open.db, LongKey(p.first), p.second);
        End();
    }
    void Delete(const Pair& p) {
        ASSERT_TRUE(Begin());
        IndexDeleteKey(open.db, LongKey(p.first), p.second);
        End();
    }
    std::vector<int32_t> Sorted(bool ascending) {
        EXPECT_TRUE(SortSelectionByIndex(open.db, fields, 1, 1, ascending));
        // The walk must leave no index open behind it.
        EXPECT_EQ(CurrentIndexNumber(), 0);
        return selections.Selected(1);
    }
    // An excluded record of -1 leaves none out. Otherwise value takes the place of that record's
    // stored key.
    double Statistic(int16_t mode, int32_t excluded = -1, int32_t value = 0) {
        IndexKey key{};
        key.fLong = value;
        return IndexStatistic(open.db, 1, mode, kKeyTypeLongInteger, 1, excluded, &key);
    }

    kzstoragetest::SelectionStandIn selections;
    Handle fields = nullptr;
};

// --- ordering a selection ---

struct OrderCase {
    const char* name;
    bool ascending;
    bool readAhead;
};

// Runs one selection through the three ways of ordering it.
TEST_F(IndexWalksTest, OrderedWalksPlaceTheSelectionAsAScanOfTheIndexDoes) {
    const OrderCase cases[] = {
        {"ascending", true, true},
        {"descending, walked downwards", false, false},
        {"descending, filled from the back", false, true},
    };
    MakeIndex(kKeyTypeLongInteger, 3000);
    std::mt19937 random(17);
    std::vector<Pair> pairs;
    for (int32_t r = 0; r < 3000; ++r) {
        // 273 of the 3000 records get no entry and 390 get two, which makes 3117 pairs on 500
        // keys. So records to be dropped, records met twice and ties between equal keys all occur.
        if (r % 11 == 0) continue; // no entry
        pairs.push_back({int32_t(random() % 500), r});
        if (r % 7 == 0) pairs.push_back({int32_t(random() % 500), r});
    }
    Insert(pairs);
    std::vector<int32_t> all(3000);
    for (int32_t r = 0; r < 3000; ++r)
        all[size_t(r)] = r;
    std::shuffle(all.begin(), all.end(), random);
    const std::vector<int32_t> selection(all.begin(), all.begin() + 1000);
    NoReadAhead noReadAhead;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // noReadAhead is a local object. The last case sets nullptr again, so it is no longer
        // installed when it goes out of scope; a case without read-ahead must not be put last.
        SetIndexTableServices(c.readAhead ? nullptr : &noReadAhead);
        selections.Select(1, selection);
        std::vector<int32_t> expected;
        if (c.ascending || !c.readAhead) {
            expected = Placed(pairs, selection, c.ascending);
        } else {
            // Walked upwards, each record at its first entry, the positions from the back.
            expected = Placed(pairs, selection, true);
            // For a record with two entries this differs from a downward walk: its place is set by
            // its lowest key and not by its highest.
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(Sorted(c.ascending), expected);
    }
    EXPECT_TRUE(alerts.fAlerts.empty());
}

// A small selection in a large index: the walk has to pass thousands of entries that belong to
// other records.
TEST_F(IndexWalksTest, ThreeRecordsOfTenThousandComeInKeyOrderOnceEach) {
    MakeIndex(kKeyTypeLongInteger, 10000);
    // 10007 is prime, so the 10000 records get different keys.
    std::vector<Pair> pairs;
    for (int32_t r = 0; r < 10000; ++r)
        pairs.push_back({(r * 7919) % 10007, r});
    // Record 4321 has several entries with equal keys.
    for (int i = 0; i < 5; ++i)
        pairs.push_back({5, 4321});
    Insert(pairs);
    selections.Select(1, {9000, 4321, 17});
    // Keys: 4321 has 5 (and its own), 17 has 17 * 7919 mod 10007, 9000 has 9000 * 7919 mod 10007.
    const int32_t k17 = 17 * 7919 % 10007, k9000 = 9000 * 7919 % 10007;
    ASSERT_LT(5, std::min(k17, k9000));
    const std::vector<int32_t> expected =
        k17 < k9000 ? std::vector<int32_t>{4321, 17, 9000} : std::vector<int32_t>{4321, 9000, 17};
    EXPECT_EQ(Sorted(true), expected);
    // Record 4321 has six entries and still takes one place.
    EXPECT_EQ(selections.Selected(1).size(), size_t(3));
}

TEST_F(IndexWalksTest, ARecordWithoutAnEntryIsDroppedAndABackFilledSelectionMovesToTheFront) {
    MakeIndex(kKeyTypeLongInteger, 100);
    Insert({{30, 1}, {10, 2}, {20, 3}});
    // Record 4 has no entry.
    selections.Select(1, {1, 2, 3, 4});
    // The default table services allow read-ahead: the descending order is filled from the back.
    EXPECT_EQ(Sorted(false), (std::vector<int32_t>{1, 3, 2}));
    selections.Select(1, {4, 3, 2, 1});
    EXPECT_EQ(Sorted(true), (std::vector<int32_t>{2, 3, 1}));
    // One change for each of the two sorts.
    EXPECT_EQ(selections.changes[1], 2);
}

TEST_F(IndexWalksTest, ABitmapSelectionIsTakenOverAndReplacedByTheOrderedList) {
    MakeIndex(kKeyTypeLongInteger, 64);
    Insert({{3, 10}, {1, 20}, {2, 30}, {0, 40}});
    // Record 40 has the lowest key but is not selected, so it must not show up in front.
    selections.UseBitmap(1, {10, 20, 30}, 64);
    EXPECT_EQ(Sorted(true), (std::vector<int32_t>{20, 30, 10}));
    // A bitmap cannot hold an order, so the result has to be a list.
    EXPECT_FALSE(selections.HeldAsBitmap(1));
}

TEST_F(IndexWalksTest, AFieldWithoutAnIndexLeavesTheSelectionAndCountsAChange) {
    MakeIndex(kKeyTypeLongInteger, 64);
    Insert({{3, 10}, {1, 20}});
    // Takes away the indexed attribute alone: the index number and the tree are still there, so
    // the refusal comes from the attribute.
    SetFieldAttributes(fields, 1, 0);
    selections.Select(1, {10, 20});
    EXPECT_FALSE(SortSelectionByIndex(open.db, fields, 1, 1, true));
    EXPECT_EQ(selections.Selected(1), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(selections.changes[1], 1);
}

// --- statistics ---

struct StatisticCase {
    const char* name;
    uint8_t keyType;
};

// Turns a whole number into a key of the given type. A factor of 3000000000 puts every 64-bit key
// but 0 outside the 32-bit range.
IndexKeyValue KeyOfType(uint8_t type, int32_t v) {
    switch (type) {
    case kKeyTypeInteger:
        return kzstoragetest::IntegerKey(int16_t(v));
    case kKeyTypeReal:
        return kzstoragetest::RealKey(v / 4.0);
    case kKeyTypeInteger64:
        return kzstoragetest::Int64Key(int64_t(v) * 3000000000LL);
    case kKeyTypeTime:
        return kzstoragetest::TimeKey(v);
    default:
        return LongKey(v);
    }
}

// The number KeyOfType's key stands for; the two must use the same conversions.
double RealOf(uint8_t type, int32_t v) {
    switch (type) {
    case kKeyTypeReal:
        return v / 4.0;
    case kKeyTypeInteger64:
        return double(int64_t(v) * 3000000000LL);
    default:
        return v;
    }
}

TEST_F(IndexWalksTest, SumAverageMinimumAndMaximumEqualAScanForEveryNumericKeyType) {
    const StatisticCase cases[] = {
        {"integer", kKeyTypeInteger}, {"long integer", kKeyTypeLongInteger}, {"time", kKeyTypeTime},
        {"real", kKeyTypeReal},       {"64-bit integer", kKeyTypeInteger64},
    };
    for (const StatisticCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each key type from a new file. TearDown also disposes of the field descriptor,
        // and MakeIndex makes the next one.
        TearDown();
        SetUp();
        MakeIndex(c.keyType, 2000);
        std::mt19937 random(c.keyType);
        std::map<int32_t, int32_t> keyOf;
        ASSERT_TRUE(Begin());
        for (int32_t r = 0; r < 2000; ++r) {
            // From -10000 to 9999, which also fits the 16-bit integer type.
            keyOf[r] = int32_t(random() % 20000) - 10000;
            IndexInsertKey(open.db, KeyOfType(c.keyType, keyOf[r]), r);
        }
        End();
        std::vector<int32_t> selection;
        for (int32_t r = 0; r < 2000; ++r)
            if (random() % 3 == 0) selection.push_back(r);
        selections.Select(1, selection);
        // Starting values outside the range of the keys, so the first selected record replaces
        // both.
        double sum = 0, lo = 1e300, hi = -1e300;
        for (int32_t r : selection) {
            const double v = RealOf(c.keyType, keyOf[r]);
            // Quarters, whole numbers and multiples of 3000000000 add up exactly at this size, so
            // the order in which the walk adds them makes no difference.
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        auto stat = [&](int16_t mode) {
            // With no excluded record there is no value to take its place, so the key may be null.
            return IndexStatistic(open.db, 1, mode, c.keyType, 1, -1, nullptr);
        };
        EXPECT_DOUBLE_EQ(stat(kIndexStatisticSum), sum);
        EXPECT_DOUBLE_EQ(stat(kIndexStatisticAverage), sum / double(selection.size()));
        EXPECT_DOUBLE_EQ(stat(kIndexStatisticMinimum), lo);
        EXPECT_DOUBLE_EQ(stat(kIndexStatisticMaximum), hi);
        // The selection is as it was.
        EXPECT_EQ(selections.Selected(1), selection);
        EXPECT_EQ(CurrentIndexNumber(), 0);
    }
}

TEST_F(IndexWalksTest, StatisticsEdgeCases) {
    MakeIndex(kKeyTypeLongInteger, 100);
    // Record 4 has the highest key but stays outside the selection, so 100 must not appear in any
    // result.
    Insert({{1, 0}, {2, 1}, {3, 2}, {4, 3}, {100, 4}});
    selections.Select(1, {0, 1, 2, 3});
    // 1 + 2 + 3 + 4 = 10 over four records.
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticAverage), 2.5);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticSum), 10);
    // The excluded record's stored key gives way to the caller's value.
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticSum, 3, 40), 46);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMaximum, 3, 40), 40);
    // With -5 in place of 4 the largest key left is the 3 of record 2.
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMaximum, 3, -5), 3);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMinimum, 0, -5), -5);
    // With 9 in place of 1 the smallest key left is the 2 of record 1.
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMinimum, 0, 9), 2);
    // An empty selection gives 0.
    selections.Select(1, {});
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMinimum), 0);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMaximum), 0);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticAverage), 0);
}

// The running process's every-other-pass flag as the scheduler keeps it: set at first.
class EveryOtherPass final : public IStorageProcessServices {
public:
    EveryOtherPass() { SetStorageProcessServices(this); }
    ~EveryOtherPass() { SetStorageProcessServices(nullptr); }
    void SetEveryOtherPass(int16_t value) override {
        flag = value;
        values.push_back(value);
    }
    int16_t flag = 1;
    std::vector<int16_t> values;
};

TEST_F(IndexWalksTest, AStatisticRunsInEveryPassOfTheScheduler) {
    MakeIndex(kKeyTypeLongInteger, 100);
    Insert({{1, 0}, {2, 1}, {3, 2}});
    // The empty selection is run as well, since it must make the same two calls although it has
    // nothing to add up.
    for (const std::vector<int32_t>& selection : {std::vector<int32_t>{0, 2}, {}}) {
        SCOPED_TRACE(selection.size());
        selections.Select(1, selection);
        EveryOtherPass process;
        Statistic(kIndexStatisticSum);
        // Cleared at the start and again at the end.
        EXPECT_EQ(process.values, (std::vector<int16_t>{0, 0}));
        EXPECT_EQ(process.flag, 0);
    }
}

TEST_F(IndexWalksTest, TheMaximumOfAnAlphaIndexStaysAtItsStart) {
    Make({IndexSpec{kKeyTypeAlpha, 32}});
    ASSERT_TRUE(Begin());
    IndexInsertKey(open.db, kzstoragetest::AlphaKey("pear"), 0);
    IndexInsertKey(open.db, kzstoragetest::AlphaKey("apple"), 1);
    End();
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(open.db, 1, &e));
    e.fRecordSlots = 10;
    ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, e));
    // Both records are selected and have entries, so the zeros below do not come from an empty
    // selection.
    selections.Select(1, {0, 1});
    EXPECT_DOUBLE_EQ(
        IndexStatistic(open.db, 1, kIndexStatisticMaximum, kKeyTypeAlpha, 1, -1, nullptr), 0);
    EXPECT_DOUBLE_EQ(IndexStatistic(open.db, 1, kIndexStatisticSum, kKeyTypeAlpha, 1, -1, nullptr),
                     0);
}

// --- inside a transaction ---

// A shared index of records 0 to 1999, then a transaction that deletes some keys, changes
// others and adds temporary records: the walks must answer what a scan of that view does.
class IndexWalksTransactionTest : public IndexWalksTest {
protected:
    void Prepare() {
        MakeIndex(kKeyTypeLongInteger, 2000);
        std::mt19937 random(5);
        // Maps each record to the key the transaction should see; a record without a key is not in
        // the map.
        for (int32_t r = 0; r < 2000; ++r)
            view[r] = int32_t(random() % 3000);
        std::vector<Pair> pairs;
        for (const auto& [r, k] : view)
            pairs.push_back({k, r});
        Insert(pairs);
        // Entries made up to here are the shared index. What follows belongs to the transaction.
        gInTransaction = 1;
        // Of the 400 records reached, the 200 even ones lose their key and the 200 odd ones get a
        // new one.
        for (int32_t r = 0; r < 2000; r += 5) {
            if (r % 2 == 0) {
                // Its key deleted (the record keeps no entry).
                Delete({view[r], r});
                view.erase(r);
            } else {
                Delete({view[r], r});
                view[r] = int32_t(random() % 3000);
                ASSERT_TRUE(Begin());
                IndexInsertKey(open.db, LongKey(view[r]), r);
                End();
            }
        }
        ASSERT_TRUE(Begin());
        for (int32_t i = 0; i < 60; ++i) {
            view[kTemporary + i] = int32_t(random() % 3000);
            IndexInsertKey(open.db, LongKey(view[kTemporary + i]), kTemporary + i);
        }
        End();
        // The smallest and the largest shared keys are taken away.
        auto [lo, hi] = std::minmax_element(view.begin(), view.end(),
                                            [](auto& a, auto& b) { return a.second < b.second; });
        // Copied as key and record before the erasing below, which would leave lo and hi pointing
        // at removed elements.
        const Pair low{lo->second, lo->first}, high{hi->second, hi->first};
        for (const Pair& p : {low, high}) {
            // A temporary record at either end keeps its key.
            if (p.second >= kTemporary) continue;
            Delete(p);
            view.erase(p.second);
        }
    }
    std::vector<Pair> ViewPairs(const std::vector<int32_t>& selection) {
        std::vector<Pair> out;
        // Selected records that have no key in the transaction add no pair.
        for (int32_t r : selection)
            if (view.count(r)) out.push_back({view[r], r});
        return out;
    }
    std::map<int32_t, int32_t> view;
};

TEST_F(IndexWalksTransactionTest, OrderedWalksBothWaysEqualAScanOfTheTransactionsView) {
    Prepare();
    std::vector<int32_t> selection;
    for (int32_t r = 0; r < 2000; r += 2)
        selection.push_back(r);
    for (int32_t i = 0; i < 60; i += 3)
        selection.push_back(kTemporary + i);
    std::shuffle(selection.begin(), selection.end(), std::mt19937(9));
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        selections.Select(1, selection);
        // Each record has one entry at most in this view, so walking downwards and filling from
        // the back lead to the same order.
        EXPECT_EQ(Sorted(ascending), Placed(ViewPairs(selection), selection, ascending));
    }
    EXPECT_TRUE(alerts.fAlerts.empty());
}

struct FormCase {
    const char* name;
    bool bitmap;
};

TEST_F(IndexWalksTransactionTest, StatisticsEqualAScanOfTheTransactionsViewInEitherForm) {
    Prepare();
    const FormCase cases[] = {{"a list", false}, {"a bitmap", true}};
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> selection;
        for (int32_t r = 0; r < 2000; ++r)
            selection.push_back(r);
        // A bitmap has one bit for each of the 2000 records, so temporary records can be selected
        // in the list alone.
        if (!c.bitmap)
            for (int32_t i = 0; i < 60; ++i)
                selection.push_back(kTemporary + i);
        if (c.bitmap)
            selections.UseBitmap(1, selection, 2000);
        else
            selections.Select(1, selection);
        double sum = 0, lo = 1e300, hi = -1e300;
        for (const Pair& p : ViewPairs(selection)) {
            sum += p.first;
            lo = std::min<double>(lo, p.first);
            hi = std::max<double>(hi, p.first);
        }
        EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticSum), sum);
        // Divides by the number of selected records, not of keys found: records whose key was
        // deleted add nothing to the sum but still count.
        EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticAverage), sum / double(selection.size()));
        EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMinimum), lo);
        EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMaximum), hi);
        // A statistic reads the selection and must not turn a bitmap into a list.
        EXPECT_EQ(selections.HeldAsBitmap(1), c.bitmap);
    }
}

TEST_F(IndexWalksTransactionTest, MinimumAndMaximumOfABitmapSelectionLeaveOutRemovedKeys) {
    MakeIndex(kKeyTypeLongInteger, 100);
    Insert({{-50, 0}, {1, 1}, {2, 2}, {3, 3}, {90, 4}});
    // Set before the deletions, so that -50 and 90 are removed by the transaction while the shared
    // index was filled with them.
    gInTransaction = 1;
    Delete({-50, 0});
    Delete({90, 4});
    // The records with removed keys stay selected, so it is the walk that has to leave their keys
    // out at both ends: 1, 2 and 3 remain.
    selections.UseBitmap(1, {0, 1, 2, 3, 4}, 100);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMinimum), 1);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticMaximum), 3);
    EXPECT_DOUBLE_EQ(Statistic(kIndexStatisticSum), 6);
}

} // namespace
