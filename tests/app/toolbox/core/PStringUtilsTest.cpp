/*
 * Tests copying, joining, editing, comparing and converting strings that keep their length in byte
 * 0 and their characters from byte 1. P supplies the buffers: the tests pass its raw bytes to a
 * function and read the result back through str(). Two limits run through the tests, the size of
 * the destination buffer and the 255 characters a length byte can express. Many cases also use one
 * buffer as both source and destination, where the old contents must survive until they have been
 * read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolbox/core/PStringUtils.h"

namespace {

// A 256-byte length-byte buffer, the rest filled with a marker to catch stray writes.
struct P {
    // Eight bytes beyond a full string buffer keep the marker within reach of a check and take up
    // a small overrun.
    unsigned char b[kPascalBufferSize + 8];
    explicit P(const std::string& s = "") {
        std::memset(b, '#', sizeof b);
        // The text must have at most 255 characters, since a longer one would wrap in the length
        // byte.
        b[0] = static_cast<unsigned char>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
    // The length byte decides where the text ends, so a zero byte inside it is kept.
    std::string str() const { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
    unsigned char* p() { return b; }
};

TEST(PStringCopy, CopyPascalStringCutsToTheBufferAndSizeZeroWritesNothing) {
    // The size counts the length byte: 4 leaves room for three characters and 1 for the empty
    // string alone.
    const struct {
        int32_t size;
        const char* want;
    } cases[] = {{256, "abcdef"}, {4, "abc"}, {1, ""}};
    for (const auto& c : cases) {
        P src("abcdef"), dst("zz");
        CopyPascalString(src.p(), dst.p(), c.size);
        EXPECT_EQ(dst.str(), c.want);
        // The byte behind the result must be untouched. With size 1 that is the first z of the old
        // text, otherwise a marker.
        EXPECT_EQ(dst.b[1 + std::strlen(c.want)], c.size == 1 ? 'z' : '#');
    }
    // Without room for even the length byte, the old string has to stay.
    for (int32_t size : {0, -5}) {
        P src("abc"), dst("zz");
        CopyPascalString(src.p(), dst.p(), size);
        EXPECT_EQ(dst.str(), "zz");
    }
}

TEST(PStringCopy, CopyPascalSubstring) {
    // The count is cut first to what the source has and then to the buffer: 10 characters from
    // position 3 are cdef, and size 4 keeps cde. Position 7, just behind the six characters, is
    // allowed and gives an empty string.
    const struct {
        int32_t size, start, count;
        const char* want;
    } cases[] = {
        {4, 3, 10, "cde"},
        {256, 7, 10, ""},
        {256, 2, 3, "bcd"},
        {256, 1, 0, ""},
        // Refused: a start outside 1 to length + 1 or a negative count.
        {256, 0, 3, ""},
        {256, 8, 3, ""},
        {256, -100, 3, ""},
        {256, 2, -1, ""},
    };
    for (const auto& c : cases) {
        // The old text zz shows that a refused call still empties the destination instead of
        // leaving it as it was.
        P src("abcdef"), dst("zz");
        CopyPascalSubstring(dst.p(), c.size, src.p(), c.start, c.count);
        EXPECT_EQ(dst.str(), c.want) << c.start << " " << c.count;
    }
}

TEST(PStringCopy, ByteCopiesRefuseCountsALengthByteCannotHold) {
    unsigned char raw[400];
    std::memset(raw, 'r', sizeof raw);
    for (int32_t count : {-1, 256, 300}) {
        P a("keep"), b("keep");
        BytesToPascal(raw, a.p(), count);
        MakePascalSubstring(b.p(), raw, 1, count);
        EXPECT_EQ(a.str(), "");
        EXPECT_EQ(b.str(), "");
        // A refusal changes the length byte alone, so the first character of keep is still there.
        EXPECT_EQ(a.b[1], 'k');
    }
    P a, b;
    BytesToPascal(raw, a.p(), 255);
    EXPECT_EQ(a.str(), std::string(255, 'r'));
    P src("abcdef");
    // The start is an offset from the given pointer. As src begins with its length byte, offset 2
    // is the b.
    MakePascalSubstring(b.p(), src.p(), 2, 3);
    EXPECT_EQ(b.str(), "bcd");
    char chars[8] = {};
    CopyPascalChars(src.p(), chars);
    EXPECT_STREQ(chars, "abcdef");
    EXPECT_EQ(PascalLength(src.p()), 6);
}

TEST(PStringJoin, ConcatPascalStrings) {
    P ab("ab"), cdef("cdef");
    P dst("old");
    // Items may be strings or single characters, taken in order up to kConcatEnd. Size 5 holds
    // four characters, so cdef is cut to its c.
    ConcatPascalStrings(dst.p(), 5, ab.p(), '-', cdef.p(), kConcatEnd);
    EXPECT_EQ(dst.str(), "ab-c");
    EXPECT_EQ(dst.b[5], '#');
    // A character arriving when the result is full adds nothing.
    ConcatPascalStrings(dst.p(), 3, ab.p(), '!', kConcatEnd);
    EXPECT_EQ(dst.str(), "ab");
    // Size above 256 counts as 256; items after the end marker are not read.
    P big(std::string(200, 'x'));
    ConcatPascalStrings(dst.p(), 1000, big.p(), big.p(), kConcatEnd, ab.p());
    EXPECT_EQ(dst.str(), std::string(255, 'x'));
    // Codes outside 0 to 255 are no characters.
    const unsigned char* none = nullptr;
    ConcatPascalStrings(dst.p(), 256, 'a', 300, -7, none, 'b', kConcatEnd);
    EXPECT_EQ(dst.str(), "ab");
}

TEST(PStringJoin, ConcatPascalStringsIntoOneOfItsItems) {
    P ab("ab"), cd("cd");
    P separate;
    ConcatPascalStrings(separate.p(), 256, cd.p(), ab.p(), ':', cd.p(), kConcatEnd);
    P self("ab");
    // The destination is the second item, so writing cd straight into it would destroy the ab
    // still to be read.
    ConcatPascalStrings(self.p(), 256, cd.p(), self.p(), ':', cd.p(), kConcatEnd);
    EXPECT_EQ(self.str(), separate.str());
    EXPECT_EQ(self.str(), "cdab:cd");
}

TEST(PStringJoin, ConcatTwoPascalStringsKeepsTheRightPartInEachCase) {
    const std::string a(200, 'a'), b(100, 'b');
    P first(a), second(b), third;
    // 200 + 100 exceeds 255, so the second string is cut to 55 characters.
    ConcatTwoPascalStrings(third.p(), first.p(), second.p());
    EXPECT_EQ(third.str(), a + std::string(55, 'b'));
    P prepend(b);
    // When the destination is the second string, its 100 characters are kept whole and the first
    // is cut to 155 instead.
    ConcatTwoPascalStrings(prepend.p(), first.p(), prepend.p());
    EXPECT_EQ(prepend.str(), std::string(155, 'a') + b);
    P append(a);
    ConcatTwoPascalStrings(append.p(), append.p(), second.p());
    EXPECT_EQ(append.str(), a + std::string(55, 'b'));
    P twice("xy");
    ConcatTwoPascalStrings(twice.p(), twice.p(), twice.p());
    EXPECT_EQ(twice.str(), "xyxy");
}

TEST(PStringJoin, ConcatFourPascalStringsWithTheDestinationAmongThem) {
    P s1("1"), s2("22"), s3("333"), s4("4444");
    P out;
    ConcatFourPascalStrings(out.p(), s1.p(), s2.p(), s3.p(), s4.p());
    EXPECT_EQ(out.str(), "1223334444");
    // As the third item, the destination must keep 333 until the two strings before it have been
    // placed.
    P d3("333");
    ConcatFourPascalStrings(d3.p(), s1.p(), s2.p(), d3.p(), s4.p());
    EXPECT_EQ(d3.str(), "1223334444");
    P d4("4444");
    ConcatFourPascalStrings(d4.p(), s1.p(), s2.p(), s3.p(), d4.p());
    EXPECT_EQ(d4.str(), "1223334444");
}

TEST(PStringEdit, InsertPascalString) {
    const struct {
        const char* dest;
        const char* src;
        int32_t position;
        const char* want;
    } cases[] = {
        {"abc", "XY", 1, "XYabc"},
        {"abc", "XY", 2, "aXYbc"},
        {"abc", "XY", 4, "abcXY"},
        {"", "XY", 1, "XY"},
        // Refused positions change nothing.
        {"abc", "XY", 0, "abc"},
        {"abc", "XY", 5, "abc"},
        {"abc", "XY", -3, "abc"},
    };
    for (const auto& c : cases) {
        P d(c.dest), s(c.src);
        InsertPascalString(s.p(), d.p(), c.position);
        EXPECT_EQ(d.str(), c.want) << c.position;
    }
    P full(std::string(250, 'a')), src("0123456789");
    // Only five places are free behind the 250 characters, so the inserted text is cut to 01234
    // and none of the existing text is lost.
    InsertPascalString(src.p(), full.p(), 1);
    EXPECT_EQ(full.str(), "01234" + std::string(250, 'a'));
    P self("ab");
    // Source and destination are one buffer: a, then the whole ab, then the b that followed
    // position 2.
    InsertPascalString(self.p(), self.p(), 2);
    EXPECT_EQ(self.str(), "aabb");
}

TEST(PStringEdit, DeletePascalChars) {
    // A count beyond the end is cut to the rest of the string. Position 7 is just behind the last
    // character and deletes nothing, and a start outside the string or a negative count changes
    // nothing.
    const struct {
        int32_t position, count;
        const char* want;
    } cases[] = {{2, 2, "adef"},   {4, 100, "abc"},  {7, 3, "abcdef"},  {1, 6, ""},
                 {0, 2, "abcdef"}, {8, 1, "abcdef"}, {2, -1, "abcdef"}, {2, 0, "abcdef"}};
    for (const auto& c : cases) {
        P s("abcdef");
        DeletePascalChars(s.p(), c.position, c.count);
        EXPECT_EQ(s.str(), c.want) << c.position << " " << c.count;
    }
}

TEST(PStringCompare, ComparePascalStrings) {
    // Bytes compare as unsigned, so 0xC0 ranks above a, and a string that is a prefix of the other
    // ranks below it.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "abcd", -1}, {"abd", "abcd", 1}, {"", "", 0}, {"abc", "abc", 0}, {"\xC0", "a", 1}};
    for (const auto& c : cases) {
        P a(c.a), b(c.b);
        const int16_t r = ComparePascalStrings(a.p(), b.p());
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    P a("a"), b("c");
    // The size of the answer is the difference of the first unequal bytes, 'a' - 'c' = -2.
    EXPECT_EQ(ComparePascalStrings(a.p(), b.p()), -2);
}

TEST(PStringCompare, FindPascalString) {
    // Answers count from 1, with 0 for no match, and the first of several matches wins. An empty
    // pattern is found at 1 even in an empty text.
    const struct {
        const char* pattern;
        const char* text;
        int16_t want;
    } cases[] = {{"cd", "abcdcd", 3}, {"x", "", 0},      {"", "", 1},        {"", "abc", 1},
                 {"abcd", "abc", 0},  {"abc", "abc", 1}, {"cd", "abcdc", 3}, {"dc", "abcd", 0}};
    for (const auto& c : cases) {
        P p(c.pattern), t(c.text);
        EXPECT_EQ(FindPascalString(p.p(), t.p()), c.want) << c.pattern << " in " << c.text;
    }
}

TEST(PStringCompare, CStringEqualsPascal) {
    P abc("abc");
    EXPECT_TRUE(CStringEqualsPascal("abc", abc.p()));
    EXPECT_FALSE(CStringEqualsPascal("ab", abc.p()));
    EXPECT_FALSE(CStringEqualsPascal("abcd", abc.p()));
    EXPECT_FALSE(CStringEqualsPascal("abd", abc.p()));
    P empty;
    EXPECT_TRUE(CStringEqualsPascal("", empty.p()));
}

TEST(PStringConvert, RoundTripInPlace) {
    // At 255 characters the terminator takes byte 255, the last of a 256-byte buffer, after the
    // text has moved down over the length byte.
    for (const std::string& s : {std::string("hello"), std::string(), std::string(255, 'z')}) {
        P buf(s);
        PascalToCStringInPlace(buf.p());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.b)), s);
        EXPECT_EQ(CToPascalStringInPlace(reinterpret_cast<char*>(buf.b)), buf.b);
        EXPECT_EQ(buf.str(), s);
    }
    EXPECT_EQ(CToPascalStringInPlace(nullptr), nullptr);
}

TEST(PStringConvert, LongZeroTerminatedTextIsCutTo255) {
    std::string text(300, 'w');
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    // The text moves up by one to make room for the length byte, and characters from the 256th on
    // are dropped from the result.
    unsigned char* p = CToPascalStringInPlace(buf.data());
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), 255), std::string(255, 'w'));
}

} // namespace
