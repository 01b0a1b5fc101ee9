/*
 * Checks how a date carries out-of-range days and months, counts days and seconds, compares, and
 * takes its value from a record, another date or a string. Table rows go in through FromDate or
 * the constructor and are read back through GetDate or ToSeconds, with the expected values written
 * out in the tables. Each test builds its own dates, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include "toolbox/core/VDate.h"
#include "toolbox/core/VUniString.h"

namespace {

bool Same(const DateRecord& a, const DateRecord& b) {
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

struct NormalCase {
    DateRecord in;
    DateRecord out;
};

// Day 0 means the day before the 1st, so 0 March gives 29 February in 2000 but 28 February in
// 1900, which is no leap year. Month 25 of 2000 lies 24 months after January 2000 and gives
// January 2002.
const NormalCase kNormalCases[] = {
    {{1, 1, 2000}, {1, 1, 2000}},
    {{31, 12, 1999}, {31, 12, 1999}},
    {{29, 2, 2000}, {29, 2, 2000}},
    {{32, 1, 2000}, {1, 2, 2000}},
    {{0, 3, 2000}, {29, 2, 2000}},
    {{0, 3, 1900}, {28, 2, 1900}},
    {{29, 2, 1900}, {1, 3, 1900}},
    {{1, 13, 1999}, {1, 1, 2000}},
    {{15, 0, 2000}, {15, 12, 1999}},
    {{0, 1, 2000}, {31, 12, 1999}},
    {{31, 4, 2001}, {1, 5, 2001}},
    {{1, 1, 0}, {1, 1, 0}},
    {{366, 1, 2000}, {31, 12, 2000}},
    {{1, 25, 2000}, {1, 1, 2002}},
    {{-1, 3, 2000}, {28, 2, 2000}},
    {{1, 1, 1}, {1, 1, 1}},
    // The zero date is the null date and stays as it is.
    {{0, 0, 0}, {0, 0, 0}},
};

TEST(VDate, FromDateNormalises) {
    for (const NormalCase& c : kNormalCases) {
        SCOPED_TRACE(testing::Message() << c.in.day << "/" << c.in.month << "/" << c.in.year);
        VDate d;
        // Set to null first, so the check below proves that FromDate clears the flag, for the zero
        // date too.
        d.SetNull(true, -1);
        d.FromDate(c.in, -1);
        DateRecord got{};
        d.GetDate(got, -1);
        EXPECT_TRUE(Same(got, c.out)) << got.day << "/" << got.month << "/" << got.year;
        EXPECT_FALSE(d.IsNull(-1));
    }
}

TEST(VDate, ZeroDateStaysZeroThroughEverySetter) {
    VDate zero;
    VDate d({5, 6, 2000});
    d.FromValueSameKind(&zero, -1);
    DateRecord got{1, 1, 1};
    d.GetDate(got, -1);
    EXPECT_TRUE(Same(got, {0, 0, 0}));
    EXPECT_TRUE(Same(NormalizeDate({0, 0, 0}), {0, 0, 0}));
}

struct SecondsCase {
    DateRecord date;
    int64_t days;
};

// 15/0/2000 is 15 December 1999, 17 days before 1 January 2000. The 730485 days are 2000 years of
// 365 days plus 485 leap days.
const SecondsCase kSecondsCases[] = {
    {{1, 1, 0}, 0},
    {{2, 1, 0}, 1},
    {{1, 3, 0}, 60}, // year 0 is a leap year
    {{1, 1, 1}, 366},
    {{1, 1, 2000}, 730485},
    {{0, 1, 2000}, 730484}, // the last day of December 1999
    {{15, 0, 2000}, 730485 - 17},
};

TEST(VDate, ToSecondsCountsFromYearZero) {
    for (const SecondsCase& c : kSecondsCases) {
        VDate d(c.date);
        EXPECT_EQ(d.ToSeconds(), c.days * kSecondsPerDay) << c.date.day << "/" << c.date.month;
    }
    // Years before 0 are mirrored and negated.
    EXPECT_EQ(DateRecordToSeconds({1, 1, -1}), -DateRecordToSeconds({1, 1, 0}));
    // 1 January of year 0 counts as zero, so of the two pairs only this one can show the sign: 31
    // days against -31.
    EXPECT_EQ(DateRecordToSeconds({1, 2, -1}), -DateRecordToSeconds({1, 2, 0}));
}

TEST(VDate, DayNumbersFollowTheGregorianCount) {
    // 1 January 2000 and 1 March 2000 lie 60 days apart in a leap year.
    EXPECT_EQ(DayNumber(1, 3, 2000) - DayNumber(1, 1, 2000), 60);
    EXPECT_EQ(DayNumber(1, 3, 1900) - DayNumber(1, 1, 1900), 59);
    EXPECT_EQ(DayNumber(1, 1, 2001) - DayNumber(1, 1, 2000), 366);
}

TEST(VDate, ExtremeYearsDoNotOverflow) {
    VDate d;
    d.FromDate({32767, 32767, 32767}, -1);
    d.FromDate({-32768, -32768, -32768}, -1);
    DateRecord got{};
    d.GetDate(got, -1);
    EXPECT_GE(got.month, 1);
    EXPECT_LE(got.month, 12);
}

TEST(VDate, CompareToDate) {
    VDate d({5, 6, 2000});
    EXPECT_EQ(d.CompareToDate({4, 7, 1999}), 1);
    EXPECT_EQ(d.CompareToDate({5, 6, 2000}), 0);
    EXPECT_EQ(d.CompareToDate({6, 6, 2000}), -1);
    EXPECT_EQ(d.CompareToDate({1, 1, 2001}), -1);
}

TEST(VDate, ViewReadsAndWritesTheOwnersRecord) {
    DateRecord owned{31, 4, 2001};
    VDateInMem view(&owned);
    EXPECT_EQ(view.GetValueKind(), VValueKind::Date);
    view.Normalize();
    EXPECT_TRUE(Same(owned, {1, 5, 2001}));
    view.Clear(-1);
    EXPECT_TRUE(Same(owned, {0, 0, 0}));
    // A view without a record ignores the write and reads as the zero date; got starts at nines so
    // that an untouched result would fail.
    VDateInMem none(nullptr);
    none.FromDate({1, 2, 2003}, -1);
    DateRecord got{9, 9, 9};
    none.GetDate(got, -1);
    EXPECT_TRUE(Same(got, {0, 0, 0}));
}

TEST(VDate, FromStringReadsTheStringsDateAndNormalises) {
    // In the system's month/day/year order; 31 February 2024 carries into March.
    const UniChar units[] = {'2', '/', '3', '1', '/', '2', '0', '2', '4', 0};
    VStr<40> text;
    ASSERT_TRUE(text.FromUniCString(units));
    VDate d({1, 1, 2000});
    d.SetNull(true, -1);
    d.FromString(&text, -1);
    EXPECT_FALSE(d.IsNull(-1));
    EXPECT_EQ(d.CompareToDate({2, 3, 2024}), 0);
    text.SetNull(true, -1);
    // This clears the null flag again, so the null state below must come from the string, which
    // leaves the stored date alone.
    d.FromDate({2, 2, 2002}, -1);
    d.FromString(&text, -1);
    EXPECT_TRUE(d.IsNull(-1));
    EXPECT_EQ(d.CompareToDate({2, 2, 2002}), 0);
}

} // namespace
