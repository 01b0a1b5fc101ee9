// Value cells and exchanged variables: round trips of every kind that crosses, two-dimensional
// and text arrays with their own element handles in each layout, and crafted variables whose
// sizes, counts and handles are held to what is live.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "language/LanguageArrays.h"
#include "pluginhost/VariableConversion.h"

namespace {

using K = ValueKind;

// Copies the bytes into a new handle that the caller must dispose. Empty text still gives a
// handle, of size 0, and skips the copy.
Handle HandleWith(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string Bytes(Handle h, int32_t size) {
    return std::string(*h, static_cast<size_t>(size));
}

// A cell text array of the given texts (element 0 empty), each text in its own handle.
ValueCell TextArray(const std::vector<std::string>& texts) {
    // Elements count from 1 and element 0 is kept as an empty one, so n texts take n + 1 slots of
    // 6 bytes: three texts need 24 bytes, with text i at byte 6 * i. The cell owns the elements
    // handle and each text handle, and DisposeTexts frees them all.
    ValueCell cell{};
    cell.fType = K::kArrayText;
    const int32_t n = static_cast<int32_t>(texts.size());
    Handle data = NewHandleClear(Size{n + 1} * 6);
    for (int32_t i = 1; i <= n; ++i) {
        CellText text{};
        // The size is a 16-bit field, so a text may have at most 32767 bytes.
        text.fSize = static_cast<int16_t>(texts[i - 1].size());
        text.fHandle.set(HandleWith(texts[i - 1]));
        std::memcpy(*data + 6 * i, &text, sizeof text);
    }
    cell.uValue.fArray.fNbElements = n;
    cell.uValue.fArray.fData.set(data);
    cell.uValue.fArray.fCurrent = 1;
    return cell;
}

std::string CellTextAt(const ValueCell& cell, int32_t i) {
    // Copied out before use, because an element at 6 * i need not be aligned for its fields. An
    // element without a handle reads as empty text.
    CellText text;
    std::memcpy(&text, *cell.uValue.fArray.fData.get() + 6 * i, sizeof text);
    return text.fHandle.get() ? Bytes(text.fHandle.get(), text.fSize) : std::string();
}

// Counterpart of TextArray. The text handles go first, since they can only be reached through the
// elements handle. The cell keeps its stale handles and must not be used afterwards.
void DisposeTexts(ValueCell& cell) {
    Handle data = cell.uValue.fArray.fData.get();
    for (int32_t i = 0; i <= cell.uValue.fArray.fNbElements; ++i) {
        CellText text;
        std::memcpy(&text, *data + 6 * i, sizeof text);
        if (text.fHandle.get()) DisposeHandle(text.fHandle.get());
    }
    DisposeHandle(data);
}

TEST(VariableConversion, ScalarsCrossBothWays) {
    struct Row {
        K kind;
        void (*fill)(ValueCell&);
    };
    // One row for each kind that keeps its whole value inside the cell, so nothing has to be
    // disposed after these conversions.
    const Row rows[] = {
        {K::kReal, [](ValueCell& c) { c.uValue.fReal = -2.75; }},
        {K::kLongint, [](ValueCell& c) { c.uValue.fLongint = -123456; }},
        {K::kTime, [](ValueCell& c) { c.uValue.fTime = 3723; }},
        {K::kBoolean, [](ValueCell& c) { c.uValue.fBoolean = 1; }},
        {K::kDate,
         [](ValueCell& c) {
             c.uValue.fDate = {7, 4, 2004};
         }},
        {K::kStringField,
         [](ValueCell& c) {
             // Four bytes: the length and three letters. The literal is split because a, b and c
             // are hex digits and would join the escape.
             std::memcpy(c.uValue.fStringField.fString,
                         "\x03"
                         "abc",
                         4);
         }},
        {K::kString,
         [](ValueCell& c) {
             // Deliberately different from the text's length of 2, so the round trip must carry
             // both numbers.
             c.uValue.fString.fSize = 40;
             std::memcpy(c.uValue.fString.fString,
                         "\x02"
                         "hi",
                         3);
         }},
    };
    for (const Row& row : rows) {
        ValueCell cell{};
        cell.fType = row.kind;
        row.fill(cell);
        PA_Variable variable;
        ASSERT_EQ(CellToVariable(cell, variable), noErr);
        // The unary plus passes a copy of the field's value to the macro instead of a reference
        // into the structure, and prints a byte as a number. For these kinds the variable's type
        // number equals the cell's kind.
        EXPECT_EQ(+variable.fType, static_cast<uint8_t>(row.kind));
        ValueCell back;
        ASSERT_EQ(VariableToCell(variable, back), noErr);
        // Compares the whole cell, so the bytes that a kind does not use must come back unchanged
        // as well.
        EXPECT_EQ(std::memcmp(&back, &cell, sizeof cell), 0) << int(row.kind);
    }
}

TEST(VariableConversion, TextArraysGetElementHandlesInEachLayout) {
    // The 300-byte text is longer than a one-byte length could express, so a size narrowed on the
    // way would show up.
    ValueCell cell = TextArray({"one", "two", std::string(300, 't')});
    PA_Variable variable;
    ASSERT_EQ(CellToVariable(cell, variable), noErr);
    ASSERT_EQ(+variable.fType, 18);
    const PA_Array& array = variable.uValue.fArray;
    EXPECT_EQ(+array.fNbElements, 3);
    EXPECT_EQ(+array.fCurrent, 1);
    ASSERT_NE(+array.fData, nullptr);
    // The elements differ in layout between a cell and a variable, so the conversion has to build
    // a new elements handle and may not pass on the cell's.
    EXPECT_NE(reinterpret_cast<Handle>(array.fData), cell.uValue.fArray.fData.get());
    // Four elements for three texts: element 0 crosses too, and the indexes stay the same on both
    // sides.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(array.fData)),
              Size{4} * static_cast<Size>(sizeof(PA_Text)));
    PA_Text second;
    std::memcpy(&second, *array.fData + 2 * sizeof(PA_Text), sizeof second);
    EXPECT_EQ(+second.fSize, 3);
    EXPECT_EQ(std::string(*second.fHandle, 3), "two");

    ValueCell back;
    ASSERT_EQ(VariableToCell(variable, back), noErr);
    EXPECT_EQ(+back.uValue.fArray.fNbElements, 3);
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(CellTextAt(back, i), CellTextAt(cell, i));
    // Each conversion made its own elements handle, so both results are released, and then the
    // source cell with its texts.
    DisposeConvertedElements(back);
    DisposeConvertedElements(variable);
    // The handle is cleared on disposal, so the variable is not left pointing at freed memory.
    EXPECT_EQ(+variable.uValue.fArray.fData, nullptr);
    DisposeTexts(cell);
}

TEST(VariableConversion, TwoDimensionalArraysRoundTrip) {
    // Two rows: a text array and a long array.
    ValueCell texts = TextArray({"a", "bc"});
    ValueCell longs{};
    longs.fType = K::kArrayLongint;
    Handle longData = NewHandleClear(3 * 4);
    // The first number is element 0, so the array's count is 2, not 3.
    const int32_t values[] = {0, 10, -20};
    std::memcpy(*longData, values, sizeof values);
    longs.uValue.fArray.fNbElements = 2;
    longs.uValue.fArray.fData.set(longData);

    ValueCell grid{};
    grid.fType = K::kArrayOfArray;
    // Room for row 0, which stays zeroed, and for the two rows in use.
    Handle rows = NewHandleClear(3 * kArrayRowElementSize);
    ShortValueCell row{};
    row.fType = K::kArrayText;
    // Copies only the array's description. The row shares its elements handle with the text cell,
    // so the grid's own handle and the row data are disposed separately at the end.
    row.uValue.fArray = texts.uValue.fArray;
    std::memcpy(*rows + kArrayRowElementSize, &row, sizeof row);
    row.fType = K::kArrayLongint;
    row.uValue.fArray = longs.uValue.fArray;
    std::memcpy(*rows + 2 * kArrayRowElementSize, &row, sizeof row);
    grid.uValue.fArray.fNbElements = 2;
    grid.uValue.fArray.fData.set(rows);

    PA_Variable variable;
    ASSERT_EQ(CellToVariable(grid, variable), noErr);
    ASSERT_EQ(+variable.fType, 13);
    PA_ArrayVariable first;
    // Row 1 sits one row size into the data, after the unused row 0.
    std::memcpy(&first, *variable.uValue.fArray.fData + sizeof first, sizeof first);
    EXPECT_EQ(+first.fType, 18);
    EXPECT_EQ(+first.fArray.fNbElements, 2);
    PA_Text bc;
    std::memcpy(&bc, *first.fArray.fData + 2 * sizeof(PA_Text), sizeof bc);
    EXPECT_EQ(std::string(*bc.fHandle, bc.fSize), "bc");
    PA_ArrayVariable second;
    std::memcpy(&second, *variable.uValue.fArray.fData + 2 * sizeof second, sizeof second);
    EXPECT_EQ(+second.fType, 16);
    // Long integers look the same on both sides, so their handle is passed on as it is. Only the
    // text row needs new elements.
    EXPECT_EQ(reinterpret_cast<Handle>(second.fArray.fData), longData); // shared

    ValueCell back;
    ASSERT_EQ(VariableToCell(variable, back), noErr);
    ASSERT_EQ(back.fType, K::kArrayOfArray);
    ShortValueCell backRow;
    std::memcpy(&backRow, *back.uValue.fArray.fData.get() + kArrayRowElementSize, sizeof backRow);
    // CellTextAt takes a full cell, so the short row's type and array are moved into one.
    ValueCell backTexts{};
    backTexts.fType = backRow.fType;
    backTexts.uValue.fArray = backRow.uValue.fArray;
    EXPECT_EQ(CellTextAt(backTexts, 1), "a");
    EXPECT_EQ(CellTextAt(backTexts, 2), "bc");
    std::memcpy(&backRow, *back.uValue.fArray.fData.get() + 2 * kArrayRowElementSize,
                sizeof backRow);
    EXPECT_EQ(backRow.uValue.fArray.fData.get(), longData);

    // Releasing the converted forms must leave the shared long array alive, since it is disposed
    // by hand below. Otherwise it would be freed twice.
    DisposeConvertedElements(back);
    DisposeConvertedElements(variable);
    DisposeTexts(texts);
    DisposeHandle(longData);
    DisposeHandle(rows);
}

// Crafted variables as a plug-in may hand them over: nothing is read past a live handle.
TEST(VariableConversion, CraftedVariablesAreHeldToTheirHandles) {
    // An address that is no handle at all, used below wherever a forged one is needed.
    char onStack[16] = {};
    Handle freed = NewHandle(8);
    DisposeHandle(freed);

    // Forged and freed handles are none. The freed one is tried before anything else is made,
    // while its master cell is not yet another handle's.
    PA_Variable text{};
    text.fType = 2;
    // Far more than any handle here holds. The same variable is used again below with a live
    // two-byte handle.
    text.uValue.fText.fSize = 30000;
    ValueCell cell;
    for (Handle forged : {reinterpret_cast<Handle>(onStack), freed}) {
        text.uValue.fText.fHandle = reinterpret_cast<PA_Handle>(forged);
        // A bad handle is no error: the conversion succeeds and gives an empty text. The caller
        // therefore cannot tell it from a text that really was empty.
        ASSERT_EQ(VariableToCell(text, cell), noErr);
        EXPECT_EQ(+cell.uValue.fText.fSize, 0);
        EXPECT_EQ(cell.uValue.fText.fHandle.get(), nullptr);
    }

    // A picture handle shorter than its trailer is an empty picture.
    Handle tiny = HandleWith("abc");
    PA_Variable picture{};
    picture.fType = 10;
    // The size is negative as well, and must not reach the cell.
    picture.uValue.fPicture.fSize = -5;
    picture.uValue.fPicture.fHandle = reinterpret_cast<PA_Handle>(tiny);
    ASSERT_EQ(VariableToCell(picture, cell), noErr);
    EXPECT_EQ(+cell.uValue.fPicture.fSize, 0);
    EXPECT_EQ(cell.uValue.fPicture.fHandle.get(), nullptr);
    DisposeHandle(tiny);

    // A text size beyond its handle is cut to it.
    Handle small = HandleWith("xy");
    text.uValue.fText.fHandle = reinterpret_cast<PA_Handle>(small);
    // The claimed size is still 30000, while the handle holds 2 bytes.
    ASSERT_EQ(VariableToCell(text, cell), noErr);
    EXPECT_EQ(+cell.uValue.fText.fSize, 2);
    DisposeHandle(small);

    // A count beyond the elements handle is cut to what it holds.
    Handle longs = NewHandleClear(3 * 4);
    PA_Variable array{};
    array.fType = 16;
    array.uValue.fArray.fNbElements = 1000000;
    array.uValue.fArray.fData = reinterpret_cast<PA_Handle>(longs);
    ASSERT_EQ(VariableToCell(array, cell), noErr);
    EXPECT_EQ(+cell.uValue.fArray.fNbElements, 2);
    DisposeHandle(longs);

    // A text array whose elements handle is short, with forged text handles inside.
    Handle elements = NewHandleClear(2 * sizeof(PA_Text) + 3);
    PA_Text forgedText{};
    forgedText.fSize = 500;
    forgedText.fHandle = reinterpret_cast<PA_Handle>(onStack);
    std::memcpy(*elements + sizeof(PA_Text), &forgedText, sizeof forgedText);
    PA_Variable texts{};
    texts.fType = 18;
    texts.uValue.fArray.fNbElements = 50;
    texts.uValue.fArray.fData = reinterpret_cast<PA_Handle>(elements);
    ASSERT_EQ(VariableToCell(texts, cell), noErr);
    EXPECT_EQ(+cell.uValue.fArray.fNbElements, 1);
    // The one element that fits names a handle on the stack with a size of 500. It is read as
    // empty text, so the check reaches the handles inside an array too.
    EXPECT_EQ(CellTextAt(cell, 1), "");
    // The text array was given new elements, which must be released before the cell is used again.
    DisposeConvertedElements(cell);
    DisposeHandle(elements);

    // A string array whose element width is below 2 has no elements.
    Handle strings = NewHandleClear(40);
    PA_Variable narrow{};
    narrow.fType = 21;
    narrow.uValue.fArray.fNbElements = 5;
    narrow.uValue.fArray.fData = reinterpret_cast<PA_Handle>(strings);
    ASSERT_EQ(VariableToCell(narrow, cell), noErr);
    EXPECT_EQ(+cell.uValue.fArray.fNbElements, 0);
    EXPECT_EQ(cell.uValue.fArray.fData.get(), nullptr);
    DisposeHandle(strings);

    // A forged elements handle is no array.
    PA_Variable forgedArray{};
    forgedArray.fType = 19;
    forgedArray.uValue.fArray.fNbElements = 4;
    forgedArray.uValue.fArray.fData = reinterpret_cast<PA_Handle>(onStack);
    ASSERT_EQ(VariableToCell(forgedArray, cell), noErr);
    EXPECT_EQ(cell.uValue.fArray.fData.get(), nullptr);
    EXPECT_EQ(+cell.uValue.fArray.fNbElements, 0);
}

TEST(VariableConversion, AFailedAllocationLeavesAnUndefinedResultOwningNothing) {
    ValueCell cell = TextArray({"one"});
    // Counted after the source array is built, so the later comparison sees only what the
    // conversion itself allocates.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    // Makes the first allocation from here on fail. The matching call with 0 switches this off
    // again before anything else needs memory.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    PA_Variable variable;
    EXPECT_EQ(CellToVariable(cell, variable), memFullErr);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(+variable.fType, 5);
    // An equal count shows that the failed conversion kept no block.
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks);
    DisposeTexts(cell);
}

} // namespace

namespace {

// Builds a block for a named variable. It starts zeroed and the name is a Pascal string, so two
// blocks built from the same arguments match byte for byte. The length is not checked here: names
// must fit the field's 31 characters.
PointerBlock VariableBlock(const char* name, int32_t element, int32_t tag) {
    PointerBlock block{};
    block.fClass = kPointerClassVariable;
    block.fScope = 2;
    block.uValue.fVariable.fName[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(block.uValue.fVariable.fName + 1, name, std::strlen(name));
    block.uValue.fVariable.fIndice = element;
    block.uValue.fVariable.fTag = tag;
    return block;
}

PointerBlock FieldBlock(int16_t table, int16_t field, int16_t subTables) {
    PointerBlock block{};
    block.fClass = kPointerClassTableOrField;
    block.uValue.fTableField.fTable = table;
    block.uValue.fTableField.fField = field;
    block.uValue.fTableField.fNbSubTables = subTables;
    // Fills all five slots with 7 to 11, whatever the count says. With a count of 2, the three
    // slots beyond it must survive the round trip as well.
    for (int16_t i = 0; i < 5; ++i)
        block.uValue.fTableField.fSubTables[i] = static_cast<int16_t>(i + 7);
    return block;
}

bool SameBlock(const PointerBlock& a, const PointerBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Pointer values cross as blocks of the host version's size, both ways and through variables.
TEST(PointerConversion, BlocksRoundTripAtEachVersionsSize) {
    struct Row {
        const char* what;
        int32_t version;
        int32_t blockSize;
        bool tagKept;
    };
    // The last two versions share the high half 0xF003, so the low half must decide: 0x0807 gives
    // 42 bytes and 0x0700 gives 38. Comparing the whole number would put both on the same side.
    const Row rows[] = {
        {"0x0800 exchanges 38 bytes", 0x0800, 38, false},
        {"0x0801 exchanges 42 bytes", 0x0801, 42, true},
        {"this host's stamp", static_cast<int32_t>(0xF0030807), 42, true},
        {"an old host in the stamp's high half", static_cast<int32_t>(0xF0030700), 38, false},
    };
    for (const Row& row : rows) {
        for (const PointerBlock& original :
             {VariableBlock("vCount", 4, 0x11223344), FieldBlock(3, 2, 2)}) {
            VKzPointer pointer(original);
            // The handle is new and belongs to the caller, which disposes it below.
            Handle h = PointerToBlockHandle(pointer, row.version);
            ASSERT_NE(h, nullptr) << row.what;
            EXPECT_EQ(GetHandleSize(h), row.blockSize) << row.what;

            VKzPointer back;
            ASSERT_TRUE(BlockHandleToPointer(reinterpret_cast<PA_Handle>(h), row.version, back))
                << row.what;
            PointerBlock expected = original;
            // The 38-byte form ends before the four bytes of the tag, so a variable's tag comes
            // back as 0. A table or field block has no tag and must return unchanged.
            if (!row.tagKept && original.fClass != kPointerClassTableOrField)
                expected.uValue.fVariable.fTag = 0;
            EXPECT_TRUE(SameBlock(back.GetBlock(), expected)) << row.what;
            DisposeHandle(h);

            PA_Variable variable{};
            // The way through a variable allocates a block of its own, held in fPointer and
            // disposed separately from the one above.
            ASSERT_EQ(PointerToVariable(pointer, row.version, variable), noErr);
            EXPECT_EQ(+variable.fType, 23);
            VKzPointer fromVariable;
            ASSERT_TRUE(VariableToPointer(variable, row.version, fromVariable));
            EXPECT_TRUE(SameBlock(fromVariable.GetBlock(), expected)) << row.what;
            DisposeHandle(reinterpret_cast<Handle>(variable.uValue.fPointer));
        }
    }
}

// Blocks as a plug-in may hand them over: nothing is read past a live handle, and the fields
// that size what follows are held to their ranges.
TEST(PointerConversion, ForgedAndOddBlocksAreHeldToTheirHandles) {
    char onStack[64] = {};
    // Has the full size of 42 bytes, so its length gives no reason to refuse it.
    Handle freed = NewHandle(42);
    DisposeHandle(freed);
    const PointerBlock sample = VariableBlock("v", 1, 5);

    struct Row {
        const char* what;
        Handle handle;
        int32_t version;
        bool read;
    };
    Handle short38 = NewHandle(38);
    std::memcpy(*short38, &sample, 38);
    // One byte short of what 0x0801 needs, yet more than enough for 0x0800.
    Handle short41 = NewHandle(41);
    std::memcpy(*short41, &sample, 41);
    Handle empty = NewHandle(0);
    // The size needed depends on the version, and a longer handle is accepted: 41 bytes are read
    // for 0x0800 and refused for 0x0801. The address of a live handle's data is refused too, since
    // it is not the handle itself.
    const Row rows[] = {
        {"null", nullptr, 0x0801, false},
        {"on the stack", reinterpret_cast<Handle>(onStack), 0x0801, false},
        {"freed", freed, 0x0801, false},
        {"a master pointer's block", reinterpret_cast<Handle>(*short41), 0x0801, false},
        {"empty", empty, 0x0800, false},
        {"38 bytes for 0x0800", short38, 0x0800, true},
        {"38 bytes for 0x0801", short38, 0x0801, false},
        {"41 bytes for 0x0801", short41, 0x0801, false},
        {"41 bytes for 0x0800", short41, 0x0800, true},
    };
    for (const Row& row : rows) {
        // Starts with a valid field block, so a refused handle must actively reset the pointer to
        // no kind. Leaving the old value in place would fail the check below.
        VKzPointer pointer(FieldBlock(9, 9, 1));
        EXPECT_EQ(
            BlockHandleToPointer(reinterpret_cast<PA_Handle>(row.handle), row.version, pointer),
            row.read)
            << row.what;
        if (row.read) {
            PointerBlock expected = sample;
            // For 0x0800 only 38 bytes count. The 41-byte handle carries three bytes of the tag,
            // and they must be ignored.
            expected.uValue.fVariable.fTag = 0;
            EXPECT_TRUE(SameBlock(pointer.GetBlock(), expected)) << row.what;
        } else {
            EXPECT_EQ(pointer.GetPointerKind(), kPointerKindNone) << row.what;
        }
    }
    DisposeHandle(short38);
    DisposeHandle(short41);
    DisposeHandle(empty);

    // A name longer than its 31 characters and a subtable count outside 0 to 5.
    struct OddRow {
        PointerBlock block;
        int expectedLength;
        int expectedSubTables;
    };
    PointerBlock longName = VariableBlock("", 0, 0);
    longName.uValue.fVariable.fName[0] = 200;
    // Class 7 is neither of the two classes used so far, and its name length is still held to 31.
    PointerBlock otherClass = longName;
    otherClass.fClass = 7;
    // Values out of range are brought to the nearest limit and the block is still accepted: a name
    // length of 200 becomes 31, subtable counts of 6 and 32767 become 5, and -3 becomes 0.
    const OddRow odd[] = {
        {longName, 31, -1},
        {otherClass, 31, -1},
        {FieldBlock(1, 1, 6), -1, 5},
        {FieldBlock(1, 1, -3), -1, 0},
        {FieldBlock(1, 1, 32767), -1, 5},
    };
    for (const OddRow& row : odd) {
        Handle h = NewHandle(42);
        std::memcpy(*h, &row.block, 42);
        VKzPointer pointer;
        ASSERT_TRUE(BlockHandleToPointer(reinterpret_cast<PA_Handle>(h), 0x0801, pointer));
        const PointerBlock& got = pointer.GetBlock();
        EXPECT_EQ(+got.fClass, +row.block.fClass);
        if (row.expectedLength >= 0) {
            EXPECT_EQ(+got.uValue.fVariable.fName[0], row.expectedLength);
        }
        if (row.expectedSubTables >= 0) {
            EXPECT_EQ(+got.uValue.fTableField.fNbSubTables, row.expectedSubTables);
        }
        DisposeHandle(h);
    }

    // A variable of another kind is no pointer.
    PA_Variable longint{};
    // The value 0x1234 would be a wild address if it were taken for a handle, so the type has to
    // be checked first.
    longint.fType = 9;
    longint.uValue.fLongint = 0x1234;
    VKzPointer pointer;
    EXPECT_FALSE(VariableToPointer(longint, 0x0801, pointer));
}

TEST(PointerConversion, AFailedAllocationGivesAnUndefinedVariable) {
    VKzPointer pointer(FieldBlock(2, 1, 0));
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    PA_Variable variable{};
    // Starts as a longint, so the undefined type seen afterwards must have been set by the failing
    // call.
    variable.fType = 9;
    EXPECT_EQ(PointerToVariable(pointer, 0x0801, variable), memFullErr);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(+variable.fType, 5);
    // With a null pointer the caller has nothing to dispose after the failure.
    EXPECT_TRUE(variable.uValue.fPointer == nullptr);
}
