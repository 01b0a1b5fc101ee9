/*
 * Checks insertion into and deletion from the index's B-tree with fixed edge cases, with long
 * seeded runs against a multiset, and with leaf page images built by hand. The tree tests make an
 * index through the fixture, open it with Begin, change it by key and record, and read it back
 * with Shape, Entries and TreeHolds. The insert and delete calls name no index, so they depend on
 * the state that Begin set up and belong between Begin and End. Their failures are read from the
 * shared gIndexProcessState and from the fixture's list of alerts.
 */
#include "storage/internal/btree/IndexTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "IndexFixture.h"
#include "shell/helpers/IndexTextServices.h"
#include "shell/helpers/TextComparison.h"
#include "storage/StorageErrors.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"

using kzstoragetest::IndexSpec;

namespace {

// Adds long integer shorthands and a reader of the tree's shape to the fixture. A change goes to
// the index that Begin opened.
class IndexTreeTest : public kzstoragetest::IndexFixture {
protected:
    void Insert(int32_t key, int32_t record) {
        IndexInsertKey(open.db, kzstoragetest::LongKey(key), record);
    }
    void Delete(int32_t key, int32_t record) {
        IndexDeleteKey(open.db, kzstoragetest::LongKey(key), record);
    }

    // Key counts per level from the root down, and the root's keys.
    std::vector<std::vector<int32_t>> Shape(std::vector<int32_t>* rootKeys) {
        // Breadth first: level holds the page numbers of one level from left to right, next
        // collects those below it. A root with the key 65 over two leaves of 64 keys gives {{1},
        // {64, 64}}.
        std::vector<std::vector<int32_t>> levels;
        std::vector<int32_t> level;
        // A root of -1 is an empty tree: the loop does not run and the result has no levels.
        if (Descriptor()->fRoot != -1) level.push_back(Descriptor()->fRoot);
        bool first = true;
        while (!level.empty()) {
            std::vector<int32_t> counts, next;
            for (int32_t p : level) {
                Handle page = LoadIndexPage(open.db, p);
                // The levels finished so far are returned, without the one being read.
                if (!page) {
                    ADD_FAILURE() << "page " << p << " cannot be loaded";
                    return levels;
                }
                const int32_t n = IndexPageHead(page)->fKeyCount;
                counts.push_back(n);
                // The left child stands before the first entry's child, so next keeps the order
                // from left to right; -1 means there is no page below.
                if (IndexPageHead(page)->fLeftChild != -1)
                    next.push_back(IndexPageHead(page)->fLeftChild);
                for (int32_t i = 1; i <= n; ++i) {
                    IndexKeyRecord e;
                    GetIndexEntry(page, i, &e);
                    if (e.fChild != -1) next.push_back(e.fChild);
                    // Keys are read as fLong, so rootKeys has a meaning for long integer keys
                    // only.
                    if (first && rootKeys) rootKeys->push_back(e.fKey.fLong);
                }
                ReleaseIndexPage(&page);
            }
            first = false;
            levels.push_back(counts);
            level = next;
        }
        return levels;
    }
};

// --- the edge cases ---

struct Op {
    char fKind; // 'I' insert, 'D' delete, 'B' build state (index, position in from / to)
    int32_t fFrom;
    int32_t fTo;
    // Must be above 0 for 'I' and 'D', whose loop runs while the key is at most fTo.
    int32_t fStep;
    int32_t fRecord; // -1: the key itself
};

// The steps of one edge case and the tree they must leave. An empty fShape stands for an empty
// tree, while an empty fEntries means that the entries are not compared.
struct EdgeRow {
    const char* fName;
    std::vector<Op> fOps;
    std::vector<std::vector<int32_t>> fShape;
    std::vector<int32_t> fRootKeys;
    // Counts freed pages too: the tree whose last key is deleted still has one page, and that page
    // is free.
    int32_t fPageCount;
    // The first page of the free chain, or -1 when no page is free.
    int32_t fFreeHead;
    // (key, record) of every entry in order, when the row names them.
    std::vector<std::pair<int32_t, int32_t>> fEntries;
};

// GoogleTest finds this by its name and argument type and prints the row's name for the parameter
// in its messages.
void PrintTo(const EdgeRow& row, std::ostream* os) {
    *os << row.fName;
}

// The rows run with N = 64, so a page holds up to 128 keys. With 1 to 129 the middle key 65 goes
// up and leaves 1 to 64 and 66 to 129. In the borrowing row the right leaf has 66 to 130; deleting
// 1 leaves 63 keys on the left, so 65 comes down, 66 goes up and both leaves have 64.
const EdgeRow kEdgeRows[] = {
    {"the 129th key splits a full root leaf 64 / 64 under a new root",
     {{'I', 1, 129, 1, -1}},
     {{1}, {64, 64}},
     {65},
     3,
     -1,
     {}},
    {"a key that goes to position N + 1 of a full page goes up itself",
     {{'I', 2, 256, 2, -1}, {'I', 129, 129, 1, -1}},
     {{1}, {64, 64}},
     {129},
     3,
     -1,
     {}},
    {"a leaf of N borrows one entry (k = 1) from a right sibling of N + 1",
     {{'I', 1, 130, 1, -1}, {'D', 1, 1, 1, -1}},
     {{1}, {64, 64}},
     {66},
     3,
     -1,
     {}},
    {"two leaves of N merge into one of 2N; the freed page heads the free chain",
     {{'I', 1, 194, 1, -1}, {'D', 1, 1, 1, -1}},
     {{1}, {128, 64}},
     {130},
     4,
     1,
     {}},
    {"deleting the last key frees the root",
     {{'I', 7, 7, 1, -1}, {'D', 7, 7, 1, -1}},
     {},
     {},
     1,
     0,
     {}},
    {"a record number that differs from every entry of the key changes nothing",
     {{'I', 5, 5, 1, 1}, {'D', 5, 5, 1, 2}},
     {{1}},
     {5},
     1,
     -1,
     {{5, 1}}},
    {"equal keys stand in record order; deleting one leaves the others",
     {{'I', 5, 5, 1, 9}, {'I', 5, 5, 1, 3}, {'I', 5, 5, 1, 6}, {'D', 5, 5, 1, 6}},
     {{2}},
     {5, 5},
     1,
     -1,
     {{5, 3}, {5, 9}}},
    {"an equal (key, record) pair is not detected; a deletion takes one copy",
     {{'I', 5, 5, 1, 3}, {'I', 5, 5, 1, 3}, {'I', 5, 5, 1, 3}, {'D', 5, 5, 1, 3}},
     {{2}},
     {5, 5},
     1,
     -1,
     {{5, 3}, {5, 3}}},
    {"while the index is built, records above the position are neither inserted nor deleted",
     {{'I', 4, 4, 1, 11},
      {'B', 1, 10, 1, 0},
      {'I', 3, 3, 1, 11},
      {'D', 4, 4, 1, 11},
      {'I', 2, 2, 1, 10}},
     {{2}},
     {2, 4},
     1,
     -1,
     {{2, 10}, {4, 11}}},
};

class IndexTreeEdgeTest : public IndexTreeTest, public ::testing::WithParamInterface<EdgeRow> {};

// Runs a row's steps on a fresh index, then compares the shape, the root's keys, the descriptor's
// words and, where given, the entries. TreeHolds adds the tree's general rules, which a matching
// shape alone does not prove.
TEST_P(IndexTreeEdgeTest, ShapeAfterTheSteps) {
    const EdgeRow& row = GetParam();
    Make({IndexSpec{kKeyTypeLongInteger, 64}});
    ASSERT_TRUE(Begin());
    for (const Op& op : row.fOps) {
        // For 'B', fFrom is the index number and fTo the record position. At position 10 a later
        // change for record 11 is passed over, while one for record 10 is carried out.
        if (op.fKind == 'B') {
            SetIndexBuildState(open.db, int16_t(op.fFrom), op.fTo);
            continue;
        }
        for (int32_t k = op.fFrom; k <= op.fTo; k += op.fStep) {
            const int32_t record = op.fRecord == -1 ? k : op.fRecord;
            if (op.fKind == 'I')
                Insert(k, record);
            else
                Delete(k, record);
            // Checked after every key, so the test stops at the first step that reports an error.
            ASSERT_FALSE(gIndexProcessState.fReported) << row.fName;
        }
    }
    std::vector<int32_t> rootKeys;
    EXPECT_EQ(Shape(&rootKeys), row.fShape) << row.fName;
    EXPECT_EQ(rootKeys, row.fRootKeys) << row.fName;
    EXPECT_EQ(Descriptor()->fPageCount, row.fPageCount) << row.fName;
    // In the merging row the leaves hold 64, 64 and 64 keys under 65 and 130. Deleting 1 leaves
    // 63, and 63 + 65 itself + 64 make one leaf of 128; the right one of the two, page 1, becomes
    // free.
    EXPECT_EQ(Descriptor()->fFreeHead, row.fFreeHead) << row.fName;
    if (row.fShape.empty()) {
        EXPECT_EQ(Descriptor()->fRoot, -1);
    }
    if (!row.fEntries.empty()) {
        // Comparing the records as well shows the order among equal keys, which the shape and the
        // root's keys cannot show in full.
        std::vector<std::pair<int32_t, int32_t>> entries;
        for (const IndexKeyRecord& e : Entries())
            entries.push_back({e.fKey.fLong, e.fRecord});
        EXPECT_EQ(entries, row.fEntries) << row.fName;
    }
    EXPECT_TRUE(TreeHolds()) << row.fName;
    EXPECT_TRUE(alerts.fAlerts.empty()) << row.fName;
}

INSTANTIATE_TEST_SUITE_P(Rows, IndexTreeEdgeTest, ::testing::ValuesIn(kEdgeRows));

TEST_F(IndexTreeTest, EndIndexAccessMarksTheDescriptorOnlyWhenItsWordsMoved) {
    Make({IndexSpec{kKeyTypeLongInteger, 64}});
    ASSERT_TRUE(Begin());
    EXPECT_EQ(Descriptor()->fUse, kIndexInUse);
    // The first key needs a root page, so the descriptor changes along with the tree.
    Insert(1, 1);
    End();
    EXPECT_TRUE(Descriptor()->fFlags & kIndexDescriptorChanged);
    EXPECT_EQ(Descriptor()->fUse, 0);
    // Cleared by hand, so that a flag seen after the second round can come from that round alone.
    Descriptor()->fFlags = 0;
    ASSERT_TRUE(Begin());
    // The key fits into the root page that exists: root, page count and free chain stay as they
    // were, and fUse returns to 0.
    Insert(2, 2);
    End();
    EXPECT_FALSE(Descriptor()->fFlags & kIndexDescriptorChanged);
    // Indexes are numbered from 1 and this file has one, so 0 and 2 lie just outside the range.
    EXPECT_FALSE(BeginIndexAccess(open.db, 0));
    EXPECT_FALSE(BeginIndexAccess(open.db, 2));
}

TEST_F(IndexTreeTest, AHalfPageSizeOutsideTheEnginesRangeIsRefused) {
    // The values beside the limits 32 and 128, and the two ends of the byte.
    for (uint8_t half : {uint8_t(0), uint8_t(31), uint8_t(129), uint8_t(255)}) {
        Make({IndexSpec{kKeyTypeLongInteger, half}});
        // Each round expects exactly one alert, so those of the round before must go first.
        alerts.fAlerts.clear();
        EXPECT_FALSE(Begin()) << int(half);
        EXPECT_EQ(alerts.CountOf(kErrIndexPageDamaged), 1) << int(half);
        // A refused index is not left marked as in use.
        EXPECT_EQ(Descriptor()->fUse, 0);
        open.Close();
    }
}

TEST_F(IndexTreeTest, TreesSurviveWritingBackAndReopening) {
    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "native" : "other order");
        // Two indexes with different key types share one file, so pages of either must come back
        // with their own tree.
        Make({IndexSpec{kKeyTypeLongInteger, 32}, IndexSpec{kKeyTypeAlpha, 32}}, native);
        std::vector<std::string> words;
        ASSERT_TRUE(Begin(1));
        // 7919 has no common factor with 1000, so the 3000 records spread over 1000 keys, three to
        // a key: records k, k + 1000 and k + 2000 meet in the same one.
        for (int32_t k = 0; k < 3000; ++k)
            Insert((k * 7919) % 1000, k);
        End();
        ASSERT_TRUE(Begin(2));
        for (int32_t k = 0; k < 1500; ++k) {
            // The number at the end makes every word different; the letters before it vary the
            // length, so entries have different sizes.
            words.push_back(std::string(1 + k % 30, char('a' + k % 26)) + std::to_string(k));
            IndexInsertKey(open.db, kzstoragetest::AlphaKey(words.back()), k);
        }
        // Takes out 500 of the 1500 words, which leaves the 1000 entries expected after reopening.
        for (int32_t k = 0; k < 1500; k += 3)
            IndexDeleteKey(open.db, kzstoragetest::AlphaKey(words[size_t(k)]), k);
        // Read while the index is open and before it is written back, as the measure for the
        // reopened file.
        const std::vector<IndexKeyRecord> alpha = Entries();
        End();
        ASSERT_TRUE(Begin(1));
        const std::vector<IndexKeyRecord> longs = Entries();
        End();
        // From here on the entries have to come from what was written to the file.
        Reopen();
        ASSERT_TRUE(Begin(1));
        EXPECT_TRUE(TreeHolds());
        const std::vector<IndexKeyRecord> longsAgain = Entries();
        ASSERT_EQ(longsAgain.size(), longs.size());
        for (size_t i = 0; i < longs.size(); ++i) {
            EXPECT_EQ(longsAgain[i].fKey.fLong, longs[i].fKey.fLong);
            EXPECT_EQ(longsAgain[i].fRecord, longs[i].fRecord);
        }
        End();
        ASSERT_TRUE(Begin(2));
        EXPECT_TRUE(TreeHolds());
        const std::vector<IndexKeyRecord> alphaAgain = Entries();
        ASSERT_EQ(alphaAgain.size(), alpha.size());
        EXPECT_EQ(alphaAgain.size(), size_t(1000));
        for (size_t i = 0; i < alpha.size(); ++i) {
            EXPECT_EQ(kzstoragetest::AlphaOf(alphaAgain[i]), kzstoragetest::AlphaOf(alpha[i]));
            EXPECT_EQ(alphaAgain[i].fRecord, alpha[i].fRecord);
        }
        End();
        EXPECT_TRUE(alerts.fAlerts.empty());
        open.Close();
    }
}

// --- seeded random runs against a model ---

enum class KeyKind { kAlphaShort, kAlphaLong, kAlphaDatabase, kLong, kReal, kDate, kInteger64 };

// fKind chooses the random keys and the model's order, fKeyType the type the index is made with.
// They are separate because three kinds share the alpha type.
struct RunRow {
    const char* fName;
    KeyKind fKind;
    uint8_t fKeyType;
};

void PrintTo(const RunRow& row, std::ostream* os) {
    *os << row.fName;
}

// What the model keeps of an index entry. Two of them may be equal, as the tree accepts the same
// pair more than once.
struct ModelEntry {
    IndexKeyValue fKey;
    int32_t fRecord;
};

// The order the tree is expected to keep, worked out apart from the tree's own code: below 0, 0 or
// above 0. Records are not looked at here; the caller breaks ties with them.
int CompareModelKeys(KeyKind kind, const IndexKeyValue& a, const IndexKeyValue& b) {
    switch (kind) {
    case KeyKind::kAlphaShort:
    case KeyKind::kAlphaLong: {
        // Alpha keys carry their length in byte 0 and their characters from byte 1.
        const std::string x(reinterpret_cast<const char*>(a.fKey.fAlpha + 1), a.fKey.fAlpha[0]);
        const std::string y(reinterpret_cast<const char*>(b.fKey.fAlpha + 1), b.fKey.fAlpha[0]);
        return kzstoragetest::CompareFolded(x, y);
    }
    case KeyKind::kAlphaDatabase: {
        // An answer that is neither equal nor greater counts as less.
        const uint8_t c = ComparePStringsMode(a.fKey.fAlpha, b.fKey.fAlpha, kCompareModeSort);
        return c == kCompareEqual ? 0 : c == kCompareGreater ? 1 : -1;
    }
    case KeyKind::kLong:
        return a.fKey.fLong < b.fKey.fLong ? -1 : a.fKey.fLong > b.fKey.fLong;
    case KeyKind::kReal:
        return a.fKey.fReal < b.fKey.fReal ? -1 : a.fKey.fReal > b.fKey.fReal;
    case KeyKind::kDate: {
        // Makes one number whose order is that of the calendar: day 5 of month 3 in 1991 gives
        // 19910305.
        const auto order = [](const DateRecord& d) {
            return d.year * 10000 + d.month * 100 + d.day;
        };
        const int x = order(a.fKey.fDate), y = order(b.fKey.fDate);
        return x < y ? -1 : x > y;
    }
    case KeyKind::kInteger64: {
        const int64_t x = IndexKeyInteger64(a.fKey), y = IndexKeyInteger64(b.fKey);
        return x < y ? -1 : x > y;
    }
    }
    return 0;
}

// Draws keys from small sets on purpose of collision: equal keys must be frequent for the record
// order and repeated pairs to be exercised.
IndexKeyValue RandomKey(KeyKind kind, std::mt19937& random) {
    switch (kind) {
    case KeyKind::kAlphaShort: {
        // Few letters in both cases: many equal keys and many that differ in case only.
        static const char kLetters[] = "abAB";
        std::string s;
        const int n = int(random() % 4);
        // The remainder by 4 keeps the array's closing zero out of the key. With 0 to 3 letters
        // there are 1 + 4 + 16 + 64 = 85 spellings, the empty one among them.
        for (int i = 0; i < n; ++i)
            s += kLetters[random() % 4];
        return kzstoragetest::AlphaKey(s);
    }
    case KeyKind::kAlphaDatabase: {
        // Letters that differ in case and diacritics only (e, E, é, É in the Mac set).
        static const char kLetters[] = "eE\x8E\x83z";
        std::string s;
        const int n = int(random() % 4);
        for (int i = 0; i < n; ++i)
            s += kLetters[random() % 5];
        return kzstoragetest::AlphaKey(s);
    }
    case KeyKind::kAlphaLong: {
        // Only the first and the last character vary, which gives 6 * 20 = 120 keys. Two keys with
        // the same first letter are told apart by character 80 alone.
        std::string s(80, 'x');
        s[0] = char('A' + random() % 6);
        s[79] = char('a' + random() % 20);
        return kzstoragetest::AlphaKey(s);
    }
    case KeyKind::kLong:
        return kzstoragetest::LongKey(int32_t(random() % 300) - 150);
    case KeyKind::kReal:
        // Quarters from -25 to 24.75 are exact in binary, so equal keys are truly equal.
        return kzstoragetest::RealKey((int32_t(random() % 200) - 100) * 0.25);
    case KeyKind::kDate:
        // Days stop at 28, so the date exists in every month.
        return kzstoragetest::DateKey(int16_t(1 + random() % 28), int16_t(1 + random() % 12),
                                      int16_t(1990 + random() % 4));
    case KeyKind::kInteger64: {
        const int64_t big[] = {INT64_MIN,        -(int64_t(1) << 40),    -1,       0, 1,
                               int64_t(1) << 32, (int64_t(1) << 62) + 5, INT64_MAX};
        // The sum is made unsigned because INT64_MAX plus up to 19 would overflow a signed value.
        // It wraps instead: INT64_MAX + 1 becomes INT64_MIN, so both ends of the range occur.
        return kzstoragetest::Int64Key(int64_t(uint64_t(big[random() % 8]) + random() % 20));
    }
    }
    return {};
}

const RunRow kRunRows[] = {
    {"alpha keys of up to 3 characters", KeyKind::kAlphaShort, kKeyTypeAlpha},
    {"alpha keys of 80 characters", KeyKind::kAlphaLong, kKeyTypeAlpha},
    {"alpha keys in the database's text comparison", KeyKind::kAlphaDatabase, kKeyTypeAlpha},
    {"long integer keys", KeyKind::kLong, kKeyTypeLongInteger},
    {"real keys", KeyKind::kReal, kKeyTypeReal},
    {"date keys", KeyKind::kDate, kKeyTypeDate},
    {"64-bit integer keys", KeyKind::kInteger64, kKeyTypeInteger64},
};

class IndexTreeRandomTest : public IndexTreeTest, public ::testing::WithParamInterface<RunRow> {};

// Applies the same random changes to the tree and to a multiset, checks the tree's rules every
// 2500 operations, compares all entries at the end and then empties the tree.
TEST_P(IndexTreeRandomTest, InsertionsAndDeletionsMatchAModelMultiset) {
    const RunRow& row = GetParam();
    constexpr int32_t kOperations = 100000;
    constexpr int32_t kCheckEvery = 2500;
    // Must come before the first insertion: a tree has to be built and searched under one order.
    if (row.fKind == KeyKind::kAlphaDatabase) InstallIndexTextServices();
    Make({IndexSpec{row.fKeyType, 32}});
    ASSERT_TRUE(Begin());
    const KeyKind kind = row.fKind;
    // Equal keys are ordered by record number, as in the tree.
    const auto less = [kind](const ModelEntry& a, const ModelEntry& b) {
        const int c = CompareModelKeys(kind, a.fKey, b.fKey);
        return c != 0 ? c < 0 : a.fRecord < b.fRecord;
    };
    // The multiset, and its entries in a vector to pick from.
    std::multiset<ModelEntry, decltype(less)> model(less);
    std::vector<ModelEntry> pool;
    // A fixed seed for each kind makes the operation number in a failure message repeatable.
    std::mt19937 random(20240515u + uint32_t(kind));
    size_t largest = 0;
    for (int32_t op = 1; op <= kOperations; ++op) {
        const uint32_t dice = random() % 100;
        // The tree grows to several thousand entries, shrinks and grows again.
        const bool growing = (op / 20000) % 2 == 0;
        // Of 100 draws a growing phase deletes 25 times and inserts 70 times, a gain of about 9000
        // entries in 20000 operations; a shrinking phase deletes 62 times and inserts 33 times and
        // loses about 5800. With an empty pool these draws fall through to the next branch.
        if (!pool.empty() && dice < (growing ? 25u : 62u)) {
            const size_t k = random() % pool.size();
            const ModelEntry e = pool[k];
            // The last entry fills the gap, so removal takes constant time; the pool's order does
            // not matter.
            pool[k] = pool.back();
            pool.pop_back();
            // Erases through an iterator to take one copy, as the tree does. Erasing by value
            // would remove every equal pair and the model would fall behind.
            model.erase(model.find(e));
            IndexDeleteKey(open.db, e.fKey, e.fRecord);
        } else if (dice < (growing ? 30u : 67u)) {
            // A pair that is not in the index: nothing changes.
            const ModelEntry e{RandomKey(kind, random), int32_t(random() % 40)};
            // A pair that happens to be present is skipped, since its deletion would change the
            // tree but not the model.
            if (model.find(e) == model.end()) IndexDeleteKey(open.db, e.fKey, e.fRecord);
        } else {
            const ModelEntry e{RandomKey(kind, random), int32_t(random() % 40)};
            model.insert(e);
            pool.push_back(e);
            IndexInsertKey(open.db, e.fKey, e.fRecord);
        }
        largest = std::max(largest, pool.size());
        ASSERT_FALSE(gIndexProcessState.fReported) << "operation " << op;
        if (op % kCheckEvery == 0) {
            ASSERT_TRUE(TreeHolds()) << row.fName << ", operation " << op;
        }
    }
    // Guards the test itself: a run that stayed small would say little about splits and merges on
    // several levels.
    EXPECT_GT(largest, size_t(5000));
    const std::vector<IndexKeyRecord> entries = Entries();
    ASSERT_EQ(entries.size(), model.size()) << row.fName;
    size_t i = 0;
    for (const ModelEntry& m : model) {
        IndexKeyValue value;
        IndexKeyValueOfRecord(entries[i], row.fKeyType, &value);
        // Keys are compared by order and not by bytes, since "ab" and "AB" with the same record
        // are one and the same to the model and either may have been deleted.
        ASSERT_EQ(CompareModelKeys(kind, value, m.fKey), 0) << row.fName << ", entry " << i;
        ASSERT_EQ(entries[i].fRecord, m.fRecord) << row.fName << ", entry " << i;
        ++i;
    }
    // Emptied, every page stands on the free chain.
    for (const ModelEntry& m : model)
        IndexDeleteKey(open.db, m.fKey, m.fRecord);
    EXPECT_EQ(Descriptor()->fRoot, -1);
    kzstoragetest::IndexFixture::Entries();
    IndexTreeCensus census;
    IndexTreeRuleBreak found;
    ASSERT_TRUE(CheckIndexTree(open.db, IndexTreeCheck{}, &found, &census)) << found.fWhere;
    // Pages are not taken off the count when they are freed, so an empty tree has as many free
    // pages as pages.
    EXPECT_EQ(census.fFreePages, Descriptor()->fPageCount);
    EXPECT_TRUE(alerts.fAlerts.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, IndexTreeRandomTest, ::testing::ValuesIn(kRunRows));

// A leaf page's image of long or text keys (record and key of each entry), in the host's order
// or the other one.
std::vector<uint8_t> LeafImage(uint8_t keyType, bool native,
                               const std::vector<std::pair<int32_t, std::string>>& entries,
                               int32_t innerAt = -1) {
    // The image is an 8-byte head (data size and entry count in 16 bits each, then the left
    // child), the entries, and a table of 32-bit offsets. An entry has its record at 0, its child
    // at 4 and its key at 8.
    const auto put16 = [native](uint8_t* p, int32_t v) {
        const uint16_t x = native ? uint16_t(v) : __builtin_bswap16(uint16_t(v));
        std::memcpy(p, &x, 2);
    };
    const auto put32 = [native](uint8_t* p, int32_t v) {
        const uint32_t x = native ? uint32_t(v) : __builtin_bswap32(uint32_t(v));
        std::memcpy(p, &x, 4);
    };
    const bool text = keyType == kKeyTypeAlpha;
    std::vector<uint8_t> data;
    std::vector<int32_t> offsets;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [record, key] = entries[i];
        const size_t at = data.size();
        offsets.push_back(int32_t(at));
        const int32_t size =
            text ? IndexAlphaEntrySize(int32_t(key.size())) : IndexFixedEntrySize(keyType);
        // Grown before the writes, as resizing may move the buffer; bytes that the key does not
        // fill stay 0.
        data.resize(at + size_t(size), 0);
        put32(&data[at], record);
        // A child of 0 is a real page number, which makes the entry an inner one. The default
        // innerAt of -1 matches no entry.
        put32(&data[at + 4], int32_t(i) == innerAt ? 0 : -1);
        if (text) {
            data[at + 8] = uint8_t(key.size());
            std::memcpy(&data[at + 9], key.data(), key.size());
        } else {
            // Suits key types of four bytes, such as the long integers and times used below.
            put32(&data[at + 8], std::stoi(key));
        }
    }
    // Every page has its table of offsets, which entries of a fixed size do not need.
    std::vector<uint8_t> image(8 + data.size() + 4 * offsets.size());
    put16(&image[0], int32_t(data.size()));
    put16(&image[2], int32_t(entries.size()));
    put32(&image[4], -1);
    if (!data.empty()) std::memcpy(&image[8], data.data(), data.size());
    // Offsets count from the start of the entries, not of the page, so the first one is 0.
    for (size_t i = 0; i < offsets.size(); ++i)
        put32(&image[8 + data.size() + 4 * i], offsets[i]);
    return image;
}

// A leaf's entries, whether they should count as rising, and the entry that gets an inner link, if
// there is one.
struct SummaryRow {
    const char* name;
    uint8_t keyType;
    std::vector<std::pair<int32_t, std::string>> entries;
    bool rising;
    int32_t innerAt = -1;
};

// The summary of a leaf in the host's order, whose keys are compared where they lie, is that of
// the same leaf in the other order, whose entries are decoded one by one: count, order, first and
// last entries, and the refusal of a page with an inner link.
TEST(IndexLeafSummary, KeysComparedInPlaceAsDecoded) {
    InstallIndexTextServices();
    const std::string long79(79, 'q');
    // Rising takes key and record together: a lower record may follow a higher one when the key
    // grows, as with records 1 and 0 in the texts of 80 characters, but not under an equal key, as
    // with 6 and 3 in the row after it. An inner link refuses the page whatever its order.
    const std::vector<SummaryRow> rows = {
        {"texts rising", kKeyTypeAlpha, {{4, "apple"}, {2, "banana"}, {9, "cherry"}}, true},
        {"same texts, records rising",
         kKeyTypeAlpha,
         {{1, "kiwi"}, {5, "kiwi"}, {7, "kiwi"}},
         true},
        {"same texts, records falling", kKeyTypeAlpha, {{5, "kiwi"}, {1, "kiwi"}}, false},
        {"texts falling in the middle", kKeyTypeAlpha, {{1, "b"}, {2, "d"}, {3, "c"}}, false},
        {"cases and marks", kKeyTypeAlpha, {{1, "abc"}, {2, "ABC"}, {3, "\x8E"}, {4, "e"}}, false},
        {"cases in order", kKeyTypeAlpha, {{1, "abc"}, {2, "ABC"}, {3, "abd"}}, true},
        {"a prefix first",
         kKeyTypeAlpha,
         {{1, "Name 0001"}, {2, "Name 00010"}, {3, "Name 0002"}},
         true},
        {"empty texts", kKeyTypeAlpha, {{3, ""}, {4, ""}, {5, "a"}}, true},
        {"texts of 80 characters",
         kKeyTypeAlpha,
         {{1, long79 + "a"}, {0, long79 + "b"}, {2, "r"}},
         true},
        {"80 characters, records falling",
         kKeyTypeAlpha,
         {{6, long79 + "a"}, {3, long79 + "a"}},
         false},
        {"an inner link", kKeyTypeAlpha, {{1, "a"}, {2, "b"}}, true, 1},
        {"no entries", kKeyTypeAlpha, {}, true},
        {"longs rising", kKeyTypeLongInteger, {{1, "-5"}, {2, "0"}, {3, "70000"}}, true},
        {"same longs, records falling", kKeyTypeLongInteger, {{4, "8"}, {3, "8"}}, false},
        {"longs falling", kKeyTypeLongInteger, {{1, "3"}, {2, "-3"}}, false},
        {"times rising", kKeyTypeTime, {{1, "10"}, {0, "20"}}, true},
        {"a long inner link", kKeyTypeLongInteger, {{1, "1"}, {2, "2"}}, true, 0},
    };
    for (const SummaryRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> images[2];
        IndexLeafSummary summaries[2];
        bool answers[2];
        for (int order = 0; order < 2; ++order) {
            const bool native = order == 0;
            images[order] = LeafImage(row.keyType, native, row.entries, row.innerAt);
            const int32_t size = int32_t(images[order].size());
            // SummarizeIndexLeafImage is not told the size, so the image's counts and offsets have
            // to be proved good first.
            ASSERT_EQ(
                CheckIndexPageImage(images[order].data(), size, native, row.keyType, 64, 2, size),
                noErr);
            answers[order] = SummarizeIndexLeafImage(images[order].data(), native, row.keyType,
                                                     &summaries[order]);
        }
        EXPECT_EQ(answers[0], row.innerAt < 0);
        EXPECT_EQ(answers[0], answers[1]);
        // A refused page has no summary to compare.
        if (!answers[0]) continue;
        const IndexLeafSummary& here = summaries[0];
        const IndexLeafSummary& there = summaries[1];
        EXPECT_EQ(here.fRising, row.rising);
        EXPECT_EQ(here.fRising, there.fRising);
        EXPECT_EQ(here.fCount, int32_t(row.entries.size()));
        EXPECT_EQ(here.fCount, there.fCount);
        // An empty leaf counts as rising, but has no first or last entry.
        if (row.entries.empty()) continue;
        for (const auto& [mine, theirs] :
             {std::pair{&here.fFirst, &there.fFirst}, std::pair{&here.fLast, &there.fLast}}) {
            EXPECT_EQ(mine->fRecord, theirs->fRecord);
            EXPECT_EQ(mine->fChild, -1);
            if (row.keyType == kKeyTypeAlpha) {
                ASSERT_EQ(mine->fKey.fAlpha[0], theirs->fKey.fAlpha[0]);
                // Compares as many bytes as the length byte says, so whatever lies behind the text
                // does not matter.
                EXPECT_EQ(std::memcmp(mine->fKey.fAlpha + 1, theirs->fKey.fAlpha + 1,
                                      mine->fKey.fAlpha[0]),
                          0);
            } else {
                EXPECT_EQ(mine->fKey.fLong, theirs->fKey.fLong);
            }
        }
    }
    RemoveIndexTextServices();
}

} // namespace
