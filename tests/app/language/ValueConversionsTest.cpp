// Integers, dates, times and booleans to and from text, day numbers, the ISO text and the packed
// date word.
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/ValueConversions.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// Adds nothing to LanguageTest; it names the suite, and gtest builds a fresh fixture for each
// test. The helpers below turn the Pascal strings and date records of the conversions into
// std::string and field checks, so that most tests can be plain tables of input and expected
// output.
class ValueConversionsTest : public kztest::LanguageTest {};

constexpr ResType kItl0 = 0x69746C30;

// The system's 'itl0' with another date order and separator, byte for byte.
kztest::Bytes Itl0(uint8_t order, uint8_t separator) {
    // Index 7 takes the date order and index 9 the separator; the other bytes are fixed. The tests
    // can thus vary order and separator while the rest of the resource stays the same.
    kztest::Bytes b = {'.', ',', ';', '$', 0, 0,   0x60, order, 0x00, separator, 0xFF,
                       0,   'A', 'M', 0,   0, 'P', 'M',  0,     0,    ':',       0,
                       0,   0,   0,   0,   0, 0,   0,    0,     0,    0};
    return b;
}

// Returns what DateToText leaves in the buffer. The buffer starts as the Pascal string "old", so a
// call that writes nothing returns "old" instead of stray bytes.
std::string DateText(const DateRecord& d, int32_t format) {
    uint8_t text[256] = {3, 'o', 'l', 'd'};
    DateToText(d, text, format);
    return PascalText(text);
}

// The 9s are a marker: a refused text is expected to give 0, 0, 0, so a reader that merely
// returned early would show up as 9, 9, 9.
DateRecord ReadDate(const std::string& text) {
    DateRecord d{9, 9, 9};
    TextToDate(PStr(text), &d);
    return d;
}

// Uses EXPECT, not ASSERT, so one wrong field doesn't hide the other two; the label tells which
// table row failed.
void ExpectDate(const DateRecord& d, int16_t day, int16_t month, int16_t year,
                const std::string& what) {
    EXPECT_EQ(d.day, day) << what;
    EXPECT_EQ(d.month, month) << what;
    EXPECT_EQ(d.year, year) << what;
}

TEST_F(ValueConversionsTest, IntegersAndText) {
    // Digits are joined across whatever stands between them and each minus sign flips the result,
    // wherever it stands: "1e3" gives 13, "12-3" gives -123, and in "--5" the two signs cancel. A
    // text without digits gives 0.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1,234", 1234},
        {"1e3", 13},
        {"12-3", -123},
        {"--5", 5},
        {"-5", -5},
        {"", 0},
        {"abc", 0},
        {"4294967297", 1}, // wraps in 32 bits
        {"2147483648", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PStringToLong(PStr(c.text)), c.value) << c.text;
    // Only the first 80 characters are read.
    EXPECT_EQ(PStringToLong(PStr(std::string(80, 'x') + "7")), 0);
    // With 79 letters in front, the digit is character 80, the last one read; in the line before
    // it was character 81.
    EXPECT_EQ(PStringToLong(PStr(std::string(79, 'x') + "7")), 7);
    uint8_t text[256];
    // Both functions must write the same text although their parameters come in opposite order.
    // INT32_MIN is in the list because its positive counterpart does not fit in 32 bits.
    for (const auto& [value, expected] :
         {std::pair{INT32_MIN, "-2147483648"}, {0, "0"}, {-5, "-5"}, {INT32_MAX, "2147483647"}}) {
        NumberToPString(value, text);
        EXPECT_EQ(PascalText(text), expected);
        PStringFromNumber(text, value);
        EXPECT_EQ(PascalText(text), expected);
    }
    // Characters that are not hex digits are passed over, so the "x" of "0x1A" does no harm and a
    // minus sign does not negate. Nine digits keep the low 32 bits: 0x1FFFFFFFF becomes
    // 0xFFFFFFFF.
    EXPECT_EQ(HexTextToLong(PStr("ff")), 255u);
    EXPECT_EQ(HexTextToLong(PStr("0x1A")), 0x1Au);
    EXPECT_EQ(HexTextToLong(PStr("G1-z")), 1u);
    EXPECT_EQ(HexTextToLong(PStr("1FFFFFFFF")), 0xFFFFFFFFu);
}

// Read byte by byte the text would give 123; with 0x82 and the following "2" taken as one
// character, only 1 and 3 remain. The literal is split because "\x8223" would be read as a single,
// longer hex escape.
TEST_F(ValueConversionsTest, TwoByteCharactersAreSkippedWhole) {
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag();
    // 0x82 0x32: the "2" is the second byte of a two-byte character.
    EXPECT_EQ(PStringToLong(PStr("1\x82"
                                 "23")),
              13);
}

TEST_F(ValueConversionsTest, NumericDatesInEachOrder) {
    // Month and two-digit year both print as 04, so these texts tell where the day stands: first
    // for orders 1 and 4, second for 0 and 5, last for 2 and 3. The place of month and year is
    // told apart by TextToDateInEachOrderAndDigitSet, where all three numbers differ.
    const DateRecord date{7, 4, 2004};
    const struct {
        uint8_t order;
        const char* text;
    } cases[] = {
        {0, "04.07.04"}, {1, "07.04.04"}, {2, "04.04.07"},
        {3, "04.04.07"}, {4, "07.04.04"}, {5, "04.07.04"},
    };
    for (const auto& c : cases) {
        kztest::TopResourceFile file;
        file.Add(kItl0, 0, Itl0(c.order, '.'));
        EXPECT_EQ(DateText(date, 0), c.text) << int(c.order);
    }
    // An order code outside 0 to 5 leaves the output as it was.
    kztest::TopResourceFile file;
    file.Add(kItl0, 0, Itl0(6, '.'));
    EXPECT_EQ(DateText(date, 0), "old");
    // Format 7, the numeric form with a four-digit year, depends on the order code just as format
    // 0 does.
    EXPECT_EQ(DateText(date, 7), "old");
}

TEST_F(ValueConversionsTest, DateTextsAndTheCenturyWindow) {
    // A year inside the window prints with two digits, one outside it with four, while formats 7
    // and 15 print four in either case. Month and year 0 give the all-zero text even with a day of
    // 5, and in format 1 too, which otherwise drops leading zeros. Format -3 gives the same text
    // as 1.
    const struct {
        DateRecord date;
        int32_t format;
        const char* text;
    } cases[] = {
        {{0, 0, 0}, 0, "00/00/00"},
        {{5, 0, 0}, 1, "00/00/00"},
        {{0, 0, 0}, 8, "0000-00-00T00:00:00"},
        {{15, 3, 1925}, 0, "03/15/1925"}, // outside 1930 to 2029
        {{15, 3, 2029}, 0, "03/15/29"},
        {{15, 3, 1930}, 4, "03/15/30"},
        {{15, 3, 2030}, 0, "03/15/2030"},
        {{15, 3, 2029}, 7, "03/15/2029"},
        {{15, 3, 2029}, 15, "03/15/2029"},
        {{7, 4, 2004}, 1, "4/7/04"},
        {{7, 4, 2004}, -3, "4/7/04"},
        {{7, 4, 2004}, 2, "Wed, Apr 7, 2004"},
        {{7, 4, 2004}, 3, "Wednesday, April 7, 2004"},
        {{7, 4, 2004}, 5, "7 April 2004"}, // the application's form
        {{7, 4, 2004}, 6, "7 Apr 2004"},
        {{7, 4, 2004}, 12, "7 Apr 2004"},
        {{31, 4, 2004}, 3, "Saturday, May 1, 2004"}, // 31 April is read back as 1 May
        {{15, 3, 2024}, 8, "2024-03-15T00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateText(c.date, c.format), c.text) << c.format;
    // With century 20 and pivot 50, two-digit years from 50 up mean 20xx and those below mean
    // 21xx. So 2050 prints as 50 and 2149 as 49, while 2049 lies just before the window and keeps
    // four digits.
    SetDefaultCentury(20, 50); // 2050 to 2149
    EXPECT_EQ(DateText({1, 2, 2049}, 0), "02/01/2049");
    EXPECT_EQ(DateText({1, 2, 2050}, 0), "02/01/50");
    EXPECT_EQ(DateText({1, 2, 2149}, 0), "02/01/49");
    ClearDefaultCentury();
    // Clearing must bring back the default window: base 1900 and pivot 30, so 30 stands for 1930
    // and 29 for 2029.
    int32_t base = 0, pivot = 0;
    GetTwoDigitYearWindow(&base, &pivot);
    EXPECT_EQ(base, 1900);
    EXPECT_EQ(pivot, 30);
}

TEST_F(ValueConversionsTest, TheDateModeTakesTheThirtyTwoBitTexts) {
    SetAppSettingsWord(kSettingsWordDateMode, 1);
    EXPECT_EQ(DateText({7, 4, 2004}, 1), "4/7/04");
    EXPECT_EQ(DateText({7, 4, 2004}, 3), "Wednesday, April 7, 2004");
    EXPECT_EQ(DateText({7, 4, 2004}, 5), "7 April 2004");
    double day = 0;
    EXPECT_EQ(DateToDayNumber({2, 1, 1904}, &day), 1);
    DateRecord d{};
    // From 1 January 1904 to the same day of 2005 there are 101 * 365 + 26 leap days = 36891 days;
    // 31 + 28 + 31 + 6 more reach 7 April, which makes 36987.
    const double back = 36987;
    DayNumberToDate(&back, &d);
    ExpectDate(d, 7, 4, 2005, "32-bit day number");
}

TEST_F(ValueConversionsTest, LongYearsKeepEveryDigit) {
    const std::string text = DateText({1, 6, 12345}, 3);
    // "June 1, 12345" is 13 characters long. Comparing only the tail leaves the day name in front
    // of it out of the check.
    EXPECT_EQ(text.substr(text.size() - 13), "June 1, 12345") << text;
    const std::string own = DateText({1, 6, 12345}, 5);
    EXPECT_EQ(own, "1 June 12345");
}

// An 'itl1' 2000 whose abbreviations of June and July are both "jui".
kztest::Bytes FrenchItl1() {
    // The layout the offsets below rely on: seven day names in slots of 16 bytes, twelve month
    // names from 112 (7 * 16) on, and the single-byte fields from 304 (112 + 12 * 16) on.
    kztest::Bytes b(332, 0);
    const char* days[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    const char* months[] = {"janvier", "fevrier", "mars",      "avril",   "mai",      "juin",
                            "juillet", "aout",    "septembre", "octobre", "novembre", "decembre"};
    // Writes a Pascal string, the length byte and then the characters. A slot of 16 bytes leaves
    // room for 15 characters; a longer name would run into the next slot.
    auto put = [&](size_t at, const char* name) {
        b[at] = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(b.data() + at + 1, name, std::strlen(name));
    };
    for (size_t i = 0; i < 7; ++i)
        put(i * 16, days[i]);
    for (size_t i = 0; i < 12; ++i)
        put(112 + i * 16, months[i]);
    b[304] = 255; // no day name
    // Three letters per abbreviation: this cut is what makes "juin" and "juillet" collide.
    b[307] = 3;
    b[316] = ' ';
    b[320] = ' ';
    return b;
}

TEST_F(ValueConversionsTest, TheAbbreviationsOfJuneAndJulyAreTold) {
    kztest::TopResourceFile file;
    file.Add(kLongDateFormType, kApplicationLongDateFormId, FrenchItl1());
    // The expected texts replace the common "jui" by "jun" and "jul", taking the first letter in
    // which the two names differ. "aout" collides with nothing and keeps its plain cut, "aou".
    EXPECT_EQ(DateText({15, 6, 2004}, 6), "15 jun 2004");
    EXPECT_EQ(DateText({15, 7, 2004}, 6), "15 jul 2004");
    EXPECT_EQ(DateText({15, 8, 2004}, 6), "15 aou 2004");
    EXPECT_EQ(DateText({15, 6, 2004}, 5), "15 juin 2004"); // full names need nothing
    // The system's U.S. abbreviations differ already.
    EXPECT_EQ(DateText({15, 6, 2004}, 2), "Tue, Jun 15, 2004");
}

TEST_F(ValueConversionsTest, TextToDate) {
    // Any run of characters that are not digits separates two numbers, whatever the system's
    // separator is. A number has to fit the 16-bit field: 12345 does, 70000 is above 32767. One
    // refused number clears all three fields, not just its own.
    const struct {
        const char* text;
        DateRecord date;
    } cases[] = {
        {"12/25/2006", {25, 12, 2006}},
        {"1/2", {0, 0, 0}}, // two numbers
        {"", {0, 0, 0}},
        {"3/4/29", {4, 3, 2029}}, // the century window
        {"3/4/30", {4, 3, 1930}},
        {"3/4/99", {4, 3, 1999}},
        {"3/4/00", {4, 3, 2000}},
        {"0/0/0", {0, 0, 0}},
        {"0/5/2004", {0, 0, 0}},
        {"13/40/2004", {40, 13, 2004}}, // ranges are the caller's to check
        {"1/2/12345", {2, 1, 12345}},   // five digits kept
        {"1/2/70000", {0, 0, 0}},       // too large for the field
        {"1/99999/2004", {0, 0, 0}},
        {"date: 4 7 2004!", {7, 4, 2004}},
        {"2004-04-07T10:20:30", {7, 4, 2004}},
        {"123456789012345678901/1/1", {0, 0, 0}}, // 20 digits, then "1" starts the next number
    };
    for (const auto& c : cases)
        ExpectDate(ReadDate(c.text), c.date.day, c.date.month, c.date.year, c.text);
    // Day-month-year order.
    kztest::TopResourceFile file;
    file.Add(kItl0, 0, Itl0(1, '/'));
    const DateRecord d = ReadDate("31/2/2024");
    ExpectDate(d, 31, 2, 2024, "31/2/2024");
    // Reading checks no calendar, so 31 February comes through as typed; a caller has to ask
    // IsValidDate before using it.
    EXPECT_FALSE(IsValidDate(d));
}

TEST_F(ValueConversionsTest, TextToDateInEachOrderAndDigitSet) {
    // Every text names 3 April 2005, with three different numbers, so a wrong order cannot pass by
    // chance. An unknown code falls back to month-day-year here, whereas DateToText writes nothing
    // for one.
    const struct {
        uint8_t order;
        const char* text;
    } cases[] = {
        {0, "4/3/2005"}, {1, "3/4/2005"}, {2, "2005/4/3"}, {3, "4/2005/3"},
        {4, "3/2005/4"}, {5, "2005/3/4"}, {9, "4/3/2005"}, // an unknown code is month-day-year
    };
    for (const auto& c : cases) {
        kztest::TopResourceFile file;
        file.Add(kItl0, 0, Itl0(c.order, '/'));
        ExpectDate(ReadDate(c.text), 3, 4, 2005, c.text);
    }
    // Each entry is the character code of a set's zero, and a digit's value is its distance from
    // it: 0xC4 is 4 and 0xC3 is 3. The year mixes sets, a plain "2" followed by 0, 0 and 5 of the
    // third one.
    gDigitSetZeros[2] = 0xC0; // a third set from 0xC0 to 0xC9
    ExpectDate(ReadDate("\xC4/\xC3/2\xC0\xC0\xC5"), 3, 4, 2005, "third digit set");
}

TEST_F(ValueConversionsTest, TimeTexts) {
    // Clock forms wrap at 24 hours: 90000 seconds are 25 hours and print as 1:00 AM. Format 5
    // drops the seconds, so 45296 (12:34:56) reads "12:34 PM". Format 4 drops them as well and
    // leaves a blank at the end.
    const struct {
        int32_t seconds, format;
        const char* text;
    } cases[] = {
        {3909, 0, "01:05:09"},
        {3909, 1, "01:05:09"},
        {3909, -1, "01:05:09"},
        {3661, 2, "01:01"},
        {-30, 0, "00:00:-30"}, // the sign shows in the seconds
        {90000, 5, "1:00 AM"}, // 25 hours
        {0, 5, "12:00 AM"},
        {43200, 5, "12:00 PM"},
        {45296, 5, "12:34 PM"},
        {51300, 5, "2:15 PM"},
        {3909, 7, "1:5:9"},
        {3661, 3, "1 hour 1 minute 1 second"},
        {7322, 3, "2 hours 2 minutes 2 seconds"},
        {60, 3, "1 minute 0 second"}, // a count of 0 takes the singular
        {3600, 4, "1 hour 0 minute "},
        {7320, 4, "2 hours 2 minutes "},
        {5, 6, "0000-00-00T00:00:05"},
        {90005, 6, "0000-00-00T01:00:05"},
    };
    for (const auto& c : cases) {
        uint8_t text[256];
        TimeToText(c.seconds, text, c.format);
        EXPECT_EQ(PascalText(text), c.text) << c.seconds << " format " << c.format;
    }
}

TEST_F(ValueConversionsTest, TextToTime) {
    // The seconds are computed even when the text is marked invalid: "7:75" gives 25200 + 4500. An
    // hour above 23 is valid, as "25" shows. Hour 12 counts as 0 before "am" and as 12 before "pm"
    // or with no suffix. 999999 * 3600 exceeds 2147483647 and stops there.
    const struct {
        const char* text;
        int32_t seconds;
        uint8_t valid;
    } cases[] = {
        {"12:30 am", 1800, 1},
        {"7:75", 7 * 3600 + 75 * 60, 0}, // stored all the same
        {"7:10:61", 7 * 3600 + 600 + 61, 0},
        {"1:02:03 PM", 13 * 3600 + 2 * 60 + 3, 1},
        {"1:02 p", 13 * 3600 + 2 * 60, 1},
        {"12:00 pm", 43200, 1},
        {"12:00", 43200, 1},
        {"", 0, 1},
        {"25", 90000, 1},
        {"999999:0:0", INT32_MAX, 0}, // beyond 32 bits: saturated
        {"99999999999999999999:0:0", INT32_MAX, 0},
        {"2004-04-07T10:20:30", 37230, 1}, // the ISO text's time
    };
    for (const auto& c : cases) {
        // Neither 7 nor -1 is an expected result, so a flag or a value that was not written shows.
        TimeTextValid = 7;
        int32_t seconds = -1;
        TextToTime(PStr(c.text), &seconds);
        EXPECT_EQ(seconds, c.seconds) << c.text;
        // The ISO text is the one entry of 19 characters; its seconds are compared but the flag is
        // left out.
        if (std::string(c.text).size() != 19) {
            EXPECT_EQ(TimeTextValid, c.valid) << c.text;
        }
    }
}

TEST_F(ValueConversionsTest, IsoTexts) {
    DateRecord d{1, 1, 1};
    int32_t seconds = -1;
    EXPECT_TRUE(IsoTextToDate(PStr("2024-03-15T01:02:03"), &d, &seconds));
    ExpectDate(d, 15, 3, 2024, "ISO");
    EXPECT_EQ(seconds, 3723);
    // Each text breaks the pattern in one place: a digit missing, a blank for the T, slashes for
    // hyphens, a hyphen for a colon, the letter O for a zero, a digit too many. Date and seconds
    // are set anew before each call because a refusal must clear both.
    for (const char* bad : {"2024-03-15T01:02:0", "2024-03-15 01:02:03", "2024/03/15T01:02:03",
                            "2024-03-15T01-02:03", "2O24-03-15T01:02:03", "2024-03-15T01:02:033"}) {
        d = DateRecord{1, 1, 1};
        seconds = -1;
        EXPECT_FALSE(IsoTextToDate(PStr(bad), &d, &seconds)) << bad;
        ExpectDate(d, 0, 0, 0, bad);
        EXPECT_EQ(seconds, 0) << bad;
    }
    uint8_t text[256];
    DateToIsoText(DateRecord{15, 3, 2024}, text, 5);
    EXPECT_EQ(PascalText(text), "2024-03-15T00:00:05");
    // Whole days are dropped from the time, leaving 3661 seconds or 01:01:01. The year field has
    // four digits and keeps the last four of 12345, unlike the long forms of DateToText.
    DateToIsoText(DateRecord{1, 2, 12345}, text, 86400 + 3661);
    EXPECT_EQ(PascalText(text), "2345-02-01T01:01:01");
}

TEST_F(ValueConversionsTest, Booleans) {
    uint8_t text[256];
    BooleanToText(true, text);
    EXPECT_EQ(PascalText(text), "True");
    BooleanToText(false, text);
    EXPECT_EQ(PascalText(text), "False");
    const struct {
        const char* text;
        int16_t value;
    } cases[] = {{"True", 1}, {"true", 1}, {"TRUE", 1}, {"False", 0}, {"yes", 0}, {"", 0}};
    for (const auto& c : cases) {
        // Starts at neither 0 nor 1, so the texts that are not "True" in some case must really
        // write the 0.
        int16_t value = 7;
        TextToBoolean(PStr(c.text), &value);
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(ValueConversionsTest, TodayPackedOnTheVirtualClock) {
    // 7 April 2004: 7 << 11 | 4 << 7 | 2004 % 128 (84) = 0x3800 | 0x0200 | 0x0054.
    uint16_t word = 0;
    PackTodayIntoDateWord(&word);
    EXPECT_EQ(word, 0x3A54);
}

TEST_F(ValueConversionsTest, DayNumbersComparisonsAndValidity) {
    // The day number comes back both as the result and through the pointer, which may be null. Day
    // 0 is 1 January 1904 and earlier dates are negative. 1 March 1904 is 31 + 29 = 60, because
    // 1904 is a leap year.
    double day = 7;
    EXPECT_EQ(DateToDayNumber({1, 1, 1904}, &day), 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(DateToDayNumber({31, 12, 1903}, nullptr), -1);
    EXPECT_EQ(DateToDayNumber({1, 3, 1904}, nullptr), 60);
    DateRecord d{};
    const double days[] = {0, 59, -1, 36987};
    const DateRecord dates[] = {{1, 1, 1904}, {29, 2, 1904}, {31, 12, 1903}, {7, 4, 2005}};
    for (int i = 0; i < 4; ++i) {
        DayNumberToDate(&days[i], &d);
        ExpectDate(d, dates[i].day, dates[i].month, dates[i].year, std::to_string(days[i]));
    }
    d = DateRecord{31, 4, 2004};
    day = DateToDayNumber(d, nullptr);
    DayNumberToDate(&day, &d);
    ExpectDate(d, 1, 5, 2004, "31 April");

    const DateRecord a{1, 2, 2004}, b{2, 2, 2004};
    EXPECT_TRUE(DateBefore(a, b));
    EXPECT_FALSE(DateAfter(a, b));
    EXPECT_TRUE(DateOnOrBefore(a, a));
    EXPECT_TRUE(DateOnOrAfter(b, a));
    EXPECT_TRUE(DatesEqual(a, a));
    EXPECT_FALSE(DatesEqual(a, b));

    // 1900 is divisible by 100 but not by 400 and so has no 29 February; 2000 has one. The
    // all-zero date is valid as a whole, yet a day of 0 beside a real month is not. 22000 is the
    // last accepted year.
    EXPECT_FALSE(IsValidDate({29, 2, 1900}));
    EXPECT_TRUE(IsValidDate({29, 2, 2000}));
    EXPECT_TRUE(IsValidDate({29, 2, 2004}));
    EXPECT_TRUE(IsValidDate({0, 0, 0}));
    EXPECT_FALSE(IsValidDate({31, 4, 2004}));
    EXPECT_FALSE(IsValidDate({1, 13, 2004}));
    EXPECT_FALSE(IsValidDate({1, 1, 22001}));
    EXPECT_TRUE(IsValidDate({1, 1, 22000}));
    EXPECT_FALSE(IsValidDate({0, 1, 2004}));
}

} // namespace
