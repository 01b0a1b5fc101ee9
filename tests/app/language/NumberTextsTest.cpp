// Reals as text, display formats, hexadecimal texts, real comparisons and stored filters.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Bytes.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ShellState.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// Fixture for the number and text conversions; it adds a way to change the decimal separator.
class NumberTextsTest : public kztest::LanguageTest {
protected:
    // The separator is held in two places, the global one and the table of format characters. Both
    // are set so that conversions and display formats agree on it.
    void UseSeparator(uint8_t sep) {
        gDecimalSeparator = sep;
        FormatCharacters[kFormatDecimalPoint] = sep;
    }
};

// Flag 0 writes the system's separator, other flags write a point. The buffer has room beyond the
// text because RealToText also places the real's 8 bytes behind it.
std::string Real(double value, int16_t flag = 0) {
    uint8_t text[256];
    RealToText(&value, text, flag);
    return PascalText(text);
}

// Noise at the end of a long fraction is removed by looking at one digit near the end. In
// 0.3000000000000000444 the sixth last character is a 0, so the tail is dropped; in
// 2.674999999999999822 it is a 9, so the text rounds up to 2.675. Plain digits reach up to 1e15,
// and 1e16 takes the exponent form.
TEST_F(NumberTextsTest, RealToTextWithThePoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},                 // 0.3000000000000000444
        {2.675, "2.675"},                   // 2.674999999999999822
        {std::nextafter(1.0, 0.0), "1"},    // 0.9999999999999998890
        {1.0 / 3, "0.3333333333333333148"}, // its sixth last character is a 3
        {1e15, "1000000000000000"},
        {1e16, "1.00000e+16"},
        {1e20, "1.00000e+20"},
        {1e-20, "1.00000e-20"},
        {-1e20, "-1.00000e+20"},
        {1234.5, "1234.5"},
        {0.0125, "0.0125"},
        {1e-15, "0.000000000000001"},
        {99.99, "99.99"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Real(c.value), c.text) << c.value;
}

TEST_F(NumberTextsTest, RealToTextWithACommaAsTheSystemSeparator) {
    UseSeparator(',');
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0,5"},
        {0.1 + 0.2, "0,3"},
        {2.675, "2,675"},
        {1.0 / 3, "0,3333333333333333148"},
        {-2.5, "-2,5"},
        // The noise rounding does not apply, and the final trim needs a ".".
        {1e15, "1000000000000000,000"},
        {1e16, "1,00000e+16"},
        {1e20, "1,00000e+20"},
        {1e-20, "1,00000e-20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Real(c.value), c.text) << c.value;
    // Any other flag writes the point.
    EXPECT_EQ(Real(0.5, 1), "0.5");
    EXPECT_EQ(Real(1e15, 1), "1000000000000000");
}

// A setting of n looks at the character with n others behind it. For 0.3000000000000000444 a
// setting of 3 finds a 0 and shortens the text, while 2 finds a 4 and leaves it. Settings of 0 and
// -3 give the same result as 5.
TEST_F(NumberTextsTest, TheNoiseDigitCountComesFromTheSettings) {
    const struct {
        int16_t noise;
        const char* text;
    } cases[] = {
        {0, "0.3"},
        {-3, "0.3"},
        {5, "0.3"},
        {3, "0.3"},
        {2, "0.3000000000000000444"}, // the third last character is a 4
        {1, "0.3000000000000000444"}, // the second last character
    };
    for (const auto& c : cases) {
        SetAppSettingsWord(kSettingsWordNoiseDigits, c.noise);
        EXPECT_EQ(Real(0.1 + 0.2), c.text) << c.noise;
    }
}

// The raw double starts right behind the last character: "-2.5" has length 4, so its bytes begin
// at offset 5. A caller's buffer must hold the length byte, the text and 8 bytes more.
TEST_F(NumberTextsTest, TheRealsBytesFollowTheText) {
    for (double v : {0.0, -2.5, 1e20, 1.0 / 3}) {
        uint8_t text[256];
        // A known filling, so that bytes left over from an earlier round can't pass for the real.
        std::memset(text, 0xAA, sizeof text);
        RealToText(&v, text, 0);
        EXPECT_EQ(std::memcmp(text + 1 + text[0], &v, 8), 0) << v;
    }
}

// Characters that don't belong to a number are skipped, so "1 234,5" reads as 1234.5. A minus
// behind digits ends the number ("12-3" is 12), and an "e" with no digits before it is ignored
// ("e5" is 5). Text without digits gives 0.
TEST_F(NumberTextsTest, TextToReal) {
    UseSeparator(',');
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},       {".", 0},    {",", 0},     {"abc", 0},          {"-12,5xyz", -12.5},
        {"1e3", 1000}, {"--5", -5}, {"+7", 7},    {"1 234,5", 1234.5}, {"-,5", -0.5},
        {"e5", 5},     {"-", 0},    {"12-3", 12}, {"1.5", 15}, // "." is no separator here
    };
    for (const auto& c : cases) {
        // Starts at 7, a value none of the cases expects for an empty text, so a result of 0 shows
        // that the output was really written.
        double out = 7;
        EXPECT_EQ(TextToReal(PStr(c.text), &out), c.value) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    UseSeparator('.');
    // The output pointer may be null; the value is then just returned.
    EXPECT_EQ(TextToReal(PStr("-12.5"), nullptr), -12.5);
}

TEST_F(NumberTextsTest, TextToRealInATwoByteScript) {
    // The script is switched first, so that the flag is worked out with the two-byte script in
    // place.
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag();
    // The current language is not a two-byte one, so the single-byte reading holds.
    EXPECT_EQ(TextToReal(PStr("a1.5"), nullptr), 1.5);
}

struct FormatCase {
    const char* value;
    const char* format;
    const char* result;
};

// Formats in place: the value goes into a 256-byte buffer, which the result then overwrites.
// Without a real the format has just the text and the bytes behind it to work from.
std::string Formatted(const std::string& value, const std::string& format,
                      const double* real = nullptr) {
    uint8_t text[256] = {};
    const PStr v(value), f(format);
    std::memcpy(text, v.buf, sizeof v.buf);
    ApplyNumericDisplayFormat(text, f, real);
    return PascalText(text);
}

// Semicolons divide a format into parts for positive, negative and zero values, so -12 with
// "###;(###)" gives "(12)". Places left over show nothing for "#", an asterisk for "*" and a space
// for "^". A number with more digits than places, such as 1234 with "#0", shows "<<" instead of a
// shortened value.
TEST_F(NumberTextsTest, NumericDisplayFormats) {
    const FormatCase cases[] = {
        {"1234.5", "###,##0.00", "1,234.50"},
        {"12", "###,##0.00", "12.00"},
        {"0.5", "###,##0.00", "0.50"},
        {"5", "##0.##", "5"},
        {"-12", "###;(###)", "(12)"},
        {"12", "###;(###)", "12"},
        {"0", "###;-###;zero", "zero"},
        {"-12", "###;-###;zero", "-12"},
        {"12", "###;-###;zero", "12"},
        {"1234", "#0", "<<"},
        {"7", "#", "7"},    // a one-character format works
        {"7", "\x01", "7"}, // one control character counts as no format
        {"7", "", "7"},
        {"1.00000e+20", "###,##0.00", "1.00000e+20"}, // the exponent form ignores the format
        {"-12", "####", "-12"},  // the drop run passes the minus and puts it back
        {"-12", "^^^^", " -12"}, // the pad run writes it at its end
        {"12", "***0", "**12"},
        {"-12", "***0", "*-12"},
        {"1.5", "0.0**", "1.5**"},
        {"1.5", "0.0^^", "1.5  "},
        {"1", "0.^^", "1   "}, // no significant fraction digit: the point is padded too
        {"2.5", "0.0##", "2.5"},
        {"0.5", "#.##", ".5"},
        {"100", "#,##0", "100"},
        {"0", "#,##0", "0"},
        {"0", "####", ""}, // an integer part 0 leaves its placeholder empty
        {"10", "####", "10"},
        {"1.05", "0.0#", "1.05"},
        {"1.00", "0.##", "1"}, // no significant digit: the fraction's places are put back
        {"", "###", ""},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Formatted(c.value, c.format), c.result) << c.value << " with " << c.format;
}

// A leading "&" selects a special form. With "x" the hexadecimal text has four digits, or eight
// when four are too few, as for 65536. With "/" the value is a number of seconds: 45296 is 12 *
// 3600 + 34 * 60 + 56, shown as "12:34 PM" by form 5.
TEST_F(NumberTextsTest, SpecialFormats) {
    const FormatCase cases[] = {
        {"255", "&x", "0x00FF"},       {"-1", "&X", "0xFFFFFFFF"},   {"65536", "&x", "0x00010000"},
        {"255", "&$0000", "$00FF"},    {"255", "&$", "$FF"},         {"3661", "&/2", "01:01"},
        {"3661.4", "&/0", "01:01:01"}, {"45296", "&/5", "12:34 PM"}, {"3661", "&/", "01:01:01"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Formatted(c.value, c.format), c.result) << c.value << " with " << c.format;
}

TEST_F(NumberTextsTest, TheScientificFormShowsTheCallersRealOrTheText) {
    const double v = 1234.5678;
    uint8_t text[256];
    RealToText(&v, text, 0);
    ApplyNumericDisplayFormat(text, PStr("&"), &v);
    EXPECT_EQ(PascalText(text), "1.23e+3"); // the mark alone: 3 digits
    RealToText(&v, text, 0);
    // The number behind the mark sets the count of significant digits: five of them round
    // 1234.5678 to 1.2346e+3.
    ApplyNumericDisplayFormat(text, PStr("&5"), &v);
    EXPECT_EQ(PascalText(text), "1.2346e+3");
    // An integer text with stale bytes after it: the text itself is read.
    NumberToPString(1234, text);
    // These 8 bytes sit exactly where RealToText would leave its real. If they were believed, the
    // result would show 99 and not 1234.
    const double stale = 99.0;
    std::memcpy(text + 1 + text[0], &stale, 8);
    ApplyNumericDisplayFormat(text, PStr("&"));
    EXPECT_EQ(PascalText(text), "1.23e+3");
    // A digit count above 18 counts as 18.
    EXPECT_EQ(Formatted("2", "&40"), "2.00000000000000000e+0");
}

TEST_F(NumberTextsTest, WithoutFormatCharactersNothingIsAPlaceholder) {
    // With the table cleared, no character of the format is recognised, so the format comes back
    // as literal text and the value doesn't appear in it.
    for (uint16_t& c : FormatCharacters)
        c = 0;
    EXPECT_EQ(Formatted("1234.5", "###,##0.00"), "###,##0.00");
}

// Characters fill the placeholders from the right. "5551234" takes the last seven of ten places,
// which leaves the brackets empty, and of "abcdef" the format "##-##" keeps the last four
// characters, "cd-ef".
TEST_F(NumberTextsTest, AlphaDisplayFormats) {
    const FormatCase cases[] = {
        {"5551234", "(###) ###-####", "() 555-1234"},
        {"ab", "[##]", "[ab]"},
        {"abcdef", "##-##", "cd-ef"},
        {"abc", "##-##", "a-bc"},
        {"ab", "0000", "00ab"}, // keep placeholders stay
        {"abc", "#", "abc"},    // a format shorter than two characters counts as none
        {"", "###", ""},
    };
    for (const FormatCase& c : cases) {
        uint8_t text[256] = {};
        const PStr v(c.value);
        std::memcpy(text, v.buf, sizeof v.buf);
        ApplyAlphaDisplayFormat(text, PStr(c.format));
        EXPECT_EQ(PascalText(text), c.result) << c.value << " with " << c.format;
    }
}

// With the prefix a value is padded to four digits, or to eight when it needs more than four, so
// 0x12345 becomes 0x00012345. Without the prefix there is no padding.
TEST_F(NumberTextsTest, HexTextsAndCharacterSearch) {
    const struct {
        uint32_t value;
        bool prefix;
        const char* text;
    } cases[] = {
        {0, false, "0"},
        {0, true, "0x0000"},
        {255, true, "0x00FF"},
        {0x12345, true, "0x00012345"},
        {0xFFFFFFFF, false, "FFFFFFFF"},
        {0xABCD, true, "0xABCD"},
    };
    for (const auto& c : cases) {
        uint8_t text[256];
        LongToHexText(c.value, text, c.prefix);
        EXPECT_EQ(PascalText(text), c.text) << c.value;
    }
    // The result is the position of the first match, counted from 1, and 0 means not found.
    EXPECT_EQ(FindCharInPString('b', PStr("abcb")), 2);
    EXPECT_EQ(FindCharInPString('z', PStr("abc")), 0);
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag();
    // The second byte of a two-byte character is no "b".
    EXPECT_EQ(FindCharInPString('b', PStr("\x82"
                                          "bb")),
              3);
}

// Reals closer than the epsilon count as equal, and then neither is less than the other: 1.0 and
// 1.000001 are equal, while 1.0 and 1.00001 are told apart.
TEST_F(NumberTextsTest, RealComparisonsAndTheEpsilon) {
    const double a = 1.0, b = 1.000001;
    EXPECT_TRUE(RealsAreEqual(&a, &b));
    EXPECT_FALSE(RealLessThan(&a, &b));
    EXPECT_FALSE(RealGreaterThan(&b, &a));
    EXPECT_TRUE(RealLessOrEqual(&a, &b));
    EXPECT_FALSE(RealGreaterOrEqual(&a, &b));
    const double c = 1.00001;
    EXPECT_FALSE(RealsAreEqual(&a, &c));
    EXPECT_TRUE(RealLessThan(&a, &c));
    EXPECT_TRUE(RealGreaterThan(&c, &a));
    // With an epsilon of 0 the same pair differs, so the comparisons read the global at each call.
    gRealEpsilon = 0;
    EXPECT_FALSE(RealsAreEqual(&a, &b));
    EXPECT_TRUE(RealLessThan(&a, &b));
}

// A structure file holding 'STKz' 0 as given.
class StoredFilters {
public:
    // The manager is created before the file, and the file before the resource goes into it. The
    // checks are EXPECT because ASSERT returns from its function, which a constructor doesn't
    // allow.
    explicit StoredFilters(const kztest::Bytes& list) {
        CreatePseudoResManager();
        FSSpec spec;
        // The file is made next: fnfErr is expected
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        EXPECT_GT(fRef, 0);
        PseudoAddResource(kztest::NewHandleWith(list), kStoredFilterType, kStoredFilterId);
        EXPECT_EQ(noErr, gPseudoLastError);
    }
    // Closes the file if its reference is still a known one. This runs before fFolder is
    // destroyed, so the file is closed by the time its folder goes.
    ~StoredFilters() {
        if (PseudoFindResFile(fRef)) PseudoCloseResFile(fRef, false);
    }

private:
    kztest::TempFolder fFolder{"filters"};
    int16_t fRef = 0;
};

// An entry has a fixed size: the name as a Pascal string at offset 0, the text as another at
// offset 32, and zeros in the rest. A name may therefore have at most 31 characters, or it would
// run into the text.
void AppendEntry(kztest::Bytes& b, const std::string& name, const std::string& text) {
    const size_t at = b.size();
    b.resize(at + kStoredFilterEntrySize, 0);
    b[at] = static_cast<uint8_t>(name.size());
    std::memcpy(b.data() + at + 1, name.data(), name.size());
    b[at + 32] = static_cast<uint8_t>(text.size());
    std::memcpy(b.data() + at + 33, text.data(), text.size());
}

std::string Filter(const std::string& reference) {
    // Starts as the nine letters of "untouched", so a lookup that writes nothing can be told from
    // one that answers with an empty text.
    uint8_t out[256] = {9, 'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'};
    GetStoredFilterText(out, PStr(reference));
    return PascalText(out);
}

TEST_F(NumberTextsTest, StoredFiltersByName) {
    // The list opens with the count of entries as two bytes, high byte first; the entries follow
    // directly.
    kztest::Bytes list = {0x00, 0x02};
    AppendEntry(list, "Zip", "00000");
    AppendEntry(list, "Phone", "(###) ###-####");
    StoredFilters structure(list);
    EXPECT_EQ(Filter("|phone"), "(###) ###-####"); // names compare as names do
    EXPECT_EQ(Filter("|Zip"), "00000");
    // A name that isn't in the list and an empty reference both give an empty text.
    EXPECT_EQ(Filter("|Fax"), "");
    EXPECT_EQ(Filter(""), "");
}

TEST_F(NumberTextsTest, AStoredFilterCountIsHeldToTheResource) {
    // The count claims a third entry of which only its name is there.
    kztest::Bytes list = {0x00, 0x03};
    AppendEntry(list, "Zip", "00000");
    AppendEntry(list, "Phone", "(###) ###-####");
    // Just four bytes follow the second entry, the length 3 and "Tax". The lookup must not take
    // this stub for an entry, though its name matches, and the complete entries before it must
    // still be found.
    list.push_back(3);
    list.insert(list.end(), {'T', 'a', 'x'});
    StoredFilters structure(list);
    EXPECT_EQ(Filter("|Tax"), "");
    EXPECT_EQ(Filter("|Phone"), "(###) ###-####");
}

TEST_F(NumberTextsTest, WithoutAStructureNoFilter) {
    // No StoredFilters object exists here, so no structure file was made. The output must still be
    // written, as an empty text.
    EXPECT_EQ(Filter("|Zip"), "");
}

} // namespace
