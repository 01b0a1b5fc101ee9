// The compiled variable table over a synthetic compiled layout: a fake compiled-code callback, a
// table at the start of the interprocess area, and a process block. Names are found whatever
// their case and diacritics, in sorted order (a name that begins another first); offsets of the
// encoded names stay inside their areas and an absolute address is never followed; stores count
// changes, refuse unlike kinds and leave an undefined array remembering its type.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "language/CompiledMode.h"
#include "language/CompiledVariables.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/ProcessYields.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// Log of the request codes the fake received, in order. CompiledVariableTableTest::SetUp clears
// it, so a test there can assert both which requests were made and that none were.
std::vector<int16_t> gRequests;

// The compiled code: answers request 14 with a 32-bit word.
void FakeCompiledCode(void*) {
    // Each request is logged before it is looked at, so an unexpected one shows up in gRequests
    // too. For requests other than the string array one, gCompiledCodeData is left untouched.
    gRequests.push_back(gCompiledCodeRequest);
    if (gCompiledCodeRequest == kCompiledRequestUndefinedStringArray)
        *static_cast<int32_t*>(gCompiledCodeData) = 0x12345678;
}

using kztest::LongCell;
using kztest::RealCell;

ValueCell Undefined() {
    ValueCell c{};
    c.fType = K::kUndefined;
    return c;
}

// Storage offsets of the synthetic layout.
constexpr int32_t kAB = 16;
// Cells start 32 bytes apart: 12 bytes of cell, then slack that also holds the header of the next
// cell, which lies directly before it. A new offset must leave room for both.
constexpr int32_t kABC = 48;
constexpr int32_t kLongArray = 80;
constexpr int32_t kStringArray = 112;
constexpr int32_t kSummer = 144;
constexpr int32_t kRaw = 176;
constexpr int32_t kProcessBlockSize = 256;
// The table itself occupies the start of this area, so the variable must lie far enough in that
// clearing its header in Put does not overwrite the table.
constexpr int32_t kInterprocessVariable = 64;
constexpr int32_t kInterprocessSize = 128;

class CompiledVariableTableTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        gRequests.clear();
        fProcess = static_cast<uint8_t*>(static_cast<void*>(NewPtrClear(kProcessBlockSize)));
        fInterprocess = static_cast<uint8_t*>(static_cast<void*>(NewPtrClear(kInterprocessSize)));
        // Sorted as the table requires: a name that begins another comes first.
        fProcessEntries = Entries({{"AB", kAB},
                                   {"ABC", kABC},
                                   {"ARR", kLongArray},
                                   {"BAD", 100000},
                                   {"ETE", kSummer},
                                   {"RAW", kRaw},
                                   {"STR", kStringArray}});
        fInterprocessEntries = Entries({{"IV", kInterprocessVariable}});
        CompiledVariableTable table{};
        // Must agree with the number of entries listed above. RAW and STR are the last two, so a
        // smaller count would hide them from the lookup.
        table.processCount = 7;
        table.processEntries = fProcessEntries;
        table.interprocessCount = 1;
        table.interprocessEntries = fInterprocessEntries;
        // Only the table goes into the area. The fixture keeps both entry handles and disposes
        // them itself in TearDown.
        std::memcpy(fInterprocess, &table, sizeof table);
        Put(fProcess + kAB, LongCell(5), true);
        Put(fProcess + kABC, RealCell(1.5), true);
        ValueCell array{};
        array.fType = K::kArrayLongint;
        Put(fProcess + kLongArray, array, true);
        array.fType = K::kArrayString;
        Put(fProcess + kStringArray, array, true);
        Put(fProcess + kSummer, LongCell(7), true);
        ValueCell raw = LongCell(9);
        // This flag in the cell tells the table code that no marker or counter precedes it. Put is
        // therefore called without a header and leaves the bytes before the cell as NewPtrClear
        // made them.
        raw.fFiller = kCompiledNoHeaderFlag;
        Put(fProcess + kRaw, raw, false);
        Put(fInterprocess + kInterprocessVariable, LongCell(11), true);
        // Having a callback is what turns compiled mode on: without one, a lookup finds nothing
        // even with the table and blocks in place.
        gCompiledCodeCallback = FakeCompiledCode;
        gCompiledVariableBlock = fProcess;
        gCompiledVariableBlockSize = kProcessBlockSize;
        gCompiledInterprocessBlock = fInterprocess;
        gCompiledInterprocessBlockSize = kInterprocessSize;
    }
    void TearDown() override {
        ResetCompiledMode();
        // Cleared before the blocks are disposed, so the global does not keep the address of freed
        // memory.
        gCompiledVariableBlock = nullptr;
        DisposeHandle(fProcessEntries);
        DisposeHandle(fInterprocessEntries);
        DisposePtr(reinterpret_cast<Ptr>(fProcess));
        DisposePtr(reinterpret_cast<Ptr>(fInterprocess));
        LanguageTest::TearDown();
    }

    struct Named {
        const char* name;
        int32_t offset;
    };
    // Builds the entries in the order given and does not sort them, so the caller must pass sorted
    // names. The caller also owns the returned handle. The pointer taken from the handle stays
    // good through the loop because nothing in it allocates Mac memory.
    static Handle Entries(const std::vector<Named>& named) {
        Handle h = NewHandleClear(static_cast<Size>(named.size() * sizeof(CompiledVariableEntry)));
        auto* e = reinterpret_cast<CompiledVariableEntry*>(*h);
        for (const Named& n : named) {
            // Names are stored as Pascal strings: "ABC" becomes the bytes 3, 'A', 'B', 'C', and
            // the rest of the field stays zero from NewHandleClear.
            e->name[0] = static_cast<uint8_t>(std::strlen(n.name));
            std::memcpy(e->name + 1, n.name, e->name[0]);
            e->offset = n.offset;
            ++e;
        }
        return h;
    }
    // A cell at `at`, with a header of counter 0 and the marker clear when `header`.
    static void Put(uint8_t* at, const ValueCell& cell, bool header) {
        // The header ends where the cell begins, so `at` must lie at least kCompiledHeaderSize
        // bytes into its block.
        if (header) std::memset(at - kCompiledHeaderSize, 0, kCompiledHeaderSize);
        std::memcpy(at, &cell, 12);
    }
    // The counter is the 32-bit number 2 bytes into the header. The result means nothing for a
    // cell stored without a header, such as RAW.
    static int32_t Counter(const uint8_t* cell) {
        return static_cast<int32_t>(LoadU32Native(cell - kCompiledHeaderSize + 2));
    }
    // A 5-character encoded name: the code and the 32-bit number.
    static PStr Encoded(uint8_t code, uint32_t number) {
        // The placeholder text only sets the length byte to 5. Encoded(7, 48) then holds 5, 7 and
        // the four bytes of 48 in native order.
        PStr name("12345");
        name.buf[1] = code;
        Store32Native(name.buf + 2, number);
        return name;
    }
    ValueCell Get(const PStr& name, uint8_t* mark = nullptr, int32_t* stamp = nullptr) {
        // Starts as a longint of -1, so a test that reads back another kind or value knows the
        // lookup wrote it. Whether the name was found is left in fFound, which the next call
        // overwrites.
        ValueCell out = LongCell(-1);
        fFound = CompiledVariables().GetCompiledVariable(1, name, fProcess, &out, mark, stamp);
        return out;
    }

    uint8_t* fProcess = nullptr;
    uint8_t* fInterprocess = nullptr;
    Handle fProcessEntries = nullptr;
    Handle fInterprocessEntries = nullptr;
    bool fFound = false;
};

struct NameOrderRow {
    const char* name;
    const char* entry;
    // The sign is the reverse of strcmp: 1 when the name sorts before the entry, -1 when it sorts
    // after. "AA" against "AB" gives 1.
    int32_t expected;
};

// The last row catches signed comparison: 0xC9 is 201 unsigned and sorts after 'A' (65), but as a
// signed char it would be -55 and sort before it.
const NameOrderRow kNameOrderRows[] = {
    {"AB", "AB", 0},   {"AB", "ABC", 1}, {"ABC", "AB", -1}, {"ABD", "ABC", -1},
    {"ABD", "AB", -1}, {"AA", "AB", 1},  {"", "AB", 1},     {"\xC9", "A", -1},
};

TEST(CompiledNameOrder, ComparesBytesUnsignedWithTheShorterFirst) {
    for (const NameOrderRow& row : kNameOrderRows) {
        CompiledVariableEntry entry{};
        entry.name[0] = static_cast<uint8_t>(std::strlen(row.entry));
        std::memcpy(entry.name + 1, row.entry, entry.name[0]);
        EXPECT_EQ(row.expected, CompareCompiledName(PStr(row.name), entry))
            << row.name << " against " << row.entry;
    }
}

struct FindRow {
    const char* what;
    int16_t scope;
    PStr name;
    // When false, a null block is passed although gCompiledVariableBlock still points at fProcess,
    // so the row shows that the argument decides and not the global.
    bool withBlock;
    int32_t processOffset;      // -1: not in the process block
    int32_t interprocessOffset; // -1: not in the interprocess area
};

// For encoded names the first byte picks the area, not the scope: code 1 reaches the interprocess
// area even from scope 1. Offset 256 in a block of 256 is already outside, and 0x7FFFFFFF would
// overflow a signed 32-bit sum if a size were added to it. The short name has a code but only two
// of the four number bytes.
TEST_F(CompiledVariableTableTest, FindsNamesAndOffsetsInsideTheirAreas) {
    // The rows are built inside the test because one of them needs the address of fProcess, which
    // exists only after SetUp.
    const FindRow rows[] = {
        {"plain name in any case", 1, PStr("ab"), true, kAB, -1},
        {"diacritics stripped", 1, PStr("\x8Et\x8E"), true, kSummer, -1},
        {"name after both prefixes", 1, PStr("ABD"), true, -1, -1},
        {"process name without a block", 1, PStr("AB"), false, -1, -1},
        {"interprocess name", 2, PStr("iv"), true, -1, kInterprocessVariable},
        {"interprocess name in the process scope", 1, PStr("IV"), true, -1, -1},
        {"other scope", 3, PStr("AB"), true, -1, -1},
        {"entry offset outside the block", 1, PStr("BAD"), true, -1, -1},
        {"process offset", 1, Encoded(7, kABC), true, kABC, -1},
        {"process offset at the block's end", 1, Encoded(7, kProcessBlockSize), true, -1, -1},
        {"process offset without a block", 1, Encoded(7, kAB), false, -1, -1},
        {"interprocess offset", 1, Encoded(1, kInterprocessVariable), true, -1,
         kInterprocessVariable},
        {"interprocess offset far out", 2, Encoded(1, 0x7FFFFFFF), true, -1, -1},
        {"absolute address is never followed", 1, Encoded(3, ToRef32(fProcess + kAB)), true, -1,
         -1},
        {"short encoded name", 1,
         PStr("\x07"
              "ab"),
         true, -1, -1},
    };
    for (const FindRow& row : rows) {
        const CompiledStorage s =
            FindCompiledVariable(row.scope, row.name, row.withBlock ? fProcess : nullptr);
        // Stays null when both offsets are -1, which is how a row says that nothing may be found.
        const uint8_t* expected = nullptr;
        if (row.processOffset >= 0) expected = fProcess + row.processOffset;
        if (row.interprocessOffset >= 0) expected = fInterprocess + row.interprocessOffset;
        EXPECT_EQ(expected, s.cell) << row.what;
    }
    gCompiledCodeCallback = nullptr;
    EXPECT_EQ(nullptr, FindCompiledVariable(1, PStr("AB"), fProcess).cell) << "interpreted";
}

TEST_F(CompiledVariableTableTest, CountPastTheEntriesHandleIsHeldToIt) {
    auto* table = reinterpret_cast<CompiledVariableTable*>(fInterprocess);
    // The handle holds 7 entries. RAW must still be found, and ZZZ, which sorts after them all,
    // would lead a search trusting the count far beyond the handle's end.
    table->processCount = 100000;
    EXPECT_EQ(fProcess + kRaw, FindCompiledVariable(1, PStr("RAW"), fProcess).cell);
    EXPECT_EQ(nullptr, FindCompiledVariable(1, PStr("ZZZ"), fProcess).cell);
}

TEST_F(CompiledVariableTableTest, EveryStoreCountsWithoutAGivenCounter) {
    uint8_t mark = 9;
    int32_t stamp = -1;
    for (int32_t i = 1; i <= 3; ++i) {
        // AB already holds 5, so each pass stores an equal value and the counter still goes 1, 2,
        // 3.
        const ValueCell five = LongCell(5);
        EXPECT_TRUE(
            CompiledVariables().SetCompiledVariable(1, PStr("AB"), fProcess, &five, {}, {}));
        EXPECT_EQ(i, Counter(fProcess + kAB));
    }
    const ValueCell out = Get(PStr("ab"), &mark, &stamp);
    EXPECT_TRUE(fFound);
    EXPECT_EQ(K::kLongint, out.fType);
    EXPECT_EQ(5, int32_t{out.uValue.fLongint});
    EXPECT_EQ(0, mark);
    EXPECT_EQ(3, stamp);
    // A converting store of the same value counts only when asked to.
    bool stored = false;
    const ValueCell five = LongCell(5);
    EXPECT_TRUE(CompiledVariables().SetCompiledVariableConverted(1, PStr("AB"), fProcess, &five,
                                                                 false, false, {}, {}, &stored));
    // Here `stored` reports true although the equal value left the counter at 3, so it does not
    // mean that something changed.
    EXPECT_TRUE(stored);
    EXPECT_EQ(3, Counter(fProcess + kAB));
    const ValueCell six = LongCell(6);
    EXPECT_TRUE(CompiledVariables().SetCompiledVariableConverted(1, PStr("AB"), fProcess, &six,
                                                                 false, false, {}, {}, &stored));
    EXPECT_EQ(4, Counter(fProcess + kAB));
    // A given counter is taken as it is; a marker that changes counts as a change.
    StoreCompiledValue(FindCompiledVariable(1, PStr("AB"), fProcess), nullptr, false, {}, 40);
    EXPECT_EQ(40, Counter(fProcess + kAB));
    // No value is passed, so just the marker is at stake. The first call sets a clear marker and
    // moves the counter from 40 to 41; the second finds it set already and leaves 41.
    StoreCompiledValue(FindCompiledVariable(1, PStr("AB"), fProcess), nullptr, false, true, {});
    StoreCompiledValue(FindCompiledVariable(1, PStr("AB"), fProcess), nullptr, false, true, {});
    EXPECT_EQ(41, Counter(fProcess + kAB));
    Get(PStr("AB"), &mark, &stamp);
    EXPECT_EQ(1, mark);
    EXPECT_EQ(41, stamp);
}

TEST_F(CompiledVariableTableTest, LongIntoARealIsStoredOnlyConverted) {
    const ValueCell three = LongCell(3);
    // The result is true although the longint is refused and the real stays 1.5: it tells that the
    // variable was found, not that the value went in.
    EXPECT_TRUE(CompiledVariables().SetCompiledVariable(1, PStr("ABC"), fProcess, &three, {}, {}));
    ValueCell out = Get(PStr("ABC"));
    EXPECT_EQ(K::kReal, out.fType);
    EXPECT_EQ(1.5, double{out.uValue.fReal});
    bool stored = false;
    EXPECT_TRUE(CompiledVariables().SetCompiledVariableConverted(1, PStr("ABC"), fProcess, &three,
                                                                 false, true, {}, {}, &stored));
    EXPECT_TRUE(stored);
    out = Get(PStr("ABC"));
    EXPECT_EQ(K::kReal, out.fType);
    EXPECT_EQ(3.0, double{out.uValue.fReal});
}

TEST_F(CompiledVariableTableTest, ArrayLeftUndefinedRemembersItsType) {
    const ValueCell undefined = Undefined();
    EXPECT_TRUE(
        CompiledVariables().SetCompiledVariable(1, PStr("ARR"), fProcess, &undefined, {}, {}));
    // Byte 0 of the cell is its kind and byte 2 keeps the former array kind.
    EXPECT_EQ(uint8_t(K::kUndefined), fProcess[kLongArray]);
    EXPECT_EQ(uint8_t(K::kArrayLongint), fProcess[kLongArray + 2]);
    EXPECT_TRUE(gRequests.empty());
    // An array of strings also keeps the low word the compiled code answers.
    EXPECT_TRUE(
        CompiledVariables().SetCompiledVariable(1, PStr("STR"), fProcess, &undefined, {}, {}));
    EXPECT_EQ(uint8_t(K::kUndefined), fProcess[kStringArray]);
    EXPECT_EQ(uint8_t(K::kArrayString), fProcess[kStringArray + 2]);
    // The answer 0x12345678 is cut to its low word, 0x5678, kept in bytes 3 and 4 of the cell,
    // right after the remembered kind.
    EXPECT_EQ(0x5678, LoadU16Native(fProcess + kStringArray + 3));
    EXPECT_EQ(std::vector<int16_t>{kCompiledRequestUndefinedStringArray}, gRequests);
    // A variable that is no array keeps its value.
    EXPECT_TRUE(
        CompiledVariables().SetCompiledVariable(1, PStr("AB"), fProcess, &undefined, {}, {}));
    EXPECT_EQ(5, int32_t{Get(PStr("AB")).uValue.fLongint});
}

TEST_F(CompiledVariableTableTest, CellWithoutHeaderHasNoMarkerNorCounter) {
    uint8_t before[kCompiledHeaderSize];
    // The bytes where a header would be are saved first. A marker or the counter 3 written there
    // by mistake would change them and fail the comparison at the end.
    std::memcpy(before, fProcess + kRaw - kCompiledHeaderSize, sizeof before);
    uint8_t mark = 9;
    int32_t stamp = 9;
    const ValueCell twelve = LongCell(12);
    EXPECT_TRUE(
        CompiledVariables().SetCompiledVariable(1, PStr("RAW"), fProcess, &twelve, true, 3));
    const ValueCell out = Get(PStr("RAW"), &mark, &stamp);
    EXPECT_EQ(12, int32_t{out.uValue.fLongint});
    // Both were 9 before the read, so the zeros are written by the lookup: a found cell without a
    // header reports marker 0 and counter 0.
    EXPECT_EQ(0, mark);
    EXPECT_EQ(0, stamp);
    EXPECT_EQ(0, std::memcmp(before, fProcess + kRaw - kCompiledHeaderSize, sizeof before));
}

TEST_F(CompiledVariableTableTest, NotFoundGivesAnUndefinedCellAndKeepsTheCounter) {
    uint8_t mark = 9;
    int32_t stamp = 77;
    const ValueCell out = Get(PStr("NONE"), &mark, &stamp);
    EXPECT_FALSE(fFound);
    EXPECT_EQ(K::kUndefined, out.fType);
    EXPECT_EQ(uint8_t(K::kUndefined), out.uValue.fBytes[0]);
    EXPECT_EQ(0, mark);
    // Unlike the marker, the counter is not touched when the name is missing, so a caller must set
    // it beforehand if it reads it afterwards.
    EXPECT_EQ(77, stamp);
    bool stored = true;
    const ValueCell one = LongCell(1);
    EXPECT_FALSE(CompiledVariables().SetCompiledVariableConverted(1, PStr("NONE"), fProcess, &one,
                                                                  false, true, {}, {}, &stored));
    EXPECT_FALSE(stored);
}

TEST_F(CompiledVariableTableTest, StopRequestNeedsAProcessInUse) {
    // This byte falls inside the cell of AB, which covers bytes 16 to 27, so the test overwrites
    // part of that value and must not read AB afterwards.
    fProcess[kCompiledStopRequestAt] = 0;
    for (int16_t n : {int16_t{0}, int16_t{-1}, int16_t{30000}})
        RequestCompiledProcessStop(n);
    EXPECT_EQ(0, fProcess[kCompiledStopRequestAt]);
}

// A process whose compiled-variable block is its own is asked to stop through byte 20 of that
// block, while compiled; interpreted, or for a process number without a record in use, nothing.
class CompiledStopTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
    }
    void TearDown() override {
        // Scripted processes end before the base fixture goes down, and the language globals stay
        // registered until after it, the reverse of neither being needed earlier.
        kztest::EndAllScriptedProcesses();
        ResetCompiledMode();
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
};

TEST_F(CompiledStopTest, StopRequestReachesTheProcessesBlock) {
    uint8_t block[64] = {};
    bool stop = false;
    int turns = 0;
    // The body captures the locals by reference, so the process must finish before this test
    // returns. Returning true has the body called again, and returning false ends it.
    const int16_t n = kztest::StartScriptedProcess("compiled", [&] {
        // Set from within the process, so that the block belongs to it. The test then names the
        // process only by number, and the request has to find the block from that.
        gCompiledVariableBlock = block;
        gCompiledVariableBlockSize = sizeof block;
        ++turns;
        if (stop) return false;
        YieldNow();
        return true;
    });
    ASSERT_GT(n, 0);
    // A second turn means that the process has given up control at least once after setting its
    // block.
    kztest::RunPassesUntil([&] { return turns >= 2; });
    RequestCompiledProcessStop(n);
    EXPECT_EQ(0, block[kCompiledStopRequestAt]) << "interpreted";
    gCompiledCodeCallback = FakeCompiledCode;
    gCompiledVariableBlockSize = sizeof block;
    // One past the last process record, so no process can have this number, and the block must
    // stay untouched even though compiled mode is now on.
    RequestCompiledProcessStop(static_cast<int16_t>(gProcessRecordCount + 1));
    EXPECT_EQ(0, block[kCompiledStopRequestAt]);
    RequestCompiledProcessStop(n);
    EXPECT_EQ(1, block[kCompiledStopRequestAt]);
    // The third turn sees the flag and returns false, which lets the process end while the locals
    // it refers to still exist.
    stop = true;
    kztest::RunPassesUntil([&] { return turns >= 3; });
}

} // namespace
