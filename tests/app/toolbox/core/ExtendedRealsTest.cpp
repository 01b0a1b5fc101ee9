/*
 * Exercises the conversions between 10-byte extended reals and 8-byte doubles in three containers:
 * plain handles of elements, arrays of cells that refer to element handles, and query lines that
 * hold a value in place. Small builders lay out the raw bytes, a conversion runs, and the readers
 * take the result apart again. Much of the checking is about ownership: which handles a conversion
 * makes, reuses, disposes of or leaves to the caller. The shortage tests cap the memory budget
 * just above what is in use, and lift the cap before they clean up.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <vector>

#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/Ref32.h"

namespace {

// 1.0, −2.5 and 0.5 in the 10-byte form.
const uint8_t kOne[10] = {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kMinus2p5[10] = {0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kHalf[10] = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};

// Packs the elements back to back. The block starts cleared, so the extra bytes after the last
// element are zero: two elements and an extra of 3 give 23 bytes.
Handle X80Handle(const std::vector<const uint8_t*>& elements, int32_t extra = 0) {
    Handle h = NewHandleClear(static_cast<Size>(elements.size()) * kX80Size + extra);
    for (size_t i = 0; i < elements.size(); ++i)
        std::memcpy(*h + i * kX80Size, elements[i], kX80Size);
    return h;
}

// The block needs no clearing because the copy fills all of it.
Handle DoubleHandle(const std::vector<double>& values) {
    Handle h = NewHandle(static_cast<Size>(values.size()) * kDoubleSize);
    std::memcpy(*h, values.data(), values.size() * kDoubleSize);
    return h;
}

// The division drops a trailing partial element, so a comparison through this helper does not
// notice up to seven stray bytes at the end.
std::vector<double> Doubles(Handle h) {
    std::vector<double> v(static_cast<size_t>(GetHandleSize(h)) / kDoubleSize);
    std::memcpy(v.data(), *h, v.size() * kDoubleSize);
    return v;
}

// Real-array cells, written field by field.
void SetCell(Handle cells, int32_t i, uint8_t type, int32_t count, Handle elements,
             uint16_t trailer) {
    // The pointer goes straight into the relocatable block, so it is good only until something
    // moves or resizes the cells.
    char* p = *cells + i * kRealArrayCellSize;
    p[kCellTypeOffset] = static_cast<char>(type);
    p[kCellFlagOffset] = 0;
    // The count is the index of the last element, not the number of elements: two elements are
    // written as 1, one as 0 and none as -1.
    std::memcpy(p + kCellCountOffset, &count, 4);
    // A cell has four bytes for its element handle, so the handle is stored as a 32-bit reference
    // and CellElements turns it back.
    const uint32_t ref = ToRef32(elements);
    std::memcpy(p + kCellElementsOffset, &ref, 4);
    std::memcpy(p + kCellTrailerOffset, &trailer, 2);
}

Handle CellElements(Handle cells, int32_t i) {
    uint32_t ref;
    std::memcpy(&ref, *cells + i * kRealArrayCellSize + kCellElementsOffset, 4);
    return static_cast<Handle>(FromRef32(ref));
}

int32_t CellCount(Handle cells, int32_t i) {
    int32_t count;
    std::memcpy(&count, *cells + i * kRealArrayCellSize + kCellCountOffset, 4);
    return count;
}

// The conversion puts a new handle in the variable and does not dispose of the old one. The 23
// source bytes yield two doubles, and the way back yields 20 bytes. The test therefore ends up
// owning three handles.
TEST(ExtendedHandles, X80HandleToDoubleMakesANewHandle) {
    Handle source = X80Handle({kOne, kMinus2p5}, 3); // a trailing partial element is ignored
    Handle variable = source;
    ASSERT_EQ(ConvertX80HandleToDouble(&variable), noErr);
    ASSERT_NE(variable, source);
    EXPECT_EQ(Doubles(variable), (std::vector<double>{1.0, -2.5}));
    EXPECT_TRUE(kzplat::IsLiveHandle(source)); // still the caller's

    // A second variable keeps the handle of doubles reachable, since the conversion overwrites the
    // variable it is given.
    Handle back = variable;
    ASSERT_EQ(ConvertDoubleHandleToX80(&back), noErr);
    ASSERT_EQ(GetHandleSize(back), 20);
    EXPECT_EQ(std::memcmp(*back, kOne, 10), 0);
    EXPECT_EQ(std::memcmp(*back + 10, kMinus2p5, 10), 0);

    // A nil handle counts as nothing to convert: it stays nil and is no error.
    Handle none = nullptr;
    EXPECT_EQ(ConvertDoubleHandleToX80(&none), noErr);
    EXPECT_EQ(none, nullptr);
    DisposeHandle(source);
    DisposeHandle(variable);
    DisposeHandle(back);
}

// The 20000 elements need 160000 bytes as doubles, far beyond the 64 spare bytes. Both forms must
// report the shortage and leave their target as it was: the variable keeps the source handle, and
// the destination keeps its size of 0.
TEST(ExtendedHandles, ShortageAnswersTheMemoryErrorAndKeepsTheVariable) {
    Handle source = NewHandleClear(10 * 20000);
    // The budget is set after the source exists and relative to current use, so it is the
    // conversion's allocation that fails and not the setup.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 64);
    Handle variable = source;
    EXPECT_EQ(ConvertX80HandleToDouble(&variable), memFullErr);
    EXPECT_EQ(variable, source);
    Handle small = NewHandle(0);
    EXPECT_EQ(ConvertX80HandleIntoDoubles(source, small), memFullErr);
    EXPECT_EQ(GetHandleSize(small), 0);
    // The budget is global to the test binary, so it has to be lifted here or later tests would
    // run short.
    kzplat::SetMemoryBudget(0);
    DisposeHandle(source);
    DisposeHandle(small);
}

// Three elements shrink the destination from 40 to 24 bytes. The handle itself stays the same, so
// its lock must survive the resize.
TEST(ExtendedHandles, IntoDoublesResizesAndRefusesBadHandles) {
    Handle source = X80Handle({kOne, kHalf, kMinus2p5});
    Handle destination = NewHandle(40);
    HLock(destination);
    ASSERT_EQ(ConvertX80HandleIntoDoubles(source, destination), noErr);
    EXPECT_EQ(Doubles(destination), (std::vector<double>{1.0, 0.5, -2.5}));
    EXPECT_NE(HGetState(destination) & 0x80, 0); // its lock is kept
    // The source came in unlocked and must go out unlocked, even if the conversion locks it while
    // it works.
    EXPECT_EQ(HGetState(source) & 0x80, 0);
    EXPECT_EQ(ConvertX80HandleIntoDoubles(nullptr, destination), nilHandleErr);
    // Source and destination may not be the same handle. The refusal comes before any resize, so
    // the source still has its 30 bytes.
    EXPECT_EQ(ConvertX80HandleIntoDoubles(source, source), paramErr);
    EXPECT_EQ(GetHandleSize(source), 30);
    DisposeHandle(source);
    DisposeHandle(destination);
}

// The destination takes the shape of the source: d0 grows from 0 to 16 bytes, d1 shrinks from 24
// to 8, and d2 goes with the surplus third cell. Element handles already in the destination are
// reused. The source array and its element handles are consumed, so on success the caller must not
// touch or dispose of them.
TEST(RealArrayCells, ToDoubleConvertsResizesAndDisposesTheSource) {
    Handle source = NewHandle(2 * kRealArrayCellSize);
    Handle e0 = X80Handle({kOne, kHalf});
    Handle e1 = X80Handle({kMinus2p5});
    SetCell(source, 0, kRealArrayCellType, 1, e0, 0xABCD);
    SetCell(source, 1, kRealArrayCellType, 0, e1, 0x1234);
    // The destination has one cell more than the source, whose elements must go.
    Handle destination = NewHandle(3 * kRealArrayCellSize);
    Handle d0 = NewHandle(0);
    Handle d1 = NewHandle(24);
    Handle d2 = NewHandle(8);
    SetCell(destination, 0, kRealArrayCellType, -1, d0, 0);
    SetCell(destination, 1, kRealArrayCellType, 2, d1, 0);
    SetCell(destination, 2, kRealArrayCellType, 0, d2, 0);
    ASSERT_EQ(ConvertRealArrayCellsToDouble(source, destination), noErr);
    ASSERT_EQ(GetHandleSize(destination), 2 * kRealArrayCellSize);
    EXPECT_EQ(CellElements(destination, 0), d0);
    EXPECT_EQ(Doubles(d0), (std::vector<double>{1.0, 0.5}));
    // The counts come from the source cells and replace the old -1 and 2.
    EXPECT_EQ(CellCount(destination, 0), 1);
    EXPECT_EQ(CellElements(destination, 1), d1);
    EXPECT_EQ(Doubles(d1), (std::vector<double>{-2.5}));
    EXPECT_EQ(CellCount(destination, 1), 0);
    EXPECT_FALSE(kzplat::IsLiveHandle(d2));
    EXPECT_FALSE(kzplat::IsLiveHandle(source));
    EXPECT_FALSE(kzplat::IsLiveHandle(e0));
    EXPECT_FALSE(kzplat::IsLiveHandle(e1));
    DisposeHandle(d0);
    DisposeHandle(d1);
    DisposeHandle(destination);
}

// With no element handle in the destination cell to reuse, the conversion makes one. It does not
// hand over e0, which holds the 10-byte form.
TEST(RealArrayCells, ToDoubleGivesAnEmptyCellItsOwnElementHandle) {
    Handle source = NewHandle(kRealArrayCellSize);
    Handle e0 = X80Handle({kOne});
    SetCell(source, 0, kRealArrayCellType, 0, e0, 0);
    Handle destination = NewHandle(kRealArrayCellSize);
    SetCell(destination, 0, kRealArrayCellType, -1, nullptr, 0);
    ASSERT_EQ(ConvertRealArrayCellsToDouble(source, destination), noErr);
    Handle elements = CellElements(destination, 0);
    // This has to stop the test on failure, because the next line dereferences the handle.
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(Doubles(elements), (std::vector<double>{1.0}));
    DisposeHandle(elements);
    DisposeHandle(destination);
}

// The destination starts with no cells and grows by one. A grown cell has no earlier contents to
// keep, so its type and trailer must come from the source cell.
TEST(RealArrayCells, ToDoubleNewCellsTakeTypeAndTrailer) {
    Handle source = NewHandle(kRealArrayCellSize);
    Handle e0 = X80Handle({kHalf});
    SetCell(source, 0, kRealArrayCellType, 0, e0, 0xBEEF);
    Handle destination = NewHandle(0);
    ASSERT_EQ(ConvertRealArrayCellsToDouble(source, destination), noErr);
    ASSERT_EQ(GetHandleSize(destination), kRealArrayCellSize);
    EXPECT_EQ(static_cast<uint8_t>((*destination)[kCellTypeOffset]), kRealArrayCellType);
    uint16_t trailer;
    std::memcpy(&trailer, *destination + kCellTrailerOffset, 2);
    EXPECT_EQ(trailer, 0xBEEF);
    Handle elements = CellElements(destination, 0);
    EXPECT_EQ(Doubles(elements), (std::vector<double>{0.5}));
    DisposeHandle(elements);
    DisposeHandle(destination);
}

// The source is consumed only on success. The 256 spare bytes can hold a small cell but not the
// 160000 bytes of doubles, so the source cells, their element handle and its size must all be as
// before.
TEST(RealArrayCells, ToDoubleShortageKeepsTheSource) {
    Handle source = NewHandle(kRealArrayCellSize);
    Handle big = NewHandleClear(10 * 20000);
    SetCell(source, 0, kRealArrayCellType, 19999, big, 0);
    Handle destination = NewHandle(0);
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 256);
    EXPECT_EQ(ConvertRealArrayCellsToDouble(source, destination), memFullErr);
    kzplat::SetMemoryBudget(0);
    EXPECT_TRUE(kzplat::IsLiveHandle(source));
    EXPECT_TRUE(kzplat::IsLiveHandle(big));
    EXPECT_EQ(GetHandleSize(big), 10 * 20000);
    EXPECT_EQ(CellElements(source, 0), big);
    // An element handle may already have been put in the new cell when the shortage struck, so it
    // is disposed of only if it is there.
    Handle made = CellElements(destination, 0);
    if (made != nullptr) DisposeHandle(made);
    DisposeHandle(destination);
    DisposeHandle(big);
    DisposeHandle(source);
}

// In this direction nothing is consumed: the variable receives new cells with new element handles,
// while the original cells and their doubles stay valid. A cell without elements stays nil in the
// copy. Both sets have to be disposed of separately.
TEST(RealArrayCells, ToX80BuildsACopyAndLeavesTheCells) {
    Handle cells = NewHandle(2 * kRealArrayCellSize);
    Handle e0 = DoubleHandle({1.0, -2.5});
    SetCell(cells, 0, kRealArrayCellType, 1, e0, 7);
    SetCell(cells, 1, kRealArrayCellType, -1, nullptr, 7);
    Handle variable = cells;
    ASSERT_EQ(ConvertRealArrayCellsToX80(&variable), noErr);
    ASSERT_NE(variable, cells);
    Handle converted = CellElements(variable, 0);
    ASSERT_NE(converted, e0);
    ASSERT_EQ(GetHandleSize(converted), 20);
    EXPECT_EQ(std::memcmp(*converted, kOne, 10), 0);
    EXPECT_EQ(std::memcmp(*converted + 10, kMinus2p5, 10), 0);
    EXPECT_EQ(CellCount(variable, 0), 1);
    EXPECT_EQ(CellElements(variable, 1), nullptr);
    EXPECT_EQ(Doubles(e0), (std::vector<double>{1.0, -2.5}));
    DisposeHandle(converted);
    DisposeHandle(variable);

    // Only real-array cells are converted.
    (*cells)[kCellTypeOffset] = 15;
    // The variable still names the copy just disposed of, so it is set again. For cells of another
    // type the call succeeds without making anything, and a caller must compare the handles before
    // disposing of both.
    variable = cells;
    EXPECT_EQ(ConvertRealArrayCellsToX80(&variable), noErr);
    EXPECT_EQ(variable, cells);
    DisposeHandle(e0);
    DisposeHandle(cells);
}

// The first cell needs only 10 bytes and fits in the 4096 spare ones; the second needs 200000 and
// fails. The conversion then has to undo the finished part, which the equal byte counts prove.
TEST(RealArrayCells, ToX80ShortageFreesWhatItMade) {
    Handle cells = NewHandle(2 * kRealArrayCellSize);
    Handle e0 = DoubleHandle({1.0});
    Handle e1 = NewHandleClear(8 * 20000);
    SetCell(cells, 0, kRealArrayCellType, 0, e0, 0);
    SetCell(cells, 1, kRealArrayCellType, 19999, e1, 0);
    // Taken after all the fixtures are made, so any difference later comes from the conversion.
    const size_t before = kzplat::ArenaBytesInUse();
    kzplat::SetMemoryBudget(before + 4096);
    Handle variable = cells;
    EXPECT_EQ(ConvertRealArrayCellsToX80(&variable), memFullErr);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(variable, cells);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    EXPECT_TRUE(kzplat::IsLiveHandle(e0));
    EXPECT_TRUE(kzplat::IsLiveHandle(e1));
    DisposeHandle(e0);
    DisposeHandle(e1);
    DisposeHandle(cells);
}

// Together with FieldsOf this stands in for a database structure: table 1 has three fields and
// table 2 has five.
int32_t TwoTables() {
    return 2;
}
int32_t FieldsOf(int32_t table) {
    return table == 1 ? 3 : 5;
}

// Writes all ten bytes of the value whatever the type, so that a line that must not be converted
// can be compared byte for byte.
void SetLine(Handle lines, int32_t i, int16_t field, int16_t table, uint8_t type,
             const uint8_t* x80) {
    char* p = *lines + i * kQueryLineSize;
    std::memcpy(p + kQueryLineFieldOffset, &field, 2);
    std::memcpy(p + kQueryLineTableOffset, &table, 2);
    p[kQueryLineTypeOffset] = static_cast<char>(type);
    std::memcpy(p + kQueryLineValueOffset, x80, kX80Size);
}

// A line qualifies if its type is real, its table exists and its field number is within that
// table. Table 0 stands for the default passed as the last argument, so field 2 of table 0 is
// checked against the three fields of table 1. A negative field is accepted too.
TEST(QueryLines, OnlyRealLinesOnFieldsOfTheStructureAreConverted) {
    const QueryStructureCounts counts{TwoTables, FieldsOf};
    SetQueryStructureCounts(&counts);
    struct Line {
        int16_t field, table;
        uint8_t type;
        bool converted;
    };
    const Line table[] = {
        {2, 0, kQueryLineTypeReal, true},  // default table 1
        {4, 1, kQueryLineTypeReal, false}, // table 1 has 3 fields
        {-2, 2, kQueryLineTypeReal, true}, // a subtable path
        {5, 2, kQueryLineTypeReal, true},  {1, 3, kQueryLineTypeReal, false}, // no such table
        {0, 1, kQueryLineTypeReal, false}, {1, 1, 0, false},                  // not a real
    };
    const int32_t n = sizeof table / sizeof table[0];
    // One line more in the count than the handle holds: never read.
    Handle lines = NewHandleClear(n * kQueryLineSize);
    for (int32_t i = 0; i < n; ++i)
        SetLine(lines, i, table[i].field, table[i].table, table[i].type, kMinus2p5);
    QueryLineRealsToDouble(lines, n + 1, 1);
    for (int32_t i = 0; i < n; ++i) {
        // A double takes the first eight of the ten value bytes, so a converted line is read as a
        // double and an unconverted one is compared over all ten.
        const char* value = *lines + i * kQueryLineSize + kQueryLineValueOffset;
        double d;
        std::memcpy(&d, value, 8);
        if (table[i].converted) {
            EXPECT_EQ(d, -2.5) << i;
        } else {
            EXPECT_EQ(std::memcmp(value, kMinus2p5, 10), 0) << i;
        }
    }
    // The way back must apply the same test to each line. If it chose differently, a line skipped
    // before would have its extended bytes read as a double and be spoiled.
    QueryLineRealsToX80(lines, n, 1);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(std::memcmp(*lines + i * kQueryLineSize + kQueryLineValueOffset, kMinus2p5, 10),
                  0)
            << i;
    // With no structure installed nothing qualifies.
    SetQueryStructureCounts(nullptr);
    // The lines hold extended values again, so the first one, converted earlier, now shows that it
    // is skipped.
    QueryLineRealsToDouble(lines, n, 1);
    EXPECT_EQ(std::memcmp(*lines + kQueryLineValueOffset, kMinus2p5, 10), 0);
    DisposeHandle(lines);
}

} // namespace
