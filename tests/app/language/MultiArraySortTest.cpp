// The language's sort of arrays in place: one array by its own values, several arrays moving
// together by one or more keys, the order of each kind, the rows equal on every key kept in
// their order, element 0 and shorter companions left alone, and a sort without memory changing
// nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/MultiArraySort.h"
#include "language/ValueCells.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// Fixture for the sorts of arrays in place. A test builds its arrays with Longs and Texts, which
// keep them in fCells, passes their addresses to SortTogether and reads the result back through
// the same references. A cell added to fCells is disposed at the end of the test; a cell kept as a
// local has to be disposed by the test itself.
class MultiArraySortTest : public kztest::LanguageTest {
protected:
    // The arrays are disposed before the base class tears down, so their handles are released
    // while the environment they were made in still stands.
    void TearDown() override {
        for (ValueCell& cell : fCells)
            DisposeValue(cell);
        kztest::LanguageTest::TearDown();
    }
    // A long array of the values; element 0 holds zero.
    ValueCell& Longs(const std::vector<int32_t>& values) {
        fCells.emplace_back();
        ValueCell& cell = fCells.back();
        EXPECT_TRUE(InitEmptyLongArray(cell));
        // Appending starts behind element 0, so values[0] becomes element 1 and the array's size
        // equals values.size().
        for (int32_t v : values)
            EXPECT_TRUE(AppendNumberArrayElement(cell, v));
        return cell;
    }
    // Builds a text array in the same way; the values pass through Pascal strings, so one value
    // can hold at most 255 bytes.
    ValueCell& Texts(const std::vector<std::string>& values) {
        fCells.emplace_back();
        ValueCell& cell = fCells.back();
        EXPECT_TRUE(InitEmptyTextArray(cell));
        for (const std::string& v : values)
            EXPECT_TRUE(AppendTextArrayElement(cell, PStr(v)));
        return cell;
    }
    // Sorts the arrays together by the keys.
    OSErr SortTogether(const std::vector<ValueCell*>& arrays,
                       const std::vector<MultiSortKey>& keys) {
        // The request wants its arrays as one block of short cells laid end to end. If this block
        // can't be had, the caller gets memFullErr before any array is touched, which the test of
        // failing allocations counts as an unsorted outcome.
        Handle cells = NewHandle(Size(arrays.size() * sizeof(ShortValueCell)));
        if (!cells) return memFullErr;
        for (size_t i = 0; i < arrays.size(); ++i) {
            ShortValueCell s{};
            s.fType = arrays[i]->fType;
            // The short cell takes over the bytes of the array's value, including its reference to
            // the element data. Nothing is copied back afterwards: the tests see the new order
            // through their own cells because the sort works in that shared data.
            std::memcpy(&s.uValue, &arrays[i]->uValue, sizeof s.uValue);
            std::memcpy(*cells + i * sizeof s, &s, sizeof s);
        }
        MultiSortRequest request;
        request.arrayCount = int16_t(arrays.size());
        request.arrays = cells;
        request.keyCount = int16_t(keys.size());
        request.keys = keys.data();
        request.rowLimit = fRowLimit;
        const OSErr err = SortArraysByIndex(request);
        // Checked on success and on failure alike, so an error path that leaves the index behind
        // fails whichever test reached it.
        EXPECT_EQ(nullptr, request.index) << "the index is freed";
        // This releases just the list of short cells; the element data they refer to still belongs
        // to the callers' cells.
        DisposeHandle(cells);
        return err;
    }
    // Goes into each request SortTogether makes. With -1 there is no limit and the size of the
    // first key's array decides how many rows are sorted.
    int32_t fRowLimit = -1;
    std::deque<ValueCell> fCells; // references to its cells stay valid as it grows
};

// Reads elements 1 to the size, so element 0 never appears in a result and has to be checked
// separately. It also serves integer arrays, as the number getter reads both kinds.
std::vector<int32_t> LongsOf(const ValueCell& cell) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= GetArraySize(cell); ++i)
        out.push_back(GetNumberArrayElement(cell, i));
    return out;
}

// The cast cuts off fractions, so this suits just arrays of whole numbers, such as the 1, 2, 3 of
// the allocation test.
std::vector<int32_t> RealsAsLongs(const ValueCell& cell) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= GetArraySize(cell); ++i)
        out.push_back(int32_t(GetRealArrayElement(cell, i)));
    return out;
}

std::vector<std::string> TextsOf(const ValueCell& cell) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= GetArraySize(cell); ++i) {
        // The getter writes a Pascal string: the length in s[0] and up to 255 characters after it,
        // which together fill the 256 bytes.
        uint8_t s[256];
        GetTextArrayElement(cell, i, s, 255);
        out.emplace_back(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    return out;
}

TEST_F(MultiArraySortTest, OneKeyMovesItsCompanionAlong) {
    ValueCell& keys = Longs({3, 1, 2});
    ValueCell& companion = Texts({"c", "a", "b"});
    // A key gives the index of an array within the request, counted from 0, and then 1 for
    // ascending or 0 for descending. Here {0, 1, 0} sorts by the first array, upwards.
    ASSERT_EQ(noErr, SortTogether({&keys, &companion}, {{0, 1, 0}}));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), LongsOf(keys));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), TextsOf(companion));
    ASSERT_EQ(noErr, SortTogether({&companion, &keys}, {{1, 0, 0}})); // by the second, descending
    EXPECT_EQ((std::vector<int32_t>{3, 2, 1}), LongsOf(keys));
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), TextsOf(companion));
}

// Sorted by last name upwards and first name downwards. The Doe rows are 2 (Bob), 4 (Bob) and 5
// (Al), the Roe rows 3 (Cid) and 1 (Ann), which gives 2, 4, 5, 3, 1. Rows 2 and 4 agree on both
// keys, so their original order is what places them.
TEST_F(MultiArraySortTest, TwoKeysAndRowsEqualOnBothKeepTheirOrder) {
    ValueCell& last = Texts({"Roe", "Doe", "Roe", "Doe", "Doe"});
    ValueCell& first = Texts({"Ann", "Bob", "Cid", "Bob", "Al"});
    ValueCell& rows = Longs({1, 2, 3, 4, 5});
    ASSERT_EQ(noErr, SortTogether({&last, &first, &rows}, {{0, 1, 0}, {1, 0, 0}}));
    EXPECT_EQ((std::vector<std::string>{"Doe", "Doe", "Doe", "Roe", "Roe"}), TextsOf(last));
    EXPECT_EQ((std::vector<std::string>{"Bob", "Bob", "Al", "Cid", "Ann"}), TextsOf(first));
    EXPECT_EQ((std::vector<int32_t>{2, 4, 5, 3, 1}), LongsOf(rows)) << "2 stays before 4";
}

TEST_F(MultiArraySortTest, EachKindSortsInItsOwnOrder) {
    // Reals, integers, dates, fixed-width strings and booleans, ascending, then descending.
    ValueCell reals{}, integers{}, dates{}, strings{}, booleans{};
    ASSERT_TRUE(InitEmptyRealArray(reals));
    ASSERT_TRUE(InitEmptyIntegerArray(integers));
    ASSERT_TRUE(InitEmptyDateArray(dates));
    ASSERT_TRUE(InitEmptyStringArray(strings, 10));
    ASSERT_TRUE(InitEmptyBooleanArray(booleans));
    for (double v : {2.5, -1.0, 7.25})
        AppendRealArrayElement(reals, v);
    for (int16_t v : {300, -2, 5})
        AppendIntegerArrayElement(integers, v);
    // The fields are day, month, year. The first and third dates differ in the month alone and the
    // second has the highest day and month but the lowest year, so a comparison that starts with
    // the wrong field gives a different order.
    const CellDate d[] = {{1, 2, 2003}, {31, 12, 2002}, {1, 1, 2003}};
    for (const CellDate& v : d) {
        ValueCell date{};
        date.fType = K::kDate;
        date.uValue.fDate = v;
        AppendValueToArray(dates, date);
    }
    for (const char* v : {"pear", "", "apple"})
        AppendTextArrayElement(strings, PStr(v));
    for (bool v : {true, false, true})
        AppendBooleanArrayElement(booleans, v);
    // The cells are copied with their handles, so from here on fCells owns the arrays and TearDown
    // disposes them; the locals must not be disposed as well. The order of this list fixes the
    // indices used below: 0 reals, 1 integers, 2 dates, 3 strings, 4 booleans.
    for (ValueCell* cell : {&reals, &integers, &dates, &strings, &booleans})
        fCells.push_back(*cell);
    auto realsOf = [&] {
        std::vector<double> out;
        for (int32_t i = 1; i <= 3; ++i)
            out.push_back(GetRealArrayElement(fCells[0], i));
        return out;
    };
    auto strings_ = [&] {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= 3; ++i) {
            uint8_t s[256];
            GetStringArrayElement(fCells[3], i, s, 255);
            out.emplace_back(reinterpret_cast<const char*>(s + 1), s[0]);
        }
        return out;
    };
    auto years = [&] {
        std::vector<int> out;
        for (int32_t i = 1; i <= 3; ++i) {
            ValueCell e{};
            GetArrayElement(fCells[2], i, -1, false, &e);
            // Folds a date into one number whose numeric order is the calendar order: 1 February
            // 2003 becomes 2003 * 10000 + 2 * 100 + 1 = 20030201.
            out.push_back(e.uValue.fDate.fYear * 10000 + e.uValue.fDate.fMonth * 100 +
                          e.uValue.fDate.fDay);
        }
        return out;
    };
    auto bits = [&] {
        std::vector<bool> out;
        for (int32_t i = 1; i <= 3; ++i)
            out.push_back(GetBooleanArrayElement(fCells[4], i));
        return out;
    };
    for (ValueCell& cell : fCells)
        ASSERT_EQ(noErr, SortArray(cell, true));
    EXPECT_EQ((std::vector<double>{-1.0, 2.5, 7.25}), realsOf());
    EXPECT_EQ((std::vector<int32_t>{-2, 5, 300}), LongsOf(fCells[1]));
    EXPECT_EQ((std::vector<int>{20021231, 20030101, 20030201}), years());
    EXPECT_EQ((std::vector<std::string>{"", "apple", "pear"}), strings_()) << "empty first";
    EXPECT_EQ((std::vector<bool>{false, true, true}), bits());
    // The descending pass starts from the ascending result, so it has to turn the order round and
    // not merely leave the original one.
    for (ValueCell& cell : fCells)
        ASSERT_EQ(noErr, SortArray(cell, false));
    EXPECT_EQ((std::vector<double>{7.25, 2.5, -1.0}), realsOf());
    EXPECT_EQ((std::vector<int32_t>{300, 5, -2}), LongsOf(fCells[1]));
    EXPECT_EQ((std::vector<int>{20030201, 20030101, 20021231}), years());
    EXPECT_EQ((std::vector<std::string>{"pear", "apple", ""}), strings_());
    EXPECT_EQ((std::vector<bool>{true, true, false}), bits());
}

// Both empty texts read back as "", so the texts alone can't show which came first. The test
// therefore follows the handle stored at offset 2 of an element.
TEST_F(MultiArraySortTest, ATextWithoutHandleComesBeforeAnEmptyTextWithOne) {
    ValueCell& texts = Texts({"", "", "b"});
    // Element 1 an empty text with a handle, element 2 none.
    uint8_t* one = arraycells::ElementAt(texts, 1);
    uint8_t* two = arraycells::ElementAt(texts, 2);
    // The old handle is disposed before its reference is overwritten, as nothing would refer to it
    // afterwards.
    if (Handle had = arraycells::HandleAt(two + 2)) DisposeHandle(had);
    Store32Native(two + 2, 0);
    Store16Native(two, 0);
    // Element 1 needs a real handle of size 0 for the comparison to mean anything, so one is made
    // if appending "" left none.
    if (!arraycells::HandleAt(one + 2)) Store32Native(one + 2, ToRef32(NewHandle(0)));
    // Remembered so that the checks after the sort can tell that this very handle moved from
    // element 1 to element 2, and not merely that some empty text is there.
    Handle empty = arraycells::HandleAt(arraycells::ElementAt(texts, 1) + 2);
    ASSERT_EQ(noErr, SortArray(texts, true));
    EXPECT_EQ(nullptr, arraycells::HandleAt(arraycells::ElementAt(texts, 1) + 2));
    EXPECT_EQ(empty, arraycells::HandleAt(arraycells::ElementAt(texts, 2) + 2));
    EXPECT_EQ((std::vector<std::string>{"", "", "b"}), TextsOf(texts));
}

TEST_F(MultiArraySortTest, ElementZeroShorterCompanionsAndPicturesStay) {
    ValueCell& keys = Longs({9, 4, 6});
    ASSERT_TRUE(SetNumberArrayElement(keys, 0, 100));
    ValueCell& shorter = Longs({1, 2});
    ValueCell& longer = Longs({1, 2, 3, 4});
    // The keys 9, 4, 6 come into the order of rows 2, 3, 1. The longer array follows in its first
    // three elements and keeps its fourth; the shorter one has no third row to exchange, so it
    // stays whole.
    ASSERT_EQ(noErr, SortTogether({&keys, &shorter, &longer}, {{0, 1, 0}}));
    EXPECT_EQ(100, GetNumberArrayElement(keys, 0)) << "element 0 never moves";
    EXPECT_EQ((std::vector<int32_t>{4, 6, 9}), LongsOf(keys));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), LongsOf(shorter));
    EXPECT_EQ((std::vector<int32_t>{2, 3, 1, 4}), LongsOf(longer)) << "only 1 to 3 move";
    // A key naming no array of the request, and a shorter key array, decide nothing.
    ASSERT_EQ(noErr, SortTogether({&keys, &shorter}, {{0, 0, 0}}));
    EXPECT_EQ((std::vector<int32_t>{9, 6, 4}), LongsOf(keys));
    ASSERT_EQ(noErr, SortTogether({&keys, &shorter}, {{5, 1, 0}}));
    EXPECT_EQ((std::vector<int32_t>{9, 6, 4}), LongsOf(keys));
    // The second key's array has two elements for three rows and is passed over; the first key
    // still sorts by itself.
    ASSERT_EQ(noErr, SortTogether({&keys, &shorter}, {{0, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ((std::vector<int32_t>{4, 6, 9}), LongsOf(keys));

    fCells.emplace_back();
    ValueCell& pictures = fCells.back();
    ASSERT_TRUE(InitEmptyPictureArray(pictures));
    std::vector<Handle> handles;
    // The sizes are out of order on purpose, so a sort by size would change the array.
    for (Size n : {30, 10, 20}) {
        ValueCell picture{};
        picture.fType = K::kPicture;
        handles.push_back(NewHandle(n));
        picture.uValue.fPicture.fSize = int32_t(n);
        picture.uValue.fPicture.fHandle = handles.back();
        ASSERT_TRUE(AppendValueToArray(pictures, picture));
        DisposeHandle(handles.back());
    }
    // The start of the array's data is compared as raw bytes, which shows a moved element without
    // reading the pictures back.
    std::vector<char> before(*pictures.uValue.fArray.fData.get(),
                             *pictures.uValue.fArray.fData.get() + 16);
    ASSERT_EQ(noErr, SortArray(pictures, true));
    EXPECT_EQ(before, std::vector<char>(*pictures.uValue.fArray.fData.get(),
                                        *pictures.uValue.fArray.fData.get() + 16));
    // A cell that is no array of kinds 13 to 22 is left alone.
    ValueCell scalar{};
    // A plain number is not an error for the sort: it returns noErr and the value stays 5.
    scalar.fType = K::kLongint;
    scalar.uValue.fLongint = 5;
    EXPECT_EQ(noErr, SortArray(scalar, true));
    EXPECT_EQ(5, int32_t{scalar.uValue.fLongint});
}

// A row limit sorts elements 1 to it in every array (the key too), so that arrays of different
// lengths keep their rows together; without one key 1's count decides, as before.
TEST_F(MultiArraySortTest, ARowLimitSortsOnlyTheRowsEveryArrayHolds) {
    struct Case {
        int32_t limit;
        std::vector<int32_t> key, shorter, longer;
    };
    // With limit 3 the key's first rows 9, 2, 3 become 2, 3, 9, and the same move turns 10, 20, 30
    // into 20, 30, 10. With -1, and with 50, which is more than the key holds, seven rows are
    // sorted and the array of three stays as it was. A limit of 0 moves nothing.
    const Case cases[] = {
        {-1, {1, 2, 3, 4, 6, 7, 9}, {10, 20, 30}, {7, 2, 3, 6, 4, 5, 1}},
        {50, {1, 2, 3, 4, 6, 7, 9}, {10, 20, 30}, {7, 2, 3, 6, 4, 5, 1}},
        {3, {2, 3, 9, 6, 7, 4, 1}, {20, 30, 10}, {2, 3, 1, 4, 5, 6, 7}},
        {0, {9, 2, 3, 6, 7, 4, 1}, {10, 20, 30}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Fresh arrays for each case, since the sort changes them in place; those of earlier cases
        // stay in fCells until TearDown.
        ValueCell& key = Longs({9, 2, 3, 6, 7, 4, 1});
        ValueCell& shorter = Longs({10, 20, 30});
        ValueCell& longer = Longs({1, 2, 3, 4, 5, 6, 7});
        fRowLimit = c.limit;
        ASSERT_EQ(noErr, SortTogether({&key, &shorter, &longer}, {{0, 1, 0}}));
        EXPECT_EQ(c.key, LongsOf(key));
        EXPECT_EQ(c.shorter, LongsOf(shorter)) << "moves only when the limit covers it";
        EXPECT_EQ(c.longer, LongsOf(longer));
    }
}

TEST_F(MultiArraySortTest, ALongSortStaysStableAcrossItsYieldingMerges) {
    std::vector<int32_t> values;
    // 7919 leaves 19 when divided by 50 and shares no factor with it, so the values run 0, 19, 38,
    // 7 and so on, and each of the 50 values occurs 100 times. That many equal keys spread over
    // the array put stability to the test in merges of every length.
    for (int32_t i = 0; i < 5000; ++i)
        values.push_back((i * 7919) % 50);
    ValueCell& keys = Longs(values);
    std::vector<int32_t> rows(values.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int32_t(i);
    ValueCell& positions = Longs(rows);
    ASSERT_EQ(noErr, SortTogether({&keys, &positions}, {{0, 1, 0}}));
    const std::vector<int32_t> sorted = LongsOf(keys);
    const std::vector<int32_t> moved = LongsOf(positions);
    for (size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_LE(sorted[i - 1], sorted[i]) << i;
        // The companion holds each row's original position. Positions are unique, so within a run
        // of equal keys they must rise strictly.
        if (sorted[i - 1] == sorted[i]) {
            ASSERT_LT(moved[i - 1], moved[i]) << i;
        }
    }
}

// Outside every process a yield runs a scheduler pass: a process that counts its turns shows
// how often the sort yielded.
class MultiArraySortYieldTest : public kztest::ShellTest {};

// A merge can't span more positions than the array has, so 1001 elements never reach the yielding
// length. With 1002 the final merge over the whole array does.
TEST_F(MultiArraySortYieldTest, OnlyMergesOfRunsLongerThan1001PositionsYield) {
    int turns = 0;
    bool stop = false;
    // The process counts a turn, yields, and asks to be kept while stop is false, so turns grows
    // whenever the scheduler gets to run.
    ASSERT_GT(kztest::StartScriptedProcess("counter",
                                           [&] {
                                               ++turns;
                                               YieldNow();
                                               return !stop;
                                           }),
              0);
    // Waits for the first turn, so that the counter is known to be running before a sort is
    // measured.
    kztest::RunPassesUntil([&] { return turns > 0; });
    struct Row {
        int32_t count;
        bool yields;
    };
    for (const Row& row : {Row{1001, false}, Row{1002, true}, Row{5000, true}}) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyLongArray(cell));
        // Filled downwards from count to 1, so after sorting the first element must be 1 and the
        // last must equal count.
        for (int32_t i = 0; i < row.count; ++i)
            ASSERT_TRUE(AppendNumberArrayElement(cell, row.count - i));
        // Taken after the array is built and directly before the sort, so turns during the
        // building are not counted.
        const int before = turns;
        EXPECT_EQ(noErr, SortArray(cell, true));
        EXPECT_EQ(row.yields, turns > before) << row.count;
        EXPECT_EQ(1, GetNumberArrayElement(cell, 1));
        EXPECT_EQ(row.count, GetNumberArrayElement(cell, row.count));
        DisposeValue(cell);
    }
    // Lets the counter end. The condition is never true, so the 3 passes are what ends this wait.
    stop = true;
    kztest::RunPassesUntil([&] { return false; }, 3);
}

TEST_F(MultiArraySortTest, ASortWithoutMemoryKeepsEveryArrayInItsOrder) {
    // Three arrays moving together: whichever allocation fails (the index, the scratch buffer,
    // the copy of the first, second or third array), either all three are sorted or none moved.
    kztest::FailEachStepSpec spec;
    // Builds new arrays on each call, so every run starts from 3, 1, 2 whatever the run before
    // did. The return value tells whether the whole operation succeeded.
    spec.operation = [&] {
        ValueCell keys{}, texts{}, reals{};
        InitEmptyLongArray(keys);
        InitEmptyTextArray(texts);
        InitEmptyRealArray(reals);
        for (int32_t v : {3, 1, 2}) {
            AppendNumberArrayElement(keys, v);
            // Key 3 goes with "d", 1 with "b" and 2 with "c", so the texts start as d, b, c and
            // end as b, c, d.
            AppendTextArrayElement(texts, PStr(std::string(1, char('a' + v))));
            AppendNumberArrayElement(reals, v);
        }
        // The arrays are locals and not in fCells, so both ways out of the operation have to call
        // this.
        auto dispose = [&] {
            DisposeValue(keys);
            DisposeValue(texts);
            DisposeValue(reals);
        };
        // The append results are not checked above; an array that came out short shows here. Such
        // a run counts as failed and skips the order checks, which need three complete arrays.
        if (GetArraySize(keys) != 3 || GetArraySize(texts) != 3 || GetArraySize(reals) != 3) {
            dispose();
            return false;
        }
        const OSErr err = SortTogether({&keys, &texts, &reals}, {{0, 1, 0}});
        const bool sorted = err == noErr;
        // The error code decides which order is expected, and the same one is demanded of all
        // three arrays. A sort that failed after moving just one of them would not pass.
        EXPECT_EQ(sorted ? (std::vector<int32_t>{1, 2, 3}) : (std::vector<int32_t>{3, 1, 2}),
                  LongsOf(keys));
        EXPECT_EQ(sorted ? (std::vector<std::string>{"b", "c", "d"})
                         : (std::vector<std::string>{"d", "b", "c"}),
                  TextsOf(texts));
        EXPECT_EQ(sorted ? (std::vector<int32_t>{1, 2, 3}) : (std::vector<int32_t>{3, 1, 2}),
                  RealsAsLongs(reals));
        dispose();
        return sorted;
    };
    kztest::FailEachStep(spec);
}

} // namespace
