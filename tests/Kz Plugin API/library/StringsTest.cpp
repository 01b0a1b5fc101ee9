// Formats, evaluation, comparison and the filters through the recording host: the fields each
// function fills, the cuts to what fString holds, and the last error.
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "LibraryTest.h"

namespace kztest {
namespace {

// A block's field by value: the packed fields may sit at any even address.
template <typename T> T Value(T v) {
    return v;
}

using StringsTest = LibraryTest;

std::string PText(const uint8_t* p) {
    // The first byte is the length and the text follows without a closing zero. The byte is
    // unsigned, so lengths up to 255 are read correctly.
    return std::string(reinterpret_cast<const char*>(p) + 1, p[0]);
}

TEST_F(StringsTest, EachFormatFillsItsFieldsAndTheResultIsTheHostsText) {
    ServeConversions();
    kzfixture::Answer(47, [](EngineBlock& b) {
        // Four bytes, the length 3 and the text "out"; the same answer serves all five formats.
        std::memcpy(b.fString,
                    "\x03"
                    "out",
                    4);
        b.fError = 4001; // not reported
    });
    char string[] = "value";
    char format[] = "###";
    char result[256] = {};
    PA_FormatString(string, format, result);
    PA_FormatReal(2.5, format, result);
    PA_FormatLongint(-7, format, result);
    PA_FormatDate(31, 12, 2026, 4, result);
    PA_FormatTime(3600, 2, result);
    EXPECT_EQ(std::string(result), "out");
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);

    const std::vector<EngineBlock> sent = CallsOf(47);
    ASSERT_EQ(sent.size(), 5u);
    // The value in fName, the format in fString, as the host reads them.
    EXPECT_EQ(Value(sent[0].fParam1), 0);
    EXPECT_EQ(PText(sent[0].fName), "value");
    EXPECT_EQ(PText(sent[0].fString), "###");
    // fParam1 tells the host the kind of value: 0 for a string, 1 for a real, 9 for a long
    // integer, 4 for a date and 11 for a time. The value itself moves to the matching field.
    EXPECT_EQ(Value(sent[1].fParam1), 1);
    EXPECT_EQ(Value(sent[1].fReal), 2.5);
    EXPECT_EQ(PText(sent[1].fString), "###");
    EXPECT_EQ(Value(sent[2].fParam1), 9);
    EXPECT_EQ(Value(sent[2].fLongint), -7);
    EXPECT_EQ(Value(sent[3].fParam1), 4);
    // Dates and times name their format by number, sent in fParam2 rather than as text in fString.
    // Here the date's format happens to equal its kind, 4.
    EXPECT_EQ(Value(sent[3].fParam2), 4);
    EXPECT_EQ(+sent[3].fDate.fDay, 31);
    EXPECT_EQ(+sent[3].fDate.fMonth, 12);
    EXPECT_EQ(+sent[3].fDate.fYear, 2026);
    EXPECT_EQ(Value(sent[4].fParam1), 11);
    EXPECT_EQ(Value(sent[4].fParam2), 2);
    EXPECT_EQ(Value(sent[4].fLongint), 3600);
}

TEST_F(StringsTest, StringsSentInFStringAreCutTo81Characters) {
    ServeConversions();
    kzfixture::Answer(47, [](EngineBlock& b) {
        b.fString[0] = 255; // a length past the field is cut to it
        std::memset(b.fString + 1, 'r', sizeof b.fString - 1);
    });
    kzfixture::Answer(61, [](EngineBlock&) {});
    std::string longText(200, 'x');
    std::string longFormat(100, 'f');
    char result[256] = {};
    // The two texts have different limits: the value goes to fName, where all 200 characters fit,
    // and the format to fString, which keeps 81 of its 100.
    PA_FormatString(longText.data(), longFormat.data(), result);
    EXPECT_EQ(std::string(result), std::string(81, 'r'));
    // An evaluation sends its text in fString, so the same 200 characters are cut to 81 this time.
    PA_EvalLongint(longText.data());
    const EngineBlock format = CallsOf(47).at(0);
    EXPECT_EQ(PText(format.fName), longText);
    EXPECT_EQ(PText(format.fString), std::string(81, 'f'));
    EXPECT_EQ(PText(CallsOf(61).at(0).fString), std::string(81, 'x'));
}

TEST_F(StringsTest, EvaluationsReadTheirFieldAndKeepThePresetWhenTheHostReadsNothing) {
    ServeConversions();
    kzfixture::Answer(61, [](EngineBlock& b) {
        // For other texts the block is left untouched, so the zeros expected for "zz" are those
        // the library put in before asking.
        if (PText(b.fString) != "12") return;
        b.fReal = 12.5;
        b.fLongint = 12;
        b.fDate = PA_Date{1, 2, 2003};
    });
    char twelve[] = "12";
    char nonsense[] = "zz";
    EXPECT_EQ(PA_EvalReal(twelve), 12.5);
    EXPECT_EQ(PA_EvalLongint(twelve), 12);
    EXPECT_EQ(PA_EvalTime(twelve), 12);
    EXPECT_EQ(PA_EvalLongint(nonsense), 0);
    EXPECT_EQ(PA_EvalReal(nonsense), 0.0);
    // Starting at -1 shows that all three parts are really written.
    int16_t day = -1, month = -1, year = -1;
    PA_EvalDate(twelve, &day, &month, &year);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(year, 2003);
    // Null outputs are allowed, and the host is asked all the same: this is the seventh recorded
    // call.
    PA_EvalDate(twelve, nullptr, nullptr, nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    const std::vector<EngineBlock> sent = CallsOf(61);
    ASSERT_EQ(sent.size(), 7u);
    // The kinds follow the order of the calls above. A time has its own kind, 11, although its
    // result is read from fLongint like that of kind 9.
    const intptr_t kinds[] = {1, 9, 11, 9, 1, 4, 4};
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(Value(sent[i].fParam1), kinds[i]) << i;
}

TEST_F(StringsTest, MacTextsAreComparedInPlaceWithTheDiacriticFlagInTheFirstLength) {
    char a[] = "abc";
    char b[] = "abd";
    // The result is the low byte alone: 0x1FF gives 0xFF. The checks cast -1 to char because the
    // sign of a plain char depends on the platform.
    kzfixture::Answer(60, [](EngineBlock& block) { block.fParam1 = 0x1FF; });
    EXPECT_EQ(PA_CompareStrings(a, 3, b, 3, 1), static_cast<char>(-1));
    EXPECT_EQ(PA_CompareStrings(a, 0, b, 0, 0), static_cast<char>(-1));
    const std::vector<EngineBlock> sent = CallsOf(60);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Value(sent[0].fParam1), reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(Value(sent[0].fParam2), reinterpret_cast<intptr_t>(b));
    // The diacritic flag has no field of its own: when it is set, the first length is sent
    // negated, here 3 as -3, and the second stays as it is.
    EXPECT_EQ(Value(sent[0].fParam3), -3);
    EXPECT_EQ(Value(sent[0].fParam4), 3);
    // Zero has no negative form, so an empty first text cannot carry the flag.
    EXPECT_EQ(Value(sent[1].fParam3), 0);
    EXPECT_EQ(Value(sent[1].fParam4), 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(StringsTest, AnsiTextsAreComparedAsMacHandlesThatAreFreedAfter) {
    ServeHandles();
    ServeConversions();
    PA_UseAnsiCharacters();
    std::string seen;
    kzfixture::Answer(60, [&seen](EngineBlock& block) {
        // Read during the call, because fParam1 points into a converted copy that is freed once
        // the comparison returns. The ANSI byte E9 must already be the Mac byte 8E.
        seen = std::string(reinterpret_cast<const char*>(block.fParam1), 4);
        block.fParam1 = 1;
    });
    char a[] = "caf\xE9";
    char b[] = "cafe";
    EXPECT_EQ(PA_CompareStrings(a, 4, b, 4, 0), 1);
    EXPECT_EQ(seen, "caf\x8E");
    int frees = 0;
    for (const EngineBlock& call : CallsOf(434))
        if (call.fParam1 == 2) ++frees;
    EXPECT_EQ(frees, 2);
}

TEST_F(StringsTest, ATextThatCannotBeConvertedReportsMemoryAndTheHostIsNotAsked) {
    ServeHandles();
    PA_UseAnsiCharacters();
    // The conversion service makes the first text's handle and fails the second.
    int made = 0;
    kzfixture::Answer(424, [&made](EngineBlock& b) {
        // The second conversion leaves fHandle as it was sent, which the library must take as a
        // failure while it still holds the first text's handle.
        if (++made == 1) b.fHandle = reinterpret_cast<PA_Handle>(NewHandle(4));
    });
    char a[] = "abcd";
    EXPECT_EQ(PA_CompareStrings(a, 4, a, 4, 0), 0);
    EXPECT_EQ(PA_GetLastError(), eER_NotEnoughMemory);
    EXPECT_TRUE(CallsOf(60).empty());
    // The scripted host makes its handle without going through service 434, so the one recorded
    // call is the library freeing the first text.
    ASSERT_EQ(CallsOf(434).size(), 1u);
    EXPECT_EQ(kzpa::LiveHandleSize(CallsOf(434).at(0).fHandle), -1);
}

TEST_F(StringsTest, WithThisHostTheComparisonIsUnservedAndTheLastErrorSaysSo) {
    char a[] = "a";
    PA_CompareStrings(a, 1, a, 1, 0);
    // The host is asked once and has no answer, unlike a failed conversion, which stops before
    // service 60.
    EXPECT_EQ(CallsOf(60).size(), 1u);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

TEST_F(StringsTest, TheFiltersAreTheHostsAddressesAsTheyAre) {
    int exportFilter = 0;
    kzfixture::Answer(24, [&exportFilter](EngineBlock& b) {
        // Any address will do as a filter: the test compares it and does not call it.
        b.fHandle = reinterpret_cast<PA_Handle>(&exportFilter);
        b.fError = 4001;
    });
    EXPECT_EQ(PA_GetExportFilter(), &exportFilter);
    EXPECT_EQ(PA_GetImportFilter(), nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    // The handle is sent as null, so the null result above is what remains when the host does not
    // answer.
    EXPECT_EQ(Value(CallsOf(25).at(0).fHandle), nullptr);
}

TEST_F(StringsTest, ConvertingWithUnicodeSendsNoCharacterConversion) {
    ServeConversions();
    char out[256] = {};
    PA_ConvertStrings("abc", eSK_CString, eCS_Unicode, out, eSK_CString, eCS_Macintosh);
    // The value 4 is sent although the two character sets differ: with Unicode on one side no
    // character mapping is requested, and the text arrives unchanged.
    EXPECT_EQ(Value(CallsOf(424).at(0).fParam1), 4);
    EXPECT_EQ(std::string(out), "abc");
}

} // namespace
} // namespace kztest
