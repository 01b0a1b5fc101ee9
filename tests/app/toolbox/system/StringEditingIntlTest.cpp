// Editing and search of strings through the real international managers: the language's
// order and case tables, conversions between the sets, and two-byte text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using kzcharset::CharsetTest;
using kztest::Bytes;
using Units = std::vector<UniChar>;

// Runs string edits and searches through real language tables, on UTF-16 strings and on two kinds
// of byte string. Each test fills its strings from literals with SetBytes or SetUnits, applies one
// operation, and compares the raw content that BytesOf or UnitsOf copies out. The tests share two
// global settings: the default international manager and the registered string services. SetUp
// puts both in place before a test body runs, and a test of two-byte text then swaps the manager
// with UseJapanese.
class StringEditingTest : public CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
    }
    void TearDown() override {
        // The services object is a member of the fixture, so the global pointer to it is cleared
        // before the fixture goes away; otherwise it would dangle.
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    // Replaces the manager that SetUp installed and leaves the string services registered. Call it
    // before filling strings, so that all of a test's text is read by the same tables.
    void UseJapanese() {
        gDefaultIntlMgr =
            Manager(ConverterFromImage(1, kzcharset::LoadHexFixture("ucvt-kind2.hex")), 1041);
    }

    VIntlStringServices fServices{nullptr};
};

// For byte strings only, as the length is taken as a count of bytes. The content is copied while
// the buffer is locked, so the result stays valid after the unlock and after later edits. An empty
// string gives an empty vector.
Bytes BytesOf(VString& s) {
    Bytes out(static_cast<size_t>(s.GetLength()));
    const auto* chars = static_cast<const uint8_t*>(s.LockBuffer());
    if (chars && !out.empty()) std::memcpy(out.data(), chars, out.size());
    s.UnlockBuffer();
    return out;
}

// The UTF-16 counterpart of BytesOf: the length counts units, so twice as many bytes are copied.
Units UnitsOf(VString& s) {
    Units out(static_cast<size_t>(s.GetLength()));
    const auto* chars = static_cast<const UniChar*>(s.LockBuffer());
    if (chars && !out.empty()) std::memcpy(out.data(), chars, out.size() * 2);
    s.UnlockBuffer();
    return out;
}

// Passes the size explicitly, so a 0 byte inside the data is content and not an end, and names the
// string's own set as the set of the block. Two-byte characters can be given byte by byte this
// way.
void SetBytes(VString& s, const Bytes& bytes) {
    s.ClearChars(false);
    s.SetFromBlock(bytes.data(), 0, static_cast<int32_t>(bytes.size()), s.GetCharSet(), nullptr);
}

// FromUniCString reads up to a terminator, so one is appended here. Empty text therefore gives an
// empty string, and text with a 0 unit inside would end there.
void SetUnits(VString& s, const std::u16string& text) {
    Units units(text.begin(), text.end());
    units.push_back(0);
    s.FromUniCString(units.data());
}

// Positions count from 1, and 0 means not found. With the option off, case and accents are
// ignored, so "CAFE" is found in "café"; with it on, they must match. "cd@" is found at 3 in
// "abcdef" although the text has no '@', so there the sign works as a wildcard. From start 4 the
// 'c' is already passed and the answer is 0.
TEST_F(StringEditingTest, FindFollowsTheLanguageOrder) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        int32_t start;
        bool option;
        int32_t found;
    };
    const Case cases[] = {
        {u"xxABC", u"abc", 1, false, 3},
        {u"xxABC", u"abc", 1, true, 0},
        {u"xxABC", u"ABC", 1, true, 3},
        {u"caf\u00E9", u"CAFE", 1, false, 1},
        {u"caf\u00E9", u"CAFE", 1, true, 0},
        {u"abcdef", u"cd@", 1, false, 3},
        {u"abcdef", u"CD@", 4, false, 0},
        {u"a\u00C9b\u00E9", u"\u00E9", 3, true, 4},
        {u"a\u00C9b\u00E9", u"\u00E9", 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.option);
        VText uni;
        SetUnits(uni, c.text);
        VMacText mac(uni);
        VAnsiStr<255> ansi;
        ansi.FromString(uni);
        VText pattern;
        SetUnits(pattern, c.pattern);
        VMacStr<15> macPattern;
        macPattern.FromString(pattern);
        // The four calls pair UTF-16 with UTF-16, UTF-16 with bytes, bytes with UTF-16, and one
        // byte set with another. One expected position serves them all because every character in
        // the table takes a single byte in the byte sets.
        EXPECT_EQ(uni.Find(pattern, c.start, c.option), c.found);
        EXPECT_EQ(uni.Find(macPattern, c.start, c.option), c.found);
        EXPECT_EQ(mac.Find(pattern, c.start, c.option), c.found);
        EXPECT_EQ(ansi.Find(macPattern, c.start, c.option), c.found);
    }
}

TEST_F(StringEditingTest, BeginsAndEndsWithAcrossSets) {
    VMacStr<15> hello;
    hello.FromMacCString("Hello");
    VText he;
    SetUnits(he, u"HE");
    VText lo;
    SetUnits(lo, u"LO");
    EXPECT_TRUE(hello.BeginsWith(he, false));
    EXPECT_FALSE(hello.BeginsWith(he, true));
    EXPECT_TRUE(hello.EndsWith(lo, false));
    EXPECT_FALSE(hello.EndsWith(lo, true));
    // An empty string counts as an ending of any text, even in the exact comparison.
    EXPECT_TRUE(hello.EndsWith(VText(), true));
    EXPECT_TRUE(hello.BeginsWith(VMacText(hello), true));
}

// In "a%b%c" the sign stands at 2 and 4. The backwards flag does not change the result: from 3 the
// answer is 4, where a backward search would give 2, and from 5 it is 0. A start of 0 acts like 1,
// and a start past the end finds nothing.
TEST_F(StringEditingTest, FindUniCharInByteStringsGoesForwards) {
    struct Case {
        int32_t start;
        bool backwards;
        int32_t found;
    };
    const Case cases[] = {{5, true, 0}, {1, false, 2}, {3, true, 4}, {0, false, 2}, {9, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.backwards);
        VMacStr<8> mac;
        mac.FromMacCString("a%b%c");
        VAnsiText ansi;
        ansi.FromAnsiCString("a%b%c");
        EXPECT_EQ(mac.FindUniChar('%', c.start, c.backwards), c.found);
        EXPECT_EQ(ansi.FindUniChar('%', c.start, c.backwards), c.found);
    }
    VMacStr<8> accented;
    accented.FromMacCString("ab\x8E");
    // The unit is looked up as a character, not as a byte value: 0x00E9 matches the byte 0x8E at
    // position 3.
    EXPECT_EQ(accented.FindUniChar(0x00E9, 1, false), 3);
}

TEST_F(StringEditingTest, CaseChangesConvertThroughUnicode) {
    struct Case {
        bool upper;
        bool accent;
        const char16_t* expected;
    };
    // The accent flag decides whether accents are kept: upper case with it gives "CAFÉ", without
    // it "CAFE".
    const Case cases[] = {
        {true, true, u"CAF\u00C9"},
        {true, false, u"CAFE"},
        {false, true, u"caf\u00E9"},
        {false, false, u"cafe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upper << " " << c.accent);
        VText expected;
        SetUnits(expected, c.expected);
        VStr<15> uni;
        // The source has the opposite case of the expected text, so a call that did nothing would
        // fail.
        SetUnits(uni, c.upper ? u"caf\u00E9" : u"CAF\u00C9");
        VMacStr<15> mac;
        mac.FromString(uni);
        VAnsiText ansi(uni);
        for (VString* s : {static_cast<VString*>(&uni), static_cast<VString*>(&mac),
                           static_cast<VString*>(&ansi)}) {
            if (c.upper)
                s->ToUpperCase(c.accent);
            else
                s->ToLowerCase(c.accent);
            EXPECT_FALSE(s->IsNull(kCurrentElement));
            EXPECT_EQ(s->CompareLiteral(expected, true), 0);
        }
        // Besides the comparison across sets, the raw bytes are checked, which shows that the
        // result was written back in the string's own set.
        VMacStr<15> macExpected;
        macExpected.FromString(expected);
        EXPECT_EQ(BytesOf(mac), BytesOf(macExpected));
    }
    // A byte string with a 0 byte keeps what follows it.
    VMacText zero;
    SetBytes(zero, {'a', 0, 'b'});
    zero.ToUpperCase(true);
    EXPECT_EQ(BytesOf(zero), (Bytes{'A', 0, 'B'}));
    VMacText empty;
    empty.ToUpperCase(true);
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST_F(StringEditingTest, EditsConvertTheOtherString) {
    VMacStr<255> mac;
    mac.FromMacCString("ab");
    VStr<4> e;
    SetUnits(e, u"\u00E9");
    // Position 3 is one past the end of "ab", so the insertion appends. Position 1, used next,
    // puts the character in front.
    EXPECT_TRUE(mac.Insert(e, 3));
    EXPECT_EQ(BytesOf(mac), (Bytes{'a', 'b', 0x8E}));
    EXPECT_TRUE(mac.InsertUniChar(0x00E9, 1));
    EXPECT_EQ(BytesOf(mac), (Bytes{0x8E, 'a', 'b', 0x8E}));
    VAnsiStr<8> ansi;
    ansi.FromAnsiCString("ab");
    EXPECT_TRUE(ansi.InsertUniChar(0x00E9, 2));
    EXPECT_EQ(BytesOf(ansi), (Bytes{'a', 0xE9, 'b'}));
    // Replaces one byte, the 'a', with the four characters of the other string. The accented ones
    // change from 0x8E to 0xE9 on the way, and the 6 resulting bytes fit the maximum of 8.
    EXPECT_TRUE(ansi.Replace(mac, 1, 1));
    EXPECT_EQ(BytesOf(ansi), (Bytes{0xE9, 'a', 'b', 0xE9, 0xE9, 'b'}));

    VText uni;
    SetUnits(uni, u"abcd");
    VMacStr<4> macE;
    macE.FromMacCString("\x8E");
    // The arguments are position and count: 2 and 2 take out "bc", and one converted character
    // takes their place.
    EXPECT_TRUE(uni.Replace(macE, 2, 2));
    EXPECT_EQ(UnitsOf(uni), (Units{'a', 0x00E9, 'd'}));

    // A long UTF-16 source is converted whole, not through a short temporary.
    VText longUni;
    SetUnits(longUni, std::u16string(200, u'\u00E9'));
    mac.FromMacCString("ab");
    // 200 characters go between 'a' and 'b', so the length is 202, within the maximum of 255. The
    // search that follows confirms that all 200 arrived in one run from position 2.
    EXPECT_TRUE(mac.Insert(longUni, 2));
    EXPECT_EQ(mac.GetLength(), 202);
    EXPECT_EQ(mac.Find(longUni, 1, true), 2);
}

TEST_F(StringEditingTest, ReplaceAllAndLeadingCharInByteStrings) {
    struct Case {
        const char* text;
        const char16_t* find;
        const char16_t* replacement;
        const char* result;
    };
    // Matching ignores case and accents, so "E" finds the accented letter. Its replacement "e"
    // would match "E" again, so the search has to continue after the inserted text or it would not
    // end. An empty pattern changes nothing.
    const Case cases[] = {
        {"a.b.c", u".", u"::", "a::b::c"},
        {"aXa", u"x", u"-", "a-a"},
        {"caf\x8E", u"E", u"e", "cafe"},
        {"aaa", u"", u"z", "aaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VMacText mac;
        mac.FromMacCString(c.text);
        VText find;
        SetUnits(find, c.find);
        VText replacement;
        SetUnits(replacement, c.replacement);
        mac.ReplaceAll(find, replacement, 1, -1);
        VMacText expected;
        expected.FromMacCString(c.result);
        EXPECT_EQ(BytesOf(mac), BytesOf(expected));
    }
    VMacStr<8> path;
    path.FromMacCString("/a/b");
    EXPECT_TRUE(path.RemoveLeadingChar('/'));
    EXPECT_EQ(BytesOf(path), (Bytes{'a', '/', 'b'}));
    // The first character is now 'a', so nothing is removed and the answer is false; the slash
    // further in does not count.
    EXPECT_FALSE(path.RemoveLeadingChar('/'));
}

// 0x88 0x9F is one character of the Japanese tables.
TEST_F(StringEditingTest, TwoByteCharactersAreNeverSplit) {
    UseJapanese();
    // Five bytes hold three characters: bytes 1-2, the 'A' at 3, and bytes 4-5. Positions in the
    // edits below count bytes, so 2 and 5 point inside a character.
    const Bytes text = {0x88, 0x9F, 'A', 0x88, 0x9F};
    VMacStr<4> k;
    SetBytes(k, {0x88, 0x9F});
    VMacStr<4> b;
    SetBytes(b, {'B'});
    VMacStr<4> bb;
    SetBytes(bb, {'B', 'B'});
    struct Case {
        const char* name;
        std::function<bool(VString&)> edit;
        bool answer;
        Bytes result;
    };
    // A range that touches half a character is widened to all of it: deleting byte 2 removes bytes
    // 1-2, and keeping 2 bytes from 3 keeps bytes 3-5. An insertion at 2 moves to the front of the
    // character it would split. Inserting "BB" at 4 would need 7 bytes where 6 fit, so the last
    // character is dropped whole and 5 remain.
    const Case cases[] = {
        {"delete a second byte",
         [](VString& s) { return s.Delete(2, 1); },
         true,
         {'A', 0x88, 0x9F}},
        {"delete a first byte", [](VString& s) { return s.Delete(4, 1); }, true, {0x88, 0x9F, 'A'}},
        {"delete one byte",
         [](VString& s) { return s.Delete(3, 1); },
         true,
         {0x88, 0x9F, 0x88, 0x9F}},
        {"keep from a second byte",
         [](VString& s) { return s.KeepSubString(2, 2); },
         true,
         {0x88, 0x9F, 'A'}},
        {"keep up to a first byte",
         [](VString& s) { return s.KeepSubString(3, 2); },
         true,
         {'A', 0x88, 0x9F}},
        {"insert inside",
         [&](VString& s) { return s.Insert(b, 2); },
         true,
         {'B', 0x88, 0x9F, 'A', 0x88, 0x9F}},
        {"insert clips the tail whole",
         [&](VString& s) { return s.Insert(bb, 4); },
         true,
         {0x88, 0x9F, 'A', 'B', 'B'}},
        {"replace a second byte",
         [&](VString& s) { return s.Replace(b, 2, 1); },
         true,
         {'B', 'A', 0x88, 0x9F}},
        {"replace too much",
         [&](VString& s) { return s.Replace(k, 3, 1); },
         true,
         {0x88, 0x9F, 0x88, 0x9F, 0x88, 0x9F}},
        {"replace all",
         [&](VString& s) {
             s.ReplaceAll(k, b, 1, -1);
             return true;
         },
         true,
         {'B', 'A', 'B'}},
        {"insert a two-byte unit at the maximum",
         [&](VString& s) {
             // The two bytes are converted to UTF-16 to obtain the unit to insert. It would need 5
             // + 2 = 7 bytes, and unlike Insert, which clips the tail, this call then refuses and
             // leaves the text unchanged.
             VStr<2> unit;
             unit.FromString(k);
             return s.InsertUniChar(unit.GetUniChar(1), 1);
         },
         false,
         {0x88, 0x9F, 'A', 0x88, 0x9F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A maximum of 6 leaves one byte free after the text, which is what makes the clipping and
        // refusing cases happen. Every case starts from a fresh copy.
        VMacStr<6> fixed;
        SetBytes(fixed, text);
        EXPECT_EQ(c.edit(fixed), c.answer);
        EXPECT_EQ(BytesOf(fixed), c.result);
    }

    VMacText s;
    SetBytes(s, text);
    VMacStr<4> ak;
    SetBytes(ak, {'A', 0x88, 0x9F});
    struct Found {
        const VString* pattern;
        int32_t start;
        int32_t position;
    };
    // A search starting at 2, inside the first character, does not match that character and goes
    // on to the one at 4. From 5 no whole character is left, so the answer is 0.
    const Found finds[] = {{&ak, 1, 3}, {&k, 1, 1}, {&k, 2, 4}, {&k, 4, 4}, {&k, 5, 0}, {&b, 1, 0}};
    for (const Found& f : finds) {
        SCOPED_TRACE(f.start);
        EXPECT_EQ(s.Find(*f.pattern, f.start, true), f.position);
    }
    EXPECT_TRUE(s.EndsWith(ak, true));
    EXPECT_TRUE(s.BeginsWith(k, true));
    VStr<2> unit;
    unit.FromString(k);
    EXPECT_EQ(s.FindUniChar(unit.GetUniChar(1), 2, false), 4);
    // The answer is the byte position 3, although 'A' is the second character.
    EXPECT_EQ(s.FindUniChar('A', 1, false), 3);
}

TEST_F(StringEditingTest, FormatTakesMacBytesAndStringsOfAnySet) {
    VText uni;
    SetUnits(uni, u"%s and %S");
    VMacStr<8> mac;
    mac.FromMacCString("\x8E!");
    // "%s" takes a C string, read here as Mac bytes, and "%S" takes a string object of any set;
    // both are converted to the set of the string being formatted.
    uni.Format({"caf\x8E", mac});
    EXPECT_EQ(UnitsOf(uni), (Units{'c', 'a', 'f', 0x00E9, ' ', 'a', 'n', 'd', ' ', 0x00E9, '!'}));
    VMacText macText;
    macText.FromMacCString("[%s|%S]");
    macText.Format({"\x8E", uni});
    // The argument is the 11-character result of the first call. Two brackets, one accented
    // character, the bar and those 11 give 15 bytes.
    EXPECT_EQ(BytesOf(macText).size(), 2u + 1 + 1 + 11);
    EXPECT_EQ(BytesOf(macText)[1], 0x8E);
}

// Reading a boolean compares with the system's true word in the language's order.
TEST_F(StringEditingTest, BooleansReadFromTheTrueWordInEitherSet) {
    const struct {
        const char16_t* text;
        bool expected;
    } cases[] = {{u"True", true}, {u"true", true},    {u"TRUE", true},
                 {u"1", true},    {u"False", false},  {u"0", false},
                 {u"", false},    {u"Truest", false}, {u"yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        VText uni;
        SetUnits(uni, c.text);
        EXPECT_EQ(uni.GetBoolean(kCurrentElement), c.expected);
        VMacText mac;
        ASSERT_TRUE(mac.FromString(uni));
        EXPECT_EQ(mac.GetBoolean(kCurrentElement), c.expected);
    }
    VText word;
    word.FromBoolean(true, kCurrentElement);
    EXPECT_EQ(UnitsOf(word), (Units{'T', 'r', 'u', 'e'}));
    word.FromBoolean(false, kCurrentElement);
    EXPECT_EQ(UnitsOf(word), (Units{'F', 'a', 'l', 's', 'e'}));
}

TEST_F(StringEditingTest, FormatWritesNumbersForTheLongMarker) {
    VText ten;
    SetUnits(ten, u"ten");
    VText uni;
    SetUnits(uni, u"%d of %S");
    uni.Format({int32_t{3}, ten});
    EXPECT_EQ(UnitsOf(uni), (Units{'3', ' ', 'o', 'f', ' ', 't', 'e', 'n'}));
    VMacText mac;
    mac.FromMacCString("%d%d");
    // The markers stand side by side, so the result is "-120": the sign is kept, no separator is
    // added and zero is written as a digit. The explicit int32_t keeps the 0 from being taken for
    // a null pointer.
    mac.Format({int32_t{-12}, int32_t{0}});
    EXPECT_EQ(BytesOf(mac), (std::vector<uint8_t>{'-', '1', '2', '0'}));
}

} // namespace
