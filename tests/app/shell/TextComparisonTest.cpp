// Text comparison in both modes, with the default, custom and two-byte tables.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>
#include <kzmac/TextUtils.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "PascalStrings.h"
#include "dbfiles/StructurePreferences.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ShellServices.h"
#include "shell/globals/ShellState.h"
#include "shell/helpers/CaseMapping.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/helpers/TextSortTables.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::PStr;

class TextComparisonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ASSERT_TRUE(EnsureAppSettingsBlock());
    }
    void TearDown() override {
        kzplat::SetTwoByteScript(false);
        ResetShellState();
    }
};

uint8_t Lang(const std::string& a, const std::string& b) {
    return CompareTextsWithSortOrder(a.data(), b.data(), static_cast<int16_t>(a.size()),
                                     static_cast<int16_t>(b.size()), kCompareModeLanguage);
}

uint8_t Sort(const std::string& a, const std::string& b) {
    return CompareTextsWithSortOrder(a.data(), b.data(), static_cast<int16_t>(a.size()),
                                     static_cast<int16_t>(b.size()), kCompareModeSort);
}

struct Case {
    const char* text;
    const char* pattern;
    uint8_t result;
};

TEST_F(TextComparisonTest, LanguageModeWithTheDefaultTables) {
    const Case cases[] = {
        {"abc", "ABC", kCompareEqual},
        {"\x8E"
         "t\x8E",
         "ETE", kCompareEqual}, // été: diacritics do not count
        {"abc", "abd", kCompareSmaller},
        {"abd", "abc", kCompareGreater},
        {"ab", "abc", kCompareSmaller},
        {"abc", "ab", kCompareGreater},
        {"", "x", kCompareSmaller}, // the empty text against a pattern without wildcard
        {"x", "", kCompareGreater}, // a text against the empty pattern
        {"", "", kCompareEqual},
        {"", "@", kCompareEqual}, // the wildcard alone matches every text
        {"anything", "@", kCompareEqual},
        {"abc", "ab@", kCompareEqual}, // begins with
        {"ab", "ab@", kCompareEqual},
        {"ABX", "ab@", kCompareEqual},
        {"xab", "ab@", kCompareGreater},
        {"xab", "@ab", kCompareEqual}, // ends with
        {"abxab", "@ab", kCompareEqual},
        {"abx", "@ab", kCompareSmaller},
        {"xxabyy", "@ab@", kCompareEqual}, // contains
        {"xxaby", "@abc@", kCompareSmaller},
        {"xaaab", "@aab@", kCompareEqual}, // a partial match, then the match one place on
        {"XAAAB", "@aab@", kCompareEqual},
        {"ababac", "@abac@", kCompareEqual},
        {"aab", "@aab@", kCompareEqual},        // at the very start and end
        {"abababab", "@abc@", kCompareGreater}, // none, the text longer than the pattern
        {"aba", "@abab@", kCompareSmaller},
        {"axxb", "a@b", kCompareEqual},
        {"ab", "a@b", kCompareEqual},
        {"axxc", "a@b", kCompareGreater}, // the pattern is left over, and shorter
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lang(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
}

TEST_F(TextComparisonTest, TheStructurePreferenceRestrictsTheWildcardToTheEdges) {
    gRestrictWildcard = 1;
    const Case cases[] = {
        {"axxb", "a@b", kCompareGreater}, // "x" against an ordinary "@"
        {"a@b", "a@b", kCompareEqual},    {"abc", "ab@", kCompareEqual},
        {"xab", "@ab", kCompareEqual},    {"xxabyy", "@ab@", kCompareEqual},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lang(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
}

// A pattern whose last byte ends a page followed by an unreadable one.
class GuardedPattern {
public:
    explicit GuardedPattern(const std::string& text) {
        fPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        fBase = static_cast<uint8_t*>(
            mmap(nullptr, 2 * fPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(fBase + fPage, fPage, PROT_NONE);
        fText = fBase + fPage - text.size();
        std::memcpy(fText, text.data(), text.size());
    }
    ~GuardedPattern() { munmap(fBase, 2 * fPage); }
    const uint8_t* data() const { return fText; }

private:
    size_t fPage = 0;
    uint8_t* fBase = nullptr;
    uint8_t* fText = nullptr;
};

TEST_F(TextComparisonTest, AWildcardEndingThePatternReadsNothingPastIt) {
    for (const char* pattern : {"a@", "@", "@b@", "ab@"}) {
        const GuardedPattern guarded(pattern);
        const std::string text = "abcab";
        EXPECT_EQ(CompareTextsWithSortOrder(text.data(), guarded.data(), 5,
                                            static_cast<int16_t>(std::strlen(pattern)),
                                            kCompareModeLanguage),
                  kCompareEqual)
            << pattern;
    }
}

TEST_F(TextComparisonTest, SortModeWithoutCustomTablesAsksTheSystem) {
    EXPECT_NE(Sort("abc", "ABC"), kCompareEqual);
    const std::string pairs[][2] = {{"abc", "ABC"}, {"b", "a"}, {"a", "b"},
                                    {"x", "x"},     {"", "a"},  {"e", "\x8E"}};
    for (const auto& p : pairs) {
        // Asked as B against A: B before A means A is greater.
        const int16_t order =
            CompareText(p[1].data(), p[0].data(), static_cast<int16_t>(p[1].size()),
                        static_cast<int16_t>(p[0].size()), nullptr);
        const uint8_t expected = order < 0   ? kCompareGreater
                                 : order > 0 ? kCompareSmaller
                                             : kCompareEqual;
        EXPECT_EQ(Sort(p[0], p[1]), expected) << p[0] << " / " << p[1];
    }
}

// Custom tables: letters fold to their capital; the order puts each capital right before its
// small letter, and the digits after the letters.
void InstallTestTables() {
    uint8_t base[256], order[256];
    for (int i = 0; i < 256; ++i)
        base[i] = static_cast<uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
    int position = 0;
    for (int i = 0; i < 256; ++i) {
        const bool letter = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z');
        const bool digit = i >= '0' && i <= '9';
        if (!letter && !digit) order[i] = static_cast<uint8_t>(position++);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        order[c] = static_cast<uint8_t>(position++);
        order[c + 32] = static_cast<uint8_t>(position++);
    }
    for (int c = '0'; c <= '9'; ++c)
        order[c] = static_cast<uint8_t>(position++);
    InstallCustomSortTables(base, order);
}

TEST_F(TextComparisonTest, CustomTablesOrderAtTheSecondLevel) {
    InstallTestTables();
    const Case sorted[] = {
        {"abc", "ABC", kCompareGreater}, // equal bases; then a after A
        {"ABC", "abc", kCompareSmaller}, {"abc", "abc", kCompareEqual},
        {"Abd", "abc", kCompareGreater}, // the first base difference decides
        {"9", "z", kCompareGreater},     // digits after letters in this order
        {"ab", "abc", kCompareSmaller},
    };
    for (const Case& c : sorted)
        EXPECT_EQ(Sort(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
    // The language mode uses the custom tables too.
    EXPECT_EQ(Lang("abc", "ABC"), kCompareEqual);
    EXPECT_EQ(Lang("9", "z"), kCompareGreater);
    EXPECT_EQ(Lang("a9", "A@"), kCompareEqual);
    RemoveCustomSortTables();
    EXPECT_EQ(Lang("9", "z"), kCompareSmaller);
}

TEST_F(TextComparisonTest, TheDefaultTablesFollowTheSystemOrder) {
    const SortTables& t = DefaultSortTables();
    EXPECT_EQ(t.order[0], 0);
    for (int k = 1; k < 255; ++k) {
        const uint8_t a = static_cast<uint8_t>(k), b = static_cast<uint8_t>(k + 1);
        const int16_t order = CompareText(&a, &b, 1, 1, nullptr);
        if (order < 0) {
            EXPECT_LT(t.order[a], t.order[b]) << k;
        } else if (order > 0) {
            EXPECT_GT(t.order[a], t.order[b]) << k;
        }
    }
    EXPECT_EQ(t.base[static_cast<uint8_t>('a')], 'A');
    EXPECT_EQ(t.base[0x8E], 'E'); // é
    EXPECT_EQ(t.base[static_cast<uint8_t>('5')], '5');
}

TEST_F(TextComparisonTest, SortKind130CountsSharpSAsTwoLetters) {
    SetAppSettingsWord(kSettingsWordSortKind, kSortKindGerman);
    EXPECT_EQ(Lang("Stra\xA7"
                   "e",
                   "STRASSE"),
              kCompareEqual);
    EXPECT_EQ(Lang("STRASSE", "stra\xA7"
                              "e"),
              kCompareEqual);
    InstallTestTables();
    EXPECT_EQ(Sort("stra\xA7"
                   "e",
                   "strasse"),
              kCompareEqual);
    SetAppSettingsWord(kSettingsWordSortKind, 0);
    EXPECT_NE(Lang("Stra\xA7"
                   "e",
                   "STRASSE"),
              kCompareEqual);
}

TEST_F(TextComparisonTest, SortKind128ComparesByTheScriptWithEdgeWildcards) {
    SetAppSettingsWord(kSettingsWordSortKind, kSortKindScript);
    gScriptWildcard = '*';
    const Case cases[] = {
        {"abc", "abc", kCompareEqual},
        {"abc", "ABC", kCompareEqual}, // contains, begins and ends fold; equality is the system's
        {"xxABCyy", "*abc*", kCompareEqual},
        {"xxAByy", "*abc*", kCompareGreater},
        {"abcdef", "abc*", kCompareEqual},
        {"ab", "abc*", kCompareSmaller},
        {"xyzabc", "*abc", kCompareEqual},
        {"ab", "*abc", kCompareGreater},
        {"a*b", "a*b", kCompareEqual}, // a wildcard inside is an ordinary character
        {"anything", "*", kCompareEqual},
    };
    for (const Case& c : cases) {
        if (std::string(c.text) == "abc" && std::string(c.pattern) == "ABC") {
            // Identity is exact in this mode: the system order decides.
            const int16_t order = CompareText("abc", "ABC", 3, 3, nullptr);
            EXPECT_EQ(Lang(c.text, c.pattern), order < 0 ? kCompareSmaller : kCompareGreater);
            continue;
        }
        EXPECT_EQ(Lang(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
    }
}

// Two-byte tables made by hand: single bytes weigh their upper case first, and second that
// weight refined by the case (capitals first); the full-width capitals 0x8260 to 0x8279 weigh
// as the letters, second after the small letters; the half-width kana 0xB6 with a voiced mark
// makes 0x8341.
TwoByteSortTables HandMadeTwoByteTables() {
    TwoByteSortTables t;
    t.primary.assign(kTwoByteWeightEntries, 0);
    t.secondary.assign(kTwoByteWeightEntries, 0);
    t.voiced.assign(256, 0);
    for (int c = 0; c < 256; ++c) {
        const bool small = c >= 'a' && c <= 'z';
        t.primary[c] = static_cast<uint16_t>(small ? c - 32 : c);
        t.secondary[c] = static_cast<uint16_t>(t.primary[c] * 4 + (small ? 1 : 0));
    }
    const int lead82 = 256 + 256;
    for (int i = 0; i < 26; ++i) {
        t.primary[lead82 + 0x60 + i] = static_cast<uint16_t>('A' + i);
        t.secondary[lead82 + 0x60 + i] = static_cast<uint16_t>(('A' + i) * 4 + 2);
    }
    const int lead83 = 256 + 2 * 256;
    t.primary[lead83 + 0x41] = 3000;
    t.secondary[lead83 + 0x41] = 12000;
    t.primary[0xB6] = 2990;
    t.secondary[0xB6] = 11960;
    t.voiced[0xB6] = 0x8341;
    return t;
}

TEST_F(TextComparisonTest, TwoByteTablesUnderTheTwoByteScript) {
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag();
    ASSERT_TRUE(gTwoByteText);
    InstallTwoByteSortTables(HandMadeTwoByteTables());
    const std::string fullA = "\x82\x60", fullB = "\x82\x61";
    const Case sorted[] = {
        {"a", "B", kCompareSmaller},           // first weights
        {"a", "A", kCompareGreater},           // only the second weights differ
        {"b", fullA.c_str(), kCompareGreater}, // a two-byte code weighs as its letter
        {fullA.c_str(), "a", kCompareGreater}, // after the small letter at the second level
        {fullB.c_str(), "b", kCompareGreater},
        {"ab", "a", kCompareGreater},            // the longer text
        {"\xB6\xDE", "\x83\x41", kCompareEqual}, // kana and voiced mark make one code
        {"\xB6", "\x83\x41", kCompareSmaller},
        {"\x84\x40", "\x83\x41", kCompareGreater}, // codes without a table weight come last
    };
    for (const Case& c : sorted)
        EXPECT_EQ(Sort(c.text, c.pattern), c.result) << c.text << " / " << c.pattern;
    // The language mode compares by the script, the tables deciding.
    EXPECT_EQ(Lang("abc", "ab@"), kCompareEqual);
    EXPECT_EQ(Lang("xa" + fullB + "c", "@AB@"), kCompareEqual);
    EXPECT_EQ(Lang("xyab", "@AB"), kCompareEqual);
    EXPECT_EQ(Lang("xyab", "@AC"), kCompareGreater);
    RemoveTwoByteSortTables();
    // Without the tables the system compares; a hit inside a two-byte character is no hit.
    EXPECT_EQ(Lang("x\x82\x60", "@\x60@"), kCompareGreater);
    EXPECT_EQ(Lang("x\x60", "@\x60@"), kCompareEqual);
}

class TestLanguage final : public IShellLanguage {
public:
    void GetCompiledVariableBases(uint32_t* interprocess, uint32_t* process) override {
        *interprocess = 1000;
        *process = 5000;
    }
};

std::string Reference(uint8_t kind, uint32_t value) {
    std::string s(6, '\0');
    s[0] = 5;
    s[1] = static_cast<char>(kind);
    Store32Native(reinterpret_cast<uint8_t*>(s.data()) + 2, value);
    return s;
}

uint8_t Names(const std::string& a, const std::string& b) {
    return CompareNameReferences(reinterpret_cast<const uint8_t*>(a.data()),
                                 reinterpret_cast<const uint8_t*>(b.data()));
}

TEST_F(TextComparisonTest, NameReferencesCompareAsNumbers) {
    TestLanguage language;
    SetShellLanguage(&language);
    EXPECT_EQ(Names(Reference(2, 10), Reference(2, 10)), kCompareEqual);
    EXPECT_EQ(Names(Reference(2, 11), Reference(2, 10)), kCompareGreater);
    EXPECT_EQ(Names(Reference(2, 0xFFFFFFFF), Reference(2, 0)), kCompareSmaller); // signed
    // Offsets of kinds 1 and 7 are relative to their bases.
    EXPECT_EQ(Names(Reference(1, 4000), Reference(7, 0)), kCompareEqual);
    EXPECT_EQ(Names(Reference(7, 1), Reference(2, 5001)), kCompareEqual);
    SetShellLanguage(nullptr);
}

// Outside name-reference mode a reference compares as its bytes: two references that differ
// only in the case or the diacritics of a byte, which the language's text comparison takes for
// equal, are not equal names; the same bytes are.
TEST_F(TextComparisonTest, OutsideReferenceModeAReferenceComparesAsItsBytes) {
    const auto names = [](const std::string& a, const std::string& b) {
        return CompareNameStrings(reinterpret_cast<const uint8_t*>(a.data()),
                                  reinterpret_cast<const uint8_t*>(b.data()));
    };
    const auto text = [](const std::string& a, const std::string& b) {
        return ComparePStrings(reinterpret_cast<const uint8_t*>(a.data()),
                               reinterpret_cast<const uint8_t*>(b.data()));
    };
    const struct {
        uint32_t a, b;
        uint8_t expected;
    } rows[] = {
        {0x61626364, 0x41424344, kCompareGreater}, // "abcd" and "ABCD"
        {0x41424344, 0x61626364, kCompareSmaller},
        {0x8A000000, 0x80000000, kCompareGreater}, // an accented A and A
        {0x61626364, 0x61626364, kCompareEqual},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a);
        const std::string a = Reference(2, row.a), b = Reference(2, row.b);
        EXPECT_EQ(names(a, b), row.expected);
        if (row.expected != kCompareEqual) {
            EXPECT_EQ(text(a, b), kCompareEqual);
        }
    }
    // One reference against a name that is none: bytes too, so that no pattern of the text
    // comparison (its wildcard) takes a reference for its match.
    const std::string field = "\005Field";
    const std::string wildcard = "\001@";
    EXPECT_EQ(text(Reference(2, 0x61626364), wildcard), kCompareEqual);
    EXPECT_NE(names(Reference(2, 0x61626364), wildcard), kCompareEqual);
    EXPECT_NE(names(wildcard, Reference(2, 0x61626364)), kCompareEqual);
    EXPECT_NE(names(Reference(2, 0x46494544), field), kCompareEqual);
    EXPECT_EQ(names(field, "\005FIELD"), kCompareEqual);
}

TEST_F(TextComparisonTest, OnlyTwoReferencesCompareAsNumbers) {
    // A shorter second string whose bytes past its end would read as the same number.
    uint8_t a[6] = {5, 2, 0, 0, 0, 0};
    uint8_t b[6] = {3, 2, 0, 0, 0, 0};
    EXPECT_NE(CompareNameReferences(a, b), kCompareEqual);
    // Compared as bytes: the same first three, then the longer one.
    EXPECT_EQ(CompareNameReferences(a, b), kCompareGreater);
    EXPECT_EQ(CompareNameReferences(PStr("Field"), PStr("FIELD")), kCompareEqual);
}

TEST_F(TextComparisonTest, CachedTextsAreLockedForTheComparisonAndGetTheirStateBack) {
    Handle a = NewHandle(3);
    Handle b = NewHandle(3);
    std::memcpy(*a, "abc", 3);
    std::memcpy(*b, "ABC", 3);
    HLock(b);
    const SignedByte stateA = HGetState(a), stateB = HGetState(b);
    EXPECT_EQ(CompareCachedTexts(3, a, 3, b), kCompareEqual);
    EXPECT_EQ(HGetState(a), stateA);
    EXPECT_EQ(HGetState(b), stateB);
    // A length past the handle counts only its bytes; no handle is the empty text.
    EXPECT_EQ(CompareCachedTexts(300, a, 3, b), kCompareEqual);
    EXPECT_EQ(CompareCachedTexts(3, nullptr, 0, nullptr), kCompareEqual);
    EXPECT_EQ(CompareCachedTexts(0, nullptr, 3, b), kCompareSmaller);
    DisposeHandle(a);
    DisposeHandle(b);
}

TEST_F(TextComparisonTest, StringFormsAndUpperCase) {
    EXPECT_EQ(ComparePStrings(PStr("abc"), PStr("AB@")), kCompareEqual);
    EXPECT_EQ(ComparePStringsMode(PStr("abc"), PStr("ABC"), kCompareModeSort), Sort("abc", "ABC"));
    EXPECT_EQ(CompareTextRuns("xyz", 3, "XY@", 3), kCompareEqual);
    EXPECT_EQ(UpperCaseChar(0x8E), 'E');
    EXPECT_EQ(UpperCaseCharKeepDiacritics(0x8E), 0x83); // É
    char text[] = "\x8E"
                  "te";
    UppercaseTextInPlace(text, 3);
    EXPECT_EQ(std::string(text), "\x83TE");
    EXPECT_EQ(gLastTransformedLength, 3);
}

// Pascal strings compare in either mode as their texts do, under the system's order, the custom
// tables and the two-byte tables; a missing string as the empty one.
TEST_F(TextComparisonTest, PascalStringsCompareAsTheirTextsUnderEveryTableSet) {
    const char* texts[] = {"", "a", "A", "abc", "ABC", "ab@", "@b", "\x8E", "e", "9", "z", "\xA7"};
    const auto all = [&](const char* tables) {
        SCOPED_TRACE(tables);
        for (const char* a : texts)
            for (const char* b : texts)
                for (const int16_t mode : {kCompareModeSort, kCompareModeLanguage}) {
                    const uint8_t text = CompareTextsWithSortOrder(a, b, int16_t(std::strlen(a)),
                                                                   int16_t(std::strlen(b)), mode);
                    EXPECT_EQ(ComparePStringsMode(PStr(a), PStr(b), mode), text)
                        << a << " / " << b << " " << mode;
                    if (*a == 0) {
                        EXPECT_EQ(ComparePStringsMode(nullptr, PStr(b), mode), text) << b;
                    }
                }
    };
    all("system");
    InstallTestTables();
    all("custom");
    RemoveCustomSortTables();
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag();
    InstallTwoByteSortTables(HandMadeTwoByteTables());
    all("two-byte");
    RemoveTwoByteSortTables();
}

} // namespace
