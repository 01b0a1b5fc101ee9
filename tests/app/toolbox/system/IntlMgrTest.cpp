// The per-language manager: set-up, UTF-8, ordering, case and cutting at character boundaries.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include "CharsetTestSupport.h"
#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"

using namespace kzcharset;

namespace {

// Gives the tests a manager on the class 0 tables, built by the helpers of the CharsetTest base.
class IntlMgrTest : public CharsetTest {
protected:
    VIntlMgr* Western() { return Manager(ConverterFromResources(0)); }
};

// The class follows the primary language, the id's low ten bits. 6153 is 6 * 1024 + 9 and shares 9
// with 1033, so both take class 0; 2049 shares 1 with 1025 and takes class 5.
TEST_F(IntlMgrTest, InitChoosesTheClassAndFlags) {
    struct Case {
        int32_t language;
        int32_t charsetClass;
        bool rightToLeft;
        bool complex;
    };
    const Case cases[] = {
        {1033, 0, false, false}, {6153, 0, false, false}, // English, Ireland
        {5129, 0, false, false}, {1025, 5, true, true},
        {1037, 6, true, true},   {1081, -1, false, true}, // Hindi: no class
        {2049, 5, true, true},   {1041, 1, false, false},
    };
    VIntlConverterData* data = ConverterFromResources(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        auto* mgr = new VIntlMgr;
        // Registered before Init runs, so the manager is on the list whichever way the case ends.
        fOwned.push_back(mgr);
        // The same class 0 data is offered for every language. What counts is which class Init
        // asks the source for.
        FakeLanguageSource source(data);
        const int32_t rc = mgr->Init(c.language, source);
        // Checked ahead of the split below: the language is recorded even when Init fails, as it
        // does for 1081.
        EXPECT_EQ(c.language, mgr->GetLanguage());
        if (c.charsetClass < 0) {
            EXPECT_EQ(kErrIntlTablesMissing, rc);
            continue;
        }
        EXPECT_EQ(0, rc);
        EXPECT_EQ(c.charsetClass, source.fRequestedClass);
        EXPECT_EQ(c.rightToLeft, mgr->IsRightToLeft());
        EXPECT_EQ(c.complex, mgr->IsComplexScript());
        EXPECT_EQ('@', mgr->GetWildcard());
        EXPECT_TRUE(mgr->IsWildcardEnabled());
    }
}

TEST_F(IntlMgrTest, InitFailsWithoutCaseTables) {
    kzplat::ResetForTest(); // an empty chain
    auto* mgr = new VIntlMgr;
    fOwned.push_back(mgr);
    FakeLanguageSource source(nullptr);
    EXPECT_EQ(kErrIntlTablesMissing, mgr->Init(1033, source));
}

// Malformed bytes become U+FFFD, but a sequence cut off by the end of the input is left unread so
// that the caller can supply the rest. E2 82 alone uses 0 bytes; E2 82 41 uses all 3 and gives
// U+FFFD and 41. Where the second byte is already impossible, as in the overlong E0 80 AF, each
// byte gets its own U+FFFD. Only a value above U+10FFFF makes the call fail.
TEST_F(IntlMgrTest, Utf8ToUnicode) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<UniChar> units;
        // Input bytes consumed. It can be smaller than the input although the call succeeds.
        int32_t used;
        bool result;
    };
    const Case cases[] = {
        {"ascii", {'a', 'b'}, {'a', 'b'}, 2, true},
        {"two bytes", {0xC3, 0xA9}, {0xE9}, 2, true},
        {"three bytes", {0xE2, 0x82, 0xAC}, {0x20AC}, 3, true},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}, 4, true},
        {"lone lead at the end", {'a', 0xC3}, {'a'}, 1, true},
        {"cut three-byte sequence", {0xE2, 0x82}, {}, 0, true},
        {"overlong slash", {0xC0, 0xAF}, {0xFFFD, 0xFFFD}, 2, true},
        {"overlong three bytes", {0xE0, 0x80, 0xAF}, {0xFFFD, 0xFFFD, 0xFFFD}, 3, true},
        {"overlong four bytes",
         {0xF0, 0x8F, 0xBF, 0xBF},
         {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD},
         4,
         true},
        {"stray continuation", {0x80, 'a'}, {0xFFFD, 'a'}, 2, true},
        {"bad continuation", {0xC3, 0x41}, {0xFFFD, 0x41}, 2, true},
        {"bad third byte", {0xE2, 0x82, 0x41}, {0xFFFD, 0x41}, 3, true},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, {0xFFFD, 0xFFFD, 0xFFFD}, 3, true},
        {"five-byte lead",
         {0xF8, 0x88, 0x80, 0x80, 0x80},
         {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD},
         5,
         true},
        {"above U+10FFFF", {'a', 0xF4, 0x90, 0x80, 0x80}, {'a'}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UniChar units[16] = {};
        // Starting at -1 shows that both counts are written even when nothing is converted.
        int32_t used = -1, written = -1;
        EXPECT_EQ(c.result,
                  VIntlMgr::Utf8ToUnicode(c.bytes.data(), static_cast<int32_t>(c.bytes.size()),
                                          &used, units, 16, &written));
        EXPECT_EQ(c.used, used);
        EXPECT_EQ(c.units, std::vector<UniChar>(units, units + written));
    }
    // A pair needs room for both units.
    const uint8_t smile[] = {'x', 0xF0, 0x9F, 0x98, 0x80};
    // After x one unit is left and the pair needs two. The call stops before the sequence, using 1
    // of 5 bytes, and never writes half a pair.
    UniChar two[2];
    int32_t used = 0, written = 0;
    EXPECT_TRUE(VIntlMgr::Utf8ToUnicode(smile, 5, &used, two, 2, &written));
    EXPECT_EQ(1, used);
    EXPECT_EQ(1, written);
}

// The reverse direction follows the same plan. D83D DE00 joins to 10000 + 3D * 400 + 200 = 1F600
// in hex and gives F0 9F 98 80. A high surrogate at the very end waits unread for its partner,
// while one followed by another character, or a lone low one, becomes EF BF BD.
TEST_F(IntlMgrTest, UnicodeToUtf8) {
    struct Case {
        const char* what;
        std::vector<UniChar> units;
        std::vector<uint8_t> bytes;
        int32_t used;
    };
    const Case cases[] = {
        {"mixed", {'A', 0xE9, 0x20AC}, {'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 3},
        {"pair", {0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}, 2},
        {"high surrogate last", {'a', 0xD83D}, {'a'}, 1},
        {"unpaired high", {0xD83D, 'a'}, {0xEF, 0xBF, 0xBD, 'a'}, 2},
        {"lone low", {0xDE00}, {0xEF, 0xBF, 0xBD}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t bytes[16] = {};
        int32_t used = -1, written = -1;
        EXPECT_TRUE(VIntlMgr::UnicodeToUtf8(c.units.data(), static_cast<int32_t>(c.units.size()),
                                            &used, bytes, 16, &written));
        EXPECT_EQ(c.used, used);
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(bytes, bytes + written));
    }
    const UniChar euro[] = {'a', 0x20AC};
    uint8_t bytes[3];
    int32_t used = 0, written = 0;
    // A full buffer is still a success here, so the caller has to compare the used count with the
    // input length.
    EXPECT_TRUE(VIntlMgr::UnicodeToUtf8(euro, 2, &used, bytes, 3, &written));
    EXPECT_EQ(1, used); // the three bytes of the euro do not fit
    EXPECT_EQ(1, written);
}

TEST_F(IntlMgrTest, LineSeparators) {
    VIntlMgr* mgr = Western();
    const UniChar text[] = {'a', 0x2028, 0x2029};
    // The converters advance both pointers, so dst ends up just past the output, and both must be
    // reset before the next call.
    const UniChar* src = text;
    uint8_t bytes[8];
    uint8_t* dst = bytes;
    // Line and paragraph separators both become a single CR in Mac text, and CR LF in Windows
    // text.
    EXPECT_TRUE(mgr->UnicodeToMacText(src, dst, bytes + 8, 3));
    EXPECT_EQ((std::vector<uint8_t>{'a', 0x0D, 0x0D}), std::vector<uint8_t>(bytes, dst));
    src = text;
    dst = bytes;
    EXPECT_TRUE(mgr->UnicodeToAnsiText(src, dst, bytes + 8, 3));
    EXPECT_EQ((std::vector<uint8_t>{'a', 0x0D, 0x0A, 0x0D, 0x0A}),
              std::vector<uint8_t>(bytes, dst));
    // CR LF is written only whole.
    src = text + 1;
    dst = bytes;
    // With room for one byte the call fails and dst stays put; a lone CR would read as a different
    // line ending.
    EXPECT_FALSE(mgr->UnicodeToAnsiText(src, dst, bytes + 1, 1));
    EXPECT_EQ(bytes, dst);

    const UniChar cstring[] = {'h', 'i', 0, 'x'};
    src = cstring;
    dst = bytes;
    // Conversion stops at the zero, which is neither written nor counted, so x is never reached
    // and 2 bytes come out.
    EXPECT_TRUE(mgr->UnicodeCStringToMacText(src, dst, bytes + 8));
    EXPECT_EQ(2, dst - bytes);
    src = cstring;
    dst = bytes;
    // Unlike the separator case, what fits is kept: h is written before the call reports the lack
    // of room.
    EXPECT_FALSE(mgr->UnicodeCStringToMacText(src, dst, bytes + 1));
    EXPECT_EQ(1, dst - bytes);
}

// Leaves out the terminating zero, so the vector's size is the length to pass on.
std::vector<UniChar> U(const char16_t* text) {
    std::vector<UniChar> units;
    while (*text)
        units.push_back(static_cast<UniChar>(*text++));
    return units;
}

// Two texts and their expected order, as exactly -1, 0 or 1. Strict comparison tells case and
// accents apart, otherwise both are ignored.
struct OrderCase {
    const char16_t* a;
    const char16_t* b;
    bool strict;
    int32_t wildcardOrder; // the order with the wildcard rule
    int32_t literalOrder;  // the order without it
};

// A trailing @ in the second text matches any rest, even an empty one: abc and ab both equal ab@.
// Literally c sorts after @, which gives 1, and ab is shorter, which gives -1. The rule needs
// something before the @, so x against a lone @ stays 1, and it does not apply to the first text,
// so ABc@ against abc is 1.
TEST_F(IntlMgrTest, OrderWithAndWithoutWildcard) {
    VIntlMgr* mgr = Western();
    const OrderCase cases[] = {
        {u"abc", u"ab@", false, 0, 1},
        {u"ab", u"ab@", false, 0, -1},
        {u"a", u"ab@", false, -1, -1},
        {u"", u"@", false, -1, -1},
        {u"x", u"@", false, 1, 1},
        {u"ABC", u"abc", true, -1, -1},
        {u"ABC", u"abc", false, 0, 0},
        {u"abd", u"abc", false, 1, 1},
        {u"ab", u"abc", false, -1, -1},
        {u"ab@", u"ab@", false, 0, 0},
        {u"\u00E9", u"e", false, 0, 0},
        {u"\u00E9t\u00E9", u"ETE", false, 0, 0},
        {u"\u00C9cole", u"ecole", false, 0, 0},
        {u"\u00E9", u"e", true, 1, 1},
        {u"ABc@", u"abc", false, 1, 1},
        {u"secret", u"sec@", false, 0, 1}, // a password must never match a pattern
        {u"secret", u"sec@", true, 0, 1},
        {u"\u4E00", u"\u4E01", true, -1, -1}, // no Mac form: unit order, never equal
        {u"\u4E00", u"\u4E01", false, -1, -1},
        {u"\u03A9", u"\u2126", true, -1, -1}, // only the first has a Mac form
    };
    for (const OrderCase& c : cases) {
        const std::vector<UniChar> a = U(c.a), b = U(c.b);
        // The texts are UTF-16 and awkward to print, so a failure is traced by the row's index.
        // That works because c is a reference into the array.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(c.wildcardOrder,
                  mgr->CompareUnits(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                    static_cast<int32_t>(b.size()), c.strict, true));
        EXPECT_EQ(c.literalOrder,
                  mgr->CompareUnits(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                    static_cast<int32_t>(b.size()), c.strict, false));
    }
}

TEST_F(IntlMgrTest, CompareStringObjects) {
    VIntlMgr* mgr = Western();
    VStr<31> abc, pattern;
    const UniChar abcUnits[] = {'a', 'b', 'c', 0};
    const UniChar patternUnits[] = {'A', 'B', '@', 0};
    abc.AppendUniCString(abcUnits);
    pattern.AppendUniCString(patternUnits);
    EXPECT_EQ(0, mgr->CompareUnicode(&abc, &pattern, false));
    EXPECT_EQ(1, mgr->CompareUnicodeLiteral(&abc, &pattern, false));
    // Two nulls are equal, and a null sorts before a string.
    EXPECT_EQ(0, mgr->CompareUnicode(nullptr, nullptr, false));
    EXPECT_EQ(-1, mgr->CompareUnicode(nullptr, &abc, false));
    EXPECT_EQ(1, mgr->CompareUnicode(&abc, nullptr, false));

    // The rule can be turned off for a while.
    EXPECT_TRUE(mgr->SetWildcardEnabled(false));
    EXPECT_EQ(1, mgr->CompareUnicode(&abc, &pattern, false));
    EXPECT_FALSE(mgr->SetWildcardEnabled(true));

    // Byte strings compare through UTF-16 copies.
    uint8_t macBuffer[16] = {3, 0x8E, 't', 0x8E}; // été in Mac Roman
    // The first byte of the buffer is the length, so 16 bytes leave room for 15 characters.
    VMacStrInMem mac(macBuffer, 15);
    uint8_t ansiBuffer[16] = {3, 0xE9, 't', 0xE9}; // été in Windows-1252
    VAnsiStrInMem ansi(ansiBuffer, 15);
    VStr<31> ete;
    const UniChar eteUnits[] = {'E', 'T', 'E', 0};
    ete.AppendUniCString(eteUnits);
    // The stored bytes differ, 8E against E9, but both stand for the same letter, so even the
    // strict comparison finds them equal.
    EXPECT_EQ(0, mgr->CompareStrings(&mac, &ansi, true));
    EXPECT_EQ(0, mgr->CompareStrings(&mac, &ete, false));
    EXPECT_NE(0, mgr->CompareStrings(&mac, &ete, true));
    uint8_t patternBuffer[8] = {2, 0x8E, '@'};
    VMacStrInMem macPattern(patternBuffer, 7);
    // The rule also holds between character sets: the pattern is the accented letter plus @.
    // Without the rule, t is compared with @ and sorts after it.
    EXPECT_EQ(0, mgr->CompareStrings(&ansi, &macPattern, false));
    EXPECT_EQ(1, mgr->CompareStringsLiteral(&ansi, &macPattern, false));
}

// The accent flag says whether accents survive. Upper case turns U+00E9 into U+00C9 with it and
// into a plain E without it. The result can lie outside Latin-1, as U+00FF becomes U+0178, and
// characters without case stay as they are.
TEST_F(IntlMgrTest, CaseTables) {
    VIntlMgr* mgr = Western();
    struct Case {
        const char16_t* text;
        bool upper;
        bool accent;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"abc\u00E9\u00FF", true, true, u"ABC\u00C9\u0178"},
        {u"abc\u00E9", true, false, u"ABCE"},
        {u"ABC\u00C9", false, true, u"abc\u00E9"},
        {u"ABC\u00C9\u00C5", false, false, u"abcea"},
        {u"\u03A3\u0416x1", false, true, u"\u03C3\u0436x1"},
        {u"\u4E00-", true, true, u"\u4E00-"},
    };
    for (const Case& c : cases) {
        std::vector<UniChar> units = U(c.text);
        if (c.upper)
            mgr->UppercaseUnicode(units.data(), static_cast<int32_t>(units.size()), c.accent);
        else
            mgr->LowercaseUnicode(units.data(), static_cast<int32_t>(units.size()), c.accent);
        EXPECT_EQ(U(c.expected), units);
    }
}

class DoubleByteTest : public CharsetTest {
protected:
    // Uses the class 1 tables from a fixture image, with 1041 as the language.
    VIntlMgr* Japanese() {
        return Manager(ConverterFromImage(1, LoadHexFixture("ucvt-kind2.hex")), 1041);
    }
};

// The text divides into 88 9F, 41, 88 9F and a lone 88. A limit of 4 would fall inside the second
// pair and drops to 3; a limit of 1 drops to 0. A text that already fits its limit is returned
// whole, even when it ends in a lead byte, as with count 4 and limit 9.
TEST_F(DoubleByteTest, ClipNeverSplitsATwoByteCharacter) {
    VIntlMgr* mgr = Japanese();
    const uint8_t text[] = {0x88, 0x9F, 'A', 0x88, 0x9F, 0x88};
    struct Case {
        int32_t count;
        int32_t limit;
        int32_t expected;
    };
    const Case cases[] = {{6, 6, 6}, {6, 5, 5}, {6, 4, 3}, {6, 3, 3}, {6, 1, 0},
                          {6, 2, 2}, {5, 5, 5}, {4, 9, 4}, {1, 1, 1}, {0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.limit);
        EXPECT_EQ(c.expected, ClipByteTextToCharBoundary(mgr, text, c.count, c.limit));
    }
    // Without a manager of its own a string follows the default manager.
    EXPECT_EQ(6, ClipByteTextToCharBoundary(nullptr, text, 6, 4 + 2));
    EXPECT_EQ(4, ClipByteTextToCharBoundary(nullptr, text, 6, 4));
    gDefaultIntlMgr = mgr;
    // The same call gave 4 just before. Now the default manager knows two-byte characters and
    // moves the cut back to 3.
    EXPECT_EQ(3, ClipByteTextToCharBoundary(nullptr, text, 6, 4));

    // A byte string appends only whole characters.
    uint8_t buffer[8] = {};
    // Holds at most 4 bytes and has no manager of its own, so it depends on the default set above.
    // Of the 5 source bytes the first 4 would end in half a pair, so 3 are kept, and the append
    // still returns true.
    VMacStrInMem clipped(buffer, 4);
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // \x9F escape.
    EXPECT_TRUE(clipped.AppendPString(reinterpret_cast<const uint8_t*>("\x05\x88\x9F"
                                                                       "A\x88\x9F"),
                                      kCharSetMac));
    EXPECT_EQ(3, clipped.GetLength());
}

// Works in place on a string whose first byte is its length. With a maximum of 3, a b 88 9F drops
// to 2, while a 88 9F b ends on a boundary at 3. A lone lead byte at the end is removed even when
// the string already fits, so a b 88 becomes 2, where ClipByteTextToCharBoundary would leave it.
TEST_F(DoubleByteTest, TruncateAtCharBoundary) {
    kzplat::SetTwoByteScript(true);
    VIntlMgr* mgr = Japanese();
    struct Case {
        std::vector<uint8_t> string;
        int32_t max;
        int32_t expected;
    };
    // 0x88 opens a two-byte character in the script's byte rule.
    const Case cases[] = {
        {{4, 'a', 'b', 0x88, 0x9F}, 3, 2}, {{4, 'a', 0x88, 0x9F, 'b'}, 3, 3},
        {{4, 'a', 'b', 'c', 'd'}, 3, 3},   {{2, 'a', 'b'}, 3, 2},
        {{3, 'a', 'b', 0x88}, 3, 2},
    };
    for (const Case& c : cases) {
        // The rows are constant and the call rewrites the length byte, so each case works on a
        // copy.
        std::vector<uint8_t> s = c.string;
        mgr->TruncateAtCharBoundary(s.data(), c.max);
        EXPECT_EQ(c.expected, s[0]);
    }
    // The switch belongs to the platform layer and outlives this test, so it is put back. The
    // checks above do not abort the test, so this line is reached when one of them fails.
    kzplat::SetTwoByteScript(false);
}

} // namespace
