// Values of active objects bound to arrays: element texts under display formats, element 0,
// the type-ahead search and the text a combo box stores back.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/ArrayValues.h"
#include "forms/execution/EntryFilterCore.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "looks/core/LooksServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

// Builds a Pascal string. The length is cut to one byte, so texts must stay within 255 characters.
// The vector is usually a temporary, whose data() lasts until the end of the statement: long
// enough for a call's argument, but not to be kept.
std::vector<uint8_t> P(const std::string& text) {
    std::vector<uint8_t> p(text.size() + 1);
    p[0] = uint8_t(text.size());
    std::memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

// Takes a pointer and a separate length, for texts that have no length byte in front.
std::string Text(const uint8_t* text, int32_t length) {
    return std::string(reinterpret_cast<const char*>(text), size_t(length));
}

std::string PText(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// A process with variables of its own, and an active object bound to "choices" with the
// display kind and format given.
class ArrayValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProcess.processVariables = new VKzVariables;
        fSaved = gCurrentProcessRecord;
        gCurrentProcessRecord = &fProcess;
        // The type-ahead buffer is shared by the whole program, so keys typed in an earlier test
        // would otherwise open this test's search.
        SharedTypeAheadBuffer().Clear();
    }
    void TearDown() override {
        for (FormRecordHandle r : fRecords)
            DisposeHandle(reinterpret_cast<Handle>(r));
        // The global pointer is restored before the variables are released, so it never leads to a
        // process whose variables are gone.
        gCurrentProcessRecord = fSaved;
        fProcess.processVariables->Release();
        fProcess.processVariables = nullptr;
    }

    // The fixture keeps every record made here and disposes of it in TearDown, so a test can pass
    // Object(...) straight into a call without holding on to it.
    FormRecordHandle Object(const std::string& format = "", uint8_t kind = 5,
                            const std::string& name = "choices") {
        FormRecordHandle r = NewActiveObjectRecord();
        EXPECT_NE(nullptr, r);
        if (!format.empty()) {
            EXPECT_TRUE(
                StoreRecordDisplayFormat(r, kActiveObjectRecordFixedSize, P(format).data(), false));
        }
        // Taken after the display format is stored, because storing it may resize the handle and
        // move the block this pointer leads into.
        auto* a = RecordAs<ActiveObjectRecord>(r);
        a->displayKind = kind;
        a->variableName[0] = uint8_t(name.size());
        std::memcpy(a->variableName + 1, name.data(), name.size());
        fRecords.push_back(r);
        return r;
    }

    // Stores the cell as the variable (the variable takes its handles).
    void Store(const std::string& name, ValueCell& cell) {
        SetVariableValueByName(kVariableScopeProcess, P(name).data(), &cell);
    }
    void StoreTexts(const std::vector<std::string>& texts, const std::string& name = "choices") {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyTextArray(cell));
        for (const std::string& t : texts)
            ASSERT_TRUE(AppendTextArrayElement(cell, P(t).data()));
        Store(name, cell);
    }
    // Gives the variable's cell as it is now. The tests read from it and do not dispose of it, as
    // the variable still owns the handles. A missing variable leaves the cell undefined.
    ValueCell Read(const std::string& name = "choices") {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, P(name).data(), &cell);
        return cell;
    }
    // Reads one element of "choices" as a string. The text is copied before the work cell goes out
    // of scope, and "<null>" keeps a pointer that was never set apart from an empty text. The
    // reference starts at -1, so the check for 0 shows that it was written.
    std::string Element(FormRecordHandle record, int32_t n, bool* found = nullptr) {
        ValueCell source = Read();
        ValueCell work;
        const uint8_t* text = nullptr;
        int32_t length = -1, reference = -1;
        const bool ok = GetObjectArrayElement(record, n, &work, source, &text, &length, &reference);
        if (found) *found = ok;
        EXPECT_EQ(0, reference);
        return text ? Text(text, length) : "<null>";
    }

    taskuser fProcess;
    taskuser* fSaved = nullptr;
    std::vector<FormRecordHandle> fRecords;
};

// The result is the 1-based position of the first element that does not sort before the typed
// text, or 0 if there is none. The language's own comparison decides, so "C" finds "cherry".
TEST_F(ArrayValuesTest, TypingSearchesTheElementsInSortOrder) {
    FormRecordHandle record = Object();
    StoreTexts({"apple", "banana", "cherry"});
    const ValueCell source = Read();
    TypeAheadBuffer& buffer = SharedTypeAheadBuffer();
    struct Row {
        uint8_t key;
        uint32_t when;
        int32_t expected;
        const char* buffer;
    };
    const Row rows[] = {
        {'b', 100, 2, "b"},  // the first element not smaller than "b"
        {'z', 110, 3, "bz"}, // right after it: "bz" passes banana
        {'a', 156, 1, "a"},  // 46 ticks later a new search
        {'p', 201, 1, "ap"}, // 45 ticks later the same search
        {'z', 300, 0, "z"},  // nothing follows "z"
        {'C', 400, 3, "C"},  // the language's order ignores case
    };
    // The rows are one typing session: buffer and time carry over from row to row, so they cannot
    // be reordered. The keys at 110 and 156 are 46 ticks apart and start a new text, while those
    // at 156 and 201 are 45 apart and join to "ap".
    for (const Row& row : rows) {
        buffer.AddKey(row.key, row.when);
        EXPECT_EQ(row.buffer, PText(buffer.Text())) << row.buffer;
        EXPECT_EQ(row.expected, FindElementByTypedText(record, source)) << row.buffer;
    }
}

// Uses a buffer of its own, passed to the search in place of the shared one.
TEST_F(ArrayValuesTest, AWholeElementTypedFindsItAndTheBufferHoldsTenCharacters) {
    FormRecordHandle record = Object();
    StoreTexts({"banana", "bananas", "banana"});
    const ValueCell source = Read();
    TypeAheadBuffer buffer;
    for (char c : std::string("banana"))
        buffer.AddKey(uint8_t(c), 10);
    // Equal elements count as following the typed text; the first of equal ones wins.
    EXPECT_EQ(1, FindElementByTypedText(record, source, buffer));
    for (char c : std::string("sxxxxyyy"))
        buffer.AddKey(uint8_t(c), 20);
    // Six characters were in the buffer and eight more are typed 10 ticks later, so they continue
    // the same text. Four of them, "sxxx", fill it to ten and the rest are dropped.
    EXPECT_EQ("bananasxxx", PText(buffer.Text()));
    // A source that is no array has no elements.
    ValueCell number{};
    number.fType = ValueKind::kLongint;
    number.uValue.fLongint = 3;
    EXPECT_EQ(0, FindElementByTypedText(record, number, buffer));
}

// The expected texts come from DateToText itself with the format number each row should lead to.
// The test thus checks how the number is chosen, not how a date looks.
TEST_F(ArrayValuesTest, ElementTextsFollowTheDisplayFormat) {
    ValueCell dates{};
    ASSERT_TRUE(InitEmptyDateArray(dates));
    ValueCell date{};
    date.fType = ValueKind::kDate;
    date.uValue.fDate = CellDate{25, 12, 2026};
    ASSERT_TRUE(AppendValueToArray(dates, date));
    Store("choices", dates);
    uint8_t expected[256];
    const DateRecord d{25, 12, 2026};
    struct Row {
        std::string format;
        int32_t dateFormat;
    };
    // No format: 0; a first character below 32: that number; else the format's length.
    const Row rows[] = {{"", 0}, {std::string(1, char(5)), 5}, {"abc", 3}, {"abcd", 4}};
    for (const Row& row : rows) {
        DateToText(d, expected, row.dateFormat);
        EXPECT_EQ(PText(expected), Element(Object(row.format), 1)) << row.dateFormat;
    }
    bool found = true;
    // Outside the array the text is empty and the result false, so a caller gets a usable pointer
    // with length 0 in either case.
    EXPECT_EQ("", Element(Object("abc"), 2, &found));
    EXPECT_FALSE(found) << "past the count";
    EXPECT_EQ("", Element(Object("abc"), -1, &found));
    EXPECT_FALSE(found);
}

// A "!" as the whole format means that elements are shown as they are. Any other format here, an
// empty one included, counts as a display format. Text elements go through the alpha formatter and
// real ones through the numeric formatter.
TEST_F(ArrayValuesTest, TheBangFormatShowsEveryElementUnformatted) {
    ValueCell reals{};
    ASSERT_TRUE(InitEmptyRealArray(reals));
    ASSERT_TRUE(AppendRealArrayElement(reals, 3.5));
    Store("numbers", reals);
    StoreTexts({"abcdef", ""});
    FormRecordHandle plain = Object("!");
    FormRecordHandle formatted = Object("(##) ##");
    EXPECT_FALSE(UsesDisplayFormat(plain));
    EXPECT_TRUE(UsesDisplayFormat(formatted));
    EXPECT_TRUE(UsesDisplayFormat(Object("")));
    EXPECT_EQ("abcdef", Element(plain, 1));
    uint8_t alpha[256];
    // Seven bytes are the length byte and the six letters. The formatter works in place, so it
    // needs the full 256-byte buffer rather than the short vector.
    std::memcpy(alpha, P("abcdef").data(), 7);
    ApplyAlphaDisplayFormat(alpha, P("(##) ##").data());
    EXPECT_EQ(PText(alpha), Element(formatted, 1));
    // An empty text is still an element.
    bool found = false;
    // An empty element and a missing one both give an empty text; the result alone tells them
    // apart.
    EXPECT_EQ("", Element(plain, 2, &found));
    EXPECT_TRUE(found);

    FormRecordHandle plainNumbers = Object("!", 5, "numbers");
    FormRecordHandle money = Object("##0.00", 5, "numbers");
    ValueCell numbers = Read("numbers");
    ValueCell work;
    const uint8_t* text = nullptr;
    int32_t length = 0, reference = 0;
    const double value = 3.5;
    uint8_t expected[256];
    RealToText(&value, expected);
    ASSERT_TRUE(GetObjectArrayElement(plainNumbers, 1, &work, numbers, &text, &length, &reference));
    EXPECT_EQ(PText(expected), Text(text, length));
    // The formatter gets the unformatted text in the buffer it overwrites and also the number
    // itself, so the earlier expectation has to be checked before this line.
    ApplyNumericDisplayFormat(expected, P("##0.00").data(), &value);
    ASSERT_TRUE(GetObjectArrayElement(money, 1, &work, numbers, &text, &length, &reference));
    EXPECT_EQ(PText(expected), Text(text, length));
}

// Copying to element 0 must duplicate the text and not share its handle, otherwise emptying
// element 2 would take the text away from element 0 as well.
TEST_F(ArrayValuesTest, ElementZeroKeepsItsOwnCopyOfTheText) {
    ValueCell texts{};
    ASSERT_TRUE(InitEmptyTextArray(texts));
    ASSERT_TRUE(AppendTextArrayElement(texts, P("first").data()));
    ASSERT_TRUE(AppendTextArrayElement(texts, P("second").data()));
    ASSERT_TRUE(CopyElementToSlotZero(texts, 2));
    // Element 2 is emptied and its text freed: element 0 still reads its own copy.
    ASSERT_TRUE(SetTextArrayElement(texts, 2, P("").data()));
    uint8_t out[256];
    GetTextArrayElement(texts, 0, out, 255);
    EXPECT_EQ("second", PText(out));
    // A second copy replaces the text element 0 already had.
    ASSERT_TRUE(CopyElementToSlotZero(texts, 1));
    GetTextArrayElement(texts, 0, out, 255);
    EXPECT_EQ("first", PText(out));
    // The array has two elements, so 3 is past the end and the copy is refused.
    EXPECT_FALSE(CopyElementToSlotZero(texts, 3));
    // This array was never stored as a variable, so the test owns its handles and has to dispose
    // of them.
    DisposeValue(texts);

    ValueCell longs{};
    ASSERT_TRUE(InitEmptyLongArray(longs));
    ASSERT_TRUE(AppendNumberArrayElement(longs, 7));
    ASSERT_TRUE(CopyElementToSlotZero(longs, 1));
    EXPECT_EQ(7, GetNumberArrayElement(longs, 0));
    DisposeValue(longs);
    ValueCell booleans{};
    ASSERT_TRUE(InitEmptyBooleanArray(booleans));
    ASSERT_TRUE(AppendBooleanArrayElement(booleans, true));
    EXPECT_FALSE(CopyElementToSlotZero(booleans, 1)) << "booleans are left alone";
    DisposeValue(booleans);
}

// The bound variable must be an array of choices. A boolean array under that name makes the read
// return false, although the cell still receives it. Which elements are selected comes from a
// second variable, named like the first with "_" added.
TEST_F(ArrayValuesTest, ABooleanArrayIsASelectionNotAListOfChoices) {
    FormRecordHandle record = Object("", 16, "tabs");
    ValueCell booleans{};
    ASSERT_TRUE(InitEmptyBooleanArray(booleans));
    ASSERT_TRUE(AppendBooleanArrayElement(booleans, true));
    ASSERT_TRUE(AppendBooleanArrayElement(booleans, false));
    Store("tabs", booleans);
    ValueCell cell;
    EXPECT_FALSE(ReadObjectBoundVariable(record, &cell));
    EXPECT_EQ(ValueKind::kArrayBoolean, cell.fType);
    ValueCell selection;
    EXPECT_FALSE(ReadObjectSelectionArray(record, &selection)) << "no tabs_ variable";
    EXPECT_EQ(ValueKind::kUndefined, selection.fType);

    StoreTexts({"One", "Two"}, "tabs");
    ValueCell marks{};
    ASSERT_TRUE(InitEmptyBooleanArray(marks));
    ASSERT_TRUE(AppendBooleanArrayElement(marks, true));
    ASSERT_TRUE(AppendBooleanArrayElement(marks, false));
    Store("tabs_", marks);
    EXPECT_TRUE(ReadObjectBoundVariable(record, &cell));
    ASSERT_TRUE(ReadObjectSelectionArray(record, &selection));
    struct Row {
        int32_t n;
        bool selected;
    };
    // The selection array has two elements. Positions outside it, 3 and -1, count as selected, so
    // just an element that is present and false is not.
    for (const Row& row : {Row{1, true}, Row{2, false}, Row{3, true}, Row{-1, true}})
        EXPECT_EQ(row.selected, IsArrayElementSelected(selection, row.n)) << row.n;
    EXPECT_TRUE(IsArrayElementSelected(cell, 2)) << "no boolean array";
    // A missing variable reads as empty.
    ValueCell missing;
    EXPECT_FALSE(ReadObjectBoundVariable(Object("", 5, "nothing"), &missing));
    EXPECT_EQ(ValueKind::kUndefined, missing.fType);
}

// With the filter "###-####" the typed "555-1234" gives the seven characters in the # slots, and
// the dash that belongs to the template is left out.
TEST_F(ArrayValuesTest, EnteredCharactersAreThoseOfTheSlots) {
    Str255 templateText;
    Handle filter = ParseEntryFilter(P("###-####").data(), templateText);
    ASSERT_NE(nullptr, filter);
    Str255 out;
    const std::string typed = "555-1234";
    ExtractEnteredCharacters(reinterpret_cast<const uint8_t*>(typed.data()), int32_t(typed.size()),
                             out, filter);
    EXPECT_EQ("5551234", PText(out));
    DisposeHandle(filter);
    const std::string longText(300, 'x');
    // Without a filter all characters are taken, up to the 255 a Pascal string can hold. A length
    // of 300 cut to one byte would be 44 instead.
    ExtractEnteredCharacters(reinterpret_cast<const uint8_t*>(longText.data()),
                             int32_t(longText.size()), out, nullptr);
    EXPECT_EQ(255, out[0]);
}

// What is typed goes into element 0, converted to the array's type, and the other elements stay as
// they were. The record's modified field is set when the new text differs from the old one.
TEST_F(ArrayValuesTest, TypedTextGoesIntoElementZeroAndMarksAChange) {
    FormRecordHandle record = Object("", 25);
    auto* a = RecordAs<ActiveObjectRecord>(record);
    StoreTexts({"apple"});
    const std::string typed = "pear";
    // Passes the characters with a separate length and a null filter, so nothing is taken out of
    // the text before it is stored.
    auto store = [&](const std::string& text) {
        StoreTypedTextInArray(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                              record, nullptr);
    };
    // Element 0 had no text: the mark is whether the new one is empty.
    store("");
    EXPECT_EQ(0, a->modified);
    store(typed);
    EXPECT_EQ(1, a->modified);
    uint8_t out[256];
    ValueCell array = Read();
    GetTextArrayElement(array, 0, out, 255);
    EXPECT_EQ("pear", PText(out));
    uint8_t element1[256];
    GetTextArrayElement(array, 1, element1, 255);
    EXPECT_EQ("apple", PText(element1));
    // The field is not cleared by storing, so the test resets it to see whether the next store
    // sets it.
    a->modified = 0;
    store(typed);
    EXPECT_EQ(0, a->modified) << "the same text";

    ValueCell longs{};
    ASSERT_TRUE(InitEmptyLongArray(longs));
    ASSERT_TRUE(AppendNumberArrayElement(longs, 1));
    Store("choices", longs);
    store("41.6");
    // The typed "41.6" is rounded to the nearest whole number, not cut to 41.
    EXPECT_EQ(42, GetNumberArrayElement(Read(), 0));
    EXPECT_EQ(1, a->modified);

    ValueCell strings{};
    // Elements of width 6 hold five characters and one more byte, so "abcdefgh" comes back as
    // "abcde".
    ASSERT_TRUE(InitEmptyStringArray(strings, 6));
    Store("choices", strings);
    a->modified = 0;
    store("abcdefgh");
    GetStringArrayElement(Read(), 0, out, 255);
    EXPECT_EQ("abcde", PText(out)) << "cut to the width less one";
    EXPECT_EQ(1, a->modified);
}

// A 256-character date text is held to 255 characters, not wrapped to an empty text.
TEST_F(ArrayValuesTest, ADateTextOfTwoHundredFiftySixCharactersStillReads) {
    FormRecordHandle record = Object("", 25);
    ValueCell dates{};
    ASSERT_TRUE(InitEmptyDateArray(dates));
    Store("choices", dates);
    uint8_t dateText[256];
    DateToText(DateRecord{3, 4, 2025}, dateText, 0);
    // The text is a date in format 0 filled up with spaces to 256 characters. Holding it to 255
    // drops one space and leaves the date readable, whereas 256 in a single length byte would be
    // 0.
    std::string text = PText(dateText);
    text.resize(256, ' ');
    StoreTypedTextInArray(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                          record, nullptr);
    ValueCell element{};
    GetArrayElement(Read(), 0, -1, false, &element);
    ASSERT_EQ(ValueKind::kDate, element.fType);
    EXPECT_EQ(3, element.uValue.fDate.fDay);
    EXPECT_EQ(4, element.uValue.fDate.fMonth);
    EXPECT_EQ(2025, element.uValue.fDate.fYear);
    EXPECT_EQ(1, RecordAs<ActiveObjectRecord>(record)->modified);
}

// The looks read elements through the form objects: copies of their own, which they give back.
TEST_F(ArrayValuesTest, TheLooksReadElementsThroughTheFormObjects) {
    // The interface the looks use is installed for this test and taken away at its end, in the
    // reverse order.
    InstallFormObjectContexts();
    InstallFormObjectServices();
    FormRecordHandle record = Object("", 16);
    StoreTexts({"One", "Two"});
    ILooksFormObjects& looks = LooksFormObjects();
    ValueCell cell{};
    ASSERT_TRUE(looks.ReadObjectBoundVariable(record, &cell));
    ValueKind type = ValueKind::kUndefined;
    const uint8_t* text = nullptr;
    // The icon starts at -1 so that the 0 checked below must have been written by the call.
    int32_t length = 0, icon = -1;
    ASSERT_TRUE(looks.GetObjectArrayElement(record, 2, &cell, &type, &text, &length, &icon));
    EXPECT_EQ("Two", Text(text, length));
    EXPECT_EQ(ValueKind::kText, type);
    EXPECT_EQ(0, icon);
    // The text was compared before this call because it may lie in the cell's own handles, which
    // are freed here.
    looks.DisposeValueCell(&cell);
    // A cell that holds no array is given the bound one.
    ValueCell empty{};
    ASSERT_TRUE(looks.GetObjectArrayElement(record, 1, &empty, &type, &text, &length, &icon));
    EXPECT_EQ("One", Text(text, length));
    looks.DisposeValueCell(&empty);
    // The variable kept its own texts.
    uint8_t out[256];
    // Both cells have been disposed of by now. That the variable still reads "Two" shows they held
    // copies and not the variable's own handles.
    GetTextArrayElement(Read(), 2, out, 255);
    EXPECT_EQ("Two", PText(out));
    ValueCell marks{};
    ASSERT_TRUE(InitEmptyBooleanArray(marks));
    ASSERT_TRUE(AppendBooleanArrayElement(marks, false));
    Store("choices_", marks);
    ValueCell selection{};
    ASSERT_TRUE(looks.ReadObjectEnabledArray(record, &selection));
    // The array "choices_" has a single element, false. Position 2 is past its end and reads as
    // true, so choices without an entry of their own stay enabled.
    EXPECT_FALSE(looks.GetBooleanArrayElement(selection, 1));
    EXPECT_TRUE(looks.GetBooleanArrayElement(selection, 2));
    looks.DisposeValueCell(&selection);
    RemoveFormObjectServices();
    RemoveFormObjectContexts();
}

} // namespace
