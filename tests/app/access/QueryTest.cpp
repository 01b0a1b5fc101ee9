/*
 * Checks the query engine against a small reference reading: a test saves records, builds query
 * lines and compares what the engine finds with what the same lines give when read from left to
 * right. The fixture can take lines down two paths: Run hands them to RunQuery and reads back the
 * table's selection, while RunWalk calls the index part and a chosen scan directly on a result
 * bitmap. Brute computes the expected records from model, so model has to follow the changes a
 * test makes to the table. Settings, OK value, text services and progress services are shared by
 * the process, so they are set up and put back around the tests.
 */
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RecordSavingTestSupport.h"
#include "access/NamedSets.h"
#include "access/QueryExecution.h"
#include "access/QueryIndexPart.h"
#include "access/QueryLines.h"
#include "access/RecordDeletion.h"
#include "access/RecordScanning.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/transactions/Transactions.h"

namespace kzaccesstest {
namespace {

using Records = std::set<int32_t>;

// Names compare byte for byte; a wildcard "@" at the start, the end or both of the pattern
// stands for any run of characters, anywhere else it is a character.
class QueryText final : public IIndexTextServices {
public:
    // Squeezes a signed comparison into the codes used here: 0 for equal, 1 for greater, 2 for
    // less. Cmp and ByOrder use the same numbering, so the three have to change together.
    static uint8_t Order(int c) { return c == 0 ? 0 : c > 0 ? 1 : 2; }
    // The first byte is the length and the characters follow it, so the text may hold zero bytes
    // and has no terminator.
    static std::string Of(const uint8_t* p) {
        return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
    }
    // The arguments are not interchangeable: p is the pattern, while an "@" in x is a plain
    // character. A pattern of one character has no wildcard, so "@" alone stands for itself. "@@"
    // has an empty core and equals any text, which is what "contains" with an empty value turns
    // into.
    static uint8_t Compare(const std::string& x, const std::string& p) {
        const bool leading = p.size() >= 2 && p.front() == '@';
        const bool trailing = p.size() >= 2 && p.back() == '@';
        if (leading && trailing) {
            const std::string core = p.substr(1, p.size() - 2);
            if (x.find(core) != std::string::npos) return 0;
            return Order(x.compare(p));
        }
        if (trailing) {
            const std::string core = p.substr(0, p.size() - 1);
            // compare clips the range to the end of x, so a text shorter than the core is unequal
            // here and goes on to the ordering: "a" against "ab@" ends as less.
            if (x.compare(0, core.size(), core) == 0) return 0;
            // The order is taken against the core without its "@", so texts fall before, inside or
            // after the run that shares the prefix. For "ab@", "aa" gives 2, "abcd" has already
            // given 0 and "axb" gives 1.
            return Order(x.compare(core));
        }
        if (leading) {
            const std::string core = p.substr(1);
            // The length test has to come first: the subtraction below is unsigned, and for a
            // shorter x it would wrap to a huge position that makes compare throw.
            if (x.size() >= core.size() &&
                x.compare(x.size() - core.size(), core.size(), core) == 0)
                return 0;
            // Texts with a common ending do not lie together in the order, so a text that fails
            // the match is ordered against the whole pattern, with "@" counted as a character.
            return Order(x.compare(p));
        }
        return Order(x.compare(p));
    }
    // Two keys compare without wildcards, so "a@c" is a key like any other. Pattern matching would
    // not do for sorting: "ab" and "axb" both equal "a@" and yet differ from each other.
    uint8_t CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t) override {
        return Order(Of(a).compare(Of(b)));
    }
    uint8_t CompareNameStrings(const uint8_t* a, const uint8_t* b) override {
        return Compare(Of(a), Of(b));
    }
};

// The progress window: counts, and a stop button hit after a number of values.
class Progress final : public IStorageProgressServices {
public:
    // The object is registered for its own lifetime, so it has to be declared before the query it
    // watches. Two of them must not overlap, as the one destroyed first would leave no services
    // registered for the other.
    Progress() { SetStorageProgressServices(this); }
    ~Progress() { SetStorageProgressServices(nullptr); }
    void ProgressOpenKind(ConstStr255Param, int16_t kind) override { kinds.push_back(kind); }
    void ProgressSetValue(int32_t, int32_t, bool) override { ++values; }
    // A negative stopAfter, the default, never stops. Otherwise the answer turns true once that
    // many values have been reported and stays true, however often it is asked.
    bool ProgressIsStopped() override { return stopAfter >= 0 && values >= stopAfter; }
    std::vector<int16_t> kinds;
    int32_t values = 0;
    int32_t stopAfter = -1;
};

// One query line with its path. Both parts start zeroed, so a line that does not go into a
// subtable keeps a path of depth 0.
struct Line {
    QueryLine line{};
    QueryLinePath path{};
};

// Sets what all lines share and leaves the value zeroed for the caller. The value type is given
// separately from the field, which lets a test pair a field with a value of another type.
Line MakeLine(int16_t field, uint8_t comparison, uint8_t op, FieldType type) {
    Line l;
    l.line.fField = field;
    l.line.fComparison = comparison;
    l.line.fOperator = op;
    l.line.fValueType = uint8_t(type);
    return l;
}
Line QAlpha(int16_t field, uint8_t c, uint8_t op, const std::string& v,
            FieldType type = FieldType::kAlpha) {
    Line l = MakeLine(field, c, op, type);
    // The value is a length byte followed by the characters, and 80 of them is the most stored
    // here. A longer string is cut, not refused.
    const size_t n = std::min<size_t>(v.size(), 80);
    l.line.fValue.fAlpha[0] = uint8_t(n);
    std::memcpy(l.line.fValue.fAlpha + 1, v.data(), n);
    return l;
}
Line QReal(uint8_t c, uint8_t op, double v) {
    Line l = MakeLine(2, c, op, FieldType::kReal);
    l.line.fValue.fReal = v;
    return l;
}
Line QDate(uint8_t c, uint8_t op, DateRecord v) {
    Line l = MakeLine(3, c, op, FieldType::kDate);
    l.line.fValue.fDate = v;
    return l;
}
Line QLong(uint8_t c, uint8_t op, int32_t v) {
    Line l = MakeLine(4, c, op, FieldType::kLongInteger);
    l.line.fValue.fLong = v;
    return l;
}
Line QInt64(uint8_t c, uint8_t op, int64_t v) {
    Line l = MakeLine(5, c, op, FieldType::kInteger64);
    SetQueryLineInteger64(&l.line, v);
    return l;
}
Line QShort(uint8_t c, uint8_t op, int16_t v) {
    Line l = MakeLine(8, c, op, FieldType::kInteger);
    l.line.fValue.fShort = v;
    return l;
}
// A line on the sub-records' alpha (field 1 of subtable field 7).
Line QSub(uint8_t c, uint8_t op, const std::string& v) {
    // The negative field number marks the subtable field, and the path names the field inside it.
    // Matches recognises the line by the -7 alone and does not look at the path.
    Line l = QAlpha(-7, c, op, v);
    l.path.fDepth = 1;
    l.path.fFields[0] = 1;
    return l;
}

class Queries : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        // Has to precede BuildIndexedTable, so that the indexes are built and later searched under
        // one and the same text order.
        SetIndexTextServices(&queryText);
        ResetRecordScanning();
        DefaultQuerySettings() = AccessQuerySettings{};
        DefaultOKValue() = 0;
        DefaultInterrupted() = 0;
        BuildIndexedTable();
    }
    void TearDown() override {
        // A test may end with its transaction still open. It has to be cancelled while the
        // database is, before the base class takes its own things down.
        if (gInTransaction) CancelTransaction(open.db, false);
        ResetTransactionState();
        DropNamedSets();
        DefaultQuerySettings() = AccessQuerySettings{};
        DefaultInterrupted() = 0;
        ResetRecordScanning();
        // queryText is a member of the fixture and goes away with it, so the services are pointed
        // back at the base class's object first.
        SetIndexTextServices(&text);
        SavingTest::TearDown();
    }

    // "LockedSet" of the queries with lock, in the process's chain.
    static void DropNamedSets() {
        uint32_t* chains = AccessProcessServices().NamedSetChains();
        for (int k = 0; k < 2; ++k) {
            DisposeNamedSetChain(chains[k]);
            // The head is cleared after the chain is disposed of, so a second call, as in TearDown
            // after a test that already dropped its sets, finds an empty chain.
            chains[k] = 0;
        }
    }

    void SaveValues(const std::vector<Values>& values) {
        for (const Values& v : values)
            SaveNew(v);
        // The last record saved is still the table's current one; unloading it lets the queries
        // start without a loaded record.
        UnloadCurrentRecord(open.db, 1);
    }

    // The lines as the caller's handles.
    static void MakeHandles(const std::vector<Line>& lines, Handle* l, Handle* p) {
        *l = NewHandle(Size(lines.size() * sizeof(QueryLine)));
        *p = NewHandle(Size(lines.size() * sizeof(QueryLinePath)));
        // The handles are dereferenced anew for each element, so no pointer into a movable block
        // is held. Both blocks belong to the caller afterwards: Run passes them to RunQuery, the
        // direct callers dispose of them.
        for (size_t k = 0; k < lines.size(); ++k) {
            reinterpret_cast<QueryLine*>(**l)[k] = lines[k].line;
            reinterpret_cast<QueryLinePath*>(**p)[k] = lines[k].path;
        }
    }

    // Returns a set, because most tests compare which records were found and not their order. A
    // table without a state gives an empty set.
    Records Selection() {
        Records out;
        ProcessTableState* state = GetCurrentTableState(1);
        for (int32_t p = 0; state && p < state->fRecord.fSelectionSize; ++p)
            out.insert(GetSelectedRecordNumber(p, 1));
        return out;
    }
    std::vector<int32_t> SelectionInOrder() {
        std::vector<int32_t> out;
        ProcessTableState* state = GetCurrentTableState(1);
        for (int32_t p = 0; state && p < state->fRecord.fSelectionSize; ++p)
            out.push_back(GetSelectedRecordNumber(p, 1));
        return out;
    }
    void Select(const Records& records) {
        // Emptied first, then sized anew, so nothing of the former selection is left in the slots.
        // They are filled in ascending record order, since Records is a sorted set.
        ResizeTableSelection(open.db, 1, 0);
        ResizeTableSelection(open.db, 1, int32_t(records.size()));
        int32_t p = 0;
        for (int32_t r : records)
            SetSelectedRecordNumber(p++, 1, r);
    }

    // Runs the lines through RunQuery into the selection.
    Records Run(const std::vector<Line>& lines) {
        Handle l = nullptr;
        Handle p = nullptr;
        MakeHandles(lines, &l, &p);
        int16_t count = int16_t(lines.size());
        // The lines are used up by the call: the count comes back as 0 and the lines handle as
        // null, so Run has nothing to dispose of and needs new handles each time.
        RunQuery(open.db, 1, false, &l, &p, &count, true, false);
        EXPECT_EQ(0, count);
        EXPECT_EQ(nullptr, l);
        return Selection();
    }

    // The last three kinds run with the index part disabled, so that a scan has to decide on each
    // record by itself. Comparing them with Run shows whether index and scan agree on a line.
    enum class Walk { kIndexAndImage, kImageOnly, kCursor, kPlain };
    // The index part (unless kImageOnly and the others, which disable it) and a scan of the kind
    // into the result set, over all records or the given start set.
    Records RunWalk(const std::vector<Line>& lines, Walk walk, const Records* start = nullptr) {
        QueryRun run;
        run.fDatabase = &open.db;
        run.fDefinition.fTable = 1;
        run.fDefinition.fDescriptor = table;
        MakeHandles(lines, &run.fDefinition.fLines, &run.fDefinition.fPaths);
        run.fDefinition.fCount = int16_t(lines.size());
        // RunIndexPart and the scan are called here without RunQuery around them, so the values
        // have to be converted to their fields' types first. The test of differing value types
        // depends on this step.
        ConvertQueryLineValues(open.db, run.fDefinition);
        run.fResult = NewHandleClear(10);
        EXPECT_EQ(noErr, ResizeRecordSetBitmap(open.db, run.fResult, 1));
        if (start) {
            // One bit per record, the lowest bit of a byte first: record 10 is bit 2 of byte 1.
            for (int32_t r : *start)
                (*run.fResult)[r / 8] = char(uint8_t((*run.fResult)[r / 8]) | (1 << (r % 8)));
            // HandToHand replaces the handle it is given by one to a fresh copy. The start set
            // thus survives while the result is narrowed in place, and the two handles are
            // disposed of separately below.
            run.fStartCopy = run.fResult;
            EXPECT_EQ(noErr, HandToHand(&run.fStartCopy));
            DefaultQuerySettings().fInSelection = 1;
        } else {
            // Without a start set each record is a candidate at first, and the index part and the
            // scan take records away.
            RecordSetFillAll(open.db, run.fResult, 1);
        }
        // kCursor differs from kImageOnly in this byte alone, which is 1 during the run. The
        // descriptor is shared by the whole test, so the old value has to be put back before the
        // next walk.
        const uint8_t byte27 = uint8_t((*table)[27]);
        if (walk == Walk::kCursor) (*table)[27] = 1;
        RunIndexPart(run, walk != Walk::kIndexAndImage);
        // When the index part has settled all lines, its bitmap is already the answer and no scan
        // follows.
        if (!run.fAllByIndex) ScanQueryCandidates(run, true, walk == Walk::kPlain);
        (*table)[27] = char(byte27);
        DefaultQuerySettings().fInSelection = 0;
        Records out;
        // The search includes the record it starts from, hence r + 1 for the next step, and a
        // negative number ends it.
        for (int32_t r = RecordSetNextRecord(open.db, run.fResult, 0, 1); r >= 0;
             r = RecordSetNextRecord(open.db, run.fResult, r + 1, 1))
            out.insert(r);
        DisposeHandle(run.fResult);
        if (run.fStartCopy) DisposeHandle(run.fStartCopy);
        DisposeHandle(run.fDefinition.fLines);
        DisposeHandle(run.fDefinition.fPaths);
        return out;
    }

    // What the lines give for the model's records, read left to right.
    Records Brute(const std::vector<Line>& lines, const Records* start = nullptr) {
        Records out;
        for (const auto& [n, v] : model) {
            if (start && !start->count(n)) continue;
            // The lines are folded strictly in order, with no precedence for AND over OR. "A = 10
            // OR A = 20 AND B >= 0" therefore reads as (A = 10 OR A = 20) AND B >= 0. Operator 1
            // is AND, 2 is OR and 3 is EXCEPT.
            bool result = true;
            for (const Line& l : lines)
                result = CombineQueryMatch(result, Matches(l, v), l.line.fOperator);
            if (result) out.insert(n);
        }
        return out;
    }

    // Translates a comparison number for the order code k: 1 is equal, 2 different, 3 greater, 4
    // greater or equal, 5 less, 6 less or equal. 7 and 8 are "contains" and "does not contain",
    // which work like 1 and 2 because the wildcards are already in the value.
    static bool ByOrder(int k, uint8_t c) {
        switch (c) {
        case 1:
        case 7:
            return k == 0;
        case 2:
        case 8:
            return k != 0;
        case 3:
            return k == 1;
        case 4:
            return k != 2;
        case 5:
            return k == 2;
        case 6:
            return k != 1;
        default:
            return false;
        }
    }
    template <typename T> static int Cmp(T a, T b) { return a == b ? 0 : a > b ? 1 : 2; }
    static bool TextMatches(const std::string& field, const QueryLine& q) {
        std::string v(reinterpret_cast<const char*>(q.fValue.fAlpha + 1), q.fValue.fAlpha[0]);
        // "Contains" is an equality with a wildcard on both sides: "b" becomes "@b@". The string
        // here is not held to 80 characters, so a full value keeps both wildcards.
        if (q.fComparison == 7 || q.fComparison == 8) v = "@" + v + "@";
        return ByOrder(QueryText::Compare(field, v), q.fComparison);
    }
    static bool Matches(const Line& l, const Values& v) {
        const QueryLine& q = l.line;
        const uint8_t c = q.fComparison;
        const bool textual = q.fField == 1 || q.fField == 6 || q.fField == -7;
        // An unusable comparison makes the line false as a whole. That differs from a negation:
        // "does not contain" on a number matches no record, not every record.
        if (c < 1 || c > 8 || (c > 6 && !textual)) return false;
        switch (q.fField) {
        case 1:
            return TextMatches(v.alpha, q);
        case 2:
            return ByOrder(Cmp(v.real, q.fValue.fReal), c);
        case 3: {
            // Packs the date so that whole numbers sort as dates do: 31 January 1999 becomes
            // 19990131, which is less than 19990201.
            const auto key = [](DateRecord d) { return d.year * 10000 + d.month * 100 + d.day; };
            return ByOrder(Cmp(key(v.date), key(q.fValue.fDate)), c);
        }
        case 4:
            return ByOrder(Cmp(v.longValue, q.fValue.fLong), c);
        case 5:
            return ByOrder(Cmp(v.int64, QueryLineInteger64(q)), c);
        case 6:
            return TextMatches(v.text, q);
        case 8:
            return ByOrder(Cmp(v.integer, q.fValue.fShort), c);
        case -7:
            // One matching sub-record is enough, so a record with the sub-records "a" and "bb"
            // matches both = "a" and # "a". A record without sub-records matches neither.
            for (const std::string& s : v.subs)
                if (TextMatches(s, q)) return true;
            return false;
        default:
            return false;
        }
    }

    QueryText queryText;
};

// Eight records that sit on the limits: the lowest and highest values of each integer width with
// their neighbours, and the integer 5 twice so that a key has two records. Every text ends in
// "xy", so a search for that finds all eight. The number of sub-records runs from none to three.
std::vector<Values> EdgeValues() {
    std::vector<Values> out;
    const int16_t shorts[] = {-32768, -32767, -1, 0, 5, 5, 32766, 32767};
    const int32_t longs[] = {INT32_MIN, INT32_MIN + 1, -7, 10, 15, 19, 20, INT32_MAX};
    const int64_t wides[] = {INT64_MIN, INT64_MIN + 1, -1,       0, 1,
                             1LL << 40, INT64_MAX - 1, INT64_MAX};
    const char* alphas[] = {"abc", "abcd", "xyz", "axb", "zz", "a@c", "ab", "b"};
    for (int k = 0; k < 8; ++k) {
        Values v;
        v.alpha = alphas[k];
        v.real = k * 0.5 - 1.0;
        v.date = {int16_t(1 + k), int16_t(1 + k % 12), int16_t(1999 + k % 3)};
        v.longValue = longs[k];
        v.int64 = wides[k];
        v.integer = shorts[k];
        v.text = std::string(size_t(k * 11), char('p' + k % 3)) + "xy";
        for (int s = 0; s < k % 4; ++s)
            v.subs.push_back(std::string(1 + size_t(s), char('a' + (k + s) % 3)));
        out.push_back(v);
    }
    return out;
}

// --- the record tests ---

struct EdgeRow {
    const char* name;
    std::vector<Line> lines;
};

TEST_F(Queries, EdgeCasesAgreeWithTheLeftToRightReading) {
    SaveValues(EdgeValues());
    // Several rows catch a wrong merge of lines. B = 5 OR A > -10 AND A < 15 leaves out the
    // records with A 15 and 19, though B is 5 in both; joining the two A lines into a range behind
    // the OR would let them in. On sub-records, > "b" AND < "b" matches the record with "c" and
    // "aa", where a single range would be empty. The limit rows need care that one past the
    // highest value does not wrap to the lowest.
    const EdgeRow rows[] = {
        {"first OR second AND third", {QLong(1, 0, 10), QLong(1, 2, 20), QShort(4, 1, 0)}},
        {"EXCEPT as the only line after the index part", {QLong(4, 0, 10), QAlpha(6, 7, 3, "ppp")}},
        {"contains", {QAlpha(1, 7, 0, "b")}},
        {"does not contain", {QAlpha(1, 8, 0, "b")}},
        {"a wildcard inside a value is a character", {QAlpha(1, 1, 0, "a@c")}},
        {"begins with", {QAlpha(1, 1, 0, "ab@")}},
        {"ends with", {QAlpha(1, 1, 0, "@c")}},
        {"subtable =", {QSub(1, 0, "a")}},
        {"subtable #", {QSub(2, 0, "a")}},
        {"reordering", {QAlpha(6, 7, 0, "q"), QLong(4, 1, 10)}},
        {"the merge to one range", {QLong(4, 0, 10), QLong(5, 1, 20)}},
        {"A >= 10 AND B = 5 AND A < 20", {QLong(4, 0, 10), QShort(1, 1, 5), QLong(5, 1, 20)}},
        {"a range merged behind an OR line keeps the left-to-right reading",
         {QShort(1, 0, 5), QLong(3, 2, -10), QLong(5, 1, 15)}},
        {"two range lines on sub-records are not one range", {QSub(3, 0, "b"), QSub(5, 1, "b")}},
        {"OR look-ahead", {QLong(1, 0, 10), QAlpha(6, 7, 2, "r")}},
        {"< -32767 finds -32768", {QShort(5, 0, -32767)}},
        {"> 32766 finds 32767", {QShort(3, 0, 32766)}},
        {"> 32767 finds nothing", {QShort(3, 0, 32767)}},
        {"< -32768 finds nothing", {QShort(5, 0, -32768)}},
        {"> 2^31 - 1 finds nothing", {QLong(3, 0, INT32_MAX)}},
        {"< -2^31 finds nothing", {QLong(5, 0, INT32_MIN)}},
        {"<= -2^31 + 1 finds both lowest", {QLong(6, 0, INT32_MIN + 1)}},
        {"> the largest 64-bit integer finds nothing", {QInt64(3, 0, INT64_MAX)}},
        {">= the largest real sentinel", {QReal(4, 0, 1e200)}},
        {"a date the day after the end of a month", {QDate(3, 0, {31, 1, 1999})}},
        {"> 2^31 - 2 finds 2^31 - 1", {QLong(3, 0, INT32_MAX - 1)}},
        {"< -2^31 + 1 finds -2^31", {QLong(5, 0, INT32_MIN + 1)}},
        {"64-bit limits", {QInt64(3, 0, INT64_MAX - 1), QInt64(5, 2, INT64_MIN + 1)}},
        {"reals", {QReal(3, 0, 0.5), QReal(6, 1, 2.0)}},
        {"dates", {QDate(5, 0, {4, 4, 2000}), QDate(2, 1, {1, 1, 1999})}},
        {"comparison 0 matches nothing", {MakeLine(4, 0, 0, FieldType::kLongInteger)}},
        {"contains on a number matches nothing", {QLong(7, 0, 10)}},
        {"a value of 80 characters contained", {QAlpha(6, 7, 0, std::string(80, 'q'))}},
        {"a value of 79 characters contained", {QAlpha(1, 7, 0, std::string(79, 'a'))}},
        {"# on an indexed integer", {QShort(2, 0, 5)}},
    };
    for (const EdgeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Measured before any handle is made for the row and again at its end, so a handle that
        // the query or RunWalk left behind shows up. Named sets are dropped first because they are
        // meant to outlive a query.
        const size_t before = kzplat::ArenaBytesInUse();
        const Records expected = Brute(row.lines);
        EXPECT_EQ(expected, Run(row.lines));
        EXPECT_EQ(expected, RunWalk(row.lines, Walk::kImageOnly));
        EXPECT_EQ(expected, RunWalk(row.lines, Walk::kCursor));
        EXPECT_EQ(expected, RunWalk(row.lines, Walk::kPlain));
        EXPECT_EQ(1, DefaultOKValue());
        DropNamedSets();
        EXPECT_EQ(before, kzplat::ArenaBytesInUse()) << "nothing kept";
    }
}

TEST_F(Queries, ALineWhoseValueTypeDiffersIsConvertedOnceOrMatchesNothing) {
    SaveValues(EdgeValues());
    // A long value on the integer field: converted.
    Line l = MakeLine(8, 1, 0, FieldType::kLongInteger);
    l.line.fValue.fLong = 5;
    EXPECT_EQ(Brute({QShort(1, 0, 5)}), Run({l}));
    EXPECT_EQ(Brute({QShort(1, 0, 5)}), RunWalk({l}, Walk::kImageOnly));
    // One that does not fit matches nothing, through the index and through each scan.
    l.line.fValue.fLong = 70000;
    // 70000 is beyond a 16-bit integer. Cut to 16 bits it would become 4464 and could match a
    // record by chance, so the line has to fail as a whole.
    EXPECT_EQ(Records{}, Run({l}));
    EXPECT_EQ(Records{}, RunWalk({l}, Walk::kImageOnly));
    EXPECT_EQ(Records{}, RunWalk({l}, Walk::kCursor));
    l.line.fComparison = 2;
    // Each stored integer differs from 70000, so a plain reading of # would return all records.
    // The line that cannot be converted still matches nothing.
    EXPECT_EQ(Records{}, Run({l})) << "not even #";
    // A date value on a long field.
    Line d = MakeLine(4, 4, 0, FieldType::kDate);
    d.line.fValue.fDate = {1, 1, 2000};
    EXPECT_EQ(Records{}, Run({d}));
}

// --- the index part ---

struct PartRow {
    const char* name;
    std::vector<Line> lines;
    int16_t count;
    bool all;
    // The fields of the lines afterwards, in order.
    std::vector<int16_t> fields;
};

TEST_F(Queries, IndexPartCountsReordersAndGroups) {
    SaveValues(EdgeValues());
    // An indexed line joined by AND can be taken ahead of a text line, but in "indexed OR text" a
    // record the index rejects may still match the text, so the count is 0. "Contains" adds two
    // wildcards: 78 characters make 80, the length at which QAlpha cuts, and 79 make 81. A pattern
    // that starts with a wildcard gives no starting point in a sorted index.
    const PartRow rows[] = {
        {"indexed alpha AND a text line",
         {QAlpha(1, 1, 0, "abc"), QAlpha(6, 1, 1, "x")},
         1,
         false,
         {1, 6}},
        {"a text line AND an indexed line: exchanged",
         {QAlpha(6, 1, 0, "x"), QLong(1, 1, 10)},
         1,
         false,
         {4, 6}},
        {"indexed OR a text line", {QLong(1, 0, 10), QAlpha(6, 1, 2, "x")}, 0, false, {4, 6}},
        {"A >= 10, B = 5, A < 20: grouped",
         {QLong(4, 0, 10), QShort(1, 1, 5), QLong(5, 1, 20)},
         3,
         true,
         {4, 4, 8}},
        {"contains with 79 characters is not indexable",
         {QAlpha(1, 7, 0, std::string(79, 'a'))},
         0,
         false,
         {1}},
        {"contains with 78 characters is", {QAlpha(1, 7, 0, std::string(78, 'a'))}, 1, true, {1}},
        {"a leading wildcard only", {QAlpha(1, 1, 0, "@bc")}, 0, false, {1}},
        {"subtable # is not indexable", {QSub(2, 0, "a")}, 0, false, {-7}},
        {"comparison 0 is not indexable",
         {MakeLine(4, 0, 0, FieldType::kLongInteger)},
         0,
         false,
         {4}},
    };
    for (const PartRow& row : rows) {
        SCOPED_TRACE(row.name);
        QueryRun run;
        run.fDatabase = &open.db;
        run.fDefinition.fTable = 1;
        run.fDefinition.fDescriptor = table;
        MakeHandles(row.lines, &run.fDefinition.fLines, &run.fDefinition.fPaths);
        run.fDefinition.fCount = int16_t(row.lines.size());
        run.fResult = NewHandleClear(10);
        ASSERT_EQ(noErr, ResizeRecordSetBitmap(open.db, run.fResult, 1));
        RecordSetFillAll(open.db, run.fResult, 1);
        // Called without ConvertQueryLineValues and without a scan, so the row sees the index
        // part's effect alone.
        RunIndexPart(run, false);
        EXPECT_EQ(row.count, run.fIndexPartCount);
        EXPECT_EQ(row.all, run.fAllByIndex != 0);
        // Read from the definition and not from the row, because the index part reorders the lines
        // in place.
        std::vector<int16_t> fields;
        for (int32_t j = 0; j < run.fDefinition.fCount; ++j)
            fields.push_back(QueryLines(run.fDefinition)[j].fField);
        EXPECT_EQ(row.fields, fields);
        DisposeHandle(run.fResult);
        DisposeHandle(run.fDefinition.fLines);
        DisposeHandle(run.fDefinition.fPaths);
    }
}

TEST_F(Queries, FreeSlotsNeverComeBackFromANegation) {
    SaveValues(EdgeValues());
    ASSERT_TRUE(DeleteTableRecord(open.db, 1, 2, true, false));
    ASSERT_TRUE(DeleteTableRecord(open.db, 1, 6, true, false));
    // Deleting from the table does not touch model, so the test removes the same records there to
    // keep Brute's expectation right.
    model.erase(2);
    model.erase(6);
    // Both deleted records held a value other than 5. A # answered as the complement of the
    // records with 5 would include their empty slots unless these are taken out again.
    const std::vector<Line> lines = {QShort(2, 0, 5)};
    EXPECT_EQ(Brute(lines), Run(lines));
    EXPECT_EQ(0u, Run(lines).count(2));
}

TEST_F(Queries, ACyclicFreeChainEndsTheWalkWithDamage) {
    SaveValues(EdgeValues());
    ASSERT_TRUE(DeleteTableRecord(open.db, 1, 3, true, false));
    ASSERT_TRUE(DeleteTableRecord(open.db, 1, 5, true, false));
    // 5 -> 3 -> 5 -> ...
    SetRecordAddress(open.db, 3, 1, -(5 + 1), 0);
    TableDirectoryEntry entry;
    ASSERT_TRUE(GetTableDirectoryEntry(open.db, 1, &entry));
    // A free record's address holds the next free record as -(next + 1), so -6 in record 3 points
    // to 5. The link from 5 to 3 comes from deleting 3 before 5. With 5 as the head, the walk
    // starts inside the ring and meets no end.
    entry.fFreeChainHead = 5;
    ASSERT_TRUE(SetTableDirectoryEntry(open.db, 1, entry));
    QueryRun run;
    run.fDatabase = &open.db;
    run.fDefinition.fTable = 1;
    run.fDefinition.fDescriptor = table;
    MakeHandles({QShort(2, 0, 5)}, &run.fDefinition.fLines, &run.fDefinition.fPaths);
    run.fDefinition.fCount = 1;
    run.fResult = NewHandleClear(10);
    ASSERT_EQ(noErr, ResizeRecordSetBitmap(open.db, run.fResult, 1));
    RecordSetFillAll(open.db, run.fResult, 1);
    RunIndexPart(run, false);
    EXPECT_EQ(kErrDamagedFreeChain, gLastError);
    // The search starts at 3 itself, so it returns 3 exactly when that bit is still set. The
    // expression folds any other answer into -1. Both free records have to be cleared although the
    // chain is damaged.
    EXPECT_EQ(-1, RecordSetNextRecord(open.db, run.fResult, 3, 1) == 3 ? 3 : -1)
        << "record 3 cleared";
    EXPECT_NE(5, RecordSetNextRecord(open.db, run.fResult, 5, 1)) << "record 5 cleared";
    DisposeHandle(run.fResult);
    DisposeHandle(run.fDefinition.fLines);
    DisposeHandle(run.fDefinition.fPaths);
    // The query as a whole ends and finds neither.
    const Records found = Run({QShort(2, 0, 5)});
    EXPECT_EQ(0u, found.count(3));
    EXPECT_EQ(0u, found.count(5));
}

// --- execution ---

TEST_F(Queries, TheMaximumKeepsTheLowestRecordsOfAQueryAllByIndex) {
    std::vector<Values> values;
    for (int k = 0; k < 12; ++k) {
        Values v = SampleValues(uint32_t(k + 1));
        // Eight records get 7 and four get 1, so more records match than the maximum of 5 allows.
        v.integer = k < 8 ? 7 : 1;
        values.push_back(v);
    }
    SaveValues(values);
    DefaultQuerySettings().fMaximum = 5;
    // Two indexed lines joined by AND, 8 matching.
    EXPECT_EQ((Records{0, 1, 2, 3, 4}), Run({QShort(1, 0, 7), QLong(3, 1, 0)}));
    // A scan stops at the fifth match.
    DefaultQuerySettings().fMaximum = 5;
    // The text line has to be read from the records, so this query goes through a scan. Only the
    // number of records found is checked here, not which ones they are.
    EXPECT_EQ(5u, Run({QShort(1, 0, 7), QAlpha(6, 1, 1, "q@", FieldType::kText)}).size());
}

TEST_F(Queries, TheCountDestinationStoresTheNumberAndLeavesTheSelection) {
    SaveValues(EdgeValues());
    Select({1, 2});
    DefaultQuerySettings().fDestination = 3;
    DefaultQuerySettings().fCountToField = 1;
    // The result of Run is ignored: with this destination the answer arrives in fFoundCount, and
    // the selection has to stay as Select left it.
    Run({QLong(3, 0, 0)});
    EXPECT_EQ(int32_t(Brute({QLong(3, 0, 0)}).size()), DefaultQuerySettings().fFoundCount);
    EXPECT_EQ((Records{1, 2}), Selection());
    // And through a scan.
    DefaultQuerySettings().fDestination = 3;
    Run({QAlpha(6, 7, 0, "xy")});
    EXPECT_EQ(int32_t(Brute({QAlpha(6, 7, 0, "xy")}).size()), DefaultQuerySettings().fFoundCount);
}

TEST_F(Queries, WithoutLinesTheEditorIsCancelledAndOKIsZero) {
    SaveValues(EdgeValues());
    Select({4});
    Handle l = nullptr;
    Handle p = nullptr;
    int16_t count = 0;
    // Set to 1 beforehand, so that the 0 expected below has to come from the call.
    DefaultOKValue() = 1;
    RunQuery(open.db, 1, false, &l, &p, &count, false, false);
    EXPECT_EQ(0, DefaultOKValue());
    EXPECT_EQ(1, DefaultInterrupted());
    EXPECT_EQ((Records{4}), Selection());
    EXPECT_EQ(-1, count) << "the editor's fresh line is kept for its next opening";
    // Here, unlike in Run, the lines may stay with the caller, so the test disposes of whatever
    // handles came back before it reuses the variables.
    if (l) DisposeHandle(l);
    if (p) DisposeHandle(p);
    // The query-by-form window, cancelled.
    l = p = nullptr;
    count = 0;
    RunQuery(open.db, 1, true, &l, &p, &count, false, false);
    EXPECT_EQ(0, DefaultOKValue());
    EXPECT_EQ(0, count);
}

TEST_F(Queries, TheStopButtonDeliversWhatWasFoundAndOKIsZero) {
    SaveValues(EdgeValues());
    Progress progress;
    progress.stopAfter = 3;
    // All eight texts contain "xy", so each record the scan tests is a match. Three reported
    // values before the stop therefore mean three records found.
    const Records found = Run({QAlpha(6, 7, 0, "xy")});
    EXPECT_EQ(0, DefaultOKValue());
    EXPECT_EQ(3u, found.size());
    EXPECT_NE(progress.kinds.end(),
              std::find(progress.kinds.begin(), progress.kinds.end(), kProgressKindQuery));
    EXPECT_NE(progress.kinds.end(),
              std::find(progress.kinds.begin(), progress.kinds.end(), kProgressKindQueryScan));
}

TEST_F(Queries, AQueryWithLockMakesTheLockedSet) {
    SaveValues(EdgeValues());
    DefaultQuerySettings().fWithLock = 1;
    const std::vector<Line> lines = {QAlpha(6, 7, 0, "xy")};
    EXPECT_EQ(Brute(lines), Run(lines));
    // The name carries its length in front: "LockedSet" has nine characters. The hex escape ends
    // by itself before the "L", which is not a hexadecimal digit.
    EXPECT_NE(nullptr, FindNamedSet(reinterpret_cast<const uint8_t*>("\x09LockedSet")));
    EXPECT_EQ(0, DefaultQuerySettings().fWithLock) << "cleared at the end";
}

TEST_F(Queries, AFailedBatchReadStillFindsEveryRecord) {
    SaveValues(EdgeValues());
    // After reopening, the records have to come from the file; from the cache they would be served
    // without the read that is to fail.
    FlushAndReopen();
    int32_t size = 0;
    const DataAddress a = GetRecordAddress(open.db, 1, 1, &size);
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, DataAddressOffset(a) + 20, 2);
    const std::vector<Line> lines = {QAlpha(1, 7, 0, "b")};
    const Records got = RunWalk(lines, Walk::kImageOnly);
    // Switched off before anything else uses the file, so the closing steps of the test do not
    // meet the fault.
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(Brute(lines), got);
}

TEST_F(Queries, InATransactionTemporaryRecordsAreFoundByIndexAndByScan) {
    SaveValues(EdgeValues());
    StartTransaction(open.db, true, false);
    for (int k = 0; k < 3; ++k) {
        Values v = SampleValues(uint32_t(500 + k));
        v.integer = 5;
        v.text = "xy";
        SaveNew(v);
        // Makes sure that the new records really are temporary; otherwise the rest of the test
        // would exercise ordinary ones.
        ASSERT_GE(CurrentNumber(), kQueryTemporaryBase);
    }
    UnloadCurrentRecord(open.db, 1);
    const std::vector<Line> byIndex = {QShort(1, 0, 5)};
    const std::vector<Line> byScan = {QAlpha(6, 7, 0, "xy")};
    // Two of the saved records and the three new ones hold 5. The maximum of 3 further down
    // therefore cuts between temporary records, not between saved ones.
    ASSERT_EQ(5u, Brute(byIndex).size());
    // No maximum keeps every temporary record.
    DefaultQuerySettings().fDestination = 3;
    DefaultQuerySettings().fCountToField = 1;
    Run(byIndex);
    EXPECT_EQ(5, DefaultQuerySettings().fFoundCount);
    Run(byScan);
    EXPECT_EQ(int32_t(Brute(byScan).size()), DefaultQuerySettings().fFoundCount);
    // Into the selection, both ways.
    DefaultQuerySettings().fDestination = 0;
    EXPECT_EQ(Brute(byIndex), Run(byIndex));
    EXPECT_EQ(Brute(byScan), Run(byScan));
    // A maximum of 3 keeps the two records and one temporary record.
    DefaultQuerySettings().fMaximum = 3;
    EXPECT_EQ(3u, Run(byIndex).size());
}

// --- the differential runs ---

Line RandomLine(std::mt19937& random, const std::vector<Values>& values, bool first) {
    const uint8_t op = first ? 0 : uint8_t(1 + random() % 3);
    // About one line in ten draws from 0 to 8, which brings in the comparison 0 and "contains" on
    // fields where it matches nothing; the others use the six ordinary comparisons.
    const uint8_t c = uint8_t(random() % 10 == 0 ? random() % 9 : 1 + random() % 6);
    const Values& v = values[random() % values.size()];
    switch (random() % 9) {
    case 0: {
        // The prefix may be empty, and then the wildcards stand alone: "@" is a character and "@@"
        // equals any text.
        std::string s = v.alpha.substr(0, random() % (v.alpha.size() + 1));
        const int place = int(random() % 4);
        if (place == 1) s += "@";
        if (place == 2) s = "@" + s;
        if (place == 3) s = "@" + s + "@";
        return QAlpha(1, random() % 3 == 0 ? uint8_t(7 + random() % 2) : c, op, s);
    }
    case 1:
        // The cast to int comes before the subtraction because the generator is unsigned; without
        // it, 0 - 4 would wrap to a huge number. The result runs from -2.0 to 2.0 in halves, the
        // grid on which the saved reals lie.
        return QReal(c, op, random() % 2 ? v.real : double(int(random() % 9) - 4) / 2);
    case 2:
        return QDate(c, op, v.date);
    case 3:
        return QLong(c, op, random() % 2 ? v.longValue : int32_t(random() % 50) - 10);
    case 4:
        return QInt64(c, op, random() % 2 ? v.int64 : int64_t(random() % 7) - 3);
    case 5: {
        std::string s = v.text.substr(0, random() % 4);
        // Values of 79 and 80 characters lie around the limit where "contains" no longer fits with
        // its two wildcards.
        if (random() % 3 == 0) s = std::string(79 + random() % 2, v.text.empty() ? 'p' : v.text[0]);
        return QAlpha(6, random() % 2 ? uint8_t(7 + random() % 2) : c, op, s, FieldType::kText);
    }
    case 6:
        return QSub(c, op, v.subs.empty() ? "a" : v.subs[0]);
    default:
        return QShort(c, op, random() % 2 ? v.integer : int16_t(int(random() % 11) - 5));
    }
}

TEST_F(Queries, RandomLinesGiveWhatTheirLeftToRightReadingGives) {
    std::vector<Values> values = EdgeValues();
    std::mt19937 random(5110);
    for (int k = 0; k < 60; ++k) {
        Values v = SampleValues(uint32_t(100 + k));
        // Only eleven different integers, -5 to 5, among sixty records, so that a key has many
        // records and the lines overlap.
        v.integer = int16_t(int(random() % 11) - 5);
        v.real = double(int(random() % 9) - 4) / 2;
        v.text = std::string(random() % 90, char('p' + random() % 3));
        values.push_back(v);
    }
    SaveValues(values);
    for (int round = 0; round < 150; ++round) {
        const int32_t count = int32_t(1 + random() % 6);
        std::vector<Line> lines;
        for (int32_t j = 0; j < count; ++j)
            lines.push_back(RandomLine(random, values, j == 0));
        SCOPED_TRACE("round " + std::to_string(round));
        // Computed once per round and compared with each way of running the lines, so the first
        // assertion that fails names the path that differs.
        const Records expected = Brute(lines);
        ASSERT_EQ(expected, Run(lines));
        ASSERT_EQ(expected, RunWalk(lines, Walk::kImageOnly));
        ASSERT_EQ(expected, RunWalk(lines, Walk::kCursor));
        ASSERT_EQ(expected, RunWalk(lines, Walk::kPlain));
        // In a selection.
        Records start;
        // About half of the records, drawn anew in each round, form the start set.
        for (const auto& [n, v] : model)
            if (random() % 2) start.insert(n);
        const Records inStart = Brute(lines, &start);
        ASSERT_EQ(inStart, RunWalk(lines, Walk::kIndexAndImage, &start));
        Select(start);
        // Set again in each round: the first Run of the next round expects matches from all
        // records, so the setting must not outlast the query.
        DefaultQuerySettings().fInSelection = 1;
        ASSERT_EQ(inStart, Run(lines));
    }
}

TEST_F(Queries, ALineWhoseIndexCannotBeTakenIsLeftToTheScan) {
    SaveValues(EdgeValues());
    const int16_t index = FieldIndexNumber(table, 8);
    // Points the field at an index number the table cannot serve. The line then has to stay for
    // the scan; dropping it without testing would return all records.
    SetFieldIndexNumber(table, 8, 99);
    const std::vector<Line> lines = {QShort(1, 0, 5)};
    EXPECT_EQ(Brute(lines), Run(lines)) << "not every record";
    SetFieldIndexNumber(table, 8, index);
}

TEST_F(Queries, RandomLinesInATransactionFindItsTemporaryRecordsToo) {
    std::vector<Values> values = EdgeValues();
    std::mt19937 random(5112);
    for (int k = 0; k < 20; ++k) {
        Values v = SampleValues(uint32_t(300 + k));
        v.integer = int16_t(int(random() % 11) - 5);
        values.push_back(v);
    }
    SaveValues(values);
    StartTransaction(open.db, true, false);
    for (int k = 0; k < 6; ++k) {
        Values v = SampleValues(uint32_t(700 + k));
        v.integer = int16_t(int(random() % 11) - 5);
        v.text = std::string(random() % 5, 'q');
        SaveNew(v);
        // Also added to the pool that RandomLine draws from, so that lines ask for values held by
        // temporary records.
        values.push_back(v);
    }
    UnloadCurrentRecord(open.db, 1);
    for (int round = 0; round < 60; ++round) {
        const int32_t count = int32_t(1 + random() % 4);
        std::vector<Line> lines;
        for (int32_t j = 0; j < count; ++j)
            lines.push_back(RandomLine(random, values, j == 0));
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(Brute(lines), Run(lines));
    }
}

// The progress window of a scan that runs a step once, at the scan's first record: what
// another process may do while the scan yields.
class ProgressWithStep final : public IStorageProgressServices {
public:
    explicit ProgressWithStep(std::function<void()> step) : fStep(std::move(step)) {
        SetStorageProgressServices(this);
    }
    ~ProgressWithStep() { SetStorageProgressServices(nullptr); }
    void ProgressSetValue(int32_t, int32_t, bool) override {
        // The function is taken out of fStep before it runs, so progress reported while the step
        // itself works does not start it a second time.
        if (fStep) std::exchange(fStep, nullptr)();
    }

private:
    std::function<void()> fStep;
};

TEST_F(Queries, ARecordChangedWhileTheImageScanRunsIsTestedAsItIsThen) {
    SaveValues(EdgeValues());
    FlushAndReopen();
    // The records' blocks in the order of their places: the scan visits the last ones after
    // the step, from the places it planned before it.
    std::vector<std::pair<DataAddress, int32_t>> placed;
    for (const auto& [n, v] : model) {
        int32_t size = 0;
        placed.emplace_back(GetRecordAddress(open.db, n, 1, &size), n);
    }
    // The test relies on the scan following the records' places, so sorting by address tells which
    // records come last. The step changes the last two, which are still ahead of the scan when its
    // first record is reported.
    std::sort(placed.begin(), placed.end());
    ASSERT_GE(placed.size(), 4u);
    const int32_t deleted = placed.back().second;
    const int32_t changed = placed[placed.size() - 2].second;
    const std::vector<Line> lines = {QLong(eQC_IsGreater, 0, -50)};
    // Both records have to match beforehand; otherwise their absence from the result would prove
    // nothing.
    ASSERT_TRUE(Brute(lines).count(deleted) && Brute(lines).count(changed));
    Records got;
    {
        ProgressWithStep step([&] {
            ASSERT_TRUE(DeleteTableRecord(open.db, 1, deleted, false, false));
            model.erase(deleted);
            // A value the line does not match (and the unique index takes): the record's new
            // image is then in the cache.
            Load(changed);
            // -100 is not above -50, so the record stops matching, while its old image still holds
            // a value that does.
            SetLong(4, -100);
            Save();
            model[changed].longValue = -100;
            UnloadCurrentRecord(open.db, 1);
        });
        got = RunWalk(lines, Walk::kImageOnly);
    }
    // Brute has to run after the walk, since the step changes model together with the table.
    EXPECT_EQ(Brute(lines), got);
    EXPECT_EQ(0u, got.count(deleted)) << "a deleted record is not read from its old place";
    EXPECT_EQ(0u, got.count(changed)) << "a saved record is tested on its new image";
}

TEST_F(Queries, TheScansGiveTheRecordLoadMaskBackAsTheyFoundIt) {
    SaveValues(EdgeValues());
    uint8_t* mask = StorageProcessServices().RecordLoadTables();
    ASSERT_NE(nullptr, mask);
    std::vector<uint8_t> before(32);
    // Gives the bytes 0x40 to 0x5F, no two alike and none of them 0x00 or 0xFF, so setting,
    // clearing or moving whole bytes of the mask shows.
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = uint8_t(0x5A ^ i);
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool stop;
        bool withLock;
    };
    // The restoring has to work on each way out of a scan: at its normal end, after a stop and
    // with locking. The second row uses # on a subtable, which no index answers.
    const Case cases[] = {
        {"image scan", {QAlpha(6, eQC_Contains, 0, "p")}, false, false},
        {"cursor scan", {QSub(eQC_IsDifferent, 0, "a")}, false, false},
        {"stopped scan", {QAlpha(6, eQC_Contains, 0, "xy")}, true, false},
        {"scan with lock", {QAlpha(6, eQC_Contains, 0, "xy")}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memcpy(mask, before.data(), before.size());
        bool widened = false;
        DefaultQuerySettings().fWithLock = c.withLock ? 1 : 0;
        {
            ProgressWithStep step([&] {
                // Looked at from inside the scan, as the mask is expected to have its old contents
                // again by the time Run returns.
                widened = std::memcmp(mask, before.data(), before.size()) != 0;
                if (c.stop) DefaultInterrupted() = 1;
            });
            Run(c.lines);
        }
        EXPECT_TRUE(widened) << "the scan reads the other tables' records while it runs";
        EXPECT_EQ(before, std::vector<uint8_t>(mask, mask + before.size()));
        DropNamedSets();
    }
    // The pattern is only the test's own; the mask belongs to the process, so the default is put
    // back for the tests that follow.
    ResetDefaultRecordLoadTables();
}

} // namespace
} // namespace kzaccesstest
