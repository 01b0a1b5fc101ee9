// Typed texts turned into values of each kind, the constraints of an object's extended
// properties (lists, maximum and minimum) and the refusal alerts with their texts.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <bit>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "DialogRecorder.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/execution/EntryValues.h"
#include "language/Integer64.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/LayoutExtras.h"
#include "shell/windows/MessageAlerts.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VString.h"

using namespace kztest;

namespace {

// Keeps the form name and message of every alert form shown.
class AlertRecorder final : public kztest::DialogRecorder {
public:
    AlertRecorder() : DialogRecorder(true) {}
};

// Lists 1 to 9 of numbers, dates, times and texts: list 1 holds 5, the date 1.2.2020, 3600
// seconds and "abc"; list 2 holds 7 and "xyz"; list 9 cannot be read.
class TestLists final : public IEntryChoiceLists {
public:
    // The answer has no way to say that a list could not be read, so list 9 simply comes back as
    // "not in it". That is why a number checked against required list 9 is refused, while a text,
    // which has the readable flag below, passes.
    bool IsRealInChoiceList(int16_t list, double value) override {
        return (list == 1 && value == 5) || (list == 2 && value == 7);
    }
    // Day, month and year must all agree. Only list 1 holds a date, so a date looked up in another
    // list is reported as absent.
    bool IsDateInChoiceList(int16_t list, const CellDate& d) override {
        return list == 1 && d.fDay == 1 && d.fMonth == 2 && d.fYear == 2020;
    }
    // Times are compared as whole seconds: 01:00:00 is 3600 and is the one time held.
    bool IsTimeInChoiceList(int16_t list, int32_t seconds) override {
        return list == 1 && seconds == 3600;
    }
    // Sets readable apart from the answer. For list 9 the answer is false too, so the caller must
    // look at readable to tell an unreadable list from a missing text; the "zzz" row with required
    // list 9 depends on that.
    bool IsTextInChoiceList(int16_t list, ConstStr255Param text, bool* readable) override {
        ++textLookups;
        *readable = list != 9;
        // A Str255 carries its length in byte 0 and its characters from byte 1, with no closing
        // zero, so the length has to be passed along.
        const std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
        return (list == 1 && s == "abc") || (list == 2 && s == "xyz");
    }
    int textLookups = 0;
};

// A text string (up to the text kinds' maximum) holding the bytes.
std::unique_ptr<VString> Text(const std::string& bytes) {
    // The text kind is needed because rows reach 300 and 40000 characters, beyond the 255 a Str255
    // can count. The bytes go in as a C string, so they must not contain a zero. Null comes back
    // if no string could be made, which the callers have to check.
    std::unique_ptr<VString> s(VString::NewStringOfKind(int32_t(StringKind::MacText)));
    if (s) s->FromCString(bytes.c_str(), kCharSetMac);
    return s;
}

// Builds the entry the recorder is expected to hold for one alert: the form name, a colon, then
// the text read from the resources, with its first "^" replaced by the value. An empty value
// leaves the "^" in place.
std::string Item(int16_t list, int16_t item, const std::string& value = "") {
    // Starting with length 0 means a text that is not filled in yields the bare "attention:",
    // which the last test uses to detect a missing item.
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
    const auto at = s.find('^');
    if (!value.empty() && at != std::string::npos) s.replace(at, 1, value);
    return "attention:" + s;
}

// What a constraints block holds, in the test's terms.
struct Limits {
    // A list number of -1 means no list. The rows with only a maximum or minimum rely on it: the
    // test lists hold nothing under -1, so a lookup there as a required list would refuse each
    // value.
    int16_t required = -1;
    int16_t excluded = -1;
    uint8_t maxKind = kLimitNone;
    double maxReal = 0;
    CellDate maxDate{};
    uint8_t minKind = kLimitNone;
    double minReal = 0;
    CellDate minDate{};
};

// Writes one limit as the block stores it: the kind in byte 0, byte 1 left alone, and the value
// from byte 2. A date takes three big-endian 16-bit numbers, so 1.1.2000 becomes 00 01 00 01 07
// D0. Other kinds take the eight bytes of a double, making ten bytes in all.
void StoreLimit(uint8_t* p, uint8_t kind, double real, const CellDate& date) {
    p[0] = kind;
    if (kind == kLimitDate) {
        Store16BE(p + 2, uint16_t(date.fDay));
        Store16BE(p + 4, uint16_t(date.fMonth));
        Store16BE(p + 6, uint16_t(date.fYear));
    } else {
        // The double's bit pattern is stored high byte first, so the block reads the same whatever
        // the byte order of the machine. Time limits come through here too, as seconds.
        Store64BE(p + 2, std::bit_cast<uint64_t>(real));
    }
}

// Turns the limits into an extended properties block. The caller owns the handle and disposes of
// it; null is returned if it could not be made.
Handle MakeBlock(const Limits& limits) {
    Handle block = NewLayoutObjectExtras();
    if (!block) return nullptr;
    // This points into the handle's block, so it holds only while the block is neither resized nor
    // disposed of.
    auto* p = reinterpret_cast<uint8_t*>(*block);
    // The cast keeps the bits of a negative number: -1 is stored as FF FF.
    Store16BE(p + kExtrasRequiredList, uint16_t(limits.required));
    Store16BE(p + kExtrasExcludedList, uint16_t(limits.excluded));
    StoreLimit(p + kExtrasMaximumKind, limits.maxKind, limits.maxReal, limits.maxDate);
    StoreLimit(p + kExtrasMinimumKind, limits.minKind, limits.minReal, limits.minDate);
    return block;
}

// The cell's value as text, by its kind.
std::string Shown(const ValueCell& cell) {
    // Only the union member that belongs to the cell's kind may be read. The kind is taken from
    // the cell as it is now, not from the case, because a conversion can change it.
    switch (cell.fType) {
    case ValueKind::kStringField:
        return std::string(reinterpret_cast<const char*>(cell.uValue.fStringField.fString + 1),
                           cell.uValue.fStringField.fString[0]);
    case ValueKind::kString:
        return std::string(reinterpret_cast<const char*>(cell.uValue.fString.fString + 1),
                           cell.uValue.fString.fString[0]);
    case ValueKind::kText: {
        Handle h = cell.uValue.fText.fHandle.get();
        // A text cell that was never given a handle, as after a refused entry.
        if (!h) return "<none>";
        // Both the handle's real size and the size noted in the cell are shown, so a row such as
        // "text 32000/32000" fails if the two drift apart.
        return "text " + std::to_string(GetHandleSize(h)) + "/" +
               std::to_string(cell.uValue.fText.fSize);
    }
    case ValueKind::kReal:
        // std::to_string writes six decimals, hence expected values such as "20.000000".
        return std::to_string(cell.uValue.fReal);
    case ValueKind::kDate:
        return std::to_string(cell.uValue.fDate.fDay) + "." +
               std::to_string(cell.uValue.fDate.fMonth) + "." +
               std::to_string(cell.uValue.fDate.fYear);
    case ValueKind::kBoolean:
        return cell.uValue.fBoolean ? "true" : "false";
    case ValueKind::kInteger:
        return std::to_string(cell.uValue.fInteger);
    case ValueKind::kLongint:
        return std::to_string(cell.uValue.fLongint);
    case ValueKind::kTime:
        return std::to_string(cell.uValue.fTime);
    case ValueKind::kInteger64:
        // Printed as an integer all the way. The row with 4611686018427387905, 2^62 + 1, would
        // lose its last digit's worth if it went through a double, whose neighbours there lie 1024
        // apart above.
        return std::to_string(Int64Value(cell.uValue.fInteger64));
    default:
        return "?";
    }
}

// Sets up what a conversion reaches through global hooks: the application's resources, a recorder
// for the alerts and the test's choice lists. The resources are in place before SetUp runs and
// stay until after TearDown.
class EntryValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both ends of a test reset the cached texts, so none read under one fixture's resources
        // is carried into the next.
        ResetIndStringCache();
        SetShellDialogs(&fAlerts);
        SetEntryChoiceLists(&fLists);
    }
    void TearDown() override {
        // The hooks point at members of this fixture, so they are taken out here, before those
        // members are destroyed.
        SetEntryChoiceLists(nullptr);
        SetShellDialogs(nullptr);
        ResetIndStringCache();
    }
    ApplicationResourcesInChain fResources;
    AlertRecorder fAlerts;
    TestLists fLists;
};

// One row of the table: the typed text, the conditions of the conversion, and the expected answer,
// cell and alert. The limits count only when useLimits is set; otherwise no block is passed at
// all.
struct EntryCase {
    const char* name;
    ValueKind kind;
    std::string text;
    // Quiet suppresses the alert but not the refusal of an invalid value. It also skips the
    // limits: 99 is accepted in quiet mode against a maximum of 20.
    bool quiet;
    Limits limits;
    bool useLimits;
    bool accepted;
    std::string value; // the cell afterwards ("" : left as it was, 0 of its kind)
    int16_t alertList; // 0: no alert
    int16_t alertItem;
    // What replaces the "^" in the alert's text, written the way the alert shows it: "10" for a
    // number, "01:00:00" for a time.
    std::string alertValue;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

Limits MaxReal(double m) {
    Limits l;
    l.maxKind = kLimitNumber;
    l.maxReal = m;
    return l;
}
Limits MinMaxReal(double lo, double hi) {
    Limits l = MaxReal(hi);
    l.minKind = kLimitNumber;
    l.minReal = lo;
    return l;
}
Limits DateMax(int16_t d, int16_t m, int16_t y) {
    Limits l;
    l.maxKind = kLimitDate;
    l.maxDate = {d, m, y};
    return l;
}
// Time limits are doubles in seconds under their own kind. A maximum of 3600.4 is still named as
// "01:00:00" in the alert.
Limits TimeMinMax(double lo, double hi) {
    Limits l;
    l.maxKind = kLimitNumberAlt;
    l.maxReal = hi;
    l.minKind = kLimitNumberAlt;
    l.minReal = lo;
    return l;
}
Limits Required(int16_t list) {
    Limits l;
    l.required = list;
    return l;
}
Limits Excluded(int16_t list) {
    Limits l;
    l.excluded = list;
    return l;
}

// The range is checked on the typed number before rounding: 32767.4 would round to a valid 32767
// but is refused, while 32766.6 passes and becomes 32767. Limits are inclusive, so 20 passes a
// maximum of 20 and 20.01 does not. A limit of another kind, such as a date on a number, is
// ignored. Texts are cut to their maximum without a refusal, 80 characters for a string field and
// 32000 for a text, and a text over 255 characters is not looked up in the lists.
const EntryCase kCases[] = {
    {"IntegerRoundsUp", ValueKind::kInteger, "32766.6", false, {}, false, true, "32767", 0, 0, ""},
    {"IntegerRangeBeforeRounding",
     ValueKind::kInteger,
     "32767.4",
     false,
     {},
     false,
     false,
     "0",
     80,
     3,
     ""},
    {"IntegerLowest", ValueKind::kInteger, "-32768", false, {}, false, true, "-32768", 0, 0, ""},
    {"IntegerBelowLowest",
     ValueKind::kInteger,
     "-32768.5",
     false,
     {},
     false,
     false,
     "0",
     80,
     3,
     ""},
    {"LongintRange", ValueKind::kLongint, "2147483648", false, {}, false, false, "0", 80, 4, ""},
    {"LongintHighest",
     ValueKind::kLongint,
     "2147483647",
     false,
     {},
     false,
     true,
     "2147483647",
     0,
     0,
     ""},
    {"TimeSixtyMinutes", ValueKind::kTime, "10:60:00", false, {}, false, false, "0", 132, 2, ""},
    {"TimeValid", ValueKind::kTime, "01:00:00", false, {}, false, true, "3600", 0, 0, ""},
    {"Int64TwoToThe62PlusOne",
     ValueKind::kInteger64,
     "4611686018427387905",
     false,
     {},
     false,
     true,
     "4611686018427387905",
     0,
     0,
     ""},
    {"Int64Lowest",
     ValueKind::kInteger64,
     "-9223372036854775808",
     false,
     {},
     false,
     true,
     "-9223372036854775808",
     0,
     0,
     ""},
    {"Int64Highest",
     ValueKind::kInteger64,
     "9223372036854775807",
     false,
     {},
     false,
     true,
     "9223372036854775807",
     0,
     0,
     ""},
    {"Int64TwoToThe63",
     ValueKind::kInteger64,
     "9223372036854775808",
     false,
     {},
     false,
     false,
     "0",
     80,
     5,
     ""},
    {"Int64BelowLowest",
     ValueKind::kInteger64,
     "-9223372036854775809",
     false,
     {},
     false,
     false,
     "0",
     80,
     5,
     ""},
    {"Int64FractionRounds", ValueKind::kInteger64, "12.5", false, {}, false, true, "13", 0, 0, ""},
    {"Int64WithSpaces", ValueKind::kInteger64, " -42 ", false, {}, false, true, "-42", 0, 0, ""},
    {"Int64HugeFraction", ValueKind::kInteger64, "1e30", false, {}, false, false, "0", 80, 5, ""},
    {"Int64QuietOutsideNoAlert",
     ValueKind::kInteger64,
     "99999999999999999999",
     true,
     {},
     false,
     false,
     "0",
     0,
     0,
     ""},
    {"Int64MaximumChecked", ValueKind::kInteger64, "11", false, MaxReal(10), true, false, "0", 122,
     2, "10"},
    {"RealUnderMaximum", ValueKind::kReal, "20", false, MinMaxReal(10, 20), true, true, "20.000000",
     0, 0, ""},
    {"RealAboveMaximum", ValueKind::kReal, "20.01", false, MinMaxReal(10, 20), true, false,
     "0.000000", 122, 2, "20"},
    {"RealBelowMinimum", ValueKind::kReal, "9", false, MinMaxReal(10, 20), true, false, "0.000000",
     122, 3, "10"},
    {"RealQuietSkipsLimits", ValueKind::kReal, "99", true, MinMaxReal(10, 20), true, true,
     "99.000000", 0, 0, ""},
    {"DateMaximumOnNumberIgnored", ValueKind::kReal, "5000", false, DateMax(1, 1, 2000), true, true,
     "5000.000000", 0, 0, ""},
    {"DateQuietInvalidNoAlert",
     ValueKind::kDate,
     "31/02/2020",
     true,
     {},
     false,
     false,
     "0.0.0",
     0,
     0,
     ""},
    {"DateInvalid", ValueKind::kDate, "31/02/2020", false, {}, false, false, "0.0.0", 14, 7, ""},
    {"TimeAboveMaximum", ValueKind::kTime, "02:00:00", false, TimeMinMax(60, 3600.4), true, false,
     "0", 122, 2, "01:00:00"},
    {"TimeBelowMinimum", ValueKind::kTime, "00:00:30", false, TimeMinMax(60, 3600), true, false,
     "0", 122, 3, "00:01:00"},
    {"RealInRequiredList", ValueKind::kReal, "5", false, Required(1), true, true, "5.000000", 0, 0,
     ""},
    {"RealOutsideRequiredList", ValueKind::kReal, "6", false, Required(1), true, false, "0.000000",
     122, 1, ""},
    {"RealInExcludedList", ValueKind::kReal, "7", false, Excluded(2), true, false, "0.000000", 122,
     1, ""},
    {"NumberUnreadableListRefuses", ValueKind::kReal, "7", false, Required(9), true, false,
     "0.000000", 122, 1, ""},
    {"TextUnreadableListPasses", ValueKind::kStringField, "zzz", false, Required(9), true, true,
     "zzz", 0, 0, ""},
    {"TextOutsideRequiredList", ValueKind::kStringField, "abd", false, Required(1), true, false, "",
     122, 1, ""},
    {"TextInRequiredList", ValueKind::kStringField, "abc", false, Required(1), true, true, "abc", 0,
     0, ""},
    {"TextInExcludedList", ValueKind::kString, "xyz", false, Excluded(2), true, false, "", 122, 1,
     ""},
    {"AlphaCutTo80",
     ValueKind::kStringField,
     std::string(100, 'a'),
     false,
     {},
     false,
     true,
     std::string(80, 'a'),
     0,
     0,
     ""},
    {"BooleanTrueWord", ValueKind::kBoolean, "True", false, {}, false, true, "true", 0, 0, ""},
    {"BooleanOther", ValueKind::kBoolean, "yes", false, {}, false, true, "false", 0, 0, ""},
    {"TextOver255NoListCheck", ValueKind::kText, std::string(300, 'q'), false, Required(1), true,
     true, "text 300/300", 0, 0, ""},
    {"TextUnderListCheck", ValueKind::kText, "q", false, Required(1), true, false, "<none>", 122, 1,
     ""},
    {"TextCutTo32000",
     ValueKind::kText,
     std::string(40000, 'q'),
     false,
     {},
     false,
     true,
     "text 32000/32000",
     0,
     0,
     ""},
    {"UndefinedBecomesText",
     ValueKind::kUndefined,
     "hello",
     false,
     {},
     false,
     true,
     "text 5/5",
     0,
     0,
     ""},
};

class EntryTextToValueTable : public EntryValuesTest,
                              public ::testing::WithParamInterface<EntryCase> {};

// Runs one row through the conversion, then compares the answer, the cell and the complete list of
// alerts, so an extra alert fails a row as much as a missing one.
TEST_P(EntryTextToValueTable, ConvertsChecksAndAlerts) {
    const EntryCase& c = GetParam();
    Handle block = c.useLimits ? MakeBlock(c.limits) : nullptr;
    // The cell starts zeroed, so a refused entry that leaves it alone shows the zero of its kind,
    // such as "0" or "0.0.0".
    ValueCell cell{};
    cell.fType = c.kind;
    const auto text = Text(c.text);
    ASSERT_TRUE(text);
    // Makes sure the string itself kept the whole text. Otherwise a cut made here could pass for
    // the conversion's own, as with 40000 characters becoming 32000.
    ASSERT_EQ(int32_t(c.text.size()), text->GetLength());
    EXPECT_EQ(c.accepted, EntryTextToValue(*text, &cell, c.quiet, block));
    EXPECT_EQ(c.value, Shown(cell));
    std::vector<std::string> alerts;
    if (c.alertList) alerts.push_back(Item(c.alertList, c.alertItem, c.alertValue));
    EXPECT_EQ(alerts, fAlerts.shown);
    // The kind is looked at after the conversion because an undefined cell comes back as text. The
    // handle it then holds belongs to the test.
    if (cell.fType == ValueKind::kText) {
        Handle h = cell.uValue.fText.fHandle.get();
        if (h) DisposeHandle(h);
    }
    if (block) DisposeHandle(block);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EntryTextToValueTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A string cell is cut to its own maximum length; the text cell's handle is reused.
TEST_F(EntryValuesTest, AStringCellKeepsItsMaximumAndATextCellItsHandle) {
    ValueCell cell{};
    cell.fType = ValueKind::kString;
    // For this kind the size is the maximum length going in: 4 cuts "abcdefg" to "abcd".
    cell.uValue.fString.fSize = 4;
    const auto text = Text("abcdefg");
    ASSERT_TRUE(EntryTextToValue(*text, &cell, false, nullptr));
    EXPECT_EQ("abcd", Shown(cell));

    ValueCell t{};
    t.fType = ValueKind::kText;
    Handle h = NewHandle(3);
    ASSERT_NE(nullptr, h);
    t.uValue.fText.fHandle.set(h);
    t.uValue.fText.fSize = 3;
    ASSERT_TRUE(EntryTextToValue(*text, &t, false, nullptr));
    // The cell must keep the very handle it was given, grown from 3 to 7 bytes. The characters
    // start at its first byte, with no length in front.
    EXPECT_EQ(h, t.uValue.fText.fHandle.get());
    EXPECT_EQ(7, GetHandleSize(h));
    EXPECT_EQ(0, std::memcmp(*h, "abcdefg", 7));
    DisposeHandle(h);
}

// A block too short to hold the limits or the lists refuses nothing and reads nothing past it.
TEST_F(EntryValuesTest, AShortBlockIsNoConstraint) {
    // Six bytes cannot hold even one limit, which takes ten as StoreLimit writes it.
    Handle block = NewHandleClear(6);
    ASSERT_NE(nullptr, block);
    ValueCell cell{};
    cell.fType = ValueKind::kReal;
    const auto text = Text("123");
    EXPECT_TRUE(EntryTextToValue(*text, &cell, false, block));
    EXPECT_TRUE(fAlerts.shown.empty());
    DisposeHandle(block);
}

// The item texts exist, and the "^" of the limit texts is replaced.
TEST_F(EntryValuesTest, TheRefusalTextsAreThere) {
    // The table builds its expected alerts from the same resources as the code under test, so an
    // item missing on both sides could still compare equal. This list checks that the texts are
    // really there, including some that no row of the table uses.
    for (auto [list, item] : std::vector<std::pair<int16_t, int16_t>>{{80, 3},
                                                                      {80, 4},
                                                                      {80, 5},
                                                                      {122, 1},
                                                                      {122, 2},
                                                                      {122, 3},
                                                                      {122, 4},
                                                                      {122, 5},
                                                                      {14, 7},
                                                                      {132, 2},
                                                                      {24, 4},
                                                                      {146, 1},
                                                                      {146, 5}}) {
        EXPECT_NE("attention:", Item(list, item)) << list << "/" << item;
    }
    // Only the first "^" is replaced, so finding none left means the text had no second one.
    // Finding the value on the next line shows there was a mark to replace.
    EXPECT_EQ(std::string::npos, Item(122, 2, "20").find('^'));
    EXPECT_NE(std::string::npos, Item(122, 2, "20").find("20"));
}

} // namespace
