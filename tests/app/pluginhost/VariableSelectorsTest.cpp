// The variable, value, format and string-conversion services, through the dispatcher: formats
// and evaluations against texts worked by hand, variables by name with native and extended
// reals, values by pointer, declared variables, and the conversions with their limits.
#include <gtest/gtest.h>
#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "language/ArrayElements.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/NewerHostObjects.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using K = ValueKind;

// A Pascal string keeps its length in byte 0 and its characters from byte 1, with no terminator,
// so the count has to come from p[0].
std::string PText(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Text too long for the field is cut to size - 1 characters, as the first byte holds the length. A
// field of 256 bytes takes at most 255 characters, the largest count one byte can hold, so size
// must not exceed 256.
void SetPString(uint8_t* field, size_t size, const std::string& text) {
    const size_t n = std::min(text.size(), size - 1);
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
}

// A block whose fString holds the format (or the text to evaluate) and fParam1 the kind.
EngineBlock ValueBlock(int32_t kind, const std::string& string) {
    // Starting from zeroed fields lets a test tell a field the selector wrote from one it left
    // alone.
    EngineBlock block{};
    block.fParam1 = kind;
    SetPString(block.fString, sizeof block.fString, string);
    return block;
}

// The block is taken by value because the result overwrites fString, which held the format. The
// caller's block keeps its format and can be formatted again with another fParam2, as the date
// case does.
std::string Formatted(EngineBlock block) {
    DispatchExternCall(-47, &block);
    // The unary plus yields a temporary value, so the macro, which takes its arguments by
    // reference, does not bind to the block's own field.
    EXPECT_EQ(+block.fError, 0);
    return PText(block.fString);
}

TEST(ValueSelectors, FormatsEveryKindWithItsFormat) {
    // For kind 0 the value travels in fName, since fString is taken by the format. The ten digits
    // fill the ten # places from left to right, and the other characters are copied as they stand.
    EngineBlock alpha = ValueBlock(0, "(###) ###-####");
    SetPString(alpha.fName, sizeof alpha.fName, "4155551234");
    EXPECT_EQ(Formatted(alpha), "(415) 555-1234");

    EngineBlock real = ValueBlock(1, "###,##0.00");
    // The format has two forced decimals, so 1234.5 gains a zero, while the unused # places to the
    // left leave nothing behind.
    real.fReal = 1234.5;
    EXPECT_EQ(Formatted(real), "1,234.50");

    // Date format 4 is shown as format 7, with its four-digit year.
    EngineBlock date = ValueBlock(4, "");
    // The members run day, month, year, whereas the text comes out month first: {14, 7, 1999}
    // gives 07/14/1999.
    date.fDate = PA_Date{14, 7, 1999};
    date.fParam2 = 4;
    EXPECT_EQ(Formatted(date), "07/14/1999");
    date.fParam2 = 7;
    EXPECT_EQ(Formatted(date), "07/14/1999");

    EngineBlock integer = ValueBlock(8, "##0");
    // The format has no sign of its own, and the minus must still appear in front of the digits.
    integer.fShort = -12;
    EXPECT_EQ(Formatted(integer), "-12");

    EngineBlock longint = ValueBlock(9, "###,###,##0");
    longint.fLongint = 1234567;
    EXPECT_EQ(Formatted(longint), "1,234,567");

    // A time with the ISO format, which takes no words of the application's resources.
    EngineBlock time = ValueBlock(11, "");
    // A time is a count of seconds from midnight, here 45296. The ISO text also has a date part,
    // which is all zeros as a time carries no date.
    time.fLongint = 12 * 3600 + 34 * 60 + 56;
    time.fParam2 = 6;
    EXPECT_EQ(Formatted(time), "0000-00-00T12:34:56");

    // No value: an empty text, which a numeric format leaves empty.
    EngineBlock none = ValueBlock(25, "0.00");
    EXPECT_EQ(Formatted(none), "");

    // A value of more than 80 characters gives at most 80.
    EngineBlock longAlpha = ValueBlock(0, "");
    // SetPString first cuts the 200 characters to the room in fName. The case tests the limit of
    // 80 only while that field holds more than 80.
    SetPString(longAlpha.fName, sizeof longAlpha.fName, std::string(200, 'a'));
    EXPECT_EQ(Formatted(longAlpha), std::string(80, 'a'));
}

TEST(ValueSelectors, EvaluatesTextsIntoEveryKind) {
    // Evaluation runs the other way: fString is the input, and the result lands in the field that
    // belongs to the kind, which is fReal, fDate, fShort or fLongint.
    EngineBlock real = ValueBlock(1, "12.5");
    DispatchExternCall(-61, &real);
    EXPECT_EQ(+real.fReal, 12.5);

    EngineBlock date = ValueBlock(4, "07/14/1999");
    DispatchExternCall(-61, &date);
    EXPECT_EQ(+date.fDate.fDay, 14);
    EXPECT_EQ(+date.fDate.fMonth, 7);
    EXPECT_EQ(+date.fDate.fYear, 1999);

    EngineBlock integer = ValueBlock(8, "-321");
    DispatchExternCall(-61, &integer);
    EXPECT_EQ(+integer.fShort, -321);

    EngineBlock longint = ValueBlock(9, "1234567");
    DispatchExternCall(-61, &longint);
    EXPECT_EQ(+longint.fLongint, 1234567);

    EngineBlock time = ValueBlock(11, "01:02:03");
    DispatchExternCall(-61, &time);
    // 1 * 3600 + 2 * 60 + 3 = 3723 seconds.
    EXPECT_EQ(+time.fLongint, 3723);

    // Another kind does nothing.
    EngineBlock other = ValueBlock(2, "5");
    DispatchExternCall(-61, &other);
    EXPECT_EQ(+other.fError, 0);
    // The field was zero before the call, so zero here means that no result was written, although
    // the text "5" would have been a valid number.
    EXPECT_EQ(+other.fLongint, 0);
}

class VariableSelectors : public ::testing::Test {
protected:
    // Each test gets a fresh process record with an empty variable table, made current so that
    // lookups in the process scope land there. The table is attached before the record becomes
    // current.
    void SetUp() override {
        fProcess = new taskuser;
        fProcess->processVariables = new VKzVariables;
        fSavedProcess = gCurrentProcessRecord;
        gCurrentProcessRecord = fProcess;
    }
    void TearDown() override {
        // The saved record is put back first, so the global does not point at a record that is
        // being taken apart. The variables are released while the record that holds them still
        // exists.
        gCurrentProcessRecord = fSavedProcess;
        fProcess->processVariables->Release();
        delete fProcess;
    }

    // Stores a cell under a name and hands over the handles inside it: the tests do not dispose of
    // them afterwards. Any value already there is disposed of first, so a name can be reused
    // within a test without leaving its old handle behind.
    static void Put(const std::string& name, const ValueCell& cell) {
        ValueCell old{};
        if (GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &old))
            DisposeValue(old);
        SetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &cell);
    }
    // The returned cell is for looking only. Its handles still belong to the variable, so callers
    // must not dispose of them, and should call again after anything that may have replaced the
    // value.
    static ValueCell Get(const std::string& name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &cell);
        return cell;
    }
    static EngineBlock NamedBlock(const std::string& name, PA_Variable* variable) {
        EngineBlock block{};
        SetPString(block.fName, sizeof block.fName, name);
        // fHandle carries the plain address of the caller's PA_Variable, cast to the field's type.
        // It is not a Memory Manager handle, and the variable must outlive the call.
        block.fHandle = reinterpret_cast<PA_Handle>(variable);
        return block;
    }

    taskuser* fProcess = nullptr;
    taskuser* fSavedProcess = nullptr;
};

// The sign of the selector picks the layout of a real: -19 and -20 use a double, 19 and 20 an
// extended real. The variable itself holds a double in both cases, which is why a value set one
// way can be read the other way.
TEST_F(VariableSelectors, RealsCrossByNameAsTheSelectorsSignSays) {
    // Native: an 8-byte double both ways.
    PA_Variable variable{};
    variable.fType = eVK_Real;
    variable.uValue.fReal = 2.75;
    EngineBlock set = NamedBlock("vReal", &variable);
    DispatchExternCall(-20, &set);
    EXPECT_EQ(+set.fError, 0);
    EXPECT_EQ(Get("vReal").fType, K::kReal);
    EXPECT_EQ(+Get("vReal").uValue.fReal, 2.75);

    // Positive: a 10-byte extended real both ways.
    PA_Variable extended{};
    extended.fType = eVK_Real;
    // One third has no finite binary form, so it fills the whole mantissa of a double, and a pass
    // through a narrower type would show. An extended real holds any double exactly, so exact
    // equality is the right test.
    const double value = -1.0 / 3;
    extended80 x80;
    dtox80(&value, &x80);
    // The extended real is laid as raw bytes at the start of the value union, where the positive
    // selectors expect it.
    std::memcpy(&extended.uValue, &x80, sizeof x80);
    EngineBlock setExtended = NamedBlock("vReal", &extended);
    DispatchExternCall(20, &setExtended);
    EXPECT_EQ(+Get("vReal").uValue.fReal, value);

    PA_Variable got{};
    EngineBlock getExtended = NamedBlock("vReal", &got);
    DispatchExternCall(19, &getExtended);
    EXPECT_EQ(got.fType, eVK_Real);
    // Comparing bytes proves that the value was widened again to the very same extended real, not
    // merely to one that rounds to the same double.
    EXPECT_EQ(std::memcmp(&got.uValue, &x80, sizeof x80), 0);
    PA_Variable native{};
    EngineBlock getNative = NamedBlock("vReal", &native);
    DispatchExternCall(-19, &getNative);
    EXPECT_EQ(+native.uValue.fReal, value);
}

TEST_F(VariableSelectors, SettingWithClearOldFreesThePreviousText) {
    ValueCell text{};
    text.fType = K::kText;
    // After Put this handle belongs to the variable. The test keeps a copy of its address only to
    // ask later whether it still lives.
    Handle old = NewHandle(3);
    std::memcpy(*old, "old", 3);
    text.uValue.fText.fHandle = old;
    text.uValue.fText.fSize = 3;
    Put("vText", text);

    PA_Variable variable{};
    variable.fType = eVK_Longint;
    variable.uValue.fLongint = 9;
    EngineBlock set = NamedBlock("vText", &variable);
    // The flag asks the selector to dispose of the value it replaces. The new value is a longint,
    // so no handle remains in the variable that could lead to the old text.
    set.fClearOldVariable = 1;
    DispatchExternCall(-20, &set);
    // The handle is dangling by now, so it may be asked about but not dereferenced.
    EXPECT_FALSE(kzplat::IsLiveHandle(old));
    EXPECT_EQ(Get("vText").fType, K::kLongint);
    EXPECT_EQ(+Get("vText").uValue.fLongint, 9);
}

TEST_F(VariableSelectors, ADeclaredVariableIsMadeOnceInItsScope) {
    // A declaration takes the name in fName and the kind in fParam1, and a new variable starts at
    // the zero of its kind.
    EngineBlock declare{};
    SetPString(declare.fName, sizeof declare.fName, "vCount");
    declare.fParam1 = eVK_Longint;
    DispatchExternCall(-514, &declare);
    EXPECT_EQ(Get("vCount").fType, K::kLongint);
    EXPECT_EQ(+Get("vCount").uValue.fLongint, 0);

    // A value other than zero makes a second initialisation visible. The second declaration also
    // asks for another kind, so both the kind and the 7 show that an existing variable is left
    // alone.
    ValueCell seven{};
    seven.fType = K::kLongint;
    seven.uValue.fLongint = 7;
    Put("vCount", seven);
    declare.fParam1 = eVK_Real;
    DispatchExternCall(-514, &declare);
    EXPECT_EQ(Get("vCount").fType, K::kLongint);
    EXPECT_EQ(+Get("vCount").uValue.fLongint, 7);
}

TEST_F(VariableSelectors, APointerValueIsReadAndWrittenAndANullPointerRefused) {
    PA_Variable cell{};
    // The kind is set beforehand so that the undefined kind found after the refusal must have been
    // written by the selector.
    cell.fType = eVK_Longint;
    EngineBlock null{};
    null.fHandle = reinterpret_cast<PA_Handle>(&cell);
    DispatchExternCall(-585, &null);
    EXPECT_EQ(+null.fError, -1);
    EXPECT_EQ(cell.fType, eVK_Undefined);

    // Class 1 with scope 1 designates a process variable by name. An fIndice of -1 means the
    // variable as a whole; an element of an array is named by its index instead.
    PointerBlock pointer{};
    pointer.fClass = 1;
    pointer.fScope = 1;
    pointer.uValue.fVariable.fIndice = -1;
    SetPString(pointer.uValue.fVariable.fName, sizeof pointer.uValue.fVariable.fName, "vPtr");
    PA_Variable value{};
    value.fType = eVK_Longint;
    value.uValue.fLongint = 41;
    EngineBlock set{};
    set.fHandle = reinterpret_cast<PA_Handle>(&value);
    // The pointer travels by address in fParam1, while fHandle carries the value. Selector -586
    // writes through it and -585 reads, and writing makes vPtr, which did not exist yet.
    set.fParam1 = reinterpret_cast<intptr_t>(&pointer);
    DispatchExternCall(-586, &set);
    EXPECT_EQ(+set.fError, 0);
    EXPECT_EQ(+Get("vPtr").uValue.fLongint, 41);

    PA_Variable got{};
    EngineBlock get{};
    get.fHandle = reinterpret_cast<PA_Handle>(&got);
    get.fParam1 = reinterpret_cast<intptr_t>(&pointer);
    DispatchExternCall(-585, &get);
    EXPECT_EQ(+get.fError, 0);
    EXPECT_EQ(got.fType, eVK_Longint);
    EXPECT_EQ(+got.uValue.fLongint, 41);

    // A pointer of no known class is refused.
    pointer.fClass = 7;
    DispatchExternCall(-585, &get);
    EXPECT_EQ(+get.fError, -1);
    EXPECT_EQ(got.fType, eVK_Undefined);
}

// Through the newer callback: what a variable pointer designates, nothing copied.
TEST_F(VariableSelectors, APointersPropertiesThroughTheNewerCallback) {
    ValueCell longint{};
    longint.fType = K::kLongint;
    longint.uValue.fLongint = 7;
    Put("vL", longint);
    ValueCell string{};
    string.fType = K::kString;
    string.uValue.fString.fSize = 20;
    Put("vS", string);
    ValueCell array{};
    array.fType = K::kArrayLongint;
    // The array has a count but no data, which is enough here because only the description of the
    // variable is asked for, not its elements.
    array.uValue.fArray.fNbElements = 5;
    Put("aL", array);

    // The last three members are what comes back: the kind in fParam2, the declared length of a
    // string in fParam3 and the number of elements in fParam4.
    struct Row {
        const char* name;
        uint8_t cls;
        int16_t error;
        intptr_t kind, length, count;
    };
    // An unknown name is no error: it gives kind 5, the undefined kind, with error 0. Only a
    // pointer of another class, here 0 or 7, gives -50, and that too comes with kind 5 and zero
    // sizes.
    const Row rows[] = {
        {"vL", 1, 0, 9, 0, 0},   {"vS", 1, 0, 24, 20, 0}, {"aL", 1, 0, 16, 0, 5},
        {"none", 1, 0, 5, 0, 0}, {"vL", 0, -50, 5, 0, 0}, {"vL", 7, -50, 5, 0, 0},
    };
    for (const Row& row : rows) {
        PointerBlock pointer{};
        pointer.fClass = row.cls;
        pointer.fScope = 1;
        pointer.uValue.fVariable.fIndice = -1;
        SetPString(pointer.uValue.fVariable.fName, sizeof pointer.uValue.fVariable.fName, row.name);
        auto* block = new UnicodeEngineBlock{};
        block->fBlock.fParam1 = reinterpret_cast<intptr_t>(&pointer);
        // 99 matches no expected kind, so even the rows that expect kind 5 prove that the selector
        // wrote the field.
        block->fBlock.fParam2 = 99;
        DispatchUnicodeExternCall(-662, block);
        EXPECT_EQ(+block->fBlock.fError, row.error) << row.name;
        EXPECT_EQ(+block->fBlock.fParam2, row.kind) << row.name;
        EXPECT_EQ(+block->fBlock.fParam3, row.length) << row.name;
        EXPECT_EQ(+block->fBlock.fParam4, row.count) << row.name;
        delete block;
    }
    // With fParam1 left at zero there is no pointer at all, which is answered like a pointer of a
    // wrong class.
    auto* none = new UnicodeEngineBlock{};
    DispatchUnicodeExternCall(-662, none);
    EXPECT_EQ(+none->fBlock.fError, -50);
    EXPECT_EQ(+none->fBlock.fParam2, 5);
    delete none;
    // The variable is as it was.
    EXPECT_EQ(+Get("vL").uValue.fLongint, 7);
}

// The address of the value cell of the process variable, as it lies in its record.
intptr_t CellAddressOf(const std::string& name) {
    // The address points inside the record's block, so it holds only while that block stays where
    // it is. A missing variable gives 0, an address the resize selector refuses.
    Handle record = FindVariable(*gCurrentProcessRecord->processVariables, kztest::PStr(name));
    return record ? reinterpret_cast<intptr_t>(*record + kVariableCellOffset) : 0;
}

// Longint elements take 4 bytes each and the data begins with element 0, the one before the first,
// so element 2 lies at byte 8. Index must be within 0 and the array's count.
int32_t LongAt(const ValueCell& array, int32_t index) {
    int32_t value = 0;
    std::memcpy(&value, *array.uValue.fArray.fData + 4 * index, 4);
    return value;
}

ValueCell UndefinedCell() {
    ValueCell cell{};
    cell.fType = K::kUndefined;
    return cell;
}

// The width counts only for arrays of strings, kind 0, whose elements have a declared size; the
// other kinds pass 0.
EngineBlock ResizeBlock(intptr_t cell, int32_t kind, int32_t count, int16_t width = 0) {
    EngineBlock block{};
    block.fParam1 = cell;
    block.fParam2 = kind;
    block.fParam3 = count;
    block.fParam4 = width;
    return block;
}

TEST_F(VariableSelectors, TheCellOfALiveVariableBecomesAnArrayOfTheKindAndSize) {
    ValueCell longs = UndefinedCell();
    ASSERT_TRUE(ResizeArrayValue(longs, K::kLongint, 3, true, 0, true));
    // Byte 8 is the start of element 2, and the four bytes are the longint 7 with its low byte
    // first, as LongAt reads it back.
    std::memcpy(*longs.uValue.fArray.fData + 8, "\x07\0\0\0", 4);
    Put("aLongs", longs);

    // Kind 5 keeps the cell's kind; the elements that remain are kept.
    EngineBlock grow = ResizeBlock(CellAddressOf("aLongs"), 5, 10);
    DispatchExternCall(-438, &grow);
    EXPECT_EQ(+grow.fError, 0);
    // The cell is fetched again because growing the array may have changed what the variable
    // holds; the local longs must no longer be relied on.
    ValueCell grown = Get("aLongs");
    EXPECT_EQ(grown.fType, K::kArrayLongint);
    EXPECT_EQ(+grown.uValue.fArray.fNbElements, 10);
    EXPECT_EQ(LongAt(grown, 2), 7);

    // The request names the kind of the elements, and the cell receives the matching array kind,
    // for example 8 for integers giving an array of integers.
    const struct {
        int32_t kind;
        int16_t width;
        K result;
    } rows[] = {{2, 0, K::kArrayText}, {8, 0, K::kArrayInteger}, {0, 20, K::kArrayString}};
    for (const auto& row : rows) {
        // Each row starts again from an undefined cell, and Put frees the array the row before
        // left in it.
        Put("aOther", UndefinedCell());
        EngineBlock block = ResizeBlock(CellAddressOf("aOther"), row.kind, 4, row.width);
        DispatchExternCall(-438, &block);
        EXPECT_EQ(+block.fError, 0) << row.kind;
        EXPECT_EQ(Get("aOther").fType, row.result) << row.kind;
        EXPECT_EQ(+Get("aOther").uValue.fArray.fNbElements, 4) << row.kind;
    }
}

TEST_F(VariableSelectors, AnAddressThatIsNoLiveVariablesCellChangesNothing) {
    Put("aLong", UndefinedCell());
    ValueCell onTheStack{};
    onTheStack.fType = K::kLongint;
    const intptr_t real = CellAddressOf("aLong");
    // The addresses are null, a well-formed cell that belongs to no variable, a place two bytes
    // into a real cell, the start of the record instead of its cell, and an arbitrary number. The
    // last need not be readable memory, so the selector has to match the address against the live
    // variables before it reads through it.
    for (intptr_t forged : {intptr_t(0), reinterpret_cast<intptr_t>(&onTheStack), real + 2,
                            real - kVariableCellOffset, intptr_t(0x12345678)}) {
        EngineBlock block = ResizeBlock(forged, 16, 5);
        DispatchExternCall(-438, &block);
        EXPECT_EQ(+block.fError, -1) << forged;
        EXPECT_EQ(onTheStack.fType, K::kLongint);
        EXPECT_EQ(Get("aLong").fType, K::kUndefined) << forged;
    }
    // A negative size is a memory error, and the variable stays as it was.
    EngineBlock negative = ResizeBlock(real, 16, -1);
    // The address is the genuine one this time, so the failure can come only from the size.
    DispatchExternCall(-438, &negative);
    EXPECT_EQ(+negative.fError, -108);
    EXPECT_EQ(Get("aLong").fType, K::kUndefined);
}

TEST(ClearVariableSelector, FreesOnlyLiveHandles) {
    PA_Variable text{};
    text.fType = eVK_Text;
    Handle live = NewHandle(4);
    text.uValue.fText.fHandle = reinterpret_cast<PA_Handle>(live);
    text.uValue.fText.fSize = 4;
    EngineBlock clear{};
    // The selector takes the address of the variable itself in fParam1, frees what its value holds
    // and leaves its kind undefined.
    clear.fParam1 = reinterpret_cast<intptr_t>(&text);
    DispatchExternCall(-410, &clear);
    EXPECT_FALSE(kzplat::IsLiveHandle(live));
    EXPECT_EQ(text.fType, eVK_Undefined);

    // A forged handle is never followed; the memory it names stays as it was.
    std::vector<char> guard(64, 'g');
    // The address of this pointer has the shape of a handle, a pointer to a pointer, and
    // dereferences like one, but the Memory Manager did not make it. Only a check against the live
    // handles can tell the two apart.
    char* forgedMaster = guard.data();
    PA_Variable forged{};
    forged.fType = eVK_Blob;
    forged.uValue.fBlob.fHandle = &forgedMaster;
    forged.uValue.fBlob.fSize = 64;
    clear.fParam1 = reinterpret_cast<intptr_t>(&forged);
    DispatchExternCall(-410, &clear);
    // An unknown handle is passed over without an error, unlike the forged cell addresses above.
    EXPECT_EQ(+clear.fError, 0);
    EXPECT_EQ(forgedMaster, guard.data());
    EXPECT_EQ(std::string(guard.begin(), guard.end()), std::string(64, 'g'));
}

// The string conversions, their limits and their refusals.
EngineBlock ConvertBlock(intptr_t operation, intptr_t form, const void* source, void* dest) {
    // fParam3 is the source and fParam4 the destination in the string forms. The text forms use
    // fParam4 as a length instead, so those tests overwrite it after this call.
    EngineBlock block{};
    block.fParam1 = operation;
    block.fParam2 = form;
    block.fParam3 = reinterpret_cast<intptr_t>(source);
    block.fParam4 = reinterpret_cast<intptr_t>(dest);
    return block;
}

TEST(StringConversions, StringFormsWriteAtMost256Bytes) {
    // A zero-terminated source of 400 characters gives 255 and the terminator.
    const std::string source(400, 'x');
    // The buffer is longer than 256 bytes and filled with a marker. The result may take bytes 0 to
    // 255, so a marker still in byte 256 shows that nothing ran over.
    std::vector<uint8_t> dest(300, 0xEE);
    EngineBlock zero = ConvertBlock(4, 4, source.c_str(), dest.data());
    DispatchExternCall(-424, &zero);
    EXPECT_EQ(+zero.fError, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dest.data())), std::string(255, 'x'));
    EXPECT_EQ(dest[256], 0xEE);

    std::fill(dest.begin(), dest.end(), 0xEE);
    EngineBlock pascal = ConvertBlock(4, 3, source.c_str(), dest.data());
    DispatchExternCall(-424, &pascal);
    // In this form the same 256 bytes are a length byte of 255 followed by 255 characters, with no
    // terminator.
    EXPECT_EQ(dest[0], 255);
    EXPECT_EQ(dest[256], 0xEE);

    uint8_t mac[256];
    SetPString(mac, sizeof mac, "abc");
    // An unknown form is refused.
    EngineBlock unknown = ConvertBlock(2, -1, mac, dest.data());
    DispatchExternCall(-424, &unknown);
    EXPECT_EQ(+unknown.fError, -1);
}

TEST(StringConversions, TextFormsRefuseNegativeLengthsAndCutAt32000) {
    const std::string ansi(20000, 'y');
    // Operation 3 with form 0 makes a new handle from the bytes at fParam3, their number in
    // fParam4. The handle comes back in fHandle and is the caller's to dispose of.
    EngineBlock make = ConvertBlock(3, 0, ansi.data(), nullptr);
    make.fParam4 = static_cast<intptr_t>(ansi.size());
    DispatchExternCall(-424, &make);
    EXPECT_EQ(+make.fError, 0);
    ASSERT_NE(+make.fHandle, nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(make.fHandle)), 20000);

    const std::string big(40000, 'z');
    EngineBlock cut = ConvertBlock(3, 0, big.data(), nullptr);
    cut.fParam4 = static_cast<intptr_t>(big.size());
    DispatchExternCall(-424, &cut);
    EXPECT_EQ(+cut.fError, 0);
    // fParam4 is rewritten with the length actually taken, so the caller learns that 40000
    // characters became 32000.
    EXPECT_EQ(+cut.fParam4, 32000);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(cut.fHandle)), 32000);

    for (intptr_t operation : {3, 5}) {
        EngineBlock negative = ConvertBlock(operation, 0, big.data(), nullptr);
        negative.fParam4 = -5;
        DispatchExternCall(-424, &negative);
        EXPECT_EQ(+negative.fError, -1) << operation;
        // The refusal comes without a handle, so the caller has nothing to dispose of.
        EXPECT_EQ(+negative.fHandle, nullptr) << operation;
    }

    // Copy out: the size, and the bytes when a buffer is given.
    std::vector<char> out(20000);
    // Here the roles turn round: fHandle is the source, fParam3 the buffer to fill, and fParam4
    // brings back the size. The buffer needs room for the whole text, and the handle stays the
    // caller's.
    EngineBlock copy = ConvertBlock(4, 0, out.data(), nullptr);
    copy.fHandle = make.fHandle;
    DispatchExternCall(-424, &copy);
    EXPECT_EQ(+copy.fParam4, 20000);
    EXPECT_EQ(out[19999], 'y');
    DisposeHandle(reinterpret_cast<Handle>(make.fHandle));
    DisposeHandle(reinterpret_cast<Handle>(cut.fHandle));
}

} // namespace

// Through the newer block the variable services hand texts and text arrays over as Unistrings
// the host makes (kinds 33 and 34), and take a plug-in's back as characters of the kind the
// variable has (a string its declared size), freeing them; the older block is unchanged.
class NewerVariableSelectors : public VariableSelectors {
protected:
    // The count of living Unistrings is taken last, so any that the set-up itself makes belong to
    // the baseline. If an assertion fails here the test body is skipped, but TearDown still runs.
    void SetUp() override {
        VariableSelectors::SetUp();
        fResources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(fResources, 0);
        ASSERT_NE(nullptr, CreateIntlManagerRoot(0));
        fLive = newerhost::LiveUnistringCount();
    }
    void TearDown() override {
        // The count is compared before anything is taken down, so a difference points to the test
        // itself. The rest is undone in the reverse order of SetUp.
        EXPECT_EQ(newerhost::LiveUnistringCount(), fLive) << "a Unistring was left";
        DisposeIntlManagerRoot();
        CloseResFile(fResources);
        VariableSelectors::TearDown();
    }
    static std::u16string Units(const PA_Unistring& string) {
        int32_t length = 0;
        const PA_Unichar* units = newerhost::UnistringUnits(string, &length);
        return units ? std::u16string(reinterpret_cast<const char16_t*>(units), size_t(length))
                     : std::u16string();
    }
    // Makes a Unistring and lays its bytes at the start of the value union. Passing the variable
    // to a setting selector gives the Unistring away, so the test must not free it afterwards.
    static PA_Variable Text(const std::u16string& text) {
        PA_Variable variable{};
        variable.fType = eVK_Unistring;
        const PA_Unistring made = newerhost::UnistringOf(
            reinterpret_cast<const PA_Unichar*>(text.data()), int32_t(text.size()));
        std::memcpy(&variable.uValue, &made, sizeof made);
        return variable;
    }
    static PA_Variable Texts(const std::vector<std::u16string>& texts) {
        PA_Variable variable{};
        variable.fType = eVK_ArrayUnistring;
        // Element 0 comes before the first and is part of the data, so two texts need three slots.
        // The handle is cleared so that slot 0 holds an empty Unistring instead of stray bytes.
        Handle data = NewHandleClear(Size(texts.size() + 1) * Size{sizeof(PA_Unistring)});
        for (size_t i = 0; i < texts.size(); ++i) {
            const PA_Unistring made = newerhost::UnistringOf(
                reinterpret_cast<const PA_Unichar*>(texts[i].data()), int32_t(texts[i].size()));
            std::memcpy(*data + (i + 1) * sizeof made, &made, sizeof made);
        }
        variable.uValue.fArray.fNbElements = int32_t(texts.size());
        variable.uValue.fArray.fData = reinterpret_cast<PA_Handle>(data);
        return variable;
    }
    static void Serve(int32_t selector, const std::string& name, PA_Variable* variable) {
        auto block = std::make_unique<UnicodeEngineBlock>();
        std::memset(block.get(), 0, sizeof *block);
        for (size_t i = 0; i < name.size(); ++i)
            block->fUName[i] = PA_Unichar(uint8_t(name[i]));
        block->fBlock.fHandle = reinterpret_cast<PA_Handle>(variable);
        DispatchUnicodeExternCall(selector, block.get());
        EXPECT_EQ(+block->fBlock.fError, 0) << selector << " " << name;
    }
    // An element of -1 designates the whole variable, and a positive one that element of an array.
    static void ServePointer(int32_t selector, const std::string& name, int32_t element,
                             PA_Variable* variable) {
        PointerBlock pointer{};
        pointer.fClass = 1;
        pointer.fScope = 1;
        pointer.uValue.fVariable.fIndice = element;
        SetPString(pointer.uValue.fVariable.fName, sizeof pointer.uValue.fVariable.fName, name);
        auto block = std::make_unique<UnicodeEngineBlock>();
        std::memset(block.get(), 0, sizeof *block);
        block->fBlock.fHandle = reinterpret_cast<PA_Handle>(variable);
        block->fBlock.fParam1 = reinterpret_cast<intptr_t>(&pointer);
        DispatchUnicodeExternCall(selector, block.get());
        EXPECT_EQ(+block->fBlock.fError, 0) << selector << " " << name;
    }
    // A string keeps its characters inside the cell, while a text keeps them in a handle with the
    // size beside it. A text without a handle is an empty one.
    static std::string Characters(const ValueCell& cell) {
        if (cell.fType == K::kString) return kztest::PascalText(cell.uValue.fString.fString);
        Handle h = cell.uValue.fText.fHandle.get();
        return h ? std::string(*h, size_t(cell.uValue.fText.fSize)) : std::string();
    }
    int16_t fResources = -1;
    int32_t fLive = 0;
};

TEST_F(NewerVariableSelectors, TextsCrossAsUnistringsAndKeepTheVariablesKind) {
    ValueCell string{};
    string.fType = K::kString;
    // The declared size of 4 later cuts the twelve characters to the first four, of which the last
    // is the accented letter, byte 8E in the Mac set.
    string.uValue.fString.fSize = 4;
    Put("vS", string);
    ValueCell text{};
    text.fType = K::kText;
    Put("vT", text);
    // The newer plug-in writes its texts: each keeps its kind (the string its size), and the
    // plug-in's Unistrings are the host's to free.
    for (const int32_t selector : {-20, -586}) {
        PA_Variable s = Text(u"Caf\u00E9 au lait");
        PA_Variable t = Text(u"Caf\u00E9 au lait");
        if (selector == -20) {
            Serve(selector, "vS", &s);
            Serve(selector, "vT", &t);
        } else {
            ServePointer(selector, "vS", -1, &s);
            ServePointer(selector, "vT", -1, &t);
        }
        ASSERT_EQ(Get("vS").fType, K::kString) << selector;
        EXPECT_EQ(Characters(Get("vS")), "Caf\x8E") << selector;
        ASSERT_EQ(Get("vT").fType, K::kText) << selector;
        EXPECT_EQ(Characters(Get("vT")), "Caf\x8E au lait") << selector;
        // Both Unistrings made in this pass are gone again, so setting has freed them after
        // converting their characters.
        EXPECT_EQ(newerhost::LiveUnistringCount(), fLive) << selector;
    }
    // Read back, by name and through a pointer, each is a Unistring the plug-in frees.
    for (const int32_t selector : {-19, -585}) {
        PA_Variable got{};
        if (selector == -19)
            Serve(selector, "vT", &got);
        else
            ServePointer(selector, "vT", -1, &got);
        ASSERT_EQ(got.fType, eVK_Unistring) << selector;
        PA_Unistring string{};
        std::memcpy(&string, &got.uValue, sizeof string);
        EXPECT_EQ(Units(string), u"Caf\u00E9 au lait") << selector;
        newerhost::FreeUnistring(&string);
    }
    // The older block still reads the text as a text.
    PA_Variable older{};
    EngineBlock block = NamedBlock("vT", &older);
    DispatchExternCall(-19, &block);
    EXPECT_EQ(older.fType, eVK_Text);
}

TEST_F(NewerVariableSelectors, TextArraysCrossAsUnistringArraysAndKeepTheirKind) {
    ValueCell strings{};
    strings.fType = K::kArrayString;
    // The data of a string array opens with a two-byte width, followed by the elements at that
    // width. With a count of zero there is still element 0, hence 2 + 6 bytes.
    Handle data = NewHandleClear(2 + 6 * 1);
    const int16_t width = 6;
    std::memcpy(*data, &width, sizeof width);
    strings.uValue.fArray.fData.set(data);
    Put("aS", strings);
    ValueCell texts{};
    texts.fType = K::kArrayText;
    // A text array has no width in front; an empty one consists of the cell of element 0 alone.
    texts.uValue.fArray.fData.set(NewHandleClear(Size{sizeof(CellText)}));
    Put("aT", texts);

    for (const char* name : {"aS", "aT"}) {
        PA_Variable given = Texts({u"\u00E9t\u00E9 long", u"\u20AC"});
        ServePointer(-586, name, -1, &given);
        const ValueCell cell = Get(name);
        ASSERT_EQ(+cell.uValue.fArray.fNbElements, 2) << name;
        PA_Variable got{};
        ServePointer(-585, name, -1, &got);
        ASSERT_EQ(got.fType, eVK_ArrayUnistring) << name;
        ASSERT_EQ(+got.uValue.fArray.fNbElements, 2) << name;
        std::vector<std::u16string> read;
        Handle elements = reinterpret_cast<Handle>(got.uValue.fArray.fData);
        for (int32_t i = 1; i <= 2; ++i) {
            PA_Unistring element{};
            std::memcpy(&element, *elements + i * sizeof element, sizeof element);
            read.push_back(Units(element));
        }
        // A string array cuts to its width; the euro sign is not in the Mac set.
        const std::u16string first =
            std::string(name) == "aS" ? u"\u00E9t\u00E9 l" : u"\u00E9t\u00E9 long";
        EXPECT_EQ(read[0], first) << name;
        EXPECT_EQ(Get(name).fType, std::string(name) == "aS" ? K::kArrayString : K::kArrayText);
        // The read copy is the plug-in's: cleared, its Unistrings go.
        auto clear = std::make_unique<UnicodeEngineBlock>();
        std::memset(clear.get(), 0, sizeof *clear);
        // Clearing frees both the elements and the array that held them, which TearDown confirms
        // through the count.
        clear->fBlock.fParam1 = reinterpret_cast<intptr_t>(&got);
        DispatchUnicodeExternCall(-410, clear.get());
    }
    // An element set through a pointer takes the text into that element only.
    PA_Variable one = Text(u"x\u00E9");
    // After the loop aT still holds the two texts, so this replaces the first of them. The value
    // is a single Unistring, although the variable is an array.
    ServePointer(-586, "aT", 1, &one);
    PA_Variable back{};
    ServePointer(-585, "aT", 1, &back);
    ASSERT_EQ(back.fType, eVK_Unistring);
    PA_Unistring element{};
    std::memcpy(&element, &back.uValue, sizeof element);
    EXPECT_EQ(Units(element), u"x\u00E9");
    newerhost::FreeUnistring(&element);
    // Writing one element leaves the array at its size and does not turn the variable into a text.
    EXPECT_EQ(+Get("aT").uValue.fArray.fNbElements, 2);
}
