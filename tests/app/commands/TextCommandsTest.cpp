// The text and case commands run from method lines tokenized from text: each line's parameters
// are parsed through the application's syntax table and the command runs through the
// dispatcher, with the result cell preset as a row says. Wrong kinds and counts give the
// parser's errors and run nothing. The faults held off: a part of a text whose handle cannot be
// made, a replacement whose match has no length in the source, and the sharp-s expansion.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "commands/CaseConversion.h"
#include "commands/CommandState.h"
#include "commands/CommandTable.h"
#include "commands/TextCommands.h"
#include "language/CommandCall.h"
#include "language/ExpressionEvaluator.h"
#include "language/LineTokens.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/TokenFormat.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextSortTables.h"
#include "shell/lifecycle/CommandLists.h"

namespace {

using K = ValueKind;

// How a row presets the result cell: undefined, a long, a real, or an inline string of the
// capacity given.
struct Preset {
    K kind = K::kUndefined;
    int16_t capacity = 255;
};
constexpr Preset kAny{};
constexpr Preset kLong{K::kLongint};
constexpr Preset kReal{K::kReal};
constexpr Preset Inline(int16_t capacity) {
    return Preset{K::kString, capacity};
}

// The result as the rows write it: "T:" and a text's bytes ("T0" for the empty text without a
// handle, "T!" for a length without a handle), "S:" and an inline string's, "L:" a long, "R:"
// a real, "U" undefined.
std::string Shown(const ValueCell& cell) {
    char number[64];
    switch (cell.fType) {
    case K::kText: {
        const Handle h = cell.uValue.fText.fHandle;
        if (!h) return cell.uValue.fText.fSize == 0 ? "T0" : "T!";
        const int32_t size = cell.uValue.fText.fSize;
        if (size < 0 || size > GetHandleSize(h)) return "T!" + std::to_string(size);
        return "T:" + std::string(*h, size_t(size));
    }
    case K::kString:
        return "S:" + std::string(reinterpret_cast<const char*>(cell.uValue.fString.fString + 1),
                                  cell.uValue.fString.fString[0]);
    case K::kLongint:
        return "L:" + std::to_string(cell.uValue.fLongint);
    case K::kReal:
        std::snprintf(number, sizeof number, "R:%.15g", cell.uValue.fReal);
        return number;
    case K::kUndefined:
        return "U";
    default:
        return "K" + std::to_string(int(cell.fType));
    }
}

class TextCommandsTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        RegisterLanguageProcessGlobals();
        InstallBuiltinCommands();
        InstallCommandCall();
        BuildCommandAndThemeLists();
        ForgetCommandNameOffsets();
        ForgetSyntaxTable();
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        SetAppSettingsWord(kSettingsWordSortKind, 0);
        RemoveCustomSortTables();
        gTwoByteText = false;
        RestoreApplicationTextGlobals();
        ResetCommandImplementations();
        RemoveCommandCall();
        RemoveBuiltinCommands();
        ResetCommandLists();
        ForgetCommandNameOffsets();
        ForgetSyntaxTable();
        gLanguageRuntimeError = 0;
        kztest::LanguageTest::TearDown();
    }
    // Runs the command that begins the line, its result preset; the result shown, and the
    // runtime error in *error.
    std::string Run(const std::string& text, Preset preset, int16_t* error = nullptr) {
        gLanguageRuntimeError = 0;
        Handle line = NewHandleClear(kLineOverhead);
        TokenizeMethodLine(nullptr, nullptr, line, reinterpret_cast<const uint8_t*>(text.data()),
                           int32_t(text.size()), false);
        MethodContext context;
        LineCursor cursor = MakeLineCursor(line, context);
        MethodToken command;
        ReadToken(&command, &cursor);
        EXPECT_EQ(TokenKindOf(command), kTokenCommand) << text;
        gCurrentCommandNumber = TokenNumber(command);
        ValueCell result{};
        result.fType = preset.kind;
        if (preset.kind == K::kString) result.uValue.fString.fSize = preset.capacity;
        CallBuiltinCommand(&result, &context, &cursor);
        const std::string shown = Shown(result);
        DisposeValue(result);
        DisposeHandle(line);
        if (error) *error = gLanguageRuntimeError;
        gLanguageRuntimeError = 0;
        return shown;
    }
    // The structure's character table set: letters fold to upper case, the sharp s to S.
    static void InstallTableSet() {
        uint8_t base[kSortTableSize];
        uint8_t order[kSortTableSize];
        for (int i = 0; i < kSortTableSize; ++i) {
            base[i] = uint8_t(i >= 'a' && i <= 'z' ? i - 32 : i);
            order[i] = uint8_t(i);
        }
        base[0xA7] = 'S';
        InstallCustomSortTables(base, order);
    }
};

struct Row {
    const char* line;
    Preset preset;
    const char* shown;
};

const Row kTextRows[] = {
    // A part of a text: start 0 is 1, L + 1 gives nothing, -32000 or no count the rest.
    {"Text Part(\"hello\";0;2)", kAny, "T:he"},
    {"Text Part(\"hello\";6;2)", kAny, "T:"},
    {"Text Part(\"hello\";2;-32000)", kAny, "T:ello"},
    {"Text Part(\"hello\";2)", kAny, "T:ello"},
    {"Text Part(\"hello\";2;0)", kAny, "T:"},
    {"Text Part(\"hello\";4;10)", kAny, "T:lo"},
    {"Text Part(\"hello\";2;-5)", kAny, "T:"},
    {"Text Part(\"hello world\";1;10)", Inline(5), "S:hello"},
    // Positions, lengths and codes.
    {"Find In Text(\"ABC\";\"abc\")", kLong, "L:1"},
    {"Find In Text(\"\";\"abc\")", kLong, "L:0"},
    {"Find In Text(\"lo\";\"hello\")", kAny, "R:4"},
    {"Find In Text(\"x\";\"hello\")", kAny, "R:0"},
    {"Text Length(\"hello\")", kLong, "L:5"},
    {"Text Length(\"\")", kAny, "R:0"},
    {"Code Of Character(\"\")", kLong, "L:0"},
    {"Code Of Character(\"Abc\")", kLong, "L:65"},
    {"Character Of Code(65)", kAny, "T:A"},
    {"Character Of Code(321)", Inline(255), "S:A"},
    // Numbers, dates and times as text: a number's format is an inline string or a text, a
    // date's a number (1 otherwise).
    {"Value To Text(12)", kAny, "T:12"},
    {"Value To Text(-7)", Inline(1), "S:-"},
    {"Value To Text(1.5)", kAny, "T:1.5"},
    {"Value To Text(1234.5;\"###0.00\")", kAny, "T:1234.50"},
    {"Value To Text(1234.5;\"##0.00\")", kAny, "T:<<<<<<"},
    {"Value To Text(12;\"000\")", kAny, "T:012"},
    {"Value To Text(12;\"000\"+\"\")", kAny, "T:012"},
    {"Value To Text(12;1)", kAny, "T:12"},
    {"Value To Text(!01/31/2003!)", kAny, "T:1/31/03"},
    {"Value To Text(!01/31/2003!;3)", kAny, "T:Friday, January 31, 2003"},
    {"Value To Text(!01/31/2003!;\"x\")", kAny, "T:1/31/03"},
    {"Value To Text(!01/31/2003!;3.4)", kAny, "T:Friday, January 31, 2003"},
    {"Time To Text(3723)", kAny, "T:01:02:03"},
    {"Text To Number(\"-1-2\")", kLong, "L:12"},
    {"Text To Number(\"42\")", kAny, "R:42"},
    {"Text To Number(1=1)", kLong, "L:1"},
    {"Text To Number(1=2)", kAny, "R:0"},
    {"Text To Number(12)", kLong, "L:0"},
    // Insertion at the front and past the end.
    {"Insert In Text(\"world\";\"hello \";0)", kAny, "T:hello world"},
    {"Insert In Text(\"abc\";\"d\";99)", kAny, "T:abcd"},
    {"Insert In Text(\"abc\";\"d\";2)", kAny, "T:adbc"},
    // Removal: a negative count removes nothing, an overlong one to the end.
    {"Remove From Text(\"hello\";2;-1)", kAny, "T:hello"},
    {"Remove From Text(\"hello\";2;99)", kAny, "T:h"},
    {"Remove From Text(\"hello\";2;2)", kAny, "T:hlo"},
    {"Remove From Text(\"hello\";9;2)", kAny, "T:hello"},
    // Replacement: none for a count of 0 or an empty text sought, letters found in any case.
    {"Replace In Text(\"banana\";\"an\";\"AN\";0)", kAny, "T:banana"},
    {"Replace In Text(\"banana\";\"\";\"x\")", kAny, "T:banana"},
    {"Replace In Text(\"banana\";\"an\";\"o\")", kAny, "T:booa"},
    {"Replace In Text(\"banana\";\"AN\";\"o\";1)", kAny, "T:boana"},
    {"Replace In Text(\"ab\";\"abc\";\"o\")", kAny, "T:ab"},
    // Overwriting never grows the text; a position below 1 or past the end changes nothing.
    {"Overwrite In Text(\"hello\";\"XYZW\";3)", kAny, "T:heXYZ"},
    {"Overwrite In Text(\"hello\";\"X\";0)", kAny, "T:hello"},
    {"Overwrite In Text(\"hello\";\"X\";9)", kAny, "T:hello"},
    // Transliteration to upper case of the ASCII letters; an empty text has no handle.
    {"Transliterate Text(\"abc\";32768;1)", kAny, "T:ABC"},
    {"Transliterate Text(\"\";32768;1)", kAny, "T0"},
    // Text cells (a repetition makes one) as sources.
    {"Text Part(\"ab\"*3;2;3)", kAny, "T:bab"},
    {"Text Part(\"ab\"*3;2)", Inline(2), "S:ba"},
    {"Find In Text(\"b\"*2;\"abba\")", kLong, "L:2"},
    {"Text Length(\"ab\"*3)", kLong, "L:6"},
    {"Overwrite In Text(\"ab\"*2;\"X\";2)", kAny, "T:aXab"},
    {"Replace In Text(\"ab\"*2;\"B\";\"c\")", kAny, "T:acac"},
    {"Remove From Text(\"ab\"*2;1;1)", kAny, "T:bab"},
    {"Insert In Text(\"ab\"*2;\"-\";3)", kAny, "T:ab-ab"},
    {"To Upper Case(\"ab\"*2)", kAny, "T:ABAB"},
    {"To Upper Case(\"ab\"*2)", Inline(3), "S:ABA"},
    {"Transliterate Text(\"ab\"*2;32768;1)", kAny, "T:ABAB"},
};

TEST_F(TextCommandsTest, TheTextCommandsClampAndConvertAsTheRowsSay) {
    for (const Row& row : kTextRows) {
        int16_t error = -1;
        EXPECT_EQ(Run(row.line, row.preset, &error), row.shown) << row.line;
        EXPECT_EQ(error, 0) << row.line;
    }
}

TEST_F(TextCommandsTest, TheEditingCommandsStopAtTheirLengths) {
    // 31,000 bytes and 1,000 inserted pass 31,999: the source comes back unchanged.
    EXPECT_EQ(Run("Insert In Text(\"a\"*31000;\"b\"*1000;1)", kAny),
              "T:" + std::string(31000, 'a'));
    EXPECT_EQ(Run("Insert In Text(\"a\"*30999;\"b\";1)", kAny), "T:b" + std::string(30999, 'a'));
    // Each replacement that would take the text past 32,000 bytes is left out.
    EXPECT_EQ(Run("Replace In Text(\"ab\"*8000;\"b\";\"ccc\")", kAny).size(),
              2 + 16000u + 2 * 8000u);
    const std::string grown = Run("Replace In Text(\"ab\"*12000;\"b\";\"ccc\")", kAny);
    ASSERT_GT(grown.size(), 2u);
    EXPECT_LE(grown.size() - 2, size_t(kEditedTextMax));
    EXPECT_EQ(grown.substr(grown.size() - 2), "ab");
}

TEST_F(TextCommandsTest, TheSystemDecimalSeparatorReadsNumbers) {
    gDecimalSeparator = ',';
    gDecimalSeparatorText[0] = 1;
    gDecimalSeparatorText[1] = ',';
    EXPECT_EQ(Run("Text To Number(\"1,5\")", kAny), "R:1.5");
}

// Through the character table set when one is active: letters equal only as it folds them.
TEST_F(TextCommandsTest, FindingComparesThroughTheCharacterTable) {
    uint8_t base[kSortTableSize];
    uint8_t order[kSortTableSize];
    for (int i = 0; i < kSortTableSize; ++i)
        base[i] = order[i] = uint8_t(i);
    InstallCustomSortTables(base, order);
    EXPECT_EQ(Run("Find In Text(\"ABC\";\"abc\")", kLong), "L:0");
    EXPECT_EQ(Run("Find In Text(\"ABC\";\"xABC\")", kLong), "L:2");
}

struct ErrorRow {
    const char* line;
    int16_t error;
};

TEST_F(TextCommandsTest, WrongKindsAndCountsAreTheParsersErrors) {
    const ErrorRow rows[] = {
        {"Text Part(\"abc\";\"x\")", kErrorParameterMismatch},
        {"Text Length(12)", kErrorParameterMismatch},
        {"Text Part(\"abc\")", kErrorParameterMismatch},
        {"Find In Text(\"abc\")", kErrorParameterMismatch},
        {"Text Part(\"abc\";1", kErrorDelimiterExpected},
        {"Text Length(\"abc\"", kErrorDelimiterExpected},
        {"Text Part(\"abc\";1;2", kErrorListShouldEnd},
        {"Text Length \"abc\"", kErrorNoParameterList},
    };
    for (const ErrorRow& row : rows) {
        int16_t error = 0;
        EXPECT_EQ(Run(row.line, kAny, &error), "U") << row.line;
        EXPECT_EQ(error, row.error) << row.line;
    }
}

// The part's text when its handle cannot be made is the empty text, never a length without
// a handle.
void TextPartWithoutMemory(CommandCall* call) {
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    TextPartCommand(call);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
}

TEST_F(TextCommandsTest, APartWithoutMemoryIsTheEmptyText) {
    ReplaceCommandImplementation(12, TextPartWithoutMemory);
    EXPECT_EQ(Run("Text Part(\"hello\";2;3)", kAny), "T0");
    EXPECT_EQ(Run("Text Part(\"hello\";2;3)", Inline(10)), "S:ell");
}

// Found through the table but of no length that compares equal in the sort order (the sharp s
// counts as two letters s under sort kind 130): the source stays as it is.
TEST_F(TextCommandsTest, AMatchWithoutALengthReplacesNothing) {
    InstallTableSet();
    SetAppSettingsWord(kSettingsWordSortKind, kSortKindGerman);
    EXPECT_EQ(Run("Replace In Text(\"as\";\"a\xA7\";\"X\")", kAny), "T:as");
    EXPECT_EQ(Run("Replace In Text(\"xas\";\"a\xA7\";\"X\")", kAny), "T:xas");
    EXPECT_EQ(Run("Replace In Text(\"a\xA7y\";\"a\xA7\";\"X\")", kAny), "T:Xy");
}

const Row kCaseRows[] = {
    // Plain mode: upper case without diacritics; 204 and 239 keep their case.
    {"To Upper Case(\"\x8E\x87\")", kAny, "T:EA"},
    {"To Lower Case(\"\xCC\")", kAny, "T:\xCC"},
    {"To Lower Case(\"AB\x80\xAE\")", kAny, "T:ab\x8A\xBE"},
    {"To Upper Case(\"abcdef\")", Inline(3), "S:ABC"},
    {"To Lower Case(\"ABCDEF\")", Inline(3), "S:abc"},
    {"To Upper Case(\"\")", kAny, "T:"},
};

TEST_F(TextCommandsTest, CaseConversionFollowsTheMechanismOfTheSettings) {
    for (const Row& row : kCaseRows)
        EXPECT_EQ(Run(row.line, row.preset), row.shown) << row.line;
    // Sort kind 130 without a table set: the sharp s becomes SS on the way up only.
    SetAppSettingsWord(kSettingsWordSortKind, kSortKindGerman);
    EXPECT_EQ(Run("To Upper Case(\"stra\xA7"
                  "e\")",
                  kAny),
              "T:STRASSE");
    EXPECT_EQ(Run("To Upper Case(\"stra\xA7"
                  "e\")",
                  Inline(6)),
              "S:STRASS");
    EXPECT_EQ(Run("To Lower Case(\"STRA\xA7"
                  "E\")",
                  kAny),
              "T:stra\xA7"
              "e");
    // Sort kind 126: lower case by transliteration, with a mask that leaves the accented
    // capitals; upper case in plain mode.
    SetAppSettingsWord(kSettingsWordSortKind, kSortKindLowerMaskFive);
    EXPECT_EQ(Run("To Lower Case(\"A\x80\")", kAny), "T:a\x80");
    EXPECT_EQ(Run("To Upper Case(\"\x8E\")", kAny), "T:E");
    // Table mode: the table set's upper case, the whole lower-case mapping.
    SetAppSettingsWord(kSettingsWordSortKind, 0);
    InstallTableSet();
    EXPECT_EQ(Run("To Lower Case(\"\xCC\xEF\")", kAny), "T:\x8B\x99");
    EXPECT_EQ(Run("To Upper Case(\"ab\x8E\")", kAny), "T:AB\x8E");
    SetAppSettingsWord(kSettingsWordSortKind, kSortKindGerman);
    EXPECT_EQ(Run("To Upper Case(\"\xA7\")", kAny), "T:SS");
}

TEST(CaseConversion, TheSortKindChoosesTheTransliterationMask) {
    EXPECT_EQ(TransliterationMask(kSortKindLowerMaskFive), 5);
    EXPECT_EQ(TransliterationMask(kSortKindLowerMaskFour), 4);
    for (const int16_t kind : {0, 125, 128, 130})
        EXPECT_EQ(TransliterationMask(kind), 1) << kind;
}

TEST_F(TextCommandsTest, TwoByteTextAlwaysTransliterates) {
    kzplat::SetTwoByteScript(true);
    gTwoByteText = true;
    // ASCII letters change, a full-width capital A stays whole (the built-in mapping would
    // change its first byte).
    EXPECT_EQ(Run("To Lower Case(\"A\x82\x60\")", kAny), "T:a\x82\x60");
    EXPECT_EQ(Run("To Upper Case(\"ab\")", kAny), "T:AB");
    EXPECT_EQ(Run("Code Of Character(\"\x82\x60\")", kLong), "L:" + std::to_string(0x8260));
    EXPECT_EQ(Run("Character Of Code(33344)", kAny), "T:\x82\x40");
    EXPECT_EQ(Run("Character Of Code(0)", kAny), std::string("T:\0", 3));
    // The trail byte of a two-byte character is no match of its own.
    EXPECT_EQ(Run("Replace In Text(\"\x82\x41\" + \"A\";\"A\";\"b\")", kAny), "T:\x82\x41"
                                                                              "b");
    EXPECT_EQ(Run("Find In Text(\"A\";\"\x82\x41\" + \"A\")", kLong), "L:3");
    // A match ends only where a character ends.
    EXPECT_EQ(Run("Replace In Text(\"A\x82\x60\";\"A\"+Character Of Code(130);\"b\")", kAny),
              "T:A\x82\x60");
}

// The sharp-s expansion keeps a text within 32,767 bytes.
TEST_F(TextCommandsTest, TheSharpSExpansionIsHeldToATextsLength) {
    InstallTableSet();
    SetAppSettingsWord(kSettingsWordSortKind, kSortKindGerman);
    const std::string shown = Run("To Upper Case(\"\xA7\"*20000)", kAny);
    EXPECT_EQ(shown, "T:" + std::string(32767, 'S'));
}

} // namespace
