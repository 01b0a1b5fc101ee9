/*
 * Compares the index searches with a plain scan over generated records. Generate fills six indexes
 * from a list of Rec values that the fixture keeps as its model; Scan works out the expected
 * records from that list, and Search runs the index code and reads the found bitmaps from
 * gIndexSearchState. The transaction tests set gInTransaction after the shared trees are filled,
 * then change the model and the indexes in step, so that searches have to combine both sets of
 * trees. The text order, the temporary record counter, the found sets and the search limit are
 * process-wide, which is why SetUp installs and TearDown clears them around each test.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "IndexFixture.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexSearches.h"
#include "storage/internal/btree/IndexTree.h"
#include "toolbox/core/Ref32.h"

using kzstoragetest::AlphaKey;
using kzstoragetest::DateKey;
using kzstoragetest::IndexSpec;
using kzstoragetest::Int64Key;
using kzstoragetest::LongKey;
using kzstoragetest::RealKey;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which a plain char above 127 may give.
std::string Folded(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The strings carry their length in the first byte, and the text follows without a closing zero.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Turns a signed comparison into the index code's answer: 0 for equal, 1 for greater, 2 for
// smaller.
uint8_t Code(int c) {
    return c == 0 ? 0 : c > 0 ? 1 : 2;
}

// Whether text matches pattern, "@" standing for any run of characters (both folded).
bool Match(const std::string& text, const std::string& pattern) {
    // The end of the pattern matches only the end of the text. With "@b" on "ab" the wildcard
    // first takes nothing, and "b" fails against "a"; then it takes "a", "b" matches "b", and both
    // are used up.
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '@') {
        // The bound is inclusive, so that the wildcard may also take the whole rest, as a closing
        // "@" has to.
        for (size_t i = 0; i <= text.size(); ++i)
            if (Match(text.substr(i), pattern.substr(1))) return true;
        return false;
    }
    return !text.empty() && text[0] == pattern[0] && Match(text.substr(1), pattern.substr(1));
}

// The fixture's case-folding order, with the wildcard in names: a name matches a pattern that
// holds "@"; otherwise names order by their folded letters, a pattern by its part before the
// first "@".
class WildcardText final : public IIndexTextServices {
public:
    // The order in which keys are stored. The wildcard has no meaning here, or the order of the
    // tree would depend on the keys in it.
    uint8_t CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t) override {
        return Code(kzstoragetest::CompareFolded(Text(a), Text(b)));
    }
    // The second string is the pattern. A name that does not match still needs a side, so that a
    // descent knows where to go: "abd" against "ac@" compares "AB" with "AC" and is smaller. If
    // the parts before the wildcard are equal, the whole strings decide: "abc" against "a@e" is
    // greater, as "B" comes after "@".
    uint8_t CompareNameStrings(const uint8_t* a, const uint8_t* b) override {
        const std::string name = Folded(Text(a));
        const std::string pattern = Folded(Text(b));
        const size_t at = pattern.find('@');
        if (at == std::string::npos) return Code(name.compare(pattern));
        if (Match(name, pattern)) return 0;
        const int head = name.substr(0, at).compare(pattern.substr(0, at));
        return head != 0 ? Code(head) : Code(name.compare(pattern));
    }
};

// Hands out the temporary record numbers of table 1.
class TransactionCounter final : public IStorageProcessServices {
public:
    int32_t TransactionRecordCounter(int16_t table) override { return table == 1 ? count : -1; }
    // Raised by the tests for each temporary record they create, so that the numbers below it are
    // those in use.
    int32_t count = 0;
};

// The numbers follow the order of the specs in Generate, since Make numbers the indexes from 1.
// Unique means that the generator avoids equal values, so a search for one value finds at most one
// record.
constexpr int16_t kAlphaIndex = 1;    // unique
constexpr int16_t kRealIndex = 2;     // plain
constexpr int16_t kDateIndex = 3;     // plain
constexpr int16_t kLongIndex = 4;     // unique
constexpr int16_t kInt64Index = 5;    // plain
constexpr int16_t kSubtableIndex = 6; // plain, alpha keys of the sub-records
constexpr int16_t kIndexCount = 6;

// One generated record: its values and the alpha values of its sub-records.
struct Rec {
    // The tests' own copy of a record, from which the keys are derived again for each scan, insert
    // and delete. A record that is not live has values but no keys in the indexes.
    int32_t number = 0;
    bool live = true;
    std::string alpha;
    double real = 0;
    DateRecord date{};
    int32_t longValue = 0;
    int64_t int64Value = 0;
    std::vector<std::string> subs;
};

std::vector<IndexKeyValue> KeysOf(const Rec& r, int16_t index) {
    switch (index) {
    case kAlphaIndex:
        return {AlphaKey(r.alpha)};
    case kRealIndex:
        return {RealKey(r.real)};
    case kDateIndex:
        return {DateKey(r.date.day, r.date.month, r.date.year)};
    case kLongIndex:
        return {LongKey(r.longValue)};
    case kInt64Index:
        return {Int64Key(r.int64Value)};
    default: {
        // A record has as many keys here as sub-records, so there may be none, and the same key
        // may come twice.
        std::vector<IndexKeyValue> keys;
        for (const std::string& s : r.subs)
            keys.push_back(AlphaKey(s));
        return keys;
    }
    }
}

IndexKeyRecord AsEntry(const IndexKeyValue& v, int32_t record) {
    IndexKeyRecord e;
    MakeIndexKeyRecord(v, record, -1, &e);
    return e;
}

// The bounds are compared as keys against the entry, so the answer tells where the bound lies: a
// low bound must be smaller than the key, a high one greater, and equality counts unless the bound
// is exclusive. A null high leaves the range open upwards.
bool InRange(const IndexKeyValue& key, const IndexKeyValue& low, const IndexKeyValue* high,
             bool lowExclusive, bool highExclusive) {
    const IndexKeyRecord e = AsEntry(key, 0);
    const uint8_t l = CompareKeyWithEntry(low, e, -1, false);
    if (!(l == kKeySmaller || (l == kKeyEqual && !lowExclusive))) return false;
    if (!high) return true;
    const uint8_t h = CompareKeyWithEntry(*high, e, -1, false);
    return h == kKeyGreater || (h == kKeyEqual && !highExclusive);
}

// Five letters in two cases and short lengths make folded words repeat often, which the subtable
// index needs: up to three letters give only 5 + 25 + 125 = 155 different words.
std::string RandomWord(std::mt19937& random, int32_t maxLength) {
    static const char kLetters[] = "abcdeABCDE";
    const int32_t length = 1 + int32_t(random() % uint32_t(maxLength));
    std::string s;
    for (int32_t i = 0; i < length; ++i)
        s += kLetters[random() % 10];
    return s;
}

// Bit i of the map, lowest bit of each byte first, stands for record base + i. Bit 1 of byte 2 is
// record 17 with a base of 0. No bitmap means that nothing was found.
std::vector<int32_t> BitmapRecords(Handle bitmap, int32_t base) {
    std::vector<int32_t> out;
    if (!bitmap) return out;
    const auto* bits = reinterpret_cast<const uint8_t*>(*bitmap);
    for (int32_t i = 0; i < GetHandleSize(bitmap) * 8; ++i)
        if (bits[i / 8] & (1u << (i % 8))) out.push_back(base + i);
    return out;
}

// The records of both found bitmaps, in number order.
std::vector<int32_t> Found() {
    // The temporary numbers start at kTemporaryRecordBase and are added last, which keeps the list
    // rising and comparable with the sorted result of Scan. The bitmaps stay with
    // gIndexSearchState.
    std::vector<int32_t> out = BitmapRecords(gIndexSearchState.fFoundRecords, 0);
    for (int32_t r : BitmapRecords(gIndexSearchState.fFoundTemporary, kTemporaryRecordBase))
        out.push_back(r);
    return out;
}

// The text lies inside the cell behind its length byte, so it has to be short enough for both. The
// tests pass a few letters.
ValueCell StringCell(const std::string& s) {
    ValueCell c{};
    c.fType = ValueKind::kStringField;
    c.uValue.fBytes[0] = static_cast<uint8_t>(s.size());
    std::memcpy(c.uValue.fBytes + 1, s.data(), s.size());
    return c;
}

std::string CellString(const ValueCell& c) {
    return Text(c.uValue.fBytes);
}

ValueCell LongCell(int32_t v) {
    ValueCell c{};
    c.fType = ValueKind::kLongint;
    Store32Native(c.uValue.fBytes, static_cast<uint32_t>(v));
    return c;
}

// An array cell of longs: element 0 and the values as elements 1 to n.
ValueCell LongArrayCell(const std::vector<int32_t>& values, Handle* data) {
    *data = NewHandleClear(Size(4 * (values.size() + 1)));
    // Value i goes to element i + 1. Element 0 stays at the zero from NewHandleClear.
    for (size_t i = 0; i < values.size(); ++i)
        Store32Native(reinterpret_cast<uint8_t*>(**data) + 4 * (i + 1), uint32_t(values[i]));
    ValueCell c{};
    c.fType = ValueKind::kArrayLongint;
    // The cell holds the number of elements without element 0, and behind it a 32-bit reference to
    // the data. The cell does not own the data: the caller gets the handle and disposes of it
    // after the search.
    Store32Native(c.uValue.fBytes, uint32_t(values.size()));
    Store32Native(c.uValue.fBytes + 4, ToRef32(*data));
    return c;
}

// An array cell of fixed-width strings (width 20).
ValueCell StringArrayCell(const std::vector<std::string>& values, Handle* data) {
    // Each element is a length byte and room for 19 characters. The data begins with the width as
    // a 16-bit number, then element 0, so the first word stands at 2 + 20 = 22.
    constexpr int32_t kWidth = 20;
    *data = NewHandleClear(Size(2 + kWidth * (values.size() + 1)));
    auto* base = reinterpret_cast<uint8_t*>(**data);
    Store16Native(base, kWidth);
    for (size_t i = 0; i < values.size(); ++i) {
        uint8_t* s = base + 2 + kWidth * (i + 1);
        s[0] = static_cast<uint8_t>(values[i].size());
        std::memcpy(s + 1, values[i].data(), values[i].size());
    }
    ValueCell c{};
    c.fType = ValueKind::kArrayString;
    Store32Native(c.uValue.fBytes, uint32_t(values.size()));
    Store32Native(c.uValue.fBytes + 4, ToRef32(*data));
    return c;
}

class IndexSearchesTest : public kzstoragetest::IndexFixture {
protected:
    // The services are set after the base SetUp, so that nothing it installs takes their place.
    void SetUp() override {
        IndexFixture::SetUp();
        SetIndexTextServices(&wildcard);
        SetStorageProcessServices(&counter);
    }
    // The found sets and the limit outlive a test object. A limit left behind would cut short the
    // searches of the next test, and the sets would never be freed.
    void TearDown() override {
        FreeFoundRecordSets();
        SetIndexSearchLimit(0);
        IndexFixture::TearDown();
    }

    // The generated table: records 0 to n - 1 with random values (unique alphas and longs), a
    // few of them free; every key in its index.
    void Generate(int32_t n, uint32_t seed) {
        // The order of the specs gives the index numbers 1 to 6 that the constants above name. The
        // seed makes the random sequence repeatable, so a failing round can be run again.
        std::vector<IndexSpec> specs = {{kKeyTypeAlpha, 32},     {kKeyTypeReal, 32},
                                        {kKeyTypeDate, 32},      {kKeyTypeLongInteger, 32},
                                        {kKeyTypeInteger64, 32}, {kKeyTypeAlpha, 32}};
        Make(specs);
        SetSlots(n);
        std::mt19937 random(seed);
        std::set<std::string> alphas;
        std::set<int32_t> longs;
        for (int32_t i = 0; i < n; ++i) {
            Rec r;
            r.number = i;
            // About one record in ten is free. It stays in the list, so that record i is always at
            // position i there, but it gets no keys.
            r.live = random() % 10 != 0;
            // Uniqueness is judged on the folded text because the index order folds case: "ab" and
            // "AB" would be one key.
            do
                r.alpha = RandomWord(random, 9);
            while (!alphas.insert(Folded(r.alpha)).second);
            // Steps of 0.25 from -50 to 49.75, which a double holds exactly. These are 400 values,
            // so thousands of records share them and equal keys run over many entries.
            r.real = double(int32_t(random() % 400) - 200) / 4;
            // A day of at most 28 exists in every month.
            r.date = DateRecord{int16_t(1 + random() % 28), int16_t(1 + random() % 12),
                                int16_t(1990 + random() % 20)};
            do
                r.longValue = int32_t(random() % 1000000) - 500000;
            while (!longs.insert(r.longValue).second);
            // The shift puts a number from -50 to 49 into the upper word and leaves 0 to 6 for the
            // lower one, so some keys differ only above 32 bits and others only below. A
            // comparison of a single word would show up.
            r.int64Value = (int64_t(int32_t(random() % 100) - 50) << 33) + int64_t(random() % 7);
            for (uint32_t s = random() % 4; s > 0; --s)
                r.subs.push_back(RandomWord(random, 3));
            records.push_back(r);
        }
        // One index at a time, each between its own Begin and End. The tree is checked before End,
        // while the index is still the current one.
        for (int16_t index = 1; index <= kIndexCount; ++index) {
            ASSERT_TRUE(Begin(index));
            for (const Rec& r : records)
                if (r.live)
                    for (const IndexKeyValue& k : KeysOf(r, index))
                        IndexInsertKey(open.db, k, r.number);
            ASSERT_TRUE(TreeHolds());
            End();
        }
    }

    // Reads the whole entry and changes one field, so that the rest of the table's directory entry
    // stays. The tests give more slots than the highest shared record number they index.
    void SetSlots(int32_t slots) {
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(open.db, 1, &e));
        e.fRecordSlots = slots;
        ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, e));
    }

    // The records whose keys of the index lie in the range, by a scan of the records.
    std::vector<int32_t> Scan(int16_t index, const IndexKeyValue& low, const IndexKeyValue* high,
                              bool lowExclusive, bool highExclusive) {
        std::vector<int32_t> out;
        for (const Rec& r : records) {
            if (!r.live) continue;
            for (const IndexKeyValue& k : KeysOf(r, index))
                if (InRange(k, low, high, lowExclusive, highExclusive)) {
                    out.push_back(r.number);
                    // A record counts once however many of its sub-records match, as it has one
                    // bit in the found set.
                    break;
                }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The low bound is taken by value because the search gets its address and the caller's own
    // value must not change. The table number 1 starts new found sets, so results of an earlier
    // search do not mix in.
    std::vector<int32_t> Search(int16_t index, IndexKeyValue low, const IndexKeyValue* high,
                                bool lowExclusive, bool highExclusive) {
        EXPECT_TRUE(Begin(index));
        SearchIndexKeysIntoSet(open.db, 1, &low, high, lowExclusive, highExclusive, false);
        End();
        EXPECT_EQ(0, gLastError);
        return Found();
    }

    // A random bound of the index: the key of a random record, a bit off it, or beyond.
    IndexKeyValue RandomBound(int16_t index, std::mt19937& random) {
        // The record may be a free one, so even an unchanged value may be missing from the index.
        // Bounds that hit a key and bounds that fall between keys both occur.
        const Rec& r = records[random() % records.size()];
        const uint32_t dice = random() % 4;
        switch (index) {
        case kAlphaIndex:
            return AlphaKey(dice == 0 ? RandomWord(random, 4) : r.alpha);
        case kRealIndex:
            // The stored reals are multiples of 0.25, so adding 0.1 lands between two of them.
            return RealKey(dice == 0 ? r.real + 0.1 : r.real);
        case kDateIndex:
            // The day can become 29. The value serves only as a bound to compare with, never as a
            // stored key.
            return DateKey(dice == 0 ? int16_t(r.date.day + 1) : r.date.day, r.date.month,
                           r.date.year);
        case kLongIndex:
            return LongKey(dice == 0 ? r.longValue + 1 : r.longValue);
        case kInt64Index:
            return Int64Key(dice == 0 ? r.int64Value - 1 : r.int64Value);
        default:
            return AlphaKey(RandomWord(random, 3));
        }
    }

    // The model of the table. Whatever changes the indexes has to change it too, or the scans
    // expect the wrong records.
    std::vector<Rec> records;
    // Both services are handed over by address in SetUp, so they are members that live as long as
    // the test, not locals.
    WildcardText wildcard;
    TransactionCounter counter;
};

TEST_F(IndexSearchesTest, RangeSearchesOfEveryKeyTypeEqualAScan) {
    Generate(3000, 11);
    std::mt19937 random(5);
    for (int16_t index = 1; index <= kIndexCount; ++index) {
        SCOPED_TRACE("index " + std::to_string(index));
        for (int32_t round = 0; round < 60; ++round) {
            IndexKeyValue low = RandomBound(index, random);
            IndexKeyValue high = RandomBound(index, random);
            // Every third round searches a single value. In the other rounds low may lie above
            // high, and then both sides have to come out empty.
            if (round % 3 == 0) high = low;
            const bool lowExclusive = random() % 3 == 0;
            const bool highExclusive = random() % 3 == 0;
            // Rounds 9, 19 and so on pass no high bound, which also replaces the equal bound that
            // round 9 was given.
            const bool noHigh = round % 10 == 9;
            const IndexKeyValue* h = noHigh ? nullptr : &high;
            ASSERT_EQ(Scan(index, low, h, lowExclusive, highExclusive),
                      Search(index, low, h, lowExclusive, highExclusive))
                << "round " << round;
        }
    }
}

TEST_F(IndexSearchesTest, EdgeCasesOfTheRange) {
    Generate(800, 3);
    const Rec& some = records[17];
    struct Row {
        const char* name;
        int16_t index;
        IndexKeyValue low;
        bool hasHigh;
        IndexKeyValue high;
        bool lowExclusive;
        bool highExclusive;
    };
    // Taken from the live records only, since the value of a free one is not in the index and the
    // largest key would be another.
    int32_t largest = INT32_MIN;
    for (const Rec& r : records)
        if (r.live) largest = std::max(largest, r.longValue);
    // A low bound of this type stands for no value at all and has to come before every key.
    IndexKeyValue undefined{};
    undefined.fType = kDeletedIndexKeyType;
    const std::vector<Row> rows = {
        {"one key, both bounds inclusive", kLongIndex, LongKey(some.longValue), true,
         LongKey(some.longValue), false, false},
        {"above the largest key, low exclusive", kLongIndex, LongKey(largest), true,
         LongKey(INT32_MAX), true, false},
        {"a one-character wildcard is a range", kAlphaIndex, AlphaKey("@"), true, AlphaKey("@"),
         false, false},
        {"a prefix", kAlphaIndex, AlphaKey("ab@"), true, AlphaKey("ab@"), false, false},
        {"every key from an undefined low value", kInt64Index, undefined, false, {}, false, false},
        {"low above high", kRealIndex, RealKey(10), true, RealKey(-10), false, false},
        {"a subtable's keys", kSubtableIndex, AlphaKey("a"), true, AlphaKey("b"), false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const IndexKeyValue* high = row.hasHigh ? &row.high : nullptr;
        const std::vector<int32_t> expected =
            Scan(row.index, row.low, high, row.lowExclusive, row.highExclusive);
        EXPECT_EQ(expected, Search(row.index, row.low, high, row.lowExclusive, row.highExclusive));
        // Scan compares through CompareKeyWithEntry, so a wrong answer there could bend the
        // expectation as well. These two rows therefore also state their result without it.
        if (std::string(row.name) == "above the largest key, low exclusive") {
            EXPECT_TRUE(expected.empty());
        }
        if (std::string(row.name) == "one key, both bounds inclusive") {
            // The long values are unique, so the result is record 17 alone, or nothing if the
            // generator left that record free.
            EXPECT_EQ((records[17].live ? std::vector<int32_t>{17} : std::vector<int32_t>{}),
                      expected);
        }
    }
}

TEST_F(IndexSearchesTest, PatternsThatBeginWithTheWildcardEqualAScan) {
    Generate(1500, 8);
    // "@" and "@@" match every key. In the subtable index that still leaves out records without
    // sub-records, since they have no key there.
    for (int16_t index : {kAlphaIndex, kSubtableIndex})
        for (const char* pattern : {"@b", "@ab@", "@A@e", "@", "@@", "@c@c@"}) {
            SCOPED_TRACE(std::string(pattern) + " in index " + std::to_string(index));
            const IndexKeyValue p = AlphaKey(pattern);
            std::vector<int32_t> expected;
            for (const Rec& r : records) {
                if (!r.live) continue;
                // The expectation uses Match on the texts and not the key comparison, because a
                // leading wildcard gives no part before it by which keys could be ordered.
                for (const IndexKeyValue& k : KeysOf(r, index))
                    if (Match(Folded(Text(k.fKey.fAlpha)), Folded(pattern))) {
                        expected.push_back(r.number);
                        break;
                    }
            }
            EXPECT_EQ(expected, Search(index, p, &p, false, false));
        }
}

TEST_F(IndexSearchesTest, APatternSkipsPagesOfOneKeyThatDoNotMatch) {
    // 400 records of one key and a few of others: the pages of that key are decided at once.
    Make({{kKeyTypeAlpha, 32}});
    SetSlots(500);
    ASSERT_TRUE(Begin());
    // 400 equal keys are more than one page can hold with at most 64, so there are pages with
    // "same" from the first entry to the last.
    for (int32_t r = 0; r < 400; ++r)
        IndexInsertKey(open.db, AlphaKey("same"), r);
    for (int32_t r = 400; r < 410; ++r)
        IndexInsertKey(open.db, AlphaKey("xb" + std::to_string(r)), r);
    End();
    IndexKeyValue p = AlphaKey("@b@");
    std::vector<int32_t> expected;
    for (int32_t r = 400; r < 410; ++r)
        expected.push_back(r);
    EXPECT_EQ(expected, Search(1, p, &p, false, false));
    // The same pages must now be taken as a whole: "am" occurs in "same" and in none of the "xb"
    // keys.
    p = AlphaKey("@am@");
    EXPECT_EQ(400u, Search(1, p, &p, false, false).size());
}

TEST_F(IndexSearchesTest, ArraySearchesEqualAScanAndAnUnsortedArrayMissesWhatFollowsALarger) {
    Generate(2000, 21);
    std::vector<int32_t> values;
    // 100 values, some of them from free records and so missing from the index. 999999999 lies
    // above the generated range, which ends at 499999, so the array also runs on past the last
    // key.
    for (int32_t i = 0; i < 300; i += 3)
        values.push_back(records[size_t(i)].longValue);
    values.push_back(999999999);
    // An array search expects rising values, as the second part of the test shows. The binary
    // search for the expectation needs the same order.
    std::sort(values.begin(), values.end());
    Handle data = nullptr;
    ValueCell cell = LongArrayCell(values, &data);
    std::vector<int32_t> expected;
    for (const Rec& r : records)
        if (r.live && std::binary_search(values.begin(), values.end(), r.longValue))
            expected.push_back(r.number);
    ASSERT_TRUE(Begin(kLongIndex));
    SearchIndexIntoSet(open.db, 1, &cell, nullptr, false, false, false);
    End();
    EXPECT_EQ(expected, Found());
    // The search does not take over the array data, so the test frees it.
    DisposeHandle(data);

    // Unsorted: [small, large, middle]: the middle one comes after a larger one.
    std::vector<int32_t> sorted;
    for (const Rec& r : records)
        if (r.live) sorted.push_back(r.longValue);
    std::sort(sorted.begin(), sorted.end());
    // Positions in the sorted live values. With about 1800 live records, position 1000 exists.
    const int32_t small = sorted[10], middle = sorted[500], large = sorted[1000];
    cell = LongArrayCell({small, large, middle}, &data);
    ASSERT_TRUE(Begin(kLongIndex));
    SearchIndexIntoSet(open.db, 1, &cell, nullptr, false, false, false);
    End();
    std::vector<int32_t> smallAndLarge;
    for (const Rec& r : records)
        if (r.live && (r.longValue == small || r.longValue == large))
            smallAndLarge.push_back(r.number);
    // The value after the larger one is not found although a live record has it, so a caller must
    // sort the array first.
    EXPECT_EQ(smallAndLarge, Found());
    DisposeHandle(data);

    // Texts: the subtable's keys, compared as names.
    std::vector<std::string> words = {"a", "AB", "bad", "cc", "e"};
    cell = StringArrayCell(words, &data);
    expected.clear();
    for (const Rec& r : records) {
        if (!r.live) continue;
        for (const std::string& s : r.subs)
            if (Folded(s) == "A" || Folded(s) == "AB" || Folded(s) == "BAD" || Folded(s) == "CC" ||
                Folded(s) == "E") {
                expected.push_back(r.number);
                // One match is enough: a record with the sub-records "a" and "E" is expected once.
                break;
            }
    }
    ASSERT_TRUE(Begin(kSubtableIndex));
    SearchIndexIntoSet(open.db, 1, &cell, nullptr, false, false, false);
    End();
    EXPECT_EQ(expected, Found());
    DisposeHandle(data);
}

TEST_F(IndexSearchesTest, TheLimitStopsAfterThatManyRecordsAndNegativeTablesAddToTheSets) {
    Generate(1000, 4);
    // The generated reals go from -50 to 49.75, so this range takes in every live record.
    IndexKeyValue low = RealKey(-50), high = RealKey(50);
    const std::vector<int32_t> all = Scan(kRealIndex, low, &high, false, false);
    ASSERT_GT(all.size(), 10u);
    SetIndexSearchLimit(1);
    EXPECT_EQ(1u, Search(kRealIndex, low, &high, false, false).size());
    SetIndexSearchLimit(7);
    const std::vector<int32_t> seven = Search(kRealIndex, low, &high, false, false);
    EXPECT_EQ(7u, seven.size());
    // Which seven records come back is not fixed, only that each of them lies in the range.
    for (int32_t r : seven)
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), r));
    // 0 means no limit and has to be set before the searches below, whose full results are
    // compared.
    SetIndexSearchLimit(0);

    // -t adds to the sets of the search before.
    std::vector<int32_t> live;
    for (const Rec& r : records)
        if (r.live) live.push_back(r.number);
    IndexKeyValue a = LongKey(records[size_t(live[0])].longValue);
    IndexKeyValue b = LongKey(records[size_t(live[1])].longValue);
    ASSERT_TRUE(Begin(kLongIndex));
    SearchIndexKeysIntoSet(open.db, 1, &a, &a, false, false, false);
    // The negative table number keeps the bits of the search just before. With 1 here the set
    // would hold the record of b alone.
    SearchIndexKeysIntoSet(open.db, -1, &b, &b, false, false, false);
    End();
    std::vector<int32_t> both;
    for (int32_t r : Scan(kLongIndex, a, &a, false, false))
        both.push_back(r);
    for (int32_t r : Scan(kLongIndex, b, &b, false, false))
        both.push_back(r);
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, Found());

    // The caller takes the sets.
    Handle found = nullptr, temporary = nullptr;
    // After the take the handles belong to the test and the state holds null, so
    // FreeFoundRecordSets in TearDown does not free them a second time.
    TakeFoundRecordSets(&found, &temporary);
    EXPECT_NE(nullptr, found);
    EXPECT_EQ(nullptr, temporary) << "outside a transaction";
    EXPECT_EQ(nullptr, gIndexSearchState.fFoundRecords);
    DisposeHandle(found);
}

TEST_F(IndexSearchesTest, FindFirstAnswersARecordOfTheValueAndCopiesTheStoredKey) {
    Generate(1200, 31);
    // The first and the last record are among them. The long values are unique, so a live record
    // has to answer with its own number and a free one with -1.
    for (int32_t i : {0, 1, 77, 500, 1199}) {
        const Rec& r = records[size_t(i)];
        ValueCell value = LongCell(r.longValue);
        ASSERT_TRUE(Begin(kLongIndex));
        EXPECT_EQ(r.live ? i : -1, FindRecordByIndex(open.db, &value, 1, false)) << i;
        End();
    }
    ValueCell absent = LongCell(999999999);
    ASSERT_TRUE(Begin(kLongIndex));
    EXPECT_EQ(-1, FindRecordByIndex(open.db, &absent, 1, true));
    End();

    // An alpha value found as a name: the stored key comes back with the copy flag.
    int32_t i = 0;
    // Looks for a live record whose alpha has a lower-case letter. Only then does the folded
    // search text differ from the stored key, which the copy check needs.
    while (!records[size_t(i)].live || Folded(records[size_t(i)].alpha) == records[size_t(i)].alpha)
        ++i;
    const Rec& r = records[size_t(i)];
    // The folded text still names one record only, as the generator keeps folded alphas unique.
    ValueCell value = StringCell(Folded(r.alpha));
    ASSERT_TRUE(Begin(kAlphaIndex));
    EXPECT_EQ(i, FindRecordByIndex(open.db, &value, 1, false));
    EXPECT_EQ(Folded(r.alpha), CellString(value)) << "no copy without the flag";
    EXPECT_EQ(i, FindRecordByIndex(open.db, &value, 1, true));
    EXPECT_EQ(r.alpha, CellString(value));

    // A find-first search through the walks: the first record in key order, its bit alone.
    value = StringCell(r.alpha.substr(0, 1) + "@");
    // The last argument asks for the first match only. The same cell is passed as both bounds, and
    // the key found is copied into it, so the pattern is gone afterwards.
    SearchIndexIntoSet(open.db, 1, &value, &value, false, false, true);
    End();
    std::vector<std::pair<std::string, int32_t>> matching;
    for (const Rec& x : records)
        if (x.live && Folded(x.alpha)[0] == Folded(r.alpha)[0])
            matching.push_back({x.alpha, x.number});
    // Index order: by folded text, and by record number where the texts are equal. The first
    // element is the record that the search has to stop at.
    std::sort(matching.begin(), matching.end(), [](const auto& a, const auto& b) {
        const int c = kzstoragetest::CompareFolded(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    ASSERT_FALSE(matching.empty());
    EXPECT_EQ(std::vector<int32_t>{matching[0].second}, Found());
    EXPECT_EQ(matching[0].first, CellString(value));
}

// --- inside a transaction ---

class IndexSearchesInTransaction : public IndexSearchesTest {
protected:
    // The private trees and the transaction mark are process-wide as well. They are cleared before
    // the base TearDown, so the next test starts outside a transaction.
    void TearDown() override {
        SetIndexPrivateMode(false);
        DisposeTransactionIndexTrees();
        gInTransaction = 0;
        IndexSearchesTest::TearDown();
    }
    // Deletes the old keys before it inserts the new ones. In the other order, a key that occurs
    // in both would be inserted and then deleted again. A new record passes a before that is not
    // live, a deleted one an after that is not live.
    void Replace(int16_t index, const Rec& before, const Rec& after) {
        ASSERT_TRUE(Begin(index));
        if (before.live)
            for (const IndexKeyValue& k : KeysOf(before, index))
                IndexDeleteKey(open.db, k, before.number);
        if (after.live)
            for (const IndexKeyValue& k : KeysOf(after, index))
                IndexInsertKey(open.db, k, after.number);
        End();
    }
    // A record changes (its changed fields' keys replaced; a changed subtable replaces the keys
    // of all its sub-records), is deleted, or a new temporary record is saved.
    void RandomChanges(int32_t count, std::mt19937& random) {
        for (int32_t op = 0; op < count; ++op) {
            // Of ten values, 0 and 1 create a record, 2 and 3 delete one, and the other six change
            // one.
            const uint32_t dice = random() % 10;
            if (dice < 2) {
                Rec r;
                // The number and the counter advance together, so the search code learns of the
                // new record through TransactionRecordCounter.
                r.number = kTemporaryRecordBase + counter.count++;
                // Generated words use only the letters a to e, so a text that begins with "new"
                // cannot repeat one, and the record number keeps the new ones apart.
                r.alpha = "new" + std::to_string(r.number);
                r.real = double(int32_t(random() % 400) - 200) / 4;
                r.date = DateRecord{1, 1, int16_t(1990 + random() % 20)};
                // Starts above the generated range, which ends at 499999, so the long values stay
                // unique.
                r.longValue = 600000 + r.number - kTemporaryRecordBase;
                r.int64Value = int64_t(random() % 5) << 33;
                r.subs = {RandomWord(random, 3)};
                Rec none = r;
                none.live = false;
                for (int16_t index = 1; index <= kIndexCount; ++index)
                    Replace(index, none, r);
                records.push_back(r);
                continue;
            }
            Rec& r = records[random() % records.size()];
            // A deleted record is left alone, so a batch makes somewhat fewer changes than count.
            if (!r.live) continue;
            Rec after = r;
            if (dice < 4) {
                after.live = false;
            } else {
                after.real = double(int32_t(random() % 400) - 200) / 4;
                after.int64Value = (int64_t(int32_t(random() % 100) - 50) << 33);
                after.subs.clear();
                for (uint32_t s = random() % 4; s > 0; --s)
                    after.subs.push_back(RandomWord(random, 3));
                // Half of the changes bring back a sub-record key that the record had before, so
                // one transaction removes and adds the same key for the same record.
                if (random() % 2) after.subs.push_back(r.subs.empty() ? "a" : r.subs[0]);
            }
            // All six indexes are run through, also those whose value stayed the same. There the
            // same key is deleted and inserted again.
            for (int16_t index = 1; index <= kIndexCount; ++index)
                Replace(index, r, after);
            // The model changes last, because Replace still needs the old keys for its deletes.
            r = after;
        }
    }
};

TEST_F(IndexSearchesInTransaction, SearchesCombineTheSharedAndThePrivateTrees) {
    Generate(1500, 41);
    // Set only after Generate, so that the generated keys are in the shared trees and the changes
    // below go to the private ones.
    gInTransaction = 1;
    std::mt19937 random(9);
    // The changes of the batches add up, so later rounds search with ever more removed and added
    // keys.
    for (int32_t batch = 0; batch < 4; ++batch) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        RandomChanges(150, random);
        for (int16_t index = 1; index <= kIndexCount; ++index) {
            SCOPED_TRACE("index " + std::to_string(index));
            for (int32_t round = 0; round < 15; ++round) {
                IndexKeyValue low = RandomBound(index, random);
                IndexKeyValue high = RandomBound(index, random);
                if (round % 3 == 0) high = low;
                ASSERT_EQ(Scan(index, low, &high, false, false),
                          Search(index, low, &high, false, false))
                    << "round " << round;
            }
        }
    }
}

TEST_F(IndexSearchesInTransaction, FindFirstAnswersALiveRecordOfTheValue) {
    Generate(1000, 43);
    gInTransaction = 1;
    std::mt19937 random(13);
    RandomChanges(300, random);
    for (int32_t round = 0; round < 200; ++round) {
        // The record may have been deleted, and others may share its real value, so both an empty
        // and a longer expectation occur.
        const Rec& r = records[random() % records.size()];
        const IndexKeyValue key = KeysOf(r, kRealIndex)[0];
        const std::vector<int32_t> expected = Scan(kRealIndex, key, &key, false, false);
        ValueCell value{};
        value.fType = ValueKind::kReal;
        // The cell holds a real as the 8 bytes of a double.
        std::memcpy(value.uValue.fBytes, &r.real, 8);
        ASSERT_TRUE(Begin(kRealIndex));
        const int32_t found = FindRecordByIndex(open.db, &value, 1, false);
        End();
        // With several live records of one value, any of them is a right answer here.
        if (expected.empty())
            EXPECT_EQ(-1, found);
        else
            EXPECT_TRUE(std::binary_search(expected.begin(), expected.end(), found))
                << found << " for " << r.real;
        // The lookup builds a found set for its own use and must not leave it behind for the
        // caller.
        EXPECT_EQ(nullptr, gIndexSearchState.fFoundRecords) << "freed";
    }
}

TEST_F(IndexSearchesInTransaction, ARemovedKeyHidesItsRecordAndAnAddedOneFindsIt) {
    Make({{kKeyTypeLongInteger, 32}});
    SetSlots(100);
    ASSERT_TRUE(Begin());
    // Keys 0 to 4 with ten records each: key 2 belongs to 2, 7, 12 and so on up to 47.
    for (int32_t r = 0; r < 50; ++r)
        IndexInsertKey(open.db, LongKey(r % 5), r);
    End();
    gInTransaction = 1;
    // Three temporary records exist, so kTemporaryRecordBase + 2 is the last valid number.
    counter.count = 3;
    ASSERT_TRUE(Begin());
    IndexDeleteKey(open.db, LongKey(2), 7);  // record 7: key 2 removed
    IndexInsertKey(open.db, LongKey(2), 40); // record 40: key 0 -> 2
    IndexDeleteKey(open.db, LongKey(0), 40);
    IndexInsertKey(open.db, LongKey(2), kTemporaryRecordBase + 2); // a new record
    End();
    IndexKeyValue two = LongKey(2);
    // The ten records of key 2 without 7, with 40 and with the temporary one: eleven in all.
    std::vector<int32_t> expected = {
        2, 12, 17, 22, 27, 32, 37, 40, 42, 47, kTemporaryRecordBase + 2};
    EXPECT_EQ(expected, Search(1, two, &two, false, false));
    IndexKeyValue zero = LongKey(0);
    EXPECT_EQ(9u, Search(1, zero, &zero, false, false).size()) << "0 to 45 by 5, less 40";
}

// The record found first must be a member: a shared match whose key the transaction removed is
// none, and the test of the next match reads the bits as they were.
TEST_F(IndexSearchesInTransaction, FindFirstPassesOverARemovedMatchWithinItsPage) {
    struct Row {
        const char* name;
        std::vector<int32_t> shared;
        int32_t removed;
        int32_t expected;
    };
    // Records 8 and 9 are bits 0 and 1 of bitmap byte 1, while 17 is in byte 2. Clearing the
    // removed record's bit must not disturb the bit of its neighbour in the same byte.
    const std::vector<Row> rows = {
        {"the next match in the same bitmap byte", {8, 9}, 8, 9},
        {"the next match further on in the page", {8, 17}, 8, 17},
        {"the next of many", {1, 2, 3, 4, 5, 6, 7}, 1, 2},
    };
    // One index for each row, so that the private changes of one row do not reach the next.
    Make({{kKeyTypeLongInteger, 32}, {kKeyTypeLongInteger, 32}, {kKeyTypeLongInteger, 32}});
    SetSlots(100);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        ASSERT_TRUE(Begin(int16_t(i + 1)));
        // The other records get keys from 100 up, so the entries of key 5 stand together at the
        // front of the tree.
        for (int32_t r = 0; r < 60; ++r)
            if (std::find(row.shared.begin(), row.shared.end(), r) == row.shared.end())
                IndexInsertKey(open.db, LongKey(100 + r), r);
        for (int32_t r : row.shared)
            IndexInsertKey(open.db, LongKey(5), r);
        End();
    }
    gInTransaction = 1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Begin(int16_t(i + 1)));
        IndexDeleteKey(open.db, LongKey(5), row.removed);
        ValueCell value = LongCell(5);
        EXPECT_EQ(row.expected, FindRecordByIndex(open.db, &value, 1, false));
        // The same case through the set search, which has to pass over the removed match too and
        // leave only the bit of the expected record.
        SearchIndexIntoSet(open.db, 1, &value, &value, false, false, true);
        EXPECT_EQ(std::vector<int32_t>{row.expected}, Found());
        End();
    }
}

TEST_F(IndexSearchesInTransaction, ARecordWithRemovedKeysCountsThroughItsAddedKeys) {
    // A record whose sub-records' keys were all replaced, one of them by the same key.
    Make({{kKeyTypeAlpha, 32}});
    SetSlots(20);
    ASSERT_TRUE(Begin());
    IndexInsertKey(open.db, AlphaKey("blue"), 4);
    IndexInsertKey(open.db, AlphaKey("red"), 4);
    IndexInsertKey(open.db, AlphaKey("blue"), 6);
    End();
    gInTransaction = 1;
    ASSERT_TRUE(Begin());
    // Record 4 loses both shared keys and gets "blue" and "green" in the private tree; record 6
    // loses "blue" for good. A search for "blue" meets 4 and 6 in the shared tree, has to drop
    // both, and finds 4 again through its added key.
    IndexDeleteKey(open.db, AlphaKey("blue"), 4);
    IndexDeleteKey(open.db, AlphaKey("red"), 4);
    IndexInsertKey(open.db, AlphaKey("blue"), 4);
    IndexInsertKey(open.db, AlphaKey("green"), 4);
    IndexDeleteKey(open.db, AlphaKey("blue"), 6);
    End();
    IndexKeyValue blue = AlphaKey("blue");
    EXPECT_EQ(std::vector<int32_t>{4}, Search(1, blue, &blue, false, false));
    ValueCell value = StringCell("BLUE");
    ASSERT_TRUE(Begin());
    EXPECT_EQ(4, FindRecordByIndex(open.db, &value, 1, true));
    // The search text was "BLUE", so the lower-case result shows that the cell was filled from a
    // stored key.
    EXPECT_EQ("blue", CellString(value));
    value = StringCell("red");
    // Only record 4 ever had "red", and that key was removed and not added again.
    EXPECT_EQ(-1, FindRecordByIndex(open.db, &value, 1, true));
    End();
}

} // namespace
