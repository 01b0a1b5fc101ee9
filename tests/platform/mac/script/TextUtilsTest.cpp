/*
 * Checks the text comparisons and upper-casing on Mac Roman bytes. P builds a Pascal string and U
 * lends its bytes to the calls that want one. RelString is tried with each pair of its two flags,
 * and CompareText must agree with it when both are set. A last test runs fixed pseudo-random pairs
 * and compares all the results with one recorded sum, so any change of order shows up there even
 * if the tables still pass.
 */
#include <gtest/gtest.h>
#include <kzmac/TextUtils.h>

#include <cstring>
#include <string>

namespace {

// Puts the length in front as one byte, so it is right only up to 255 bytes.
std::string P(const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;
}

// Points into s without copying, so s has to be a named string that outlives the use.
const unsigned char* U(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Expected results for the four flag pairs. Case and marks only decide between texts that are
// otherwise equal: E-acute and e-acute are 0 without flags and 1 with case, while e-acute stays
// before "f" under all four. Lower case comes first: "abc" against "ABC" is -1.
struct RelCase {
    const char* a;
    const char* b;
    int insensitive; // neither flag
    int caseOnly;    // case-sensitive
    int diacOnly;    // diacritic-sensitive
    int both;
};

// Mac Roman bytes: \x8E e-acute, \x83 E-acute, \x87 a-acute, \x8A a-diaeresis, \xA7 sharp s.
const RelCase kRelCases[] = {
    {"abc", "abc", 0, 0, 0, 0},     {"abc", "ABC", 0, -1, 0, -1},  {"ABC", "abc", 0, 1, 0, 1},
    {"\x8E", "e", 0, 0, 1, 1},      {"e", "\x8E", 0, 0, -1, -1},   {"\x83", "\x8E", 0, 1, 0, 1},
    {"\x83", "e", 0, 1, 1, 1},      {"\x8E", "f", -1, -1, -1, -1}, {"\x87", "b", -1, -1, -1, -1},
    {"\x8A", "a", 0, 0, 1, 1},      {"ab", "abc", -1, -1, -1, -1}, {"b", "abc", 1, 1, 1, 1},
    {"", "", 0, 0, 0, 0},           {"", "a", -1, -1, -1, -1},     {"s\xA7", "st", -1, -1, -1, -1},
    {"Zebra", "apple", 1, 1, 1, 1},
};

TEST(RelString, FlagsOnTableOfPairs) {
    for (const RelCase& c : kRelCases) {
        const std::string a = P(c.a), b = P(c.b);
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(RelString(U(a), U(b), false, false), c.insensitive);
        EXPECT_EQ(RelString(U(a), U(b), true, false), c.caseOnly);
        EXPECT_EQ(RelString(U(a), U(b), false, true), c.diacOnly);
        EXPECT_EQ(RelString(U(a), U(b), true, true), c.both);
        // The order is antisymmetric.
        EXPECT_EQ(RelString(U(b), U(a), true, true), -c.both);
    }
}

TEST(RelString, StrictOrderSeparatesEveryDistinctByte) {
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            // A Pascal string of length 1, so all 65536 pairs of single bytes are compared.
            const unsigned char a[2] = {1, static_cast<unsigned char>(x)};
            const unsigned char b[2] = {1, static_cast<unsigned char>(y)};
            const int r = RelString(a, b, true, true);
            ASSERT_EQ(r == 0, x == y) << x << " " << y;
            ASSERT_EQ(RelString(b, a, true, true), -r);
        }
}

TEST(RelString, NullStringsCountAsEmpty) {
    const std::string a = P("a");
    EXPECT_EQ(RelString(nullptr, nullptr, true, true), 0);
    EXPECT_EQ(RelString(nullptr, U(a), false, false), -1);
}

TEST(CompareText, FullOrderAndIdentity) {
    EXPECT_EQ(CompareText("abc", "abd", 3, 3, nullptr), -1);
    EXPECT_EQ(CompareText("\x8E", "e", 1, 1, nullptr), 1);
    EXPECT_EQ(CompareText("a", "a", 1, 1, nullptr), 0);
    EXPECT_EQ(CompareText("a", "b", -4, 1, nullptr), -1);
    // The result is 0 for equal and 1 for different; unlike CompareText it gives no order.
    EXPECT_EQ(IdenticalText("abc", "abc", 3, 3, nullptr), 0);
    EXPECT_EQ(IdenticalText("abc", "ABC", 3, 3, nullptr), 1);
    EXPECT_EQ(IdenticalText("abc", "ab", 3, 2, nullptr), 1);
}

TEST(CompareString, PascalStringsInTheFullOrder) {
    const unsigned char geneva[] = "\x06Geneva", lower[] = "\x06geneva", gen[] = "\x03Gen";
    EXPECT_EQ(CompareString(geneva, geneva, nullptr), 0);
    EXPECT_NE(CompareString(geneva, lower, nullptr), 0); // case counts
    EXPECT_EQ(CompareString(gen, geneva, nullptr), -1);
    EXPECT_EQ(CompareString(geneva, gen, nullptr), 1);
    EXPECT_EQ(CompareString(nullptr, gen, nullptr), -1);
}

TEST(UpperString, KeepsOrStripsMarks) {
    struct Case {
        const char* in;
        bool diacSensitive;
        const char* out;
    };
    const Case cases[] = {
        {"abc xyz", true, "ABC XYZ"}, {"\x8E\x8A", true, "\x83\x80"}, // e-acute, a-diaeresis
        {"\x8E\x8A", false, "EA"},    {"\x96!", true, "\x84!"},       // n-tilde
        {"\xA7", true, "\xA7"}, // sharp s has no one-letter capital
    };
    for (const Case& c : cases) {
        std::string s = P(c.in);
        // Works in place on the whole Pascal string; the comparison then skips the length byte.
        UpperString(reinterpret_cast<unsigned char*>(s.data()), c.diacSensitive);
        EXPECT_EQ(s.substr(1), c.out) << c.in;
    }
    // An array, since the text is changed in place, and split so that the "e" is not read as part
    // of the hex escape.
    char text[] = "\x8E"
                  "e";
    UppercaseStripDiacritics(text, 2, smRoman);
    EXPECT_STREQ(text, "EE");
    char text2[] = "\x8E"
                   "e";
    UppercaseText(text2, 2, smRoman);
    EXPECT_STREQ(text2, "\x83"
                        "E");
}

} // namespace

// Pairs of texts that share a start of 0 to 40 bytes, then differ (or not) in bytes of equal
// and of different weights, lengths 0 to 60: the orders of every flag set over them, folded
// into one sum, are those the comparison gave when it compared every byte from the first.
TEST(RelString, OrdersOfTextsWithACommonStartAsRecorded) {
    // The fixed seed makes each run draw the same numbers. Adding, dropping or reordering a call
    // of next changes the pairs and with them the recorded sum.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the upper 16 are used.
        return seed >> 16;
    };
    // Bytes that share weights at some level: letters in both cases, accented forms, digits.
    const unsigned char alphabet[] = "aAbBeE\x8E\x83\x87\x8A\x80zZ09 \xA7st";
    // Leaves out the terminating zero.
    const size_t letters = sizeof alphabet - 1;
    uint64_t folded = 0;
    for (int i = 0; i < 20000; ++i) {
        unsigned char a[256], b[256];
        const int common = int(next() % 41);
        const int la = common + int(next() % 21), lb = common + int(next() % 21);
        for (int j = 0; j < common; ++j)
            a[1 + j] = b[1 + j] = alphabet[next() % letters];
        for (int j = common; j < la; ++j)
            a[1 + j] =
                next() % 4 == 0 ? static_cast<unsigned char>(next()) : alphabet[next() % letters];
        // Half the time b repeats a's byte where a has one, so texts often stay equal beyond the
        // common start.
        for (int j = common; j < lb; ++j)
            b[1 + j] = j < la && next() % 2 == 0 ? a[1 + j] : alphabet[next() % letters];
        a[0] = static_cast<unsigned char>(la);
        b[0] = static_cast<unsigned char>(lb);
        for (int flags = 0; flags < 4; ++flags) {
            const int r = RelString(a, b, flags & 1, flags & 2);
            ASSERT_EQ(RelString(b, a, flags & 1, flags & 2), -r);
            // Appends r + 1, which is 0, 1 or 2, as a base-3 digit, modulo 2 to the 64th. As 3 is
            // odd, a single changed result always changes the sum.
            folded = folded * 3 + uint64_t(r + 1);
        }
        const int r = CompareText(a + 1, b + 1, la, lb, nullptr);
        ASSERT_EQ(r, RelString(a, b, true, true));
        folded = folded * 3 + uint64_t(r + 1);
    }
    EXPECT_EQ(folded, 5438848488025256807u);
}
