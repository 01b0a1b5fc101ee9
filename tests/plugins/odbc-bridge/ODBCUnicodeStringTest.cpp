// The ODBC bridge's texts: UTF-16 held, UTF-8 handed to the driver manager with its byte length,
// byte strings read back with the unit count the conversion gives, buffers that always end in a
// terminator after whole characters.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ODBCUnicodeString.h"

namespace {

// Checks the conversions of ODBCUnicodeString in both directions and the buffers it fills. Units
// and Bytes make the two kinds of source, 16-bit units and bytes, and TextOf turns what an object
// holds back into a string to compare. Three measures must be kept apart: GetLength counts units,
// GetByteSize counts the held bytes with the terminator, and CreateCharsBuffer and CopyToBuffer
// report converted bytes without it. For "é€" these are 2, 6 and, in UTF-8, 5.
std::vector<PA_Unichar> Units(const std::u16string& text) {
    return std::vector<PA_Unichar>(text.begin(), text.end());
}

// Copies by length and not up to a zero, so embedded zeros survive the comparison. An object that
// holds nothing also gives an empty string, which is why the tests for refused sources look at
// GetByteSize as well.
std::u16string TextOf(const ODBCUnicodeString& s) {
    if (!s.GetUnichars()) return u"";
    return std::u16string(s.GetUnichars(), s.GetUnichars() + s.GetLength());
}

// The pointer leads into the caller's string and is valid only as long as that string lives; a
// temporary lasts until the end of the full expression.
const SQLCHAR* Bytes(const std::string& text) {
    return reinterpret_cast<const SQLCHAR*>(text.data());
}

// "é€": 2 units, 5 bytes in UTF-8.
const std::u16string kAccented = u"\u00E9\u20AC";
const std::string kAccentedUtf8 = "\xC3\xA9\xE2\x82\xAC";

TEST(ODBCUnicodeString, FromUnitsHoldsTheTextAndItsTerminator) {
    const std::vector<PA_Unichar> units = Units(u"caf\u00E9");
    const ODBCUnicodeString s(units.data(), 4);
    EXPECT_EQ(s.GetLength(), 4);
    // Four units and the terminator, two bytes each: (4 + 1) * 2 = 10.
    EXPECT_EQ(s.GetByteSize(), 10);
    EXPECT_EQ(TextOf(s), u"caf\u00E9");
    // The source vector has no terminator of its own, so this zero was added by the object.
    EXPECT_EQ(s.GetUnichars()[4], 0);
}

TEST(ODBCUnicodeString, EmptyAndRefusedSourcesLeaveNothingHeld) {
    const std::vector<PA_Unichar> units = Units(u"ab");
    const PA_Unichar* none = nullptr;
    struct Case {
        const char* what;
        const PA_Unichar* units;
        SQLLEN count;
    };
    // SQL_NTS is itself a negative number, -3, and asks for a search for the zero. Other negative
    // counts, such as -1 here, are refused, and a null source must not be searched at all.
    for (const Case& c : {Case{"zero count", units.data(), 0}, Case{"negative", units.data(), -1},
                          Case{"null", none, 2}, Case{"null with NTS", none, SQL_NTS}}) {
        const ODBCUnicodeString s(c.units, c.count);
        // Nothing held means 0 bytes, not the 2 that a lone terminator would take.
        EXPECT_EQ(s.GetByteSize(), 0) << c.what;
        EXPECT_EQ(s.GetLength(), 0) << c.what;
        EXPECT_EQ(s.GetUnichars(), nullptr) << c.what;
        EXPECT_EQ(s.CreateCharsBuffer(kODBCCharSetBytes), nullptr) << c.what;
    }
    PA_Unistring host{0, nullptr, 0, 0};
    const ODBCUnicodeString empty(host);
    EXPECT_EQ(empty.GetByteSize(), 0);
    EXPECT_EQ(empty.CreateCharsBuffer(kODBCCharSetBytes), nullptr);
}

TEST(ODBCUnicodeString, NtsCountsUpToTheFirstZero) {
    // The explicit 5 keeps the units behind the zero; without it the string would already end at
    // "ab" and the test would show nothing.
    const std::vector<PA_Unichar> units = Units(std::u16string(u"ab\0cd", 5));
    EXPECT_EQ(ODBCUnicodeString(units.data(), SQL_NTS).GetLength(), 2);
    const std::string bytes("ab\0cd", 5);
    const ODBCUnicodeString read(Bytes(bytes), SQL_NTS);
    EXPECT_EQ(TextOf(read), u"ab");
}

TEST(ODBCUnicodeString, FromAHostStringTakesItsCharactersAndLength) {
    std::vector<PA_Unichar> units = Units(u"hello");
    // The length of 3 is shorter than the five units behind the pointer, and it decides: "hel".
    // The 7 and 9 in the last two fields must have no effect.
    PA_Unistring host{3, units.data(), 7, 9};
    ODBCUnicodeString s(host);
    EXPECT_EQ(TextOf(s), u"hel");
    host.fLength = -5;
    // Assigning from a host string with a negative length drops the text held before and does not
    // keep "hel".
    s = host;
    EXPECT_EQ(s.GetByteSize(), 0);
}

// The source holds exactly count units and no terminator: nothing past them is read.
TEST(ODBCUnicodeString, ReadsNoUnitPastTheCount) {
    const long page = ::sysconf(_SC_PAGESIZE);
    void* pages =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // The second page can no longer be read, so a single access to it ends the test program.
    ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    // The three units fill the last 6 bytes of the readable page. Looking for a terminator at the
    // fourth would already touch the locked page.
    auto* units = reinterpret_cast<PA_Unichar*>(static_cast<char*>(pages) + page) - 3;
    units[0] = u'x';
    units[1] = u'y';
    units[2] = u'z';
    const ODBCUnicodeString s(units, 3);
    EXPECT_EQ(TextOf(s), u"xyz");
    ::munmap(pages, 2 * page);
}

TEST(ODBCUnicodeString, CopiesAndAssignmentsOwnTheirBuffers) {
    const std::vector<PA_Unichar> units = Units(kAccented);
    // Held by pointer so that the original can be destroyed while its copies are still in use.
    auto original = std::make_unique<ODBCUnicodeString>(units.data(), 2);
    ODBCUnicodeString copy(*original);
    ODBCUnicodeString assigned;
    assigned = *original;
    EXPECT_NE(copy.GetUnichars(), original->GetUnichars());
    original.reset();
    EXPECT_EQ(TextOf(copy), kAccented);
    EXPECT_EQ(TextOf(assigned), kAccented);
    const ODBCUnicodeString& same = assigned;
    // Assignment to itself: releasing the old buffer before copying from it would lose the text.
    assigned = same;
    EXPECT_EQ(TextOf(assigned), kAccented);
    // The source lies inside the object's own buffer, one unit in, so it has to be copied before
    // that buffer is released.
    assigned.SetUnichars(assigned.GetUnichars() + 1, 1);
    EXPECT_EQ(TextOf(assigned), u"\u20AC");
    assigned.Clear();
    EXPECT_EQ(assigned.GetByteSize(), 0);
}

// What goes to ODBC carries the converted byte length, not the unit count.
TEST(ODBCUnicodeString, TheCharsBufferGivesTheConvertedByteLength) {
    const std::vector<PA_Unichar> units = Units(kAccented);
    const ODBCUnicodeString s(units.data(), 2);
    // Starts at a value that no conversion gives, so the 5 below must have been written by the
    // call.
    SQLLEN length = -1;
    const std::unique_ptr<SQLCHAR[]> chars = s.CreateCharsBuffer(kODBCCharSetBytes, &length);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(length, 5);
    // Building the string without a length reads up to the first zero, so this also checks the
    // terminator after byte 5.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars.get())), kAccentedUtf8);
}

// Three bytes a unit: a text of 3-byte characters fits whole, with its terminator.
TEST(ODBCUnicodeString, TheCharsBufferHoldsThreeBytesAUnit) {
    struct Case {
        const char* what;
        std::u16string text;
        std::string utf8;
    };
    // Four euro signs are the tightest case: 4 units become 12 bytes, exactly three a unit, and
    // the terminator needs a 13th. A pair stays below that, with 4 bytes for its 2 units.
    const std::vector<Case> cases = {
        {"euro signs", u"\u20AC\u20AC\u20AC\u20AC",
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
        {"one CJK unit", u"\u4E2D", "\xE4\xB8\xAD"},
        {"a pair and a euro", u"\U0001F600\u20AC", "\xF0\x9F\x98\x80\xE2\x82\xAC"},
        {"ascii", u"abc", "abc"}};
    for (const Case& c : cases) {
        const std::vector<PA_Unichar> units = Units(c.text);
        const ODBCUnicodeString s(units.data(), static_cast<SQLLEN>(units.size()));
        SQLLEN length = 0;
        const std::unique_ptr<SQLCHAR[]> chars = s.CreateCharsBuffer(kODBCCharSetBytes, &length);
        ASSERT_NE(chars, nullptr) << c.what;
        EXPECT_EQ(length, static_cast<SQLLEN>(c.utf8.size())) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars.get())), c.utf8) << c.what;
    }
}

TEST(ODBCUnicodeString, TheCharsBufferInUtf16IsTheUnits) {
    const std::vector<PA_Unichar> units = Units(kAccented);
    const ODBCUnicodeString s(units.data(), 2);
    SQLLEN length = 0;
    const std::unique_ptr<SQLCHAR[]> chars = s.CreateCharsBuffer(kODBCCharSetUtf16, &length);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(length, 4);
    PA_Unichar back[3];
    // Copies 6 bytes, the 4 reported and the terminator unit, through memcpy because the buffer is
    // typed as bytes and not as units.
    std::memcpy(back, chars.get(), sizeof back);
    EXPECT_EQ(back[0], 0x00E9);
    EXPECT_EQ(back[1], 0x20AC);
    EXPECT_EQ(back[2], 0);
    // An unknown code gives no buffer at all, and does not fall back to one of the two known
    // encodings.
    EXPECT_EQ(s.CreateCharsBuffer(7), nullptr) << "an unknown code";
}

// Bytes read back from ODBC: the length is the unit count of the converted text.
TEST(ODBCUnicodeString, BytesReadBackGiveTheirUnitCount) {
    struct Case {
        const char* what;
        std::string bytes;
        SQLLEN count;
        std::u16string text;
    };
    // Two kinds of broken input part ways here. A character cut off at the end is dropped, so "a"
    // with two of the euro's three bytes gives "a". A wrong byte in the middle makes the whole
    // text Latin-1, where E9 is "é".
    const std::vector<Case> cases = {
        {"accented", kAccentedUtf8, 5, kAccented},
        {"NTS", kAccentedUtf8, SQL_NTS, kAccented},
        {"a pair", "\xF0\x9F\x98\x80", 4, u"\U0001F600"},
        {"a count short of the bytes", "abcdef", 3, u"abc"},
        {"a character cut at the end", "a\xE2\x82", 3, u"a"},
        {"no UTF-8: read as Latin-1", "caf\xE9s", 5, u"caf\u00E9s"},
        {"an embedded zero", std::string("a\0b", 3), 3, std::u16string(u"a\0b", 3)}};
    for (const Case& c : cases) {
        const ODBCUnicodeString s(Bytes(c.bytes), c.count);
        EXPECT_EQ(TextOf(s), c.text) << c.what;
        EXPECT_EQ(s.GetLength(), static_cast<int32_t>(c.text.size())) << c.what;
        // The size follows the converted units, not the source bytes: "é€" comes in as 5 bytes and
        // takes 2 * 2 + 2 = 6.
        EXPECT_EQ(s.GetByteSize(), static_cast<int32_t>(2 * c.text.size() + 2)) << c.what;
    }
    EXPECT_EQ(ODBCUnicodeString(Bytes("ab"), -1).GetByteSize(), 0);
    // The cast picks the constructor for bytes, as a bare null would fit more than one.
    EXPECT_EQ(ODBCUnicodeString(static_cast<const SQLCHAR*>(nullptr), 2).GetByteSize(), 0);
}

TEST(ODBCUnicodeString, TextsRoundTripThroughBytes) {
    // Mixes characters of one, two, three and four bytes, so an error in the length of any one
    // kind would shift the rest.
    const std::u16string text = u"Gr\u00FC\u00DFe \u20AC \U0001F600 \u4E2D\u6587";
    const std::vector<PA_Unichar> units = Units(text);
    const ODBCUnicodeString s(units.data(), static_cast<SQLLEN>(units.size()));
    SQLLEN length = 0;
    const std::unique_ptr<SQLCHAR[]> chars = s.CreateCharsBuffer(kODBCCharSetBytes, &length);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(TextOf(ODBCUnicodeString(chars.get(), length)), text);
}

TEST(ODBCUnicodeString, ALoneSurrogateConvertsAsTheReplacementCharacter) {
    // 0xD800 is the first half of a pair, but "b" is no second half. The half alone becomes
    // U+FFFD, three bytes, and "b" must not be swallowed with it.
    const std::vector<PA_Unichar> units = {u'a', 0xD800, u'b'};
    const ODBCUnicodeString s(units.data(), 3);
    SQLLEN length = 0;
    const std::unique_ptr<SQLCHAR[]> chars = s.CreateCharsBuffer(kODBCCharSetBytes, &length);
    ASSERT_NE(chars, nullptr);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars.get()), length), "a\xEF\xBF\xBD"
                                                                               "b");
}

// Every buffer size from 1 up: zero-filled, whole characters only, a terminator always; the
// answer is the bytes before it.
TEST(ODBCUnicodeString, CopyToBufferEndsInATerminatorAfterWholeCharacters) {
    const std::u16string text = u"a\u00E9\u20AC\U0001F600z";
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    // The byte lengths at which a prefix of whole characters ends.
    const std::vector<size_t> ends = {0, 1, 3, 6, 10, 11};
    const std::vector<PA_Unichar> units = Units(text);
    const ODBCUnicodeString s(units.data(), static_cast<SQLLEN>(units.size()));
    for (SQLLEN size = 1; size <= 16; ++size) {
        // Four extra bytes of 0xEE lie behind the size that is passed on, to show any write past
        // it.
        std::vector<uint8_t> buffer(static_cast<size_t>(size) + 4, 0xEE);
        const SQLLEN put = s.CopyToBuffer(buffer.data(), size, kODBCCharSetBytes);
        size_t expected = 0;
        // Keeps the largest end that leaves a byte for the terminator. Size 6 gives 3, because the
        // euro would end at 6 and leave no room; size 7 gives 6.
        for (size_t end : ends)
            if (end + 1 <= static_cast<size_t>(size)) expected = end;
        EXPECT_EQ(put, static_cast<SQLLEN>(expected)) << "size " << size;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), expected),
                  utf8.substr(0, expected))
            << "size " << size;
        // Covers everything after the text, not just one terminator, so no old content of the
        // buffer shows through.
        for (SQLLEN i = static_cast<SQLLEN>(expected); i < size; ++i)
            EXPECT_EQ(buffer[static_cast<size_t>(i)], 0) << "size " << size << " byte " << i;
        for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xEE) << "size " << size << ": written past the buffer";
    }
}

TEST(ODBCUnicodeString, CopyToBufferInUtf16KeepsPairsWholeAndATerminatorUnit) {
    const std::vector<PA_Unichar> units = Units(u"a\U0001F600b");
    const ODBCUnicodeString s(units.data(), 4);
    struct Case {
        SQLLEN size;
        SQLLEN put;
    };
    // The text is 8 bytes and the terminator takes 2. Size 6 leaves 4, enough for "a" and half the
    // pair, so only 2 are put; size 8 leaves 6, which holds both. Size 1 has no room even for a
    // terminator unit, yet its byte is zeroed.
    for (const Case& c :
         {Case{1, 0}, Case{2, 0}, Case{4, 2}, Case{6, 2}, Case{8, 6}, Case{10, 8}, Case{20, 8}}) {
        std::vector<uint8_t> buffer(static_cast<size_t>(c.size) + 2, 0xEE);
        EXPECT_EQ(s.CopyToBuffer(buffer.data(), c.size, kODBCCharSetUtf16), c.put)
            << "size " << c.size;
        for (SQLLEN i = c.put; i < c.size; ++i)
            EXPECT_EQ(buffer[static_cast<size_t>(i)], 0) << "size " << c.size;
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], 0xEE) << "size " << c.size;
    }
}

TEST(ODBCUnicodeString, CopyToBufferOfNothingDoesNothing) {
    const std::vector<PA_Unichar> units = Units(u"abc");
    const ODBCUnicodeString s(units.data(), 3);
    // The sevens show whether a refused call touched the buffer.
    uint8_t buffer[4] = {7, 7, 7, 7};
    EXPECT_EQ(s.CopyToBuffer(nullptr, 4, kODBCCharSetBytes), 0);
    EXPECT_EQ(s.CopyToBuffer(buffer, 0, kODBCCharSetBytes), 0);
    EXPECT_EQ(s.CopyToBuffer(buffer, -3, kODBCCharSetBytes), 0);
    EXPECT_EQ(buffer[0], 7);
    // An empty text is not a refused call: the answer is 0 as well, but the buffer is cleared.
    EXPECT_EQ(ODBCUnicodeString().CopyToBuffer(buffer, 4, kODBCCharSetBytes), 0);
    EXPECT_EQ(buffer[0], 0) << "an empty text still zero-fills";
}

} // namespace
