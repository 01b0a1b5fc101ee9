// The string helpers: cached string-list items, searches, truncation, placeholders, upper
// casing and character codes, in one-byte text and under the two-byte test script.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "shell/helpers/StringHelpers.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// A 'STR#' resource: its count, then each item as a length byte and its bytes.
kztest::Bytes StringList(const std::vector<std::string>& items) {
    // The count goes high byte first, so a list of five items starts with 0 and 5. An item's
    // length has one byte, so an item may hold at most 255 bytes for its length to stay true.
    kztest::Bytes b{static_cast<uint8_t>(items.size() >> 8), static_cast<uint8_t>(items.size())};
    for (const std::string& s : items) {
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

class StringHelpersTest : public kztest::ShellTest {
protected:
    void TearDown() override {
        // The script setting outlives a test, so it is switched back here, whether TwoByte() or a
        // row of the truncation cases turned it on.
        kzplat::SetTwoByteScript(false);
        ShellTest::TearDown();
    }
    // A new resource file holding the lists, made current.
    short OpenFileWith(const std::string& name, int16_t id, const std::vector<std::string>& items) {
        const std::string path = folder.Path(name);
        EXPECT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        EXPECT_GT(ref, 0);
        Handle h = kztest::NewHandleWith(StringList(items));
        // The file just opened is the current one, so the list lands there. From here the resource
        // file owns the handle, which is why nobody disposes of it and why closing the file takes
        // the list away.
        AddResource(h, kStringListType, id, PStr(""));
        EXPECT_EQ(noErr, ResError());
        return ref;
    }
    // The script must be set before the flag, since the flag is worked out from it. A failed
    // assertion leaves only this helper, not the test that called it.
    void TwoByte() {
        kzplat::SetTwoByteScript(true);
        InitTwoByteTextFlag();
        ASSERT_TRUE(gTwoByteText);
    }
    kztest::TempFolder folder{"strings"};
};

std::string Item(int16_t list, int16_t item) {
    Str255 out;
    GetIndStringCached(out, list, item);
    return PascalText(out);
}

TEST_F(StringHelpersTest, ItemsOfAStringList) {
    const short ref = OpenFileWith("a", 300, {"one", "two", "three", "four", "five"});
    // The order 3, 4, 5, 2 covers a first read, two steps forward and one step back.
    EXPECT_EQ("three", Item(300, 3));
    EXPECT_EQ("four", Item(300, 4));
    EXPECT_EQ("five", Item(300, 5));
    EXPECT_EQ("two", Item(300, 2));
    // Item numbers start at 1. Zero, a negative number and a number past the count must each write
    // an empty string, because Item() hands over an uninitialised buffer.
    EXPECT_EQ("", Item(300, 0));
    EXPECT_EQ("", Item(300, -4));
    EXPECT_EQ("", Item(300, 6));
    EXPECT_EQ("", Item(301, 1)); // no such list
    CloseResFile(ref);
}

TEST_F(StringHelpersTest, AReadWalksOnFromTheItemReadLastAndABackwardReadFromTheFirst) {
    const short ref = OpenFileWith("a", 300, {"one", "two", "three", "four", "five"});
    EXPECT_EQ("three", Item(300, 3));
    // Item 1's length changed behind the cache: a walk from the first item now goes astray,
    // one from item 3 does not.
    Handle h = Get1Resource(kStringListType, 300);
    // This is the list in memory, not a copy, so the writes below reach the bytes the cached reads
    // walk through. Byte 2, after the two count bytes, is the length of item 1.
    ASSERT_NE(nullptr, h);
    (*h)[2] = 4;
    // Item 3 has its length at byte 10 and five characters, so item 4 starts at 10 + 1 + 5 = 16
    // and the altered byte is never passed.
    EXPECT_EQ("four", Item(300, 4));
    EXPECT_EQ("five", Item(300, 5));
    // A backward read starts again at byte 2. With length 4 it looks for item 2 at 2 + 1 + 4 = 7,
    // the 't' of "two", instead of at byte 6.
    EXPECT_NE("two", Item(300, 2));
    (*h)[2] = 3;
    EXPECT_EQ("two", Item(300, 2));
    CloseResFile(ref);
}

TEST_F(StringHelpersTest, AListIsFetchedAgainAfterTheResourceFileChangesOrCloses) {
    const short a = OpenFileWith("a", 300, {"a1", "a2", "a3"});
    EXPECT_EQ("a2", Item(300, 2));
    const short b = OpenFileWith("b", 300, {"b1", "b2", "b3"});
    // Both files have a list 300 and b is now current. Walking on from item 2 of the list read
    // before would give "a3".
    EXPECT_EQ("b3", Item(300, 3));
    UseResFile(a);
    EXPECT_EQ("a3", Item(300, 3));
    // The list read last belongs to a file that closes; the next read never goes through it.
    UseResFile(b);
    EXPECT_EQ("b2", Item(300, 2));
    CloseResFile(b);
    UseResFile(a);
    EXPECT_EQ("a3", Item(300, 3));
    CloseResFile(a);
    const short c = OpenFileWith("c", 300, {"c1", "c2", "c3", "c4"});
    // The list read last had three items, so a fourth can only come from the newly opened file.
    EXPECT_EQ("c4", Item(300, 4));
    CloseResFile(c);
    EXPECT_EQ("", Item(300, 1));
}

TEST_F(StringHelpersTest, AListOfAFileThatClosedBelowTheCurrentOneIsNotReadAgain) {
    const short a = OpenFileWith("a", 300, {"a1", "a2"});
    const short b = OpenFileWith("b", 300, {"b1", "b2"});
    const short c = OpenFileWith("c", 301, {"c1"});
    ASSERT_EQ(c, CurResFile());
    EXPECT_EQ("b2", Item(300, 2)); // found in b, below the current file
    // Comparing the current file before and after would show no change here, yet the list read
    // last is gone. The next read has to notice that and find the list in a.
    CloseResFile(b);               // its list goes with it; the current file stays c
    ASSERT_EQ(c, CurResFile());
    EXPECT_EQ("a2", Item(300, 2));
    CloseResFile(c);
    CloseResFile(a);
}

TEST_F(StringHelpersTest, ListsShorterThanTheirCountGiveNoItemPastTheirEnd) {
    const short ref = OpenFileWith("a", 300, {"one", "two"});
    // The list takes ten bytes: two for the count and four for each item. Item 2 has its length at
    // byte 6, and a length of 200 would need bytes up to 206.
    Handle h = Get1Resource(kStringListType, 300);
    (*h)[1] = 9;       // the count claims nine items
    (*h)[2 + 4] = 200; // item 2 runs past the end
    EXPECT_EQ("one", Item(300, 1));
    EXPECT_EQ("", Item(300, 2));
    // Item 7 is within the claimed count of nine, so the count alone can't reject it; the end of
    // the handle must.
    EXPECT_EQ("", Item(300, 7));
    CloseResFile(ref);
}

TEST_F(StringHelpersTest, FindPStringInPString) {
    struct Case {
        const char* pattern;
        const char* text;
        int16_t expected;
    } cases[] = {
        {"", "abc", 0},    {"b", "abc", 2},    {"bc", "abcbc", 2}, {"abc", "abc", 1},
        {"abd", "abc", 0}, {"abcd", "abc", 0}, {"B", "abc", 0},    {"c", "abc", 3},
    };
    // Results are positions counted from 1, with 0 for no match. "bc" in "abcbc" gives 2, the
    // first of two hits, case counts, and an empty pattern is not found.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindPStringInPString(PStr(c.pattern), PStr(c.text)))
            << c.pattern << " in " << c.text;
}

TEST_F(StringHelpersTest, FindPStringInPStringMatchesAtCharacterBoundariesOfTwoByteText) {
    TwoByte();
    // 0x88 0x9F is one character; its second byte is no place for a match of 0x9F.
    const unsigned char text[] = {4, 0x88, 0x9F, 0x9F, 'a'};
    const unsigned char single[] = {1, 0x9F};
    // The characters start at bytes 1, 3 and 4, so the 0x9F at byte 2 is passed over.
    EXPECT_EQ(3, FindPStringInPString(single, text));
    const unsigned char twoByte[] = {2, 0x88, 0x9F};
    EXPECT_EQ(1, FindPStringInPString(twoByte, text));
}

TEST_F(StringHelpersTest, FindTextIgnoringCase) {
    struct Case {
        std::string pattern, text;
        int32_t expected;
    } cases[] = {
        {"abc", "ABC", 1},
        {"\x8E"
         "t\x8E",
         "ETE", 1},
        {"abc", "abd", 0},
        {"b", "ABC", 2},
        {"", "abc", 0},
        {"", "", 1},
        {"CD", "abcd", 3},
        {"xyz", "ab", 0},
    };
    for (const Case& c : cases) {
        // Both lengths follow both pointers, the pattern's first. An empty pattern gives 0 in
        // "abc" but 1 in an empty text.
        EXPECT_EQ(c.expected,
                  FindTextIgnoringCase(reinterpret_cast<const uint8_t*>(c.pattern.data()),
                                       reinterpret_cast<const uint8_t*>(c.text.data()),
                                       static_cast<int32_t>(c.pattern.size()),
                                       static_cast<int32_t>(c.text.size())))
            << c.pattern << " in " << c.text;
    }
}

TEST_F(StringHelpersTest, FindTextIgnoringCaseSkipsHitsInsideTwoByteCharacters) {
    TwoByte();
    const uint8_t text[] = {0x88, 'a', 'a'};
    const uint8_t pattern[] = {'A'};
    // The 'a' at position 2 belongs to the character begun by 0x88, so the first real hit is at 3.
    EXPECT_EQ(3, FindTextIgnoringCase(pattern, text, 1, 3));
}

TEST_F(StringHelpersTest, TruncatePStringSafely) {
    struct Case {
        std::vector<uint8_t> string;
        int16_t n;
        int expected;
        bool twoByte;
    } cases[] = {
        {{5, 'a', 'b', 'c', 'd', 'e'}, 3, 3, false},
        {{2, 'a', 'b'}, 3, 2, false},
        {{3, 'a', 'b', 'c'}, 3, 3, false},
        {{4, 'a', 'b', 0x88, 0x9F}, 3, 3, false}, // one-byte text: any byte may end it
        {{4, 'a', 'b', 0x88, 0x9F}, 3, 2, true},  // never half a two-byte character
        {{4, 'a', 0x88, 0x9F, 'b'}, 3, 3, true},
        {{4, 0x88, 0x9F, 0x88, 0x9F}, 3, 2, true},
    };
    for (const Case& c : cases) {
        kzplat::SetTwoByteScript(c.twoByte);
        // The flag has to be worked out again for each row, as the rows switch between the
        // scripts.
        InitTwoByteTextFlag();
        std::vector<uint8_t> s = c.string;
        // The string is shortened in place through its length byte. For 'a', 'b', 0x88, 0x9F and a
        // limit of 3, the cut would split the pair, so two bytes stay; with the pair at bytes 2
        // and 3, all three stay.
        TruncatePStringSafely(s.data(), c.n);
        EXPECT_EQ(c.expected, s[0]);
    }
}

TEST_F(StringHelpersTest, ReplaceCaretPlaceholder) {
    Str255 out;
    ReplaceCaretPlaceholder(out, PStr("The ^ and the ^"), PStr("cat"));
    EXPECT_EQ("The cat and the ^", PascalText(out));
    ReplaceCaretPlaceholder(out, PStr("none"), PStr("cat"));
    EXPECT_EQ("none", PascalText(out));
    // 250 characters and 10 more would make 260, but a length byte holds no more than 255, so the
    // result is cut there.
    ReplaceCaretPlaceholder(out, PStr(std::string(250, 'x') + "^"), PStr("0123456789"));
    EXPECT_EQ(255, out[0]);
}

TEST_F(StringHelpersTest, UpperCasing) {
    char text[] = "\x8E"
                  "t\x8E";
    UppercaseStripDiacriticsText(text, 3);
    EXPECT_EQ(std::string("ETE"), std::string(text, 3));
    EXPECT_EQ(3, gLastTransformedLength);
    char kept[] = "\x8E"
                  "t";
    UpperCaseBytesKeepDiacritics(kept, 2);
    EXPECT_EQ(std::string("\x83"
                          "T"),
              std::string(kept, 2));
}

TEST_F(StringHelpersTest, UpperCasingKeepsTwoByteCharactersWhole) {
    TwoByte();
    char text[] = {'a', static_cast<char>(0x88), 'a', 'b'};
    UppercaseStripDiacriticsText(text, 4);
    // The 'a' after 0x88 is the second half of a character and stays small, while the letters
    // around it change. The literal is split because "\x88aB" would be read as one long hex
    // escape.
    EXPECT_EQ(std::string("A\x88"
                          "aB"),
              std::string(text, 4));
}

TEST_F(StringHelpersTest, CharacterCodes) {
    Str255 out;
    CharCodeToPString(out, 0);
    EXPECT_EQ(0, out[0]);
    CharCodeToPString(out, 0x41);
    EXPECT_EQ("A", PascalText(out));
    // A code above one byte is written high byte first, even under the one-byte script.
    CharCodeToPString(out, 0x889F);
    EXPECT_EQ("\x88\x9F", PascalText(out));
    // All four bytes are kept, the zeros between them too, so the expected string needs its
    // explicit length of 4.
    CharCodeToPString(out, 0x01000041);
    EXPECT_EQ(std::string("\x01\x00\x00"
                          "A",
                          4),
              PascalText(out));
    // Under the one-byte script the first byte is a whole character; after TwoByte() the same
    // bytes give 0x889F.
    EXPECT_EQ(0x88u, PStringFirstCharCode(PStr("\x88\x9F")));
    EXPECT_EQ(0u, PStringFirstCharCode(PStr("")));
    TwoByte();
    EXPECT_EQ(0x889Fu, PStringFirstCharCode(PStr("\x88\x9F"
                                                 "a")));
    uint32_t code = 0;
    int32_t count = 0;
    const uint8_t text[] = {'a', 0x88, 0x9F, 0x88};
    // The offset counts from 0 here, unlike the search results. The call gives both the code and
    // the number of bytes it takes.
    EXPECT_TRUE(GetMultiByteCharCode(text, 1, 4, &code, &count));
    EXPECT_EQ(0x889Fu, code);
    EXPECT_EQ(2, count);
    EXPECT_TRUE(GetMultiByteCharCode(text, 3, 4, &code, &count)); // a lone first byte at the end
    EXPECT_EQ(0x88u, code);
    EXPECT_EQ(1, count);
    // An offset equal to the length has no character left, so the call reports failure.
    EXPECT_FALSE(GetMultiByteCharCode(text, 4, 4, &code, &count));
}

TEST_F(StringHelpersTest, SpecialCharactersAreFoundByTheirCode) {
    const short ref = OpenFileWith("special", kSpecialCharList, {"+", "-", "", "*", "#"});
    // The index is built from the list, so the file must be open first and the searches come
    // after.
    BuildSpecialCharIndex();
    EXPECT_EQ(1, FindSpecialCharItem('+'));
    EXPECT_EQ(2, FindSpecialCharItem('-'));
    // The empty third item still takes up its number, so '*' is item 4. Code 0 does not match that
    // empty item and gives 0, as an unknown character does.
    EXPECT_EQ(4, FindSpecialCharItem('*'));
    EXPECT_EQ(5, FindSpecialCharItem('#'));
    EXPECT_EQ(0, FindSpecialCharItem('?'));
    EXPECT_EQ(0, FindSpecialCharItem(0));
    CloseResFile(ref);
}

} // namespace
