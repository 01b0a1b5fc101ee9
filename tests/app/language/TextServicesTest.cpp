/*
 * Runs tables of values through the conversions between numbers, dates, times and their texts, and
 * compares each result with a literal. Texts are Pascal strings in byte buffers, with the length
 * in the first byte, and the display formats rewrite the buffer they are given. RealToText also
 * stores the double itself behind the characters, so the buffer can go on to a display format
 * without losing digits. The tests share no state and need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "PascalStrings.h"
#include "language/TextServices.h"

namespace {

TEST(RealToText, Table) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {2.675, "2.675"},
        {std::nextafter(1.0, 0.0), "1"},
        {1.0 / 3, "0.3333333333333333148"},
        {1e15, "1000000000000000"},
        {1e16, "1.00000e+16"},
        {1e20, "1.00000e+20"},
        {1e-20, "1.00000e-20"},
        {-1e20, "-1.00000e+20"},
        {1234.5, "1234.5"},
        {0.0125, "0.0125"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const Case& c : cases) {
        uint8_t text[256];
        RealToText(&c.value, text, 1);
        EXPECT_EQ(kztest::PascalText(text), c.text) << c.value;
        double carried;
        // The double starts right after the last character, at any alignment, so it is copied out
        // by bytes.
        std::memcpy(&carried, text + 1 + text[0], sizeof carried);
        if (!std::isnan(c.value)) {
            // Compares bits, not values: for −0.0 the text is "0", but the carried double must
            // keep its sign.
            EXPECT_EQ(std::memcmp(&carried, &c.value, 8), 0);
        }
    }
}

// Semicolons part the forms for positive, negative and zero. A number with more digits than the
// format has places fills them with "<", as 1234 in "#0" does. Under "&x" 255 takes four digits
// and −1 takes all eight of its 32 bits.
TEST(NumericDisplayFormat, Table) {
    struct Case {
        const char* value;
        const char* format;
        const char* result;
    } const cases[] = {
        {"1234.5", "###,##0.00", "1,234.50"},
        {"12", "###,##0.00", "12.00"},
        {"0.5", "###,##0.00", "0.50"},
        {"5", "##0.##", "5"},
        {"-12", "###;(###)", "(12)"},
        {"0", "###;-###;zero", "zero"},
        {"1234", "#0", "<<"},
        {"7", "#", "7"},
        {"7", "\x01", "7"},
        {"1e+20", "###", "1e+20"},
        {"255", "&x", "0x00FF"},
        {"-1", "&x", "0xFFFFFFFF"},
        {"255", "&$0000", "$00FF"},
        {"3661", "&/2", "01:01"},
        {"-12", "####", "-12"},
        {"", "###", ""},
    };
    for (const Case& c : cases) {
        uint8_t text[256] = {}, format[256] = {};
        kztest::SetPascal(text, c.value);
        kztest::SetPascal(format, c.format);
        ApplyNumericDisplayFormat(text, format);
        EXPECT_EQ(kztest::PascalText(text), c.result) << c.value << " with " << c.format;
    }
}

TEST(NumericDisplayFormat, ScientificReadsTheCarriedReal) {
    const double v = 1234.5678;
    uint8_t text[256], format[256];
    // Must come first: the formatter is handed this same buffer and gets no separate pointer to
    // the real.
    RealToText(&v, text, 1);
    kztest::SetPascal(format, "&");
    ApplyNumericDisplayFormat(text, format);
    EXPECT_EQ(kztest::PascalText(text), "1.23e+03");
}

// Places are filled from the right: seven digits in ten places leave the first three empty, but
// the brackets around them stay. A value longer than its format, as "ab" in "#", comes back
// unchanged.
TEST(AlphaDisplayFormat, Table) {
    struct Case {
        const char* value;
        const char* format;
        const char* result;
    } const cases[] = {
        {"5551234", "(###) ###-####", "() 555-1234"},
        {"abc", "##-##", "a-bc"},
        {"ab", "#", "ab"},
        {"", "###", ""},
    };
    for (const Case& c : cases) {
        uint8_t text[256] = {}, format[256] = {};
        kztest::SetPascal(text, c.value);
        kztest::SetPascal(format, c.format);
        ApplyAlphaDisplayFormat(text, format);
        EXPECT_EQ(kztest::PascalText(text), c.result) << c.value << " with " << c.format;
    }
}

// Formats 0 and 4 shorten the year to two digits for 1930 and 2029, while 1925 stays whole; format
// 7 keeps all four. A day past the end of its month runs on, so April 31 becomes May 1, weekday
// included.
TEST(DateToText, Table) {
    struct Case {
        DateRecord date;
        int32_t format;
        const char* text;
    } const cases[] = {
        {{0, 0, 0}, 0, "00/00/00"},
        {{0, 0, 0}, 8, "0000-00-00T00:00:00"},
        {{15, 3, 1925}, 0, "03/15/1925"},
        {{15, 3, 2029}, 0, "03/15/29"},
        {{15, 3, 1930}, 4, "03/15/30"},
        {{15, 3, 2029}, 7, "03/15/2029"},
        {{15, 3, 2024}, 1, "3/15/2024"},
        {{15, 3, 2024}, 2, "Fri, Mar 15, 2024"},
        {{15, 3, 2024}, 3, "Friday, March 15, 2024"},
        {{31, 4, 2024}, 3, "Wednesday, May 1, 2024"},
    };
    for (const Case& c : cases) {
        uint8_t text[256];
        DateToText(c.date, text, c.format);
        EXPECT_EQ(kztest::PascalText(text), c.text) << c.format;
    }
    uint8_t text[256];
    DateToIsoText(DateRecord{15, 3, 2024}, text, 5);
    EXPECT_EQ(kztest::PascalText(text), "2024-03-15T00:00:05");
}

// The clock format wraps at a day: 90000 − 86400 = 3600 gives 1:00 AM. Hour 0 shows as 12 there.
// The blank that ends the format 4 text is part of the result.
TEST(TimeToText, Table) {
    struct Case {
        int32_t seconds, format;
        const char* text;
    } const cases[] = {
        {3909, 0, "01:05:09"},
        {3661, 2, "01:01"},
        {-30, 0, "00:00:-30"},
        {90000, 5, "1:00 AM"},
        {45000, 5, "12:30 PM"},
        {1800, 5, "12:30 AM"},
        {51300, 5, "2:15 PM"},
        {3909, 7, "1:5:9"},
        {3661, 3, "1 hour 1 minute 1 second"},
        {7320, 4, "2 hours 2 minutes "},
        {5, 6, "0000-00-00T00:00:05"},
    };
    for (const Case& c : cases) {
        uint8_t text[256];
        TimeToText(c.seconds, text, c.format);
        EXPECT_EQ(kztest::PascalText(text), c.text) << c.seconds << " format " << c.format;
    }
}

// Reads as far as the text makes a number and ignores the rest; without any digits the result is
// 0, and a value too large becomes infinite.
TEST(TextToReal, Table) {
    struct Case {
        const char* text;
        double value;
    } const cases[] = {
        {"", 0},     {".", 0},           {"abc", 0}, {"1e3", 1000}, {"-12.5xyz", -12.5},
        {"--5", -5}, {"1e999", HUGE_VAL}};
    for (const Case& c : cases) {
        uint8_t text[256];
        kztest::SetPascal(text, c.text);
        // Starts at a value no row expects, so a call that left it unwritten would show.
        double out = 7;
        EXPECT_EQ(TextToReal(text, &out), c.value) << c.text;
        EXPECT_EQ(out, c.value);
    }
}

} // namespace
