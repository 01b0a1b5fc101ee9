// References in texts without a database: variables by name (process and interprocess), their
// kinds and formats, empty and unmatched references, the pass limit of values that keep making
// references, the 32,767-byte bound, the string form with its maximum and string-list
// references, and the default-value tags.
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "access/NamedSets.h"
#include "language/DefaultValueTexts.h"
#include "language/NumberTexts.h"
#include "language/TextMerge.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// The size of the handle is the length of the text; no zero is added. The caller owns the handle,
// which is null if NewHandle failed.
Handle TextHandle(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (h && !s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

// Copies the bytes and leaves the handle to its owner. The handle must not be null.
std::string TextOf(Handle h) {
    return std::string(*h, size_t(GetHandleSize(h)));
}

// Gives each test a process record and two empty variable tables, one for the process and one for
// the interprocess scope. The helpers fill these tables by name, and Merged runs a text against
// them.
class TextMergeTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        // Process variables are looked up through the current process, so this must be set before
        // a test stores or merges one.
        gCurrentProcessRecord = fRecord;
        AppGlobals().interprocessVariables = new VKzVariables;
    }
    void TearDown() override {
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        // Cleared before the record is deleted, so the global never points to freed memory.
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        kztest::LanguageTest::TearDown();
    }
    // The size field has 16 bits, so a value may have at most 32,767 bytes.
    static void SetText(int16_t scope, const char* name, const std::string& value) {
        ValueCell cell{};
        cell.fType = K::kText;
        cell.uValue.fText.fSize = int16_t(value.size());
        cell.uValue.fText.fHandle = TextHandle(value);
        SetVariableValueByName(scope, PStr(name), &cell); // the variable takes the handle
    }
    static void SetReal(const char* name, double value) {
        ValueCell cell{};
        cell.fType = K::kReal;
        cell.uValue.fReal = value;
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }
    // The merge changes the handle in place, so the result is copied out before the handle is
    // disposed of. The two null arguments mean that there is no default table and no record.
    static std::string Merged(const std::string& text) {
        Handle h = TextHandle(text);
        ReplaceTagReferences(h, nullptr, nullptr);
        const std::string out = TextOf(h);
        DisposeHandle(h);
        return out;
    }
    // Owned by the fixture: made in SetUp and deleted in TearDown.
    taskuser* fRecord = nullptr;
};

TEST_F(TextMergeTest, ReferencesAreFoundCountedAndStripped) {
    // A reference runs from a "<" to the next ">". In "<<a>b>" that is "<<a>", which leaves "b>".
    // A "<" with no ">" after it is plain text and stays.
    const struct {
        const char* text;
        bool contains;
        int32_t count;
        const char* stripped;
    } rows[] = {
        {"plain", false, 0, "plain"},
        {"a<b>c", true, 1, "ac"},
        {"<a><b>", true, 2, ""},
        {"x<y", false, 0, "x<y"},
        {"><", false, 0, "><"},
        {"<<a>b>", true, 1, "b>"},
        {"<a> and < alone", true, 1, " and < alone"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string text = row.text;
        EXPECT_EQ(row.contains, ContainsTagReference(reinterpret_cast<const uint8_t*>(text.data()),
                                                     int32_t(text.size())));
        Handle h = TextHandle(text);
        // Counted before the strip, which removes the references from this same handle.
        EXPECT_EQ(row.count, CountTagReferences(h));
        StripTagReferences(h);
        EXPECT_EQ(row.stripped, TextOf(h));
        DisposeHandle(h);
    }
}

TEST_F(TextMergeTest, VariablesInsertTheirValueByKind) {
    SetReal("r", 1234.5);
    SetText(kVariableScopeProcess, "t", "some text");
    ValueCell flag{};
    flag.fType = K::kBoolean;
    flag.uValue.fBoolean = 1;
    SetVariableValueByName(kVariableScopeProcess, PStr("b"), &flag);
    ValueCell number{};
    number.fType = K::kLongint;
    number.uValue.fLongint = -42;
    SetVariableValueByName(kVariableScopeProcess, PStr("n"), &number);
    ValueCell wide{};
    wide.fType = K::kInteger64;
    wide.uValue.fInteger64 = CellInteger64{2, 5}; // 2 x 2^32 + 5
    SetVariableValueByName(kVariableScopeProcess, PStr("w"), &wide);

    // The expected texts come from the conversion functions themselves, so the rows test that the
    // merge calls them with the right value and format, not how a number looks.
    uint8_t plain[300] = {0};
    const double real = 1234.5;
    RealToText(&real, plain, 0);
    uint8_t formatted[300] = {0};
    // Copies the length byte and the characters. The formatter changes its text in place, and the
    // plain form is still needed for the first row.
    std::memcpy(formatted, plain, size_t(plain[0]) + 1);
    ApplyNumericDisplayFormat(formatted, PStr("###,##0.00"), &real);
    const std::string plainReal(reinterpret_cast<char*>(plain + 1), plain[0]);
    const std::string formattedReal(reinterpret_cast<char*>(formatted + 1), formatted[0]);
    // If both texts were equal, the row with a format would pass even when the merge ignored the
    // format.
    ASSERT_NE(plainReal, formattedReal);

    const struct {
        const char* text;
        std::string merged;
    } rows[] = {
        {"[<r>]", "[" + plainReal + "]"},
        {"[<r;###,##0.00>]", "[" + formattedReal + "]"},
        {"<t>!", "some text!"},
        {"a<b>c", "ac"},    // a boolean inserts nothing
        {"a<none>c", "ac"}, // nor does a variable that does not exist
        {"n=<n>", "n=-42"},
        {"<w>", "8589934597"}, // a 64-bit value as its number
        {"a<>b", "ab"},        // the empty reference is removed
        {"no references", "no references"},
        {"x < y <t>", "x < y <t>"}, // a lone "<" first: the merge stops there
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.merged, Merged(row.text));
    }
}

TEST_F(TextMergeTest, TheInterprocessMarkNamesAnInterprocessVariable) {
    // The application's prefix, as the start-up loads it.
    Str255 saved;
    // The prefix is a global that other tests may read, so it is saved here and put back at the
    // end. The checks between are EXPECTs, which do not leave the test early.
    std::memcpy(saved, gInterprocessPrefix, sizeof saved);
    LoadInterprocessPrefix();
    const std::string prefix(reinterpret_cast<const char*>(gInterprocessPrefix + 1),
                             gInterprocessPrefix[0]);
    // The same name gets a different value in each scope, so the result tells which table was
    // read.
    SetText(kVariableScopeInterprocess, "shared", "everyone's");
    SetText(kVariableScopeProcess, "shared", "mine");
    // The ">" of the "<>" mark must not end the reference; the name behind the mark is "shared".
    EXPECT_EQ("everyone's", Merged("<<>shared>"));
    EXPECT_EQ("everyone's", Merged("<" + prefix + "shared>"));
    EXPECT_EQ("mine", Merged("<shared>"));
    std::memcpy(gInterprocessPrefix, saved, sizeof saved);
}

TEST_F(TextMergeTest, AValueThatKeepsMakingReferencesStopsAfterFivePassesEachPlusTwo) {
    // Each pass puts one "x" in front, so the x's count the passes.
    SetText(kVariableScopeProcess, "v", "x<v>");
    const struct {
        const char* text;
        int32_t references;
        const char* rest; // what stays between the references
    } rows[] = {{"<v>", 1, ""}, {"<v><v>", 2, ""}, {"<v>-<v>-<v>", 3, "--"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // One reference gives 5 × 1 + 2 = 7 passes, two give 12 and three give 17.
        const size_t passes = size_t(5 * row.references + 2);
        // All the x's stand in front because each pass takes the first reference, which the value
        // makes anew. The references still there at the limit are removed without a value, so of
        // "<v>-<v>-<v>" only "--" follows the x's.
        EXPECT_EQ(std::string(passes, 'x') + row.rest, Merged(row.text));
    }
}

TEST_F(TextMergeTest, AValueThatWouldPassTheLongestTextIsNotInserted) {
    SetText(kVariableScopeProcess, "big", std::string(20000, 'b'));
    // A second value would make 20000 + 1 + 20000 = 40001 bytes. Its reference is removed all the
    // same, and the text before it stays.
    EXPECT_EQ(std::string(20000, 'b') + "|", Merged("<big>|<big>"));
    SetText(kVariableScopeProcess, "fits", std::string(12767, 'f'));
    // 20000 + 12767 is exactly 32,767, so the bound itself is still allowed.
    EXPECT_EQ(std::string(20000, 'b') + std::string(12767, 'f'), Merged("<big><fits>"));
}

// Stands in for the string lists. It counts its calls and answers with a text that has a reference
// in it, so a row can show that references are replaced after the list text is read.
class FakeStringLists final : public ITextMergeServices {
public:
    void ResolveIndexedStringReference(uint8_t* text) override {
        ++calls;
        // 17 characters and the length byte. The text passed in is overwritten without being
        // looked at.
        std::memcpy(text, PStr("<v> from the list"), 18);
    }
    int calls = 0;
};

TEST_F(TextMergeTest, TheStringFormKeepsItsMaximumAndReadsStringLists) {
    SetText(kVariableScopeProcess, "v", "abcdefghijklmnop");
    // The value has 16 letters, so a maximum of 10 cuts it. The list is asked just when the flag
    // is set and numbers follow the colon; a lone ":" stays as it is with no call.
    const struct {
        const char* text;
        int16_t maximum;
        bool lists;
        const char* merged;
        int calls;
    } rows[] = {
        {"<v>", 10, false, "abcdefghij", 0},
        {"<v>", 255, false, "abcdefghijklmnop", 0},
        {":1,2", 255, true, "abcdefghijklmnop from the list", 1},
        {":1,2", 255, false, ":1,2", 0},
        {":", 255, true, ":", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        FakeStringLists lists;
        SetTextMergeServices(&lists);
        uint8_t s[256] = {0};
        std::memcpy(s, PStr(row.text), std::strlen(row.text) + 1);
        MergeReferencesInString(s, row.maximum, nullptr, nullptr, row.lists);
        // The service is a local of this loop pass, so it must be taken out before it goes out of
        // scope.
        SetTextMergeServices(nullptr);
        EXPECT_EQ(row.merged, std::string(reinterpret_cast<char*>(s + 1), s[0]));
        EXPECT_EQ(row.calls, lists.calls);
    }
}

TEST_F(TextMergeTest, DefaultValueTagsGiveTheDateTheTimeOrLeaveTheText) {
    uint32_t now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    uint8_t date[256] = {0};
    // Built with the format the tag is expected to use, so the row compares the whole text and not
    // only the kind.
    DateToText(DateRecord{today.day, today.month, today.year}, date, 4);
    const std::string todayText(reinterpret_cast<char*>(date + 1), date[0]);
    // The letter counts in either case. An unknown letter or a "#" at the end leaves the text
    // alone and gives the text kind.
    const struct {
        const char* text;
        K kind;
        std::string expanded; // empty: not compared
    } rows[] = {
        {"#D", K::kDate, todayText}, {"on #d!", K::kDate, "on " + todayText + "!"},
        {"#H", K::kTime, ""},        {"a#Qb", K::kText, "a#Qb"},
        {"end#", K::kText, "end#"},  {"none", K::kText, "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Str255 s = {0};
        std::memcpy(s, PStr(row.text), std::strlen(row.text) + 1);
        EXPECT_EQ(row.kind, ExpandDefaultValueTag(s, 0, nullptr));
        const std::string out(reinterpret_cast<char*>(s + 1), s[0]);
        // The time of day moves on between the call and the check, so "#H" is only required to
        // have changed the text.
        if (!row.expanded.empty()) {
            EXPECT_EQ(row.expanded, out);
        } else {
            EXPECT_NE(row.text, out);
        }
    }
}

} // namespace
