// Date texts over international resources written byte by byte, and the system file's U.S. ones.
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <string>

#include "Bytes.h"
#include "PascalStrings.h"

namespace {

using kztest::Bytes;

// 2004-04-07 (a Wednesday) at midnight, seconds since 1904 counted by hand.
constexpr uint32_t kApril7 = 3164140800u;

// An 'itl0' with the given date order, short form and separator.
Bytes Itl0(uint8_t order, uint8_t form, uint8_t separator) {
    // 32 bytes is the full length: the last test of this file cuts one byte off and gets the empty
    // text.
    Bytes b(32, 0);
    b[0] = ',';
    b[7] = order;
    b[8] = form;
    b[9] = separator;
    return b;
}

// Writes a length byte and then the characters, so b needs name.size() + 1 bytes from at. The
// longest name used here, "septembre", takes 10 of its 16 bytes.
void PutName(Bytes& b, size_t at, const std::string& name) {
    b[at] = static_cast<uint8_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        b[at + 1 + i] = static_cast<uint8_t>(name[i]);
}

// An 'itl1' with French names: the day before the month, a leading zero, names cut to 3.
Bytes FrenchItl1(uint8_t suppressDay) {
    // Seven day names and twelve month names in slots of 16 bytes fill 19 * 16 = 304 bytes; the
    // single-byte settings and the separators follow up to 332.
    Bytes b(332, 0);
    const char* days[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    const char* months[] = {"janvier", "fevrier", "mars",      "avril",   "mai",      "juin",
                            "juillet", "aout",    "septembre", "octobre", "novembre", "decembre"};
    // The list starts with Sunday, so Wednesday is index 3 and its name lies at byte 48.
    for (size_t i = 0; i < 7; ++i)
        PutName(b, i * 16, days[i]);
    // Months start right after the days, at 7 * 16 = 112; April is index 3 and lies at 160.
    for (size_t i = 0; i < 12; ++i)
        PutName(b, 112 + i * 16, months[i]);
    // 0 keeps the day's name in the long date and 255 leaves it out.
    b[304] = suppressDay;
    b[305] = 0;
    b[306] = 255;
    // The length of abbreviated names: "mercredi" becomes "mer" and "avril" becomes "avr".
    b[307] = 3;
    b[308] = 'L', b[309] = 'e', b[310] = ' '; // before everything
    b[312] = ' ';                             // after the day's name
    b[316] = ' ';                             // after the day
    b[320] = ' ';                             // after the month
    b[324] = '.';                             // after the year
    return b;
}

// Ties the handle to a scope: the destructor disposes of it, so h must not be used once the Owned
// object is gone.
struct Owned {
    Handle h;
    explicit Owned(const Bytes& b) : h(kztest::NewHandleWith(b)) {}
    ~Owned() { DisposeHandle(h); }
};

// DateString takes signed seconds, so dates past 2147483647 travel as negative numbers: kApril7
// goes in as -1130826496 and must still be read as 2004.
std::string Short(uint32_t secs, Handle itl) {
    Str255 out;
    DateString(static_cast<int32_t>(secs), shortDate, out, itl);
    return kztest::PascalText(out);
}

TEST(DateText, TheSystemFilesUSForms) {
    ASSERT_NE(GetIntlResource(0), nullptr);
    ASSERT_NE(GetIntlResource(1), nullptr);
    EXPECT_EQ(GetIntlResource(3), nullptr);
    EXPECT_EQ(GetIntlResource(-1), nullptr);
    Str255 out;
    // With a null handle the text follows the system file's own resources.
    DateString(static_cast<int32_t>(kApril7), shortDate, out, nullptr);
    EXPECT_EQ(kztest::PascalText(out), "4/7/04");
    DateString(static_cast<int32_t>(kApril7), longDate, out, nullptr);
    EXPECT_EQ(kztest::PascalText(out), "Wednesday, April 7, 2004");
    DateString(static_cast<int32_t>(kApril7), abbrevDate, out, nullptr);
    EXPECT_EQ(kztest::PascalText(out), "Wed, Apr 7, 2004");
}

TEST(DateText, ShortFormsByOrderAndFlags) {
    // The order picks the sequence of day, month and year. In form, 0x80 writes the year with four
    // digits, 0x40 gives the month a leading zero and 0x20 the day. Order 5 with 0xC0 is therefore
    // year, day, month with a long year and a padded month: "2004.7.04".
    const struct {
        uint8_t order, form;
        const char* text;
    } cases[] =
        {
            {0, 0x00, "4.7.04"},  {1, 0xE0, "07.04.2004"}, {2, 0x80, "2004.4.7"},
            {3, 0x40, "04.04.7"}, {4, 0x20, "07.04.4"},    {5, 0xC0, "2004.7.04"},
            {9, 0x00, "4.7.04"}, // an unknown order counts as month-day-year
        };
    for (const auto& c : cases) {
        Owned itl0(Itl0(c.order, c.form, '.'));
        EXPECT_EQ(Short(kApril7, itl0.h), c.text) << int(c.order);
    }
}

TEST(DateText, LongFormsOfAnotherCountry) {
    Owned itl1(FrenchItl1(0));
    Str255 out;
    DateString(static_cast<int32_t>(kApril7), longDate, out, itl1.h);
    EXPECT_EQ(kztest::PascalText(out), "Le mercredi 07 avril 2004.");
    DateString(static_cast<int32_t>(kApril7), abbrevDate, out, itl1.h);
    EXPECT_EQ(kztest::PascalText(out), "Le mer 07 avr 2004.");
    // Leaving out the day's name must also drop the separator after it, so "Le " is followed
    // directly by "07".
    Owned noDay(FrenchItl1(255));
    DateString(static_cast<int32_t>(kApril7), longDate, out, noDay.h);
    EXPECT_EQ(kztest::PascalText(out), "Le 07 avril 2004.");
}

TEST(DateText, LongSecondsReachAnyYearAndKeepFourDigits) {
    LongDateRec rec{};
    // A five-digit year is beyond what 32-bit seconds can reach, so it has to pass through
    // LongDateTime. The long text keeps the last four digits, 2345, and the short one the last
    // two, 45.
    rec.year = 12345;
    rec.month = 6;
    rec.day = 1;
    LongDateTime secs = 0;
    LongDateToSeconds(&rec, &secs);
    Str255 out;
    LongDateString(&secs, longDate, out, nullptr);
    const std::string text = kztest::PascalText(out);
    // The last six characters are the comma, the space and the four digits.
    EXPECT_EQ(text.substr(text.size() - 6), ", 2345") << text;
    LongDateString(&secs, shortDate, out, nullptr);
    EXPECT_EQ(kztest::PascalText(out), "6/1/45");
    // Null seconds give an empty Pascal string, not the text left from the call before.
    LongDateString(nullptr, longDate, out, nullptr);
    EXPECT_EQ(out[0], 0);
}

TEST(DateText, AResourceShorterThanItsLayoutGivesTheEmptyText) {
    Bytes shortItl1 = FrenchItl1(0);
    // One byte short of the 332 that FrenchItl1 builds.
    shortItl1.resize(331);
    Owned itl1(shortItl1);
    // Filled beforehand with a text of length 5, so a length of 0 proves that the call wrote the
    // empty result.
    Str255 out = {5, 'x', 'x', 'x', 'x', 'x'};
    DateString(static_cast<int32_t>(kApril7), longDate, out, itl1.h);
    EXPECT_EQ(out[0], 0);
    Owned itl0(Bytes(31, 0));
    EXPECT_EQ(Short(kApril7, itl0.h), "");
}

} // namespace
