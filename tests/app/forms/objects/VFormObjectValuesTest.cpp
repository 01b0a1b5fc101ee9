// Values of form objects: the display and entry formatters kind by kind, reads and writes of
// variables and fields, the object's own cell, the value cache and the change stamp.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormObjectTestSupport.h"
#include "TableDescriptorBytes.h"
#include "ToolboxText.h"
#include "access/RecordBuffers.h"
#include "forms/objects/VFormObject.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using K = ValueKind;

// A length-byte string of the text.
std::vector<uint8_t> P(const std::string& s) {
    // The length byte holds sizes up to 255. The vector owns the bytes, so a pointer from
    // P(...).data() is good only until the end of the full expression that made it; longer use
    // needs a named vector.
    std::vector<uint8_t> p(s.size() + 1);
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

// The count comes from the first byte, so a zeroed buffer reads as an empty string.
std::string FromP(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string ToStd(const VString& s) {
    return kztest::Ascii(s);
}

// Texts convert through the language services of the application's resources.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
    }
    // Undoes SetUp in reverse order: the root goes before the environment variable that was set
    // ahead of it.
    void TearDown() override {
        DisposeIntlManagerRoot();
        ::unsetenv("KZ_APP_RSRC");
    }
};

// The display format characters of the application's resources.
class FormatCharactersScope {
public:
    FormatCharactersScope() {
        // The characters are a global table shared by all tests in the process, so the old
        // contents are kept for the destructor.
        std::memcpy(fSaved, FormatCharacters, sizeof fSaved);
        const uint16_t chars[kFormatCharacterCount] = {0x23, 0x5E, 0x2A, 0x30, 0x2E,
                                                       0x3B, 0x20, 0x26, 0x00, 0x2D};
        std::memcpy(FormatCharacters, chars, sizeof chars);
    }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
    ~FormatCharactersScope() { std::memcpy(FormatCharacters, fSaved, sizeof fSaved); }

private:
    uint16_t fSaved[kFormatCharacterCount];
};

ValueCell Cell(K kind) {
    // The empty braces value-initialise the cell, and tests rely on it: a kBoolean cell with no
    // further assignment reads as false, and a kText cell has a null handle.
    ValueCell c{};
    c.fType = kind;
    return c;
}

// Builds an inline string cell: capacity in fSize, length in the first byte, then the characters.
// The text must not exceed 255 characters, as nothing here checks it.
ValueCell Alpha(const std::string& s) {
    ValueCell c = Cell(K::kString);
    c.uValue.fString.fSize = 255;
    c.uValue.fString.fString[0] = uint8_t(s.size());
    std::memcpy(c.uValue.fString.fString + 1, s.data(), s.size());
    return c;
}

// A text cell over a handle the test frees.
struct TextCell {
    explicit TextCell(const std::string& s) {
        // The handle holds just the characters, with no length byte and no terminator. An empty
        // text still gets a handle, so it differs from a kText cell whose handle is null.
        h = NewHandle(Size(s.size()));
        if (!s.empty()) std::memcpy(*h, s.data(), s.size());
        cell = Cell(K::kText);
        // The size field has 16 bits, so texts must stay below 32768 characters.
        cell.uValue.fText.fSize = int16_t(s.size());
        cell.uValue.fText.fHandle = h;
    }
    // The cell only borrows the handle, so it must not be used after this struct is gone, and the
    // struct must not be copied, or the handle would be disposed twice.
    ~TextCell() { DisposeHandle(h); }
    Handle h;
    ValueCell cell;
};

std::string Display(const ValueCell& cell, const std::string& format, int16_t* j = nullptr,
                    bool* answer = nullptr) {
    // The sink holds 255 characters; a test that expects a longer result has to bring its own
    // sink, as the 303-character text below does.
    VStr<255> sink;
    const std::vector<uint8_t> f = P(format);
    const bool a = VFormObject::FormatValueForDisplay(cell, f.data(), &sink, j, nullptr);
    if (answer) *answer = a;
    return ToStd(sink);
}

// ---- the display formatter, kind by kind ----

TEST_F(TextTest, FormatValueForDisplay_AlphaIsCutToEightyCharactersOnlyWithAFormat) {
    FormatCharactersScope chars;
    // The letter changes exactly at the limit, so the last character shows whether the value was
    // cut: 'a' at position 80, 'b' at position 100.
    const std::string value = std::string(80, 'a') + std::string(20, 'b');
    const ValueCell cell = Alpha(value);
    // Starts at a value the formatter does not give here, so the 0 checked below must have been
    // written by the call.
    int16_t j = -1;
    EXPECT_EQ(Display(cell, "", &j), value);
    EXPECT_EQ(j, 0);
    // The format's one placeholder takes the value's last character: the 80th once cut.
    EXPECT_EQ(Display(cell, "x#"), "xa");
    // The field form of an inline string has its own member in the cell's value but is formatted
    // like the plain string.
    ValueCell field = Cell(K::kStringField);
    field.uValue.fStringField.fString[0] = 3;
    std::memcpy(field.uValue.fStringField.fString + 1, "abc", 3);
    EXPECT_EQ(Display(field, ""), "abc");
}

TEST_F(TextTest, FormatValueForDisplay_TextIsWholeWithoutAFormatAndCutWithOne) {
    FormatCharactersScope chars;
    // 303 characters, ending in a mark that would be lost if the text were cut anywhere.
    const std::string value = std::string(300, 't') + "END";
    TextCell text(value);
    VText sink;
    const std::vector<uint8_t> none = P("");
    ASSERT_TRUE(
        VFormObject::FormatValueForDisplay(text.cell, none.data(), &sink, nullptr, nullptr));
    EXPECT_EQ(sink.GetLength(), 303);
    // The placeholder takes the last of the six characters, 'f', and the parentheses are copied as
    // they stand.
    TextCell small("abcdef");
    EXPECT_EQ(Display(small.cell, "(#)"), "(f)");
    // 81 characters in all: the cut to 80 drops the 'z' and leaves 'y' as the last one for the
    // placeholder.
    TextCell longer(std::string(79, 'x') + "yz");
    EXPECT_EQ(Display(longer.cell, "(#)"), "(y)");
}

TEST_F(TextTest, FormatValueForDisplay_NumbersAreRightJustifiedAndFormatted) {
    FormatCharactersScope chars;
    ValueCell l = Cell(K::kLongint);
    l.uValue.fLongint = -1234;
    // Numbers give 9 where strings give 0. Starting from 0 shows that the call sets it.
    int16_t j = 0;
    EXPECT_EQ(Display(l, "", &j), "-1234");
    EXPECT_EQ(j, 9);
    ValueCell i = Cell(K::kInteger);
    i.uValue.fInteger = 42;
    EXPECT_EQ(Display(i, "", &j), "42");
    EXPECT_EQ(j, 9);
    // Three zeros ask for at least three digits, so 42 is padded to 042.
    EXPECT_EQ(Display(i, "000"), "042");
    ValueCell r = Cell(K::kReal);
    r.uValue.fReal = 2.5;
    uint8_t expected[256] = {0};
    // RealToText takes a pointer to a double, so it gets a local copy of the cell's value.
    const double half = r.uValue.fReal;
    // The expected text comes from the same conversion routine, so the test does not depend on the
    // decimal separator of the loaded resources.
    RealToText(&half, expected);
    EXPECT_EQ(Display(r, "", &j), FromP(expected));
    EXPECT_EQ(j, 9);
}

TEST_F(TextTest, FormatValueForDisplay_EightByteNumbersAtBothEnds) {
    FormatCharactersScope chars;
    ValueCell big = Cell(K::kInteger64);
    big.uValue.fInteger64 = Int64Halves(INT64_MAX);
    int16_t j = 0;
    EXPECT_EQ(Display(big, "", &j), "9223372036854775807");
    EXPECT_EQ(j, 9);
    ValueCell small = Cell(K::kInteger64);
    // The smallest value has no positive counterpart in 64 bits: its magnitude is one more than
    // INT64_MAX. A conversion that simply negated the number before taking its digits would
    // overflow here.
    small.uValue.fInteger64 = Int64Halves(INT64_MIN);
    EXPECT_EQ(Display(small, ""), "-9223372036854775808");
    // With a null sink the entry formatter writes nothing and only answers whether the kind can be
    // shown for entry.
    EXPECT_EQ(VFormObject::FormatValueForEntry(small, P("").data(), P("").data(), nullptr, nullptr),
              true);
    VStr<255> entry;
    VFormObject::FormatValueForEntry(big, P("").data(), P("").data(), &entry, nullptr);
    EXPECT_EQ(ToStd(entry), "9223372036854775807");
}

// One format string and the date code that must be derived from it.
struct DateCodeCase {
    std::string format;
    int32_t code;
};

class DateCodeTest : public TextTest, public ::testing::WithParamInterface<DateCodeCase> {};

TEST_P(DateCodeTest, TheDateCodeIsTheFirstControlCharacterOrTheLength) {
    ValueCell d = Cell(K::kDate);
    // The order is day, month, year. Day 29 cannot be taken for a month, so swapped members would
    // show.
    d.uValue.fDate = CellDate{29, 12, 2026};
    uint8_t expected[256] = {0};
    // DateToText makes the expected text from the expected code, so the test checks which code is
    // chosen and not how a date is spelled in the loaded language.
    DateToText(DateRecord{29, 12, 2026}, expected, GetParam().code);
    EXPECT_EQ(Display(d, GetParam().format), FromP(expected));
    // A time takes the same code modulo 8.
    ValueCell t = Cell(K::kTime);
    // 3:25:07 as seconds since midnight, 12307.
    t.uValue.fTime = 3 * 3600 + 25 * 60 + 7;
    uint8_t time[256] = {0};
    // Codes below 8 pass unchanged; the ten-letter format gives 10 % 8 = 2 and the single
    // character 11 gives 3.
    TimeToText(t.uValue.fTime, time, GetParam().code % 8);
    EXPECT_EQ(Display(t, GetParam().format), FromP(time));
}

INSTANTIATE_TEST_SUITE_P(Codes, DateCodeTest,
                         ::testing::Values(DateCodeCase{"", 0}, DateCodeCase{"\x03", 3},
                                           DateCodeCase{"\x05zz", 5}, DateCodeCase{"abcd", 4},
                                           DateCodeCase{"abcdefghij", 10},
                                           DateCodeCase{"\x0B", 11}));

// A format with a separator supplies both words, the true one first. Without a separator the
// format is ignored and the language's own words are used.
TEST_F(TextTest, FormatValueForDisplay_BooleansUseTheSeparatorOrTheLocalizedWords) {
    FormatCharactersScope chars;
    ValueCell yes = Cell(K::kBoolean);
    yes.uValue.fBoolean = 1;
    // Left as Cell made it, which is false.
    ValueCell no = Cell(K::kBoolean);
    EXPECT_EQ(Display(yes, "Oui;Non"), "Oui");
    EXPECT_EQ(Display(no, "Oui;Non"), "Non");
    // An empty part before the separator is a valid word: true shows as nothing and does not fall
    // back to the localized one.
    EXPECT_EQ(Display(yes, ";Non"), "");
    uint8_t trueWord[256] = {0}, falseWord[256] = {0};
    BooleanToText(true, trueWord);
    BooleanToText(false, falseWord);
    EXPECT_EQ(Display(yes, "Oui"), FromP(trueWord));
    EXPECT_EQ(Display(no, ""), FromP(falseWord));
}

TEST_F(TextTest, FormatValueForDisplay_UnknownKindsAppendNothingAndAnswerFalse) {
    for (K kind : {K::kUndefined, K::kPicture, K::kPointer, K::kArrayLongint, K::kBlob}) {
        const ValueCell cell = Cell(kind);
        VStr<255> sink;
        // The sink is filled beforehand so that both clearing it and appending to it would be
        // noticed.
        sink.FromPString(P("kept").data(), kCharSetMac);
        EXPECT_FALSE(
            VFormObject::FormatValueForDisplay(cell, P("").data(), &sink, nullptr, nullptr));
        EXPECT_EQ(ToStd(sink), "kept");
    }
}

TEST_F(TextTest, FormatValueForDisplay_TheFormattersAppend) {
    ValueCell l = Cell(K::kLongint);
    l.uValue.fLongint = 7;
    VStr<255> sink;
    sink.FromPString(P("n=").data(), kCharSetMac);
    // A null format is accepted and acts like an empty one. The prefix survives because the
    // display formatter adds to the sink, so callers who want only the value must pass an empty
    // sink.
    VFormObject::FormatValueForDisplay(l, nullptr, &sink, nullptr, nullptr);
    EXPECT_EQ(ToStd(sink), "n=7");
}

// ---- the entry formatter ----

class EntryContexts : public RecordingContexts {
public:
    // Records what the formatter passes and answers a fixed code. The date case below expects
    // exactly the text DateToText gives for 7, which shows that the answer is used.
    int16_t EntryFilterDateFormat(ConstStr255Param filter, ConstStr255Param format) override {
        lastFilter = FromP(filter);
        lastFormat = FromP(format);
        return 7;
    }
    std::string lastFilter, lastFormat;
};

std::string Entry(const ValueCell& cell, const std::string& filter = "",
                  const std::string& format = "", bool* answer = nullptr) {
    VStr<255> sink;
    sink.FromPString(P("old").data(), kCharSetMac);
    sink.ClearChars(false);
    const bool a =
        VFormObject::FormatValueForEntry(cell, P(filter).data(), P(format).data(), &sink, nullptr);
    if (answer) *answer = a;
    return ToStd(sink);
}

TEST_F(TextTest, FormatValueForEntry_KindByKind) {
    EntryContexts contexts;
    // 90 characters exceed the 80 at which the display formatter cuts, and all of them come
    // through: the text for entry is never shortened here.
    EXPECT_EQ(Entry(Alpha(std::string(90, 'q'))), std::string(90, 'q'));
    // The carriage return must survive, since it separates the lines of the text.
    TextCell text("line one\rline two");
    EXPECT_EQ(Entry(text.cell), "line one\rline two");
    ValueCell r = Cell(K::kReal);
    r.uValue.fReal = 0.25;
    uint8_t real[256] = {0};
    const double quarter = r.uValue.fReal;
    RealToText(&quarter, real);
    // The display format is passed but has no effect on a number for entry; the result is the
    // plain conversion.
    EXPECT_EQ(Entry(r, "", "###.00"), FromP(real));
    ValueCell i = Cell(K::kInteger);
    i.uValue.fInteger = -5;
    // With the display formatter this format would pad to three digits; here it leaves -5 alone.
    EXPECT_EQ(Entry(i, "", "000"), "-5");
    ValueCell l = Cell(K::kLongint);
    l.uValue.fLongint = 123456;
    EXPECT_EQ(Entry(l), "123456");
    ValueCell t = Cell(K::kTime);
    t.uValue.fTime = 3661;
    uint8_t time[256] = {0};
    // For entry a time has the fixed code 1. The format passed below would select 5 for display,
    // so a formatter that looked at it would fail.
    TimeToText(3661, time, 1);
    EXPECT_EQ(Entry(t, "", "\x05"), FromP(time));
    // A date asks the entry filter for its code, with the display format.
    ValueCell d = Cell(K::kDate);
    d.uValue.fDate = CellDate{1, 2, 2003};
    uint8_t date[256] = {0};
    // The 7 is the answer of EntryFilterDateFormat above, not a code derived from the filter or
    // the format.
    DateToText(DateRecord{1, 2, 2003}, date, 7);
    EXPECT_EQ(Entry(d, "!0&9##/##/####", "\x04"), FromP(date));
    EXPECT_EQ(contexts.lastFilter, "!0&9##/##/####");
    EXPECT_EQ(contexts.lastFormat, "\x04");
}

TEST_F(TextTest, FormatValueForEntry_ATextWithoutHandleAndUnknownKindsEmptyTheSink) {
    // The handle is null, which counts as an empty text: the answer is still true, unlike for a
    // kind that has no entry form.
    ValueCell text = Cell(K::kText);
    VStr<255> sink;
    // The sink is filled so that the empty result must come from the call. The entry formatter
    // replaces the contents, where the display formatter appends and leaves them alone for an
    // unknown kind.
    sink.FromPString(P("before").data(), kCharSetMac);
    EXPECT_TRUE(VFormObject::FormatValueForEntry(text, nullptr, nullptr, &sink, nullptr));
    EXPECT_EQ(ToStd(sink), "");
    sink.FromPString(P("before").data(), kCharSetMac);
    EXPECT_FALSE(
        VFormObject::FormatValueForEntry(Cell(K::kPicture), nullptr, nullptr, &sink, nullptr));
    EXPECT_EQ(ToStd(sink), "");
    // Starts as true so that the false checked below has to come from the formatter.
    bool answer = true;
    // Booleans have a display text but no entry text, so this kind is refused here.
    ValueCell b = Cell(K::kBoolean);
    EXPECT_EQ(Entry(b, "", "", &answer), "");
    EXPECT_FALSE(answer);
}

// ---- variables ----

class ValueContexts : public EntryContexts {
public:
    // The overrides ignore the context argument, since the tests build their objects with a null
    // one, and return the members below. A test changes a member between two calls to change the
    // state an object sees.
    IVariableContext* GetVariableContext(VFormContext*) override { return &variables; }
    Handle GetTableDescriptor(VFormContext*) override { return table; }
    Handle GetCurrentRecordBuffer(VFormContext*) override { return buffer; }
    bool HasEntryContext(VFormContext*) override { return entry; }
    bool IsRecordLoadingBlocked(VFormContext*) override { return blocked; }
    int32_t GetCurrentRow(VFormContext*) override { return row; }
    bool IsListContext(VFormContext*) override { return list; }
    Handle GetPerFieldEntryValues(VFormContext*, Handle) override { return perField; }

    // Tests write here directly through SetVariable to imitate a change from outside, and the
    // object under test reads and writes the same store.
    formobjects::OwnVariables variables;
    // The handles are borrowed: whoever assigns them also disposes them.
    Handle table = nullptr;
    Handle buffer = nullptr;
    bool entry = false;
    bool blocked = false;
    bool list = false;
    int32_t row = -1;
    // Null means that there are no per-field entry values, and fields are read from the record
    // buffer.
    Handle perField = nullptr;
};

// Makes an active object bound to a variable by name. The scope comes from the separate flag and
// not from the name, so an interprocess test passes both the "<>" prefix and true.
FormRecordHandle NewVariableObject(const std::string& name, bool interprocess = false) {
    FormRecordHandle r = NewActiveObjectRecord();
    ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
    // Clears the whole name first, so no bytes of the default record remain behind a shorter name.
    std::memset(a->variableName, 0, sizeof a->variableName);
    a->variableName[0] = uint8_t(name.size());
    std::memcpy(a->variableName + 1, name.data(), name.size());
    a->interprocess = interprocess;
    a->displayKind = 1;
    return r;
}

ValueCell Long(int32_t v) {
    ValueCell c = Cell(K::kLongint);
    c.uValue.fLongint = v;
    return c;
}

TEST_F(TextTest, FormObjectValue_AMissingVariableReadsAsUndefined) {
    ValueContexts contexts;
    RecordHolder record(NewVariableObject("vMissing"));
    VFormObject object(nullptr, record.record, 0);
    // A cell with a value of its own shows that a failed read still overwrites it, here with the
    // undefined kind.
    ValueCell cell = Long(9);
    uint8_t flag = 3;
    EXPECT_FALSE(object.GetValue(&cell, &flag, false));
    EXPECT_EQ(cell.fType, K::kUndefined);
    EXPECT_EQ(object.GetValueKind(), K::kUndefined);
    EXPECT_EQ(object.GetValueAsLong(), 0);
    // An object whose variable does not exist has stamp 0.
    EXPECT_TRUE(object.HasValueChanged(true));
    // The call before this one took over stamp 0. That it answered true means the object does not
    // start out with 0 as its known stamp; otherwise a variable that does not exist would never be
    // reported once.
    EXPECT_FALSE(object.HasValueChanged(true));
}

TEST_F(TextTest, FormObjectValue_HasValueChangedIsTrueAfterConstructionThenFalseUntilAWrite) {
    ValueContexts contexts;
    RecordHolder record(NewVariableObject("vCount"));
    const ValueCell five = Long(5);
    ASSERT_TRUE(SetVariable(&contexts.variables, kVariableScopeProcess, P("vCount").data(), &five));
    VFormObject object(nullptr, record.record, 0);
    EXPECT_TRUE(object.HasValueChanged(true));
    EXPECT_FALSE(object.HasValueChanged(true));
    EXPECT_FALSE(object.HasValueChanged(false));
    // An outside write is seen; the object's own write with keep-stamp is not.
    const ValueCell six = Long(6);
    ASSERT_TRUE(SetVariable(&contexts.variables, kVariableScopeProcess, P("vCount").data(), &six));
    EXPECT_TRUE(object.HasValueChanged(true));
    // Writes through the object and takes the new stamp over at the same time, so an object is not
    // told of its own change.
    object.SetValueFromLong(7);
    EXPECT_FALSE(object.HasValueChanged(true));
    EXPECT_EQ(object.GetValueAsLong(), 7);
    // While record loading is blocked the stamp is not taken over.
    contexts.blocked = true;
    ASSERT_TRUE(SetVariable(&contexts.variables, kVariableScopeProcess, P("vCount").data(), &five));
    EXPECT_TRUE(object.HasValueChanged(true));
    // The repeated answer is the point: the call above reported the change but did not record the
    // stamp, so the change is still pending when loading is allowed again.
    EXPECT_TRUE(object.HasValueChanged(true));
}

TEST_F(TextTest, FormObjectValue_InterprocessVariablesAndTheBooleanStore) {
    ValueContexts contexts;
    RecordHolder record(NewVariableObject("<>vFlag", true));
    VFormObject object(nullptr, record.record, 0);
    // The variable must exist as a boolean before the object writes to it, because a new variable
    // would take the kind of the written value instead.
    ValueCell boolean = Cell(K::kBoolean);
    ASSERT_TRUE(SetVariable(&contexts.variables, kVariableScopeInterprocess, P("<>vFlag").data(),
                            &boolean));
    object.SetValueFromBoolean(true);
    ValueCell read = Cell(K::kUndefined);
    ASSERT_TRUE(object.GetValue(&read, nullptr, false));
    // Stored through conversion from a long 1: the variable keeps its kind.
    EXPECT_EQ(read.fType, K::kBoolean);
    // The unary plus gives the macro a temporary value instead of a reference to the member.
    EXPECT_EQ(+read.uValue.fBoolean, 1);
    EXPECT_TRUE(object.GetValueAsBoolean());
    EXPECT_EQ(object.GetValueAsReal(), 1.0);
    ValueCell process = Cell(K::kUndefined);
    // The two scopes are separate: the same name is not found among the process variables, so the
    // write above went only where the object's flag points.
    EXPECT_FALSE(
        GetVariable(&contexts.variables, kVariableScopeProcess, P("<>vFlag").data(), &process));
}

TEST_F(TextTest, FormObjectValue_TheDisabledAttributeIsTheVariablesMark) {
    ValueContexts contexts;
    RecordHolder record(NewVariableObject("vButton"));
    const ValueCell one = Long(1);
    ASSERT_TRUE(SetVariable(&contexts.variables, kVariableScopeProcess, P("vButton").data(), &one));
    VFormObject object(nullptr, record.record, 0);
    EXPECT_FALSE(object.IsDisabled());
    // Takes over the current stamp first, so the change reported further down can only come from
    // SetDisabled.
    object.HasValueChanged(true);
    object.SetDisabled(true);
    EXPECT_TRUE(object.IsDisabled());
    uint8_t flag = 0;
    ValueCell cell = Cell(K::kUndefined);
    ASSERT_TRUE(object.GetValue(&cell, &flag, false));
    // The mark is stored with the variable and comes back through the second argument. Disabling
    // an object therefore also counts as a change for HasValueChanged.
    EXPECT_EQ(flag, 0x80);
    EXPECT_TRUE(object.HasValueChanged(true));
    object.SetDisabled(false);
    EXPECT_FALSE(object.IsDisabled());
    // Static objects are disabled; subforms never.
    RecordHolder rect(NewRectRecord());
    VFormObject shape(nullptr, rect.record, 0);
    EXPECT_TRUE(shape.IsDisabled());
    RecordHolder subform(NewSubformRecord());
    VFormObject sub(nullptr, subform.record, 0);
    EXPECT_FALSE(sub.IsDisabled());
    ValueCell untouched = Long(3);
    // An object with neither a variable nor a field answers false without touching the cell,
    // unlike a variable that does not exist, which sets it to undefined.
    EXPECT_FALSE(shape.GetValue(&untouched, nullptr, false));
    EXPECT_EQ(+untouched.uValue.fLongint, 3);
}

TEST_F(TextTest, FormObjectValue_ANewVariableTakesTheKindOfTheValueWritten) {
    ValueContexts contexts;
    FormatCharactersScope chars;
    RecordHolder record(NewVariableObject("vText"));
    VFormObject object(nullptr, record.record, 0);
    // No variable has been set up under this name, so the write through the object is what creates
    // it.
    ValueCell real = Cell(K::kReal);
    real.uValue.fReal = 12;
    object.SetValue(real, false);
    // A new variable takes the value's kind.
    EXPECT_EQ(object.GetValueKind(), K::kReal);
    VStr<255> text;
    int16_t j = 0;
    EXPECT_TRUE(object.GetValueAsText(&text, &j, false));
    EXPECT_EQ(ToStd(text), "12");
    EXPECT_EQ(j, 9);
    // The base object has no justification of its own for an active object.
    RecordAs<ActiveObjectRecord>(record.record)->justification = 11;
    VStr<255> again;
    object.GetValueAsText(&again, &j, false);
    EXPECT_EQ(j, 9);
}

TEST_F(TextTest, FormObjectValue_RowsReadFromTheCacheWhileRecordLoadingIsBlocked) {
    ValueContexts contexts;
    // The cache is kept by row, so the test needs a list context and a current row.
    contexts.list = true;
    RecordHolder record(NewVariableObject("vRow"));
    const ValueCell v = Long(11);
    ASSERT_TRUE(SetVariable(&contexts.variables, kVariableScopeProcess, P("vRow").data(), &v));
    VFormObject object(nullptr, record.record, 0);
    contexts.row = 4;
    ValueCell cell = Cell(K::kUndefined);
    // This read is made while loading is allowed; it gives the live value and also fills the cache
    // for row 4.
    ASSERT_TRUE(object.GetValue(&cell, nullptr, true));
    EXPECT_EQ(+cell.uValue.fLongint, 11);
    // The variable and the cached value must differ, or the blocked read could not show which one
    // it used: 12 is live, 11 is cached.
    const ValueCell changed = Long(12);
    ASSERT_TRUE(
        SetVariable(&contexts.variables, kVariableScopeProcess, P("vRow").data(), &changed));
    contexts.blocked = true;
    ValueCell cached = Cell(K::kUndefined);
    EXPECT_TRUE(object.GetValue(&cached, nullptr, true));
    EXPECT_EQ(+cached.uValue.fLongint, 11);
    // A row never read before reads as undefined.
    contexts.row = 9;
    // The row has no cached value, and the live 12 must not be used in its place, so the cell ends
    // up undefined.
    ValueCell never = Long(1);
    EXPECT_FALSE(object.GetValue(&never, nullptr, true));
    EXPECT_EQ(never.fType, K::kUndefined);
}

// ---- fields ----

class FieldValueTest : public TextTest {
protected:
    // The inline alpha needs a length byte and 20 characters, 21 bytes, so the long starts at the
    // next even offset, 22, and ends where the boolean begins, at 26.
    void SetUp() override {
        TextTest::SetUp();
        // alpha(20) at 0, long at 22, text, boolean at 26.
        table = kztest::MakeTableDescriptor({{FieldType::kAlpha, 20, 0},
                                             {FieldType::kLongInteger, 0, 22},
                                             {FieldType::kText, 0, 0},
                                             {FieldType::kBoolean, 0, 26}},
                                            28);
        NewRecordBuffer(table, &buffer, nullptr);
        ASSERT_NE(buffer, nullptr);
        contexts.table = table;
        contexts.buffer = buffer;
    }
    void TearDown() override {
        // The buffer goes first, because disposing it needs the table's descriptor. The base
        // fixture is torn down last, mirroring SetUp.
        DisposeRecordBuffer(table, buffer);
        DisposeHandle(table);
        TextTest::TearDown();
    }
    // Field numbers count from 1 in the order of the descriptor: 1 alpha, 2 long, 3 text, 4
    // boolean.
    FormRecordHandle NewField(int16_t number) {
        FormRecordHandle r = NewFieldRecord();
        RecordAs<FieldRecord>(r)->fieldNumber = number;
        RecordAs<FieldRecord>(r)->tableNumber = 0;
        return r;
    }
    void StoreText(int16_t field, const std::string& s) {
        // The local cell frees its handle on return, so the record buffer must have its own copy
        // of the text for later reads. The ASSERT leaves only this helper, not the calling test.
        TextCell t(s);
        ASSERT_EQ(StoreCellInFieldOfSameKind(table, buffer, field, t.cell, nullptr), 0);
    }

    ValueContexts contexts;
    Handle table = nullptr;
    Handle buffer = nullptr;
};

TEST_F(FieldValueTest, TheCellOfAFieldReadIsFreedAtTheNextRead) {
    StoreText(3, "first");
    RecordHolder record(NewField(3));
    VFormObject object(nullptr, record.record, 0);
    ValueCell a = Cell(K::kUndefined);
    ASSERT_TRUE(object.GetValue(&a, nullptr, false));
    ASSERT_EQ(a.fType, K::kText);
    // This handle belongs to the object's own cell. The variable is good only until the next
    // GetValue on the same object and must not be followed after that.
    Handle first = a.uValue.fText.fHandle.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(*first, size_t(GetHandleSize(first))), "first");
    // A caller that needs the first value after the second read copies it first.
    ValueCell copy = Cell(K::kUndefined);
    // The copy has a handle of its own, which the test has to dispose at the end.
    DuplicateValue(a, copy);
    StoreText(3, "second");
    ValueCell b = Cell(K::kUndefined);
    ASSERT_TRUE(object.GetValue(&b, nullptr, false));
    Handle second = b.uValue.fText.fHandle.get();
    EXPECT_EQ(std::string(*second, size_t(GetHandleSize(second))), "second");
    // Read after the second GetValue, when the handle of the first read is already gone.
    EXPECT_EQ(std::string(*copy.uValue.fText.fHandle.get(), 5), "first");
    DisposeValue(copy);
}

TEST_F(FieldValueTest, ReadsByEntryStateAndWritesWithConversion) {
    RecordHolder record(NewField(1));
    VFormObject object(nullptr, record.record, 0);
    ValueCell a = Alpha("abc");
    object.SetValue(a, false);
    ValueCell read = Cell(K::kUndefined);
    // Without an entry context the inline string is kept.
    ASSERT_TRUE(object.GetValue(&read, nullptr, false));
    EXPECT_EQ(read.fType, K::kStringField);
    // With one the alpha comes as a text.
    contexts.entry = true;
    ASSERT_TRUE(object.GetValue(&read, nullptr, false));
    EXPECT_EQ(read.fType, K::kText);
    contexts.entry = false;
    // A long field takes a real through conversion; an unconvertible value changes nothing.
    RecordHolder number(NewField(2));
    VFormObject longObject(nullptr, number.record, 0);
    ValueCell real = Cell(K::kReal);
    // Chosen so that rounding and cutting off differ: 42 against 41.
    real.uValue.fReal = 41.6;
    longObject.SetValue(real, false);
    EXPECT_EQ(longObject.GetValueAsLong(), 42);
    longObject.SetValue(Cell(K::kPicture), false);
    EXPECT_EQ(longObject.GetValueAsLong(), 42);
    // The change stamp follows the record layer.
    EXPECT_TRUE(longObject.HasValueChanged(true));
    EXPECT_FALSE(longObject.HasValueChanged(true));
    longObject.SetValueFromLong(3);
    // For a field the object's own write is reported as a change, while a variable's object takes
    // its own stamp over and stays quiet.
    EXPECT_TRUE(longObject.HasValueChanged(true));
}

TEST_F(FieldValueTest, PerFieldEntryGivesTheEntryValues) {
    contexts.entry = true;
    Handle text = NewHandle(4);
    std::memcpy(*text, "typd", 4);
    // One slot of four bytes for each of the four fields, so field n lies at (n - 1) * 4: the text
    // at 8, the boolean at 12. The slots left at zero are not read here.
    Handle values = NewHandleClear(4 * 4);
    // A slot has room for 32 bits, so a text is stored as a 32-bit reference to its handle and a
    // boolean as a plain number.
    const uint32_t ref = ToRef32(text);
    std::memcpy(*values + 2 * 4, &ref, 4);
    const uint32_t yes = 1;
    std::memcpy(*values + 3 * 4, &yes, 4);
    contexts.perField = values;
    RecordHolder t(NewField(3));
    VFormObject textObject(nullptr, t.record, 0);
    ValueCell cell = Cell(K::kUndefined);
    ASSERT_TRUE(textObject.GetValue(&cell, nullptr, false));
    EXPECT_EQ(cell.fType, K::kText);
    EXPECT_EQ(+cell.uValue.fText.fSize, 4);
    // The cell carries the entry's own handle and not a copy, so it is not the reader's to
    // dispose. The test frees it once, below.
    EXPECT_EQ(cell.uValue.fText.fHandle.get(), text);
    RecordHolder b(NewField(4));
    VFormObject booleanObject(nullptr, b.record, 0);
    ASSERT_TRUE(booleanObject.GetValue(&cell, nullptr, false));
    // In per-field entry a boolean field comes back as a long and not as kBoolean, so callers must
    // accept both kinds.
    EXPECT_EQ(cell.fType, K::kLongint);
    EXPECT_EQ(+cell.uValue.fLongint, 1);
    DisposeHandle(values);
    DisposeHandle(text);
}

TEST_F(FieldValueTest, WithoutMemoryForItsOwnCellAFieldReadAnswersFalse) {
    RecordHolder record(NewField(2));
    VFormObject object(nullptr, record.record, 0);
    ValueCell cell = Long(1);
    // The object's cell is the read's first allocation.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    const bool answer = object.GetValue(&cell, nullptr, false);
    // Failing is switched off before the first EXPECT, since the macros and later reads may
    // allocate too. That is why the answer is kept in a variable.
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_FALSE(answer);
    EXPECT_EQ(cell.fType, K::kUndefined);
    // The next read makes it.
    EXPECT_TRUE(object.GetValue(&cell, nullptr, false));
    EXPECT_EQ(cell.fType, K::kLongint);
}

TEST_F(FieldValueTest, AnInvalidFieldReadsUndefinedAndTakesNothing) {
    // One below the first field, one past the last of four, and a negative number.
    for (int16_t n : {int16_t(0), int16_t(5), int16_t(-1)}) {
        RecordHolder record(NewField(n));
        VFormObject object(nullptr, record.record, 0);
        ValueCell cell = Long(1);
        EXPECT_FALSE(object.GetValue(&cell, nullptr, false));
        EXPECT_EQ(cell.fType, K::kUndefined);
        // The write has no result to check; it must simply be ignored.
        object.SetValueFromLong(5);
    }
    // Without an out cell a field reads nothing.
    RecordHolder record(NewField(2));
    VFormObject object(nullptr, record.record, 0);
    EXPECT_FALSE(object.GetValue(nullptr, nullptr, false));
    // No table known.
    contexts.table = nullptr;
    // Only the context's handle was cleared. The fixture keeps its own, which TearDown still needs
    // to dispose the buffer and the table.
    ValueCell cell = Long(1);
    EXPECT_FALSE(object.GetValue(&cell, nullptr, false));
}

} // namespace
