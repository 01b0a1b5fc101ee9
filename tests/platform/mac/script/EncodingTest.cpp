// Encodings through CF strings and the converter, checked against iconv called directly.
#include <gtest/gtest.h>
#include <iconv.h>
#include <kzmac/CFString.h>
#include <kzmac/Test.h>
#include <kzmac/TextEncodingConverter.h>

#include <string>
#include <vector>

namespace {

// The independent path: one byte through iconv to UTF-16BE.
bool IconvByte(const char* charset, uint8_t byte, std::vector<uint16_t>& units) {
    // A new converter for every byte keeps state from one byte from reaching the next.
    iconv_t cd = iconv_open("UTF-16BE", charset);
    // An unknown charset name answers false as well, which the caller reads as a byte without a
    // mapping.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char in = static_cast<char>(byte);
    unsigned char out[8];
    char* src = &in;
    char* dst = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    const bool ok = iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    units.clear();
    // The bytes written are sizeof out - outLeft, taken in pairs with the high byte first: 0x20
    // and 0xAC become 0x20AC. After a failed conversion units stays empty.
    for (size_t i = 0; ok && i + 1 < sizeof out - outLeft; i += 2)
        units.push_back(static_cast<uint16_t>(out[i] << 8 | out[i + 1]));
    return ok;
}

struct Charset {
    const char* iconvName;
    CFStringEncoding encoding;
};

// Runs its test once for each Charset in the instantiation below.
class AllCodes : public ::testing::TestWithParam<Charset> {};

TEST_P(AllCodes, EveryByteMatchesIconvAndRoundTrips) {
    const Charset cs = GetParam();
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const uint8_t byte = static_cast<uint8_t>(b);
        std::vector<uint16_t> expected;
        const bool mapped = IconvByte(cs.iconvName, byte, expected);
        CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, &byte, 1, cs.encoding, false);
        // A byte that iconv cannot map must make the creation fail too, not give a replacement
        // character.
        if (!mapped) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        // The ASSERTs guard the steps after them: s must exist, and got is sized from expected
        // while the copy uses the string's own length.
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(CFStringGetLength(s), static_cast<CFIndex>(expected.size()));
        std::vector<UniChar> got(expected.size());
        CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), got.data());
        EXPECT_EQ(got, expected);
        unsigned char back[4] = {};
        // The way back writes a Pascal string, so a single character gives the length 1 followed
        // by the original byte.
        ASSERT_TRUE(CFStringGetPascalString(s, back, sizeof back, cs.encoding));
        EXPECT_EQ(back[0], 1);
        EXPECT_EQ(back[1], byte);
        CFRelease(s);
    }
}

INSTANTIATE_TEST_SUITE_P(MacRomanAndWindows, AllCodes,
                         ::testing::Values(Charset{"MACINTOSH", kCFStringEncodingMacRoman},
                                           Charset{"CP1252", kCFStringEncodingWindowsLatin1}),
                         [](const ::testing::TestParamInfo<Charset>& info) {
                             // The returned text becomes part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores. A charset name with a
                             // hyphen would need changing first.
                             return std::string(info.param.iconvName);
                         });

// These fixed pairs do not go through iconv, so they would still show an error that both sides of
// the comparison above share.
TEST(Encodings, PublishedCodePoints) {
    struct Pin {
        CFStringEncoding encoding;
        uint8_t byte;
        UniChar unit;
    };
    // From the published Mac OS Roman and Windows-1252 tables.
    const Pin pins[] = {
        {kCFStringEncodingMacRoman, 0x8E, 0x00E9},
        {kCFStringEncodingMacRoman, 0xDB, 0x20AC},
        {kCFStringEncodingMacRoman, 0xA5, 0x2022},
        {kCFStringEncodingMacRoman, 0xCA, 0x00A0},
        {kCFStringEncodingWindowsLatin1, 0x80, 0x20AC},
        {kCFStringEncodingWindowsLatin1, 0xE9, 0x00E9},
        {kCFStringEncodingWindowsLatin1, 0x9C, 0x0153},
    };
    for (const Pin& p : pins) {
        CFStringRef s = CFStringCreateWithBytes(nullptr, &p.byte, 1, p.encoding, false);
        ASSERT_NE(s, nullptr);
        // The units are read straight through the pointer, so CFStringGetCharactersPtr has to
        // answer a non-null pointer for these strings.
        EXPECT_EQ(CFStringGetCharactersPtr(s)[0], p.unit) << int(p.byte);
        CFRelease(s);
    }
}

TEST(CFString, CreateAndGetForms) {
    // The same three characters in three encodings: the é is 0x8E in Mac Roman, the bytes C3 A9 in
    // UTF-8 and the unit 0xE9 in UTF-16. All must give equal strings.
    const unsigned char pascal[] = {3, 'c', 0x8E, 't'};
    CFStringRef p = CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingMacRoman);
    CFStringRef c = CFStringCreateWithCString(nullptr, "c\xC3\xA9t", kCFStringEncodingUTF8);
    const UniChar units[] = {'c', 0xE9, 't'};
    CFStringRef u = CFStringCreateWithCharacters(nullptr, units, 3);
    ASSERT_TRUE(p && c && u);
    EXPECT_EQ(CFStringCompare(p, c, 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(p, u, 0), kCFCompareEqualTo);
    char buf[8];
    ASSERT_TRUE(CFStringGetCString(u, buf, sizeof buf, kCFStringEncodingWindowsLatin1));
    EXPECT_STREQ(buf, "c\xE9t");
    // Too small a buffer answers false rather than a cut text.
    EXPECT_FALSE(CFStringGetCString(u, buf, 3, kCFStringEncodingMacRoman));
    // Three characters and the closing zero need 4 bytes, so a size of 3 fails. The text that the
    // successful call left in buf must be replaced by an empty one.
    EXPECT_STREQ(buf, "");
    // The Pascal form needs a length byte and three characters, one more than this buffer has.
    unsigned char small[3];
    EXPECT_FALSE(CFStringGetPascalString(u, small, sizeof small, kCFStringEncodingMacRoman));
    // Mac Roman has no such character, and the conversion must fail instead of putting a
    // substitute in its place.
    const UniChar cjk = 0x4E00;
    CFStringRef han = CFStringCreateWithCharacters(nullptr, &cjk, 1);
    EXPECT_FALSE(CFStringGetCString(han, buf, sizeof buf, kCFStringEncodingMacRoman));
    // 0xC3 opens a two-byte UTF-8 sequence; without its second byte the input is malformed and no
    // string is made.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC3", kCFStringEncodingUTF8), nullptr);
    for (CFStringRef s : {p, c, u, han})
        CFRelease(s);
}

TEST(CFString, ExternalUnicodeHonoursTheMark) {
    // FF FE marks little-endian text. The mark itself is not kept, which is why the length is 1
    // and not 2.
    const uint8_t le[] = {0xFF, 0xFE, 'A', 0};
    // Without a mark the bytes are read high byte first, so 0 and 'A' give the same string as
    // above.
    const uint8_t be[] = {0, 'A'};
    CFStringRef a = CFStringCreateWithBytes(nullptr, le, 4, kCFStringEncodingUnicode, true);
    CFStringRef b = CFStringCreateWithBytes(nullptr, be, 2, kCFStringEncodingUnicode, true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CFStringGetLength(a), 1);
    EXPECT_EQ(CFStringCompare(a, b, 0), kCFCompareEqualTo);
    CFRelease(a);
    CFRelease(b);
}

TEST(CFString, NormalizeComposesAcute) {
    const UniChar decomposed[] = {'e', 0x0301};
    CFStringRef s = CFStringCreateWithCharacters(nullptr, decomposed, 2);
    // A maximum length of 0 means no limit, so the copy may grow again when form D splits the
    // character.
    CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, s);
    ASSERT_NE(m, nullptr);
    CFStringNormalize(m, kCFStringNormalizationFormC);
    ASSERT_EQ(CFStringGetLength(m), 1);
    EXPECT_EQ(CFStringGetCharactersPtr(m)[0], 0x00E9);
    CFStringNormalize(m, kCFStringNormalizationFormD);
    EXPECT_EQ(CFStringGetLength(m), 2);
    // An immutable string is left alone.
    CFStringNormalize(const_cast<CFMutableStringRef>(s), kCFStringNormalizationFormC);
    EXPECT_EQ(CFStringGetLength(s), 2);
    // After form D the mutable string holds 'e' and the accent again, so it equals the untouched
    // original unit by unit.
    EXPECT_EQ(CFStringCompare(s, m, 0), kCFCompareEqualTo);
    CFRelease(s);
    CFRelease(m);
}

TEST(CFString, CompareOptions) {
    CFStringRef a = CFSTR("Apple");
    CFStringRef b = CFSTR("apple");
    // A plain comparison goes by code: 'A' is 0x41 and comes before 'a', 0x61.
    EXPECT_EQ(CFStringCompare(a, b, 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(a, b, kCFCompareCaseInsensitive), kCFCompareEqualTo);
    const UniChar composed = 0xE9, decomposed[] = {'e', 0x301};
    CFStringRef c = CFStringCreateWithCharacters(nullptr, &composed, 1);
    CFStringRef d = CFStringCreateWithCharacters(nullptr, decomposed, 2);
    // The composed and the split é differ unit by unit; only the nonliteral comparison treats them
    // as the same text.
    EXPECT_NE(CFStringCompare(c, d, 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(c, d, kCFCompareNonliteral), kCFCompareEqualTo);
    CFRelease(c);
    CFRelease(d);
}

// Creation gives the first reference and CFRetain the second, so the two releases below free the
// string. The calls after them use the dead reference on purpose and expect 0 or no effect.
TEST(CFBase, RetainReleaseAndForgedReferences) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingASCII);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(kzplat::IsArenaAddress(s));
    EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    CFRelease(s);
    // Freed and forged references are refused, never followed.
    EXPECT_EQ(CFGetRetainCount(s), 0);
    EXPECT_EQ(CFStringGetLength(s), 0);
    CFRelease(s);
    // An address on the stack was never a CF object, and CFRetain must answer null instead of
    // handing it back.
    int local = 0;
    EXPECT_EQ(CFRetain(&local), nullptr);
    // Equal literals share one constant string. Releasing it must not destroy it, as the length
    // read afterwards shows.
    EXPECT_EQ(CFSTR("k"), CFSTR("k"));
    CFRelease(CFSTR("k"));
    EXPECT_EQ(CFStringGetLength(CFSTR("k")), 1);
}

TEST(CFString, CreationFailsCleanlyWhenMemoryRunsOut) {
    // Leaves 8 bytes above what is in use, while 4096 units alone take 8192, so the creation has
    // to fail with null.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 8);
    std::vector<UniChar> big(4096, 'a');
    EXPECT_EQ(CFStringCreateWithCharacters(nullptr, big.data(), 4096), nullptr);
    // The tight limit must not stay in force for later tests.
    kzplat::SetMemoryBudget(0);
}

TEST(TextEncodings, ScriptInfoBothWays) {
    struct Case {
        ScriptCode script;
        LangCode lang;
        TextEncoding encoding;
    };
    // With a given script the language can refine the result: under smRoman, 15 and 17 select
    // encodings of their own, while English and 2 stay with Mac Roman. When the script is left
    // open the language decides alone, and when the language is left open the script does.
    const Case cases[] = {
        {smRoman, langEnglish, kTextEncodingMacRoman},
        {smRoman, 2, kTextEncodingMacRoman},
        {smRoman, 15, kTextEncodingMacIcelandic},
        {smRoman, 17, kTextEncodingMacTurkish},
        {kTextScriptDontCare, 11, kTextEncodingMacJapanese},
        {kTextScriptDontCare, 38, kTextEncodingMacCentralEurRoman},
        {smJapanese, kTextLanguageDontCare, kTextEncodingMacJapanese},
    };
    for (const Case& c : cases) {
        TextEncoding e = 0xFFFF;
        ASSERT_EQ(
            UpgradeScriptInfoToTextEncoding(c.script, c.lang, kTextRegionDontCare, nullptr, &e),
            noErr);
        EXPECT_EQ(e, c.encoding) << c.script << " " << c.lang;
    }
    // Values that no result here uses, so an output the call forgets to write is noticed.
    ScriptCode script = -5;
    LangCode lang = -5;
    Str255 font = {3, 'x', 'y', 'z'};
    ASSERT_EQ(RevertTextEncodingToScriptInfo(kTextEncodingMacIcelandic, &script, &lang, font),
              noErr);
    EXPECT_EQ(script, smRoman);
    EXPECT_EQ(lang, 15);
    // No font name is known for the encoding, and the earlier "xyz" must be emptied through its
    // length byte.
    EXPECT_EQ(font[0], 0);
    ASSERT_EQ(RevertTextEncodingToScriptInfo(CFStringGetSystemEncoding(), &script, &lang, nullptr),
              noErr);
    EXPECT_EQ(script, smRoman);
    // Several languages share Mac Roman, as the first two rows above show, so the way back cannot
    // name one.
    EXPECT_EQ(lang, kTextLanguageDontCare);
    // Unicode belongs to no single script, so there is nothing to revert it to.
    EXPECT_EQ(RevertTextEncodingToScriptInfo(kTextEncodingUnicodeDefault, &script, &lang, nullptr),
              kTextUnsupportedEncodingErr);
    EXPECT_EQ(GetApplicationTextEncoding(), kTextEncodingMacRoman);
    EXPECT_EQ(CreateTextEncoding(kTextEncodingUnicodeDefault, 0, kUnicodeUTF8Format),
              kCFStringEncodingUTF8);
}

TEST(UnicodeConverter, ComposesToCanonicalForm) {
    // Both sides are 16-bit Unicode; only the variant of the target differs, and it is what asks
    // for composed characters.
    UnicodeMapping map{CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant,
                                          kUnicode16BitFormat),
                       CreateTextEncoding(kTextEncodingUnicodeDefault, kUnicodeCanonicalCompVariant,
                                          kUnicode16BitFormat),
                       kUnicodeUseLatestMapping};
    UnicodeToTextInfo info = nullptr;
    ASSERT_EQ(CreateUnicodeToTextInfo(&map, &info), noErr);
    const UniChar in[] = {'e', 0x0301};
    UniChar out[2] = {};
    ByteCount read = 0, written = 0;
    ASSERT_EQ(ConvertFromUnicodeToText(info, 4, in, 0, 0, nullptr, nullptr, nullptr, 4, &read,
                                       &written, out),
              noErr);
    // The counts are bytes, not characters: two units are read as 4 bytes, and the one composed
    // unit is written as 2.
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(out[0], 0x00E9);
    // Too little room: nothing is read or written.
    EXPECT_EQ(ConvertFromUnicodeToText(info, 4, in, 0, 0, nullptr, nullptr, nullptr, 1, &read,
                                       &written, out),
              kTECOutputBufferFullStatus);
    // A single byte of room cannot hold a 16-bit unit, so the written count must fall back to 0
    // from the 2 of the call before.
    EXPECT_EQ(written, 0u);
    // Takes the address of the reference so that it can set the caller's copy to null.
    ASSERT_EQ(DisposeUnicodeToTextInfo(&info), noErr);
    EXPECT_EQ(info, nullptr);
    // Points at a local buffer that was never a converter; the call must answer paramErr instead
    // of using its contents.
    UnicodeToTextInfo stale = reinterpret_cast<UnicodeToTextInfo>(out);
    EXPECT_EQ(ConvertFromUnicodeToText(stale, 4, in, 0, 0, nullptr, nullptr, nullptr, 4, &read,
                                       &written, out),
              paramErr);
}

TEST(UnicodeConverter, ToMacRomanAndUnmappable) {
    UnicodeMapping map{kTextEncodingUnicodeDefault, kTextEncodingMacRoman,
                       kUnicodeUseLatestMapping};
    UnicodeToTextInfo info = nullptr;
    ASSERT_EQ(CreateUnicodeToTextInfo(&map, &info), noErr);
    const UniChar text[] = {0xE9, 0x20AC};
    uint8_t out[4];
    ByteCount read = 0, written = 0;
    ASSERT_EQ(ConvertFromUnicodeToText(info, 4, text, 0, 0, nullptr, nullptr, nullptr, 4, &read,
                                       &written, out),
              noErr);
    // Each of the two characters becomes one byte here, so 4 bytes of input give 2 of output.
    ASSERT_EQ(written, 2u);
    EXPECT_EQ(out[0], 0x8E);
    EXPECT_EQ(out[1], 0xDB);
    const UniChar han = 0x4E00;
    // One unit is 2 bytes of input, and a character missing from the target encoding is reported
    // as an error.
    EXPECT_EQ(ConvertFromUnicodeToText(info, 2, &han, 0, 0, nullptr, nullptr, nullptr, 4, &read,
                                       &written, out),
              kTECUnmappableElementErr);
    DisposeUnicodeToTextInfo(&info);
    UnicodeMapping bad{kTextEncodingUnicodeDefault, 0x0C01, kUnicodeUseLatestMapping};
    // A target without a conversion path is refused when the converter is made, not at the first
    // conversion.
    EXPECT_EQ(CreateUnicodeToTextInfo(&bad, &info), kTECNoConversionPathErr);
}

} // namespace
