/*
 * Checks how index page entries are sized, stored, moved and compared. The page tests build a page
 * through the fixture, change it with the append, insert, set, delete and truncate calls, and then
 * read offsets and bytes straight from the entry area as well as through GetIndexEntry. The
 * comparison tests need no file: they feed key values and entry records to CompareKeyWithEntry.
 * Those tests install text or value services that stay in force across calls, so each test sets
 * them back to null before it ends.
 */
#include "storage/internal/btree/IndexEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "IndexFixture.h"
#include "RecordTestSupport.h"
#include "shell/helpers/IndexTextServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/cache/CacheMemory.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::IndexSpec;

namespace {

// Adds page helpers to the index fixture. A test gets one page from NewPage and must hand it to
// ReleaseIndexPage itself, before TearDown ends the index access that NewPage began.
class IndexEntriesTest : public kzstoragetest::IndexFixture {
protected:
    // Lays out a file with one index of the given key type, makes that index current and takes a
    // new page from it. The checks are EXPECT because the ASSERT macros return without a value and
    // so cannot stand in a method that returns a Handle.
    Handle NewPage(uint8_t keyType) {
        Make({IndexSpec{keyType, 64}});
        EXPECT_TRUE(Begin());
        int32_t p = -1;
        Handle page = NewIndexPage(open.db, &p);
        EXPECT_NE(page, nullptr);
        return page;
    }
    static IndexKeyRecord Record(const IndexKeyValue& key, int32_t record) {
        IndexKeyRecord r;
        MakeIndexKeyRecord(key, record, -1, &r);
        return r;
    }
    // Reads the offset of entry n from the table of two-byte offsets at the start of the entry
    // area. Entries count from 1. Offsets run from the end of the table, so the first entry has
    // offset 0 and a growing table leaves the offsets themselves unchanged.
    static int32_t Slot(Handle page, int32_t n) {
        return LoadS16Native(IndexPageEntryArea(page) + 2 * n);
    }
};

TEST(IndexFormatsTest, CapacitiesAndEntrySizes) {
    struct Row {
        uint8_t fType;
        int32_t fAlphaLength;
        int32_t fCapacity;
    };
    // For alpha keys the capacity depends on the declared length: 0 gives 256, 10 gives 170, and
    // 80 and 200 both give 128, so lengths above 80 count as no longer than 80. Type 2 gets the
    // same 128 as a key without data.
    const Row rows[] = {
        {kKeyTypeLongInteger, 0, 254},
        {kKeyTypeTime, 0, 254},
        {kKeyTypeInteger, 0, 256},
        {kKeyTypeBoolean, 0, 256},
        {kKeyTypeReal, 0, 184},
        {kKeyTypeDate, 0, 226},
        {kKeyTypeInteger64, 0, 204},
        {kKeyTypeAlpha, 80, 128},
        {kKeyTypeAlpha, 200, 128},
        {kKeyTypeAlpha, 10, 170},
        {kKeyTypeAlpha, 0, 256},
        {kKeyTypeNoData, 0, 128},
        {2, 0, 128},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IndexPageCapacity(r.fType, r.fAlphaLength), r.fCapacity)
            << int(r.fType) << " / " << r.fAlphaLength;
    // An alpha entry takes 8 bytes for record and child, one length byte and the characters,
    // rounded up to even: 8 + 1 + 80 = 89 gives 90, 8 + 1 + 3 = 12 stays 12, and 8 + 1 + 8 = 17
    // gives 18.
    EXPECT_EQ(IndexAlphaEntrySize(80), 90);
    EXPECT_EQ(IndexAlphaEntrySize(0), 10);
    EXPECT_EQ(IndexAlphaEntrySize(3), 12);
    EXPECT_EQ(IndexAlphaEntrySize(8), 18);
    IndexKeyRecord r{};
    EXPECT_EQ(IndexRecordEntrySize(r, kKeyTypeNoData), 8);
    EXPECT_EQ(IndexRecordEntrySize(r, kKeyTypeReal), 18);
    // A key value longer than 80 characters is cut.
    IndexKeyValue v = kzstoragetest::AlphaKey(std::string(80, 'q'));
    // Only the length byte is raised to 200; the text still has 80 characters. MakeIndexKeyRecord
    // has to limit the length it stores, or the entry size would be reckoned from 200.
    v.fKey.fAlpha[0] = 200;
    MakeIndexKeyRecord(v, 1, -1, &r);
    EXPECT_EQ(r.fKey.fAlpha[0], 80);
    EXPECT_EQ(IndexRecordEntrySize(r, kKeyTypeAlpha), 90);
}

// The stored number 7 comes back only when the field is flagged as indexed, is not being built and
// has a type that can be indexed. Otherwise the answer is -1, although the number was set.
TEST(IndexFormatsTest, AFieldsIndexNumberCountsOnlyWhenItsIndexIsBuilt) {
    kzstoragetest::FixtureDescriptors f;
    ASSERT_NE(f.table, nullptr);
    int32_t alpha = 0;
    int32_t text = 0;
    // Finds the first alpha and the first text field. Fields count from 1, so 0 can stand for not
    // found yet.
    for (int32_t n = 1; n <= DescriptorFieldCount(f.table); ++n) {
        if (!alpha && GetFieldType(f.table, n) == FieldType::kAlpha) alpha = n;
        if (!text && GetFieldType(f.table, n) == FieldType::kText) text = n;
    }
    ASSERT_NE(alpha, 0);
    ASSERT_NE(text, 0);
    EXPECT_TRUE(IsFieldTypeIndexable(f.table, alpha));
    EXPECT_FALSE(IsFieldTypeIndexable(f.table, text));
    // Field 0 and the field after the last are both outside the descriptor; they are answered with
    // false.
    EXPECT_FALSE(IsFieldTypeIndexable(f.table, 0));
    EXPECT_FALSE(IsFieldTypeIndexable(f.table, DescriptorFieldCount(f.table) + 1));
    struct Row {
        const char* name;
        bool textField;
        uint8_t attributes;
        int16_t expected;
    };
    const Row rows[] = {
        {"indexed", false, kFieldIndexed, 7},
        {"indexed and unique", false, kFieldIndexed | kFieldUnique, 7},
        {"not indexed", false, 0, -1},
        {"being built", false, kFieldIndexed | kFieldIndexBeingBuilt, -1},
        {"a text field flagged indexed", true, kFieldIndexed, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t n = row.textField ? text : alpha;
        SetFieldIndexNumber(f.table, n, 7);
        SetFieldAttributes(f.table, n, row.attributes);
        EXPECT_EQ(GetFieldIndexNumber(f.table, n), row.expected);
    }
    EXPECT_EQ(GetFieldIndexNumber(f.table, 0), -1);
}

// The eight bytes include an offset table of 2 bytes, the slot ahead of the first entry's. A left
// child of -1 means that there is none.
TEST_F(IndexEntriesTest, AnEmptyPageIsAnImageOfEightBytes) {
    Handle page = NewPage(kKeyTypeAlpha);
    EXPECT_EQ(IndexPageImageSize(page), 8);
    EXPECT_EQ(IndexPageTableSize(page), 2);
    EXPECT_EQ(IndexPageHead(page)->fLeftChild, -1);
    ReleaseIndexPage(&page);
}

TEST_F(IndexEntriesTest, TheAlphaTableGrowsFrom64To128AndTheEntriesMoveUp) {
    Handle page = NewPage(kKeyTypeAlpha);
    // 31 entries use slots 0 to 31, which is 32 slots of 2 bytes and fills the 64-byte table
    // exactly. The next entry needs a 33rd slot and forces the table to 128 bytes.
    for (int32_t i = 0; i < 31; ++i)
        ASSERT_TRUE(
            AppendIndexEntry(page, Record(kzstoragetest::AlphaKey("k" + std::to_string(i)), i)));
    ASSERT_EQ(IndexPageTableSize(page), 64);
    // A copy, since the insertion shifts these bytes and may also move the page's memory.
    std::vector<uint8_t> before(IndexPageEntryArea(page) + 64,
                                IndexPageEntryArea(page) + 64 + IndexPageHead(page)->fDataSize);
    const int32_t lastSlot = Slot(page, 31);
    ASSERT_TRUE(InsertIndexEntry(page, 1, Record(kzstoragetest::AlphaKey("a"), 99)));
    EXPECT_EQ(IndexPageTableSize(page), 128);
    EXPECT_EQ(IndexPageHead(page)->fKeyCount, 32);
    // The old entries lie 64 bytes further up, after the new first entry.
    const int32_t first = IndexAlphaEntrySize(1);
    EXPECT_EQ(std::memcmp(IndexPageEntryArea(page) + 128 + first, before.data(), before.size()), 0);
    // The 31 old entries take 12 bytes each, so the last one began at 30 * 12 = 360. The new entry
    // "a" takes 10 bytes, which puts the same entry, now number 32, at 370.
    EXPECT_EQ(Slot(page, 32), lastSlot + first);
    IndexKeyRecord r;
    GetIndexEntry(page, 1, &r);
    EXPECT_EQ(kzstoragetest::AlphaOf(r), "a");
    GetIndexEntry(page, 32, &r);
    EXPECT_EQ(kzstoragetest::AlphaOf(r), "k30");
    // The handle must hold the header, the grown table and the data, and its size goes in steps of
    // 512 bytes.
    EXPECT_GE(CacheGetHandleSize(page),
              kIndexPageHeaderSize + 128 + IndexPageHead(page)->fDataSize);
    EXPECT_EQ(CacheGetHandleSize(page) % 512, 0);
    ReleaseIndexPage(&page);
}

TEST_F(IndexEntriesTest, ReplacingAnAlphaKeyByALongerOneMovesTheLaterEntries) {
    Handle page = NewPage(kKeyTypeAlpha);
    for (const char* k : {"aaa", "bbb", "ccc", "ddd"})
        ASSERT_TRUE(AppendIndexEntry(page, Record(kzstoragetest::AlphaKey(k), 1)));
    // Three characters make an entry of 8 + 1 + 3 = 12 bytes, so the four entries begin at 0, 12,
    // 24 and 36.
    ASSERT_EQ(Slot(page, 3), 24);
    const int16_t d = IndexPageHead(page)->fDataSize;
    // Eight characters need 18 bytes instead of 12. Entry 2 stays at 12, while entries 3 and 4
    // move up by 6 to 30 and 42.
    ASSERT_TRUE(SetIndexEntry(page, 2, Record(kzstoragetest::AlphaKey("bbbbbbbb"), 7)));
    EXPECT_EQ(IndexPageHead(page)->fDataSize, d + 6);
    EXPECT_EQ(Slot(page, 2), 12);
    EXPECT_EQ(Slot(page, 3), 30);
    EXPECT_EQ(Slot(page, 4), 42);
    const char* expected[] = {"aaa", "bbbbbbbb", "ccc", "ddd"};
    for (int32_t i = 1; i <= 4; ++i) {
        IndexKeyRecord r;
        GetIndexEntry(page, i, &r);
        EXPECT_EQ(kzstoragetest::AlphaOf(r), expected[i - 1]);
    }
    // And back to a shorter one; deleting closes the gap.
    ASSERT_TRUE(SetIndexEntry(page, 2, Record(kzstoragetest::AlphaKey("b"), 7)));
    // The entry for "b" takes 10 bytes, so entry 3 now begins at 12 + 10 = 22.
    EXPECT_EQ(Slot(page, 3), 22);
    // Removing the 12-byte entry 1 renumbers the rest: "b" becomes entry 1 at 0 and "ccc" entry 2
    // at 10.
    DeleteIndexEntry(page, 1);
    EXPECT_EQ(Slot(page, 1), 0);
    EXPECT_EQ(Slot(page, 2), 10);
    EXPECT_EQ(IndexPageHead(page)->fDataSize, 10 + 12 + 12);
    // Keeps the first entry and drops those after it, so only the 10 bytes of "b" remain.
    TruncateIndexPage(page, 1);
    EXPECT_EQ(IndexPageHead(page)->fDataSize, 10);
    EXPECT_EQ(IndexPageHead(page)->fKeyCount, 1);
    ReleaseIndexPage(&page);
}

// What a record holds past an alpha key's characters (a record read back from a page fills
// only the characters) never reaches the page: the byte rounding the entry to even is zero, so
// that a page is written with the same bytes whatever memory held.
TEST_F(IndexEntriesTest, TheByteAfterAnOddAlphaKeyIsZero) {
    Handle page = NewPage(kKeyTypeAlpha);
    for (const char* k : {"ab", "abcd"}) {
        IndexKeyRecord r = Record(kzstoragetest::AlphaKey(k), 5);
        // Fills the rest of the key buffer after the last character with 0xE4. If an append or a
        // replacement copied one byte too many, that value would show in the rounding byte.
        std::memset(r.fKey.fAlpha + 1 + r.fKey.fAlpha[0], 0xE4,
                    sizeof r.fKey.fAlpha - 1 - r.fKey.fAlpha[0]);
        ASSERT_TRUE(AppendIndexEntry(page, r));
        // In the second round this replaces the 12-byte "ab" by the 14-byte "abcd", so the entry
        // appended just before it moves up by 2. Both ways of writing an entry are thus checked
        // for the zero byte.
        ASSERT_TRUE(SetIndexEntry(page, 1, r));
    }
    // Entry 1 ("abcd"): record, child, length 4, four characters, one zero byte.
    const uint8_t* e = IndexEntryAddress(page, 1);
    EXPECT_EQ(IndexAlphaEntrySize(4), 14);
    // Record and child fill bytes 0 to 7, the length is byte 8, the characters are bytes 9 to 12,
    // and byte 13 rounds the 13 bytes up to 14.
    EXPECT_EQ(e[8], 4);
    EXPECT_EQ(e[13], 0);
    // Entry 2 ("abcd" appended): the same.
    e = IndexEntryAddress(page, 2);
    EXPECT_EQ(e[8], 4);
    EXPECT_EQ(e[13], 0);
    ReleaseIndexPage(&page);
}

TEST_F(IndexEntriesTest, RealKeysAreExtendedRealsOnThePageAndDoublesInTheRecord) {
    Handle page = NewPage(kKeyTypeReal);
    ASSERT_TRUE(AppendIndexEntry(page, Record(kzstoragetest::RealKey(-2.75), 3)));
    IndexKeyRecord r;
    GetIndexEntry(page, 1, &r);
    // -2.75 has an exact binary form in both formats, so the trip through the page must return
    // precisely the same value.
    EXPECT_EQ(r.fKey.fReal, -2.75);
    EXPECT_EQ(r.fRecord, 3);
    // 8 bytes for record and child and 10 for the extended real.
    EXPECT_EQ(IndexPageHead(page)->fDataSize, 18);
    ReleaseIndexPage(&page);
}

// Within the tolerance of the language's comparison.
class Tolerant final : public IIndexValueServices {
public:
    // Tests the difference in both directions in place of an absolute value. 1.0 and 1.0000001
    // differ by about 1e-7 and so count as equal.
    bool RealsAreEqual(double a, double b) override { return a - b < 1e-6 && b - a < 1e-6; }
};

// Each row compares a value with an entry. A record number of -1 leaves records out of the
// comparison; any other number breaks a tie between equal keys. fExact selects the strict order
// used for placing keys, while false selects the looser equality of a search.
TEST(IndexCompareTest, KeyComparisonByType) {
    Tolerant tolerant;
    SetIndexValueServices(&tolerant);
    kzstoragetest::CaseFoldingText text;
    SetIndexTextServices(&text);
    struct Row {
        const char* fName;
        IndexKeyValue fValue;
        IndexKeyValue fEntry;
        int32_t fEntryRecord;
        int32_t fRecord;
        bool fExact;
        uint8_t fResult;
    };
    using namespace kzstoragetest;
    const Row rows[] = {
        {"reals within the tolerance are equal in a search", RealKey(1.0), RealKey(1.0000001), 5,
         -1, false, kKeyEqual},
        {"and ordered exactly when placed", RealKey(1.0), RealKey(1.0000001), 5, 5, true,
         kKeySmaller},
        {"reals beyond the tolerance", RealKey(2.0), RealKey(1.0), 5, -1, false, kKeyGreater},
        {"equal keys: the record numbers decide", LongKey(4), LongKey(4), 5, 9, true, kKeyGreater},
        {"equal keys and records", LongKey(4), LongKey(4), 5, 5, true, kKeyEqual},
        {"a search treats every record alike", LongKey(4), LongKey(4), 5, -1, true, kKeyEqual},
        {"signed 32-bit", LongKey(-1), LongKey(1), 5, -1, true, kKeySmaller},
        {"signed 16-bit", IntegerKey(-300), IntegerKey(200), 5, -1, true, kKeySmaller},
        {"time", TimeKey(86399), TimeKey(0), 5, -1, true, kKeyGreater},
        {"boolean", BooleanKey(1), BooleanKey(0), 5, -1, true, kKeyGreater},
        {"dates by year, month, day", DateKey(1, 2, 2000), DateKey(31, 1, 2000), 5, -1, true,
         kKeyGreater},
        {"equal dates", DateKey(3, 3, 2003), DateKey(3, 3, 2003), 5, -1, true, kKeyEqual},
        {"64-bit beyond 32 bits", Int64Key(int64_t(1) << 40), Int64Key(-1), 5, -1, true,
         kKeyGreater},
        {"64-bit, sign", Int64Key(INT64_MIN), Int64Key(INT64_MAX), 5, -1, true, kKeySmaller},
        {"alpha in the sort mode", AlphaKey("abc"), AlphaKey("ABD"), 5, -1, true, kKeySmaller},
        {"alpha in the sort mode tells case apart", AlphaKey("ab"), AlphaKey("AB"), 5, -1, true,
         kKeyGreater},
        {"alpha searches compare names", AlphaKey("ab"), AlphaKey("AB"), 5, -1, false, kKeyEqual},
        {"alpha searches: the result speaks of the value", AlphaKey("b"), AlphaKey("A"), 5, -1,
         false, kKeyGreater},
    };
    for (const Row& row : rows) {
        IndexKeyRecord entry;
        MakeIndexKeyRecord(row.fEntry, row.fEntryRecord, -1, &entry);
        EXPECT_EQ(CompareKeyWithEntry(row.fValue, entry, row.fRecord, row.fExact), row.fResult)
            << row.fName;
    }
    // A value of a type without a comparison equals every key.
    IndexKeyValue none{};
    // With no comparison for the type the keys tie, so the record numbers alone decide: -1 gives
    // equal, and 9 against the entry's 5 gives greater.
    none.fType = 2;
    IndexKeyRecord entry;
    MakeIndexKeyRecord(LongKey(77), 5, -1, &entry);
    EXPECT_EQ(CompareKeyWithEntry(none, entry, -1, true), kKeyEqual);
    EXPECT_EQ(CompareKeyWithEntry(none, entry, 9, true), kKeyGreater);
    // Both services are local objects, so they must be taken out before the test returns. The
    // checks above are EXPECT, so a failed one does not skip this step.
    SetIndexValueServices(nullptr);
    SetIndexTextServices(nullptr);
    // The defaults: bytes, exact reals.
    MakeIndexKeyRecord(AlphaKey("ab"), 5, -1, &entry);
    // Without text services even a search goes by bytes: "A" is 65 and "a" is 97, so "AB" is
    // smaller than "ab".
    EXPECT_EQ(CompareKeyWithEntry(AlphaKey("AB"), entry, -1, false), kKeySmaller);
    MakeIndexKeyRecord(RealKey(1.0000001), 5, -1, &entry);
    EXPECT_EQ(CompareKeyWithEntry(RealKey(1.0), entry, -1, false), kKeySmaller);
}

// A search by name can collect its matches in one pass only if names that count as equal lie side
// by side in the stricter order that places the keys. This checks that for each two-letter word of
// a small alphabet.
TEST(IndexCompareTest, WithTheDatabasesComparisonEqualNamesStandTogetherInKeyOrder) {
    InstallIndexTextServices();
    ASSERT_TRUE(HasIndexTextServices());
    std::vector<std::string> words;
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // "b" is one. The five letters give 25 words; the terminating zero is also looped over and
    // skipped.
    const char letters[] = "aA\x87\x8B"
                           "b";
    for (char x : letters)
        for (char y : letters)
            if (x && y) words.push_back(std::string{x, y});
    std::vector<IndexKeyRecord> keys;
    for (const std::string& w : words) {
        IndexKeyRecord r;
        MakeIndexKeyRecord(kzstoragetest::AlphaKey(w), 1, -1, &r);
        keys.push_back(r);
    }
    // Sorts in the exact order with -1 as the record, so the text alone decides.
    std::sort(keys.begin(), keys.end(), [](const IndexKeyRecord& a, const IndexKeyRecord& b) {
        IndexKeyValue v;
        IndexKeyValueOfRecord(a, kKeyTypeAlpha, &v);
        return CompareKeyWithEntry(v, b, -1, true) == kKeySmaller;
    });
    for (const std::string& w : words) {
        const IndexKeyValue v = kzstoragetest::AlphaKey(w);
        // Counts the unbroken stretches of entries equal to the word. Two would mean that a
        // different name stands between equal ones, and none that the word does not even match
        // itself.
        int32_t runs = 0;
        bool inside = false;
        for (const IndexKeyRecord& k : keys) {
            const bool equal = CompareKeyWithEntry(v, k, -1, false) == kKeyEqual;
            if (equal && !inside) ++runs;
            inside = equal;
        }
        EXPECT_EQ(runs, 1) << w;
    }
    SetIndexTextServices(nullptr);
}

} // namespace
